#pragma once
// File names on Linux are bytes; the program's paths are UTF-16. Valid UTF-8
// converts as such; every byte that is not part of valid UTF-8 becomes the
// lone surrogate U+DC00 + byte ("surrogate escape"), so any name on disk
// converts to text and back to exactly the same bytes.

#include "base/CWString.h"

#include <string>
#include <string_view>

// UTF-16 -> bytes: UTF-8, lone surrogates U+DC80..U+DCFF back to the raw bytes 0x80..0xFF.
// Other lone surrogates (which no name on disk produces) are written as U+FFFD.
std::string PathToNative(std::u16string_view path);
// The same into `out` (its bytes replaced), for callers that convert a name
// per file and keep the buffer.
void PathToNative(std::u16string_view path, std::string& out);

// Bytes -> UTF-16: UTF-8, each invalid byte b -> U+DC00 + b.
CWString NativeToPath(std::string_view bytes);
