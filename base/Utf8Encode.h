#pragma once
// UTF-16 to UTF-8 in pieces, for texts too large to copy whole: the bytes
// Utf16ToUtf8 makes of a text, and those bytes written into a buffer.

#include <cstddef>
#include <string_view>

// The bytes of the text in UTF-8 (a lone surrogate counts as U+FFFD).
size_t CountUtf8Bytes(std::u16string_view text) noexcept;
// Writes the text's UTF-8 at out, which holds at least CountUtf8Bytes(text)
// bytes; answers the bytes written. A piece that ends between the two units
// of a pair writes its high surrogate as U+FFFD.
size_t EncodeUtf8Into(std::u16string_view text, char* out) noexcept;
