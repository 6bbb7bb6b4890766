#include "core/ProgramTexts.h"

CWString ProductName;
