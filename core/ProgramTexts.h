#pragma once
// Program-wide texts that the start-up sets before anything reads them.

#include "base/CWString.h"

// The product name, "巧纶·易名坊"; it also names the legacy settings file.
extern CWString ProductName;
// The program's about text, shown by the banner's help link.
extern CWString AboutText;
