#pragma once
// Program-wide constant texts, made before main() and only read afterwards.

#include "base/CWString.h"

// Measured as one text to get a font's line height.
extern const CWString LineHeightSampleText;
// Sent after "User-Agent: " when a request brings no agent text of its own.
extern const CWString DefaultUserAgentText;
