/*
 * Converts bytes between encodings that are named by text. Each name is sorted into the system
 * code page, UTF-8, one of the two UTF-16 byte orders, or any other name, and that Kind picks the
 * decoder and encoder. UTF-8 and UTF-16 are handled here directly, while the system code page and
 * other names go through DecodeText and EncodeText. ConvertEncoding decodes to UTF-16 text and
 * re-encodes it, taking short-cuts when both sides agree.
 */
#include "core/TextEncodings.h"

#include "base/BoxedValues.h"
#include "base/CodePage.h"
#include "base/DoubleByteDecoder.h"
#include "text/TextServices.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

// Each row is "number,name,label" followed by CR LF; the leading CR LF lets CodePageName find
// every row, the first included, by "\r\n<number>,".
extern const CWConstString CodePageTable = u"\r\n"
                                           u"708,ASMO-708,阿拉伯字符 (ASMO 708)\r\n"
                                           u"720,DOS-720,阿拉伯字符 (DOS)\r\n"
                                           u"28596,iso-8859-6,阿拉伯字符 (ISO)\r\n"
                                           u"1256,windows-1256,阿拉伯字符 (Windows)\r\n"
                                           u"1257,windows-1257,波罗的海字符 (Windows)\r\n"
                                           u"852,ibm852,中欧字符 (DOS)\r\n"
                                           u"28592,iso-8859-2,中欧字符 (ISO)\r\n"
                                           u"1250,windows-1250,中欧字符 (Windows)\r\n"
                                           u"936,gbk,简体中文 (GB2312)\r\n"
                                           u"950,big5,繁体中文 (Big5)\r\n"
                                           u"862,DOS-862,希伯来字符 (DOS)\r\n"
                                           u"866,cp866,西里尔字符 (DOS)\r\n"
                                           u"874,windows-874,泰语 (Windows)\r\n"
                                           u"932,shift_jis,日语 (Shift-JIS)\r\n"
                                           u"949,ks_c_5601-1987,朝鲜语\r\n"
                                           u"1251,windows-1251,西里尔字符 (Windows)\r\n"
                                           u"1252,iso-8859-1,西欧字符\r\n"
                                           u"1253,windows-1253,希腊字符 (Windows)\r\n"
                                           u"1254,iso-8859-9,土耳其字符 (Windows)\r\n"
                                           u"1255,windows-1255,希伯来字符 (Windows)\r\n"
                                           u"1258,windows-1258,越南字符 (Windows)\r\n"
                                           u"20866,koi8-r,西里尔字符 (KOI8-R)\r\n"
                                           u"21866,koi8-ru,西里尔字符 (KOI8-U)\r\n"
                                           u"28595,iso-8859-5,西里尔字符 (ISO)\r\n"
                                           u"28597,iso-8859-7,希腊字符 (ISO)\r\n"
                                           u"28598,iso-8859-8,希伯来字符 (ISO-Visual)\r\n"
                                           u"38598,iso-8859-8-i,希伯来字符 (ISO-Logical)\r\n"
                                           u"50932,_autodetect,日语 (自动选择)\r\n"
                                           u"51932,euc-jp,日语 (EUC)\r\n"
                                           u"52936,hz-gb-2312,简体中文 (HZ)\r\n"
                                           u"65001,utf-8,Unicode (UTF-8) \r\n";

