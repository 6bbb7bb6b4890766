#pragma once
// Readable test failure output for the program's text type.
#include "base/CWString.h"

#include <ostream>

inline void PrintTo(const CWString& text, std::ostream* os) {
    *os << '"' << text.ToUtf8() << '"';
}
