/*
 * Defines the two program-wide texts declared in the header; start-up assigns them.
 */
#include "core/ProgramTexts.h"

CWString ProductName;
CWString AboutText;