namespace {

enum class Kind { System, Utf8, Utf16LE, Utf16BE, Other };

// `upper` must already be upper-cased, and `systemName` is compared as given. A bare "UTF-16"
// counts as little-endian.
Kind Classify(const CWString& upper, const CWString& systemName) {
    if (!systemName.IsEmpty() && upper == systemName) {
        return Kind::System; // first, as on a system whose code page is UTF-8 itself
    }
    if (upper == u"UTF-8") {
        return Kind::Utf8;
    }
    if (upper == u"UTF-16" || upper == u"UTF-16LE") {
        return Kind::Utf16LE;
    }
    if (upper == u"UTF-16BE") {
        return Kind::Utf16BE;
    }
    return Kind::Other;
}

bool IsUtf16(Kind kind) {
    return kind == Kind::Utf16LE || kind == Kind::Utf16BE;
}

// UTF-16 bytes to code units; an odd last byte belongs to no unit.
CWString Utf16BytesToText(std::string_view bytes, bool bigEndian) {
    const int units = static_cast<int>(bytes.size() / 2);
    CWString text;
    if (units == 0) {
        return text;
    }
    char16_t* out = text.SetLengthForOverwrite(units);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    // Little-endian bytes on a little-endian host are already code units, so one copy is enough.
    if (!bigEndian && std::endian::native == std::endian::little) {
        std::memcpy(out, in, static_cast<size_t>(units) * 2);
        return text;
    }
    // `hi` is the high byte's offset within each pair; e.g. bytes 0x12 0x34 give unit 0x1234 when
    // big-endian and 0x3412 when little-endian.
    const int hi = bigEndian ? 0 : 1;
    for (int i = 0; i < units; ++i) {
        out[i] = static_cast<char16_t>((in[2 * i + hi] << 8) | in[2 * i + 1 - hi]);
    }
    return text;
}

bool AssignBytes(CMemBlock& block, std::string_view bytes) {
    // The size is passed on as int; anything above INT32_MAX - 1 fails here instead of being cut
    // by the cast.
    if (bytes.size() > static_cast<size_t>(INT32_MAX - 1)) {
        return false;
    }
    return block.Assign(bytes.data(), static_cast<int>(bytes.size()));
}

// Only the DecodeText branches can report failure: the UTF-8 and UTF-16 branches return true
// whatever the bytes hold. `name` is read only for Kind::Other.
bool DecodeKind(std::string_view bytes, Kind kind, const CWString& name, CWString& text) {
    switch (kind) {
    case Kind::System: {
        DecodeResult r = DecodeText(bytes, TextEncoding::System());
        text = std::move(r.text);
        return r.ok;
    }
    case Kind::Utf8:
        text = CWString::FromUtf8(bytes);
        return true;
    case Kind::Utf16LE:
        text = Utf16BytesToText(bytes, false);
        return true;
    case Kind::Utf16BE:
        text = Utf16BytesToText(bytes, true);
        return true;
    case Kind::Other:
        break;
    }
    DecodeResult r = DecodeText(bytes, name.View());
    text = std::move(r.text);
    return r.ok;
}

// For UTF-16 the output is the text's own units, pair-swapped for big-endian, and the size check
// confirms that every unit arrived. `losses` reaches only the EncodeText branches.
bool EncodeKind(std::u16string_view text, Kind kind, const CWString& name, CMemBlock& bytes,
                EncodeLosses* losses = nullptr) {
    switch (kind) {
    case Kind::System: {
        const EncodeResult r = EncodeText(text, TextEncoding::System(), false, losses);
        return r.ok && AssignBytes(bytes, r.bytes);
    }
    case Kind::Utf8:
        return AssignBytes(bytes, Utf16ToUtf8(text));
    case Kind::Utf16LE:
        bytes = CMemBlock::FromText(text);
        return bytes.GetSize() == static_cast<int>(text.size() * 2);
    case Kind::Utf16BE:
        bytes = CMemBlock::FromText(text);
        SwapBytePairs(bytes);
        return bytes.GetSize() == static_cast<int>(text.size() * 2);
    case Kind::Other:
        break;
    }
    const EncodeResult r = EncodeText(text, TextEncoding::FromName(name.View()), false, losses);
    return r.ok && AssignBytes(bytes, r.bytes);
}

// Empty input or a failed decode returns an empty block. The encode result is not checked, so the
// block returned is whatever EncodeKind left in `out`.
CMemBlock Convert(const CMemBlock& bytes, Kind from, Kind to) {
    CWString text;
    CMemBlock out;
    if (!bytes.IsEmpty() && DecodeKind(bytes.View(), from, CWString(), text)) {
        EncodeKind(text, to, CWString(), out);
    }
    return out;
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// "%XY" with two hex digits becomes one byte and "+" becomes a space; a "%" without two valid
// digits is kept as is. E.g. "a%41+b" gives "aA b".
std::string PercentDecoded(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c == '%' && i + 2 < in.size()) {
            const int hi = HexValue(static_cast<unsigned char>(in[i + 1]));
            const int lo = HexValue(static_cast<unsigned char>(in[i + 2]));
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(c == '+' ? ' ' : static_cast<char>(c));
    }
    return out;
}

} // namespace

