#pragma once
// Code pages and charsets: bytes <-> UTF-16 text. UTF-8 and both UTF-16 byte
// orders are converted here directly; every other charset goes through iconv
// (GBK is decoded by tables of iconv's answers, DoubleByteDecoder.h).
// Charset names and Windows code page numbers resolve through one alias table;
// names are compared after ASCII upper-casing. Invalid input never fails a
// whole conversion: bad bytes decode to U+FFFD and characters that the target
// cannot hold encode as "?". Only an unknown charset fails.

#include "base/CWString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Windows code page numbers the program uses by number.
namespace CodePages {
inline constexpr int kSystem = 0; // CP_ACP
inline constexpr int kGbk = 936;
inline constexpr int kBig5 = 950;
inline constexpr int kShiftJis = 932;
inline constexpr int kKorean = 949;
inline constexpr int kUtf16LE = 1200;
inline constexpr int kUtf16BE = 1201;
inline constexpr int kUtf8 = 65001;
} // namespace CodePages

enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE };

// The mark at the start of `bytes` (EF BB BF, FF FE, FE FF), None when there is none.
ByteOrderMark DetectByteOrderMark(std::string_view bytes) noexcept;
// The bytes of a mark (empty for None).
std::string_view ByteOrderMarkBytes(ByteOrderMark mark) noexcept;
// `bytes` without a leading `mark`; unchanged when it does not start with that mark.
std::string_view StripByteOrderMark(std::string_view bytes, ByteOrderMark mark) noexcept;

// One resolved encoding. Cheap to copy.
class TextEncoding {
public:
    enum class Kind : unsigned char { Unknown, Utf8, Utf16LE, Utf16BE, Iconv };

    TextEncoding() = default;

    // "UTF-8", "gbk", "GB2312", "big5", "Shift_JIS", "windows-1252", ... ; "ANSI" and
    // "系统默认" mean the system code page. Names outside the table that iconv
    // knows are accepted as they are; anything else gives an Unknown encoding.
    static TextEncoding FromName(std::u16string_view name);
    // A Windows code page number; 0 is the system code page.
    static TextEncoding FromCodePage(int codePage);
    // The system code page (see SystemCodePage).
    static TextEncoding System() { return FromCodePage(CodePages::kSystem); }

    bool IsValid() const noexcept { return m_kind != Kind::Unknown; }
    Kind GetKind() const noexcept { return m_kind; }
    // The Windows code page number, 0 when the encoding has none.
    int GetCodePage() const noexcept { return m_codePage; }
    // The name iconv knows it by ("UTF-8", "UTF-16LE", "CP936", ...); empty when Unknown.
    const std::string& GetIconvName() const noexcept { return m_iconvName; }
    // The byte-order mark of this encoding; None for everything but UTF-8 and UTF-16.
    ByteOrderMark GetByteOrderMark() const noexcept;

    friend bool operator==(const TextEncoding& a, const TextEncoding& b) noexcept {
        return a.m_kind == b.m_kind && a.m_iconvName == b.m_iconvName;
    }

private:
    TextEncoding(Kind kind, int codePage, std::string iconvName)
        : m_kind(kind), m_codePage(codePage), m_iconvName(std::move(iconvName)) {}

    Kind m_kind = Kind::Unknown;
    int m_codePage = 0;
    std::string m_iconvName;
};

struct DecodeResult {
    CWString text;
    bool ok = false; // false only for an unknown encoding
};

struct EncodeResult {
    std::string bytes;
    bool ok = false; // false only for an unknown encoding
};

// The characters an encoding could not hold and wrote as "?", found by the
// conversion itself as it goes (no second pass over the text).
struct EncodeLosses {
    std::int64_t count = 0;      // characters written as "?"
    std::int64_t firstAt = -1;   // code-unit offset of the first of them
    std::u32string examples;     // the first few different ones, in order
    std::size_t maxExamples = 5; // how many `examples` keeps
};

// Bytes -> text. A byte-order mark in `bytes` is not removed (see StripByteOrderMark).
// UTF-16 input of odd length gives U+FFFD for its last byte.
DecodeResult DecodeText(std::string_view bytes, const TextEncoding& encoding);
DecodeResult DecodeText(std::string_view bytes, std::u16string_view charsetName);
DecodeResult DecodeText(std::string_view bytes, int codePage);

// Text -> bytes, with the encoding's byte-order mark first when `withMark` is set
// (only UTF-8 and UTF-16 have one).
// `losses` (optional) learns which characters became "?"; UTF-8 and UTF-16
// lose none.
EncodeResult EncodeText(std::u16string_view text, const TextEncoding& encoding, bool withMark = false,
                        EncodeLosses* losses = nullptr);
EncodeResult EncodeText(std::u16string_view text, std::u16string_view charsetName, bool withMark = false);
EncodeResult EncodeText(std::u16string_view text, int codePage, bool withMark = false);

// How many bytes EncodeText gives the text that well-formed UTF-8 `utf8`
// holds, in a charset of single bytes and pairs that DoubleByteDecoder takes
// over, counted by a table of each character's size asked of the encoder
// once per process (a page of millions of characters is counted without
// being converted twice); -1 for other charsets and other bytes.
std::int64_t EncodedSizeOfUtf8(std::string_view utf8, const TextEncoding& encoding);

// The system code page as Windows would report it for the user's language:
// LC_ALL, else LC_CTYPE, else LANG (the first one set and not empty) picks
// 950 for zh_TW/zh_HK/zh_MO, 932 for ja, 949 for ko, and 936 for everything else.
int SystemCodePage();
// The same rule for one locale name ("zh_TW.UTF-8", "ja_JP", "C", "").
int CodePageForLocale(std::string_view localeName) noexcept;
