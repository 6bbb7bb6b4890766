#pragma once
// Encodings travel through the program as names (EncodingName): "UTF-8"
// (also written "UTF8"), "UTF-16" and "UTF-16LE" (little-endian), "UTF-16BE",
// "ANSI" (the caller's default, else the system code page), the system code
// page's own name ("GBK"), or any charset name the code-page layer knows.
// Names are compared after ASCII upper-casing. Bad input bytes never empty a
// conversion: they decode to U+FFFD, and characters the target cannot hold
// encode as "?".

#include "base/CMemBlock.h"
#include "base/CWString.h"
// Before the ByteOrderMark function below, which hides its enum of that name.
#include "base/CodePage.h"

#include <cstdint>
#include <string_view>

// "\r\n" and then one line "code,name,description\r\n" per Windows code page
// the program names, so every line, the first included, follows a "\r\n".
extern const CWConstString CodePageTable;

// The upper-cased charset name of a code page in CodePageTable ("GBK" for
// 936, "ISO-8859-1" for 1252); empty when the table does not list it.
CWString CodePageName(int codePage);
// CodePageName of the system code page (looked up on every call).
CWString SystemEncodingName();

// Converts `bytes` from one encoding to another after dropping the first
// `skip` bytes (a byte-order mark). "UTF8" in `from` or `to` comes back as
// "UTF-8", "ANSI" as `defaultName` when that is not empty, else as the
// system encoding name. False, with `bytes` emptied, only when a charset is
// unknown; so a failure is never mistaken for empty input.
bool ConvertEncoding(CMemBlock& bytes, CWString& from, CWString& to, int skip, const CWString& defaultName);

// EF BB BF for "UTF-8", FF FE for "UTF-16"/"UTF-16LE", FE FF for "UTF-16BE";
// empty for every other name and whenever `wanted` is false.
// This function hides the enum ByteOrderMark of base/CodePage.h: after this
// header, name the enum's type ByteOrderMarkKind (its values still read
// ByteOrderMark::Utf8 and so on).
CMemBlock ByteOrderMark(const CWString& name, bool wanted);
using ByteOrderMarkKind = enum ByteOrderMark;

// Block converters between the system code page ("Ansi"), UTF-8 and UTF-16LE.
// UTF-16 input of odd length ignores its last byte.
CMemBlock AnsiToUtf8(const CMemBlock& bytes);
CMemBlock Utf8ToAnsi(const CMemBlock& bytes);
CMemBlock AnsiToUtf16(const CMemBlock& bytes);
CMemBlock Utf16ToAnsi(const CMemBlock& bytes);
CMemBlock Utf8ToUtf16(const CMemBlock& bytes);
CMemBlock Utf16ToUtf8(const CMemBlock& bytes);

// Exchanges the bytes of every pair (UTF-16LE <-> UTF-16BE). A block of odd
// length keeps its length and its last byte becomes 0.
void SwapBytePairs(CMemBlock& bytes);

// Decodes "%XX" escapes and "+" in place. Mode 1 reads the escaped bytes as
// UTF-8 (encoding ignored); mode 0 in `encoding`, or in the system code page
// when that is empty. The text ends at the first decoded zero.
void UrlDecode(CWString& text, int mode, const CWString& encoding);

class DoubleByteDecoder;

namespace text_encoding_detail {
// `name` rewritten as ConvertEncoding rewrites its arguments.
void NormaliseEncodingName(CWString& name, const CWString& defaultName, const CWString& systemName);
// Bytes in a normalised encoding to text, as ConvertEncoding to "UTF-16"
// would give it. False only for an unknown charset.
bool DecodeBytes(std::string_view bytes, const CWString& from, const CWString& systemName, CWString& text);
// Text to bytes in a normalised encoding, as ConvertEncoding from "UTF-16"
// would give them. False only for an unknown charset. `losses` (optional)
// learns which characters the charset could not hold (written "?").
bool EncodeBytes(std::u16string_view text, const CWString& to, const CWString& systemName, CMemBlock& bytes,
                 EncodeLosses* losses = nullptr);
// The tables DecodeBytes decodes `from` with (GBK); nullptr when it decodes it otherwise.
const DoubleByteDecoder* TableDecoderFor(const CWString& from, const CWString& systemName);
// EncodedSizeOfUtf8 for the charset named as TableDecoderFor takes it; -1
// where that has no table.
std::int64_t EncodedSizeOfUtf8(std::string_view utf8, const CWString& to, const CWString& systemName);
// How many places of `bytes` DecodeBytes could not read in `from`, given the
// `text` it made of them: every U+FFFD the bytes do not spell themselves,
// and the odd last byte UTF-16 drops. `bytes` is only looked at when `from`
// can spell U+FFFD (UTF-8 and the like; never GBK).
std::int64_t CountUndecoded(std::string_view bytes, const CWString& from, const CWString& systemName,
                            std::u16string_view text);
} // namespace text_encoding_detail