namespace text_encoding_detail {

// Only "ANSI" (any case) and "UTF8" are rewritten: ANSI becomes `defaultName` when that is set,
// else `systemName`. Every other name, and its case, stays as given.
void NormaliseEncodingName(CWString& name, const CWString& defaultName, const CWString& systemName) {
    if (name.EqualsNoCase(u"ANSI")) {
        name = defaultName.IsEmpty() ? systemName : defaultName;
    } else if (name.EqualsNoCase(u"UTF8")) {
        name = CWString::Const(u"UTF-8");
    }
}

bool DecodeBytes(std::string_view bytes, const CWString& from, const CWString& systemName, CWString& text) {
    return DecodeKind(bytes, Classify(from.ToUpper(), systemName), from, text);
}

bool EncodeBytes(std::u16string_view text, const CWString& to, const CWString& systemName, CMemBlock& bytes,
                 EncodeLosses* losses) {
    // Cleared up front because EncodeKind passes `losses` on only to code-page encodings.
    if (losses) {
        // UTF-8 and UTF-16 lose none.
        losses->count = 0;
        losses->firstAt = -1;
        losses->examples.clear();
    }
    return EncodeKind(text, Classify(to.ToUpper(), systemName), to, bytes, losses);
}

namespace {
// The way DecodeKind reaches DecodeText; none for UTF-8 and UTF-16.
TextEncoding ThroughCodePage(const CWString& name, const CWString& systemName) {
    switch (Classify(name.ToUpper(), systemName)) {
    case Kind::System:
        return TextEncoding::System();
    case Kind::Other:
        return TextEncoding::FromName(name.View());
    default:
        return {};
    }
}
} // namespace

// Only an encoding that resolves to an iconv name is handed to DoubleByteDecoder::For; UTF-8,
// UTF-16 and other resolutions give nullptr.
const DoubleByteDecoder* TableDecoderFor(const CWString& from, const CWString& systemName) {
    const TextEncoding encoding = ThroughCodePage(from, systemName);
    return encoding.GetKind() == TextEncoding::Kind::Iconv ? DoubleByteDecoder::For(encoding.GetIconvName()) : nullptr;
}

std::int64_t EncodedSizeOfUtf8(std::string_view utf8, const CWString& to, const CWString& systemName) {
    return ::EncodedSizeOfUtf8(utf8, ThroughCodePage(to, systemName));
}

// Estimates how many U+FFFD in `text` stand for undecodable bytes rather than for U+FFFD that was
// already in the input, by subtracting each spelling of it found in the bytes. E.g. UTF-8 bytes
// holding one literal U+FFFD and one bad byte decode to two replacements; one spelling is found,
// so the result is 1.
std::int64_t CountUndecoded(std::string_view bytes, const CWString& from, const CWString& systemName,
                            std::u16string_view text) {
    const Kind kind = Classify(from.ToUpper(), systemName);
    if (IsUtf16(kind)) {
        return static_cast<std::int64_t>(bytes.size() % 2); // units are taken as they are
    }
    std::int64_t replaced = std::count(text.begin(), text.end(), u'\uFFFD');
    if (replaced == 0) {
        return 0;
    }
    // The charset's own spelling of U+FFFD, when it has one ("?" is none).
    CMemBlock spelling;
    CWString back;
    std::string_view spelled;
    // The encode-then-decode round trip must give U+FFFD back, so a charset that writes a
    // substitute for it counts as having no spelling.
    if (kind == Kind::Utf8) {
        spelled = "\xEF\xBF\xBD";
    } else if (EncodeKind(u"\uFFFD", kind, from, spelling) && DecodeKind(spelling.View(), kind, from, back) &&
               back == u"\uFFFD") {
        spelled = spelling.View();
    }
    if (!spelled.empty()) {
        // Matches are counted without overlap and the loop stops when `replaced` reaches zero, so
        // the result never goes negative.
        for (std::size_t at = bytes.find(spelled); at != std::string_view::npos && replaced > 0;
             at = bytes.find(spelled, at + spelled.size())) {
            --replaced;
        }
    }
    return replaced;
}

} // namespace text_encoding_detail

// Returns the upper-cased name between the key and the next comma, e.g. "UTF-8" for 65001. The CR
// LF in the key keeps 866 from matching the end of the "20866," row.
CWString CodePageName(int codePage) {
    CWString key = CWString::Const(u"\r\n");
    key.AppendInt(codePage);
    key += u",";
    rg_ZhengShuLei position(0);
    CWString name = ExtractBetween(CWString(CodePageTable), key, CWString::Const(u","), position, false, true);
    name.MakeUpper();
    return name;
}

CWString SystemEncodingName() {
    return CodePageName(SystemCodePage());
}

// Normalises `from` and `to` in place, so callers see the resolved names, and drops `skip` leading
// bytes after clamping it to 0..size. Names that are equal ignoring case, or the same UTF-16 order
// under two names, only drop bytes; opposite UTF-16 orders swap pairs; anything else is decoded
// after the skip and re-encoded. On failure `bytes` is freed and false is returned.
bool ConvertEncoding(CMemBlock& bytes, CWString& from, CWString& to, int skip, const CWString& defaultName) {
    using text_encoding_detail::NormaliseEncodingName;
    const CWString systemName = SystemEncodingName();
    NormaliseEncodingName(from, defaultName, systemName);
    NormaliseEncodingName(to, defaultName, systemName);
    const CWString fromUpper = from.ToUpper();
    const CWString toUpper = to.ToUpper();
    const int drop = std::clamp(skip, 0, bytes.GetSize());

    const Kind fromKind = Classify(fromUpper, systemName);
    const Kind toKind = Classify(toUpper, systemName);
    if (fromUpper == toUpper || (IsUtf16(fromKind) && fromKind == toKind)) {
        bytes.Remove(0, drop);
        return true;
    }
    if (IsUtf16(fromKind) && IsUtf16(toKind)) {
        // The other byte order: a plain swap, which keeps an odd last byte's place.
        bytes.Remove(0, drop);
        SwapBytePairs(bytes);
        return true;
    }
    CWString text;
    CMemBlock out;
    if (!DecodeKind(bytes.View().substr(static_cast<size_t>(drop)), fromKind, from, text) ||
        !EncodeKind(text, toKind, to, out)) {
        bytes.Free();
        return false;
    }
    bytes.Swap(out);
    return true;
}

// Only UTF-8 and the UTF-16 names get a mark, with bare "UTF-16" getting the little-endian one as
// Classify treats it. The name is not normalised, so "UTF8" gets none.
CMemBlock ByteOrderMark(const CWString& name, bool wanted) {
    CMemBlock mark;
    if (!wanted) {
        return mark;
    }
    const CWString upper = name.ToUpper();
    if (upper == u"UTF-8") {
        mark.Append("\xEF\xBB\xBF");
    } else if (upper == u"UTF-16" || upper == u"UTF-16LE") {
        mark.Append("\xFF\xFE");
    } else if (upper == u"UTF-16BE") {
        mark.Append("\xFE\xFF");
    }
    return mark;
}

// These six helpers fix both kinds and look up no name; UTF-16 in them is always little-endian.
CMemBlock AnsiToUtf8(const CMemBlock& bytes) {
    return Convert(bytes, Kind::System, Kind::Utf8);
}

CMemBlock Utf8ToAnsi(const CMemBlock& bytes) {
    return Convert(bytes, Kind::Utf8, Kind::System);
}

CMemBlock AnsiToUtf16(const CMemBlock& bytes) {
    return Convert(bytes, Kind::System, Kind::Utf16LE);
}

CMemBlock Utf16ToAnsi(const CMemBlock& bytes) {
    return Convert(bytes, Kind::Utf16LE, Kind::System);
}

CMemBlock Utf8ToUtf16(const CMemBlock& bytes) {
    return Convert(bytes, Kind::Utf8, Kind::Utf16LE);
}

CMemBlock Utf16ToUtf8(const CMemBlock& bytes) {
    return Convert(bytes, Kind::Utf16LE, Kind::Utf8);
}

// An odd last byte has no partner and is set to zero; e.g. 01 02 03 becomes 02 01 00.
void SwapBytePairs(CMemBlock& bytes) {
    std::uint8_t* data = bytes.GetData();
    const int pairs = bytes.GetSize() / 2;
    for (int i = 0; i < pairs; ++i) {
        std::swap(data[2 * i], data[2 * i + 1]);
    }
    if (bytes.GetSize() % 2 != 0) {
        data[bytes.GetSize() - 1] = 0;
    }
}

// Mode 1 works in UTF-8. Otherwise the text is first encoded to `encoding`, or to the system code
// page when `encoding` is empty, then percent-decoded, then decoded back the same way. The result
// is cut at the first NUL, so "%00" ends the text.
void UrlDecode(CWString& text, int mode, const CWString& encoding) {
    std::string bytes;
    if (mode == 1) {
        bytes = text.ToUtf8();
    } else if (encoding.IsEmpty()) {
        bytes = EncodeText(text.View(), TextEncoding::System()).bytes;
    } else {
        // Starts from the text's UTF-16 units, which ConvertEncoding turns into `encoding`.
        CMemBlock block = CMemBlock::FromText(text.View());
        CWString from = CWString::Const(u"UTF-16LE");
        CWString to = encoding;
        ConvertEncoding(block, from, to, 0, CWString());
        bytes.assign(block.View());
    }

    std::string decoded = PercentDecoded(bytes);
    if (mode == 1 || encoding.IsEmpty()) {
        decoded.resize(std::min(decoded.size(), decoded.find('\0')));
        text = mode == 1 ? CWString::FromUtf8(decoded) : DecodeText(decoded, TextEncoding::System()).text;
        return;
    }
    CMemBlock block;
    AssignBytes(block, decoded);
    CWString from = encoding;
    CWString to = CWString::Const(u"UTF-16LE");
    ConvertEncoding(block, from, to, 0, CWString());
    // The block is read back as UTF-16 units and cut at the first zero unit.
    std::u16string_view units = block.TextView();
    text = units.substr(0, std::min(units.size(), units.find(u'\0')));
}
