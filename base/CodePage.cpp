#include "base/CodePage.h"

#include "base/DoubleByteDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <vector>

namespace {

using Kind = TextEncoding::Kind;

struct CharsetAlias {
    std::string_view name; // upper-cased ASCII
    int codePage;          // 0 when Windows has no number for it
    Kind kind;
    const char* iconvName;
};

// The first row of a code page is the one FromCodePage gives. Charsets that
// glibc cannot convert (HZ-GB-2312, DOS-720, Japanese auto-detect) are absent.
constexpr CharsetAlias kAliases[] = {
    {"UTF-8", 65001, Kind::Utf8, "UTF-8"},
    {"UTF8", 65001, Kind::Utf8, "UTF-8"},
    {"UTF-16", 1200, Kind::Utf16LE, "UTF-16LE"},
    {"UTF-16LE", 1200, Kind::Utf16LE, "UTF-16LE"},
    {"UNICODE", 1200, Kind::Utf16LE, "UTF-16LE"},
    {"UCS-2", 1200, Kind::Utf16LE, "UTF-16LE"},
    {"UTF-16BE", 1201, Kind::Utf16BE, "UTF-16BE"},
    {"UNICODEFFFE", 1201, Kind::Utf16BE, "UTF-16BE"},
    {"GBK", 936, Kind::Iconv, "CP936"},
    {"GB2312", 936, Kind::Iconv, "CP936"},
    {"CP936", 936, Kind::Iconv, "CP936"},
    {"X-GBK", 936, Kind::Iconv, "CP936"},
    {"EUC-CN", 936, Kind::Iconv, "CP936"},
    {"GB18030", 54936, Kind::Iconv, "GB18030"},
    {"BIG5", 950, Kind::Iconv, "CP950"},
    {"BIG-5", 950, Kind::Iconv, "CP950"},
    {"CP950", 950, Kind::Iconv, "CP950"},
    {"BIG5-HKSCS", 0, Kind::Iconv, "BIG5-HKSCS"},
    {"SHIFT_JIS", 932, Kind::Iconv, "CP932"},
    {"SHIFT-JIS", 932, Kind::Iconv, "CP932"},
    {"SJIS", 932, Kind::Iconv, "CP932"},
    {"X-SJIS", 932, Kind::Iconv, "CP932"},
    {"CP932", 932, Kind::Iconv, "CP932"},
    {"WINDOWS-31J", 932, Kind::Iconv, "CP932"},
    {"EUC-JP", 51932, Kind::Iconv, "EUC-JP"},
    {"ISO-2022-JP", 50220, Kind::Iconv, "ISO-2022-JP"},
    {"KS_C_5601-1987", 949, Kind::Iconv, "CP949"},
    {"EUC-KR", 949, Kind::Iconv, "CP949"},
    {"CP949", 949, Kind::Iconv, "CP949"},
    {"ISO-2022-KR", 50225, Kind::Iconv, "ISO-2022-KR"},
    {"WINDOWS-1250", 1250, Kind::Iconv, "WINDOWS-1250"},
    {"WINDOWS-1251", 1251, Kind::Iconv, "WINDOWS-1251"},
    {"WINDOWS-1252", 1252, Kind::Iconv, "WINDOWS-1252"},
    // Windows reads these two ISO labels as its own superset code pages.
    {"ISO-8859-1", 1252, Kind::Iconv, "WINDOWS-1252"},
    {"LATIN1", 1252, Kind::Iconv, "WINDOWS-1252"},
    {"WINDOWS-1253", 1253, Kind::Iconv, "WINDOWS-1253"},
    {"WINDOWS-1254", 1254, Kind::Iconv, "WINDOWS-1254"},
    {"ISO-8859-9", 1254, Kind::Iconv, "WINDOWS-1254"},
    {"WINDOWS-1255", 1255, Kind::Iconv, "WINDOWS-1255"},
    {"WINDOWS-1256", 1256, Kind::Iconv, "WINDOWS-1256"},
    {"WINDOWS-1257", 1257, Kind::Iconv, "WINDOWS-1257"},
    {"WINDOWS-1258", 1258, Kind::Iconv, "WINDOWS-1258"},
    {"CP1250", 1250, Kind::Iconv, "WINDOWS-1250"},
    {"CP1251", 1251, Kind::Iconv, "WINDOWS-1251"},
    {"CP1252", 1252, Kind::Iconv, "WINDOWS-1252"},
    {"CP1253", 1253, Kind::Iconv, "WINDOWS-1253"},
    {"CP1254", 1254, Kind::Iconv, "WINDOWS-1254"},
    {"CP1255", 1255, Kind::Iconv, "WINDOWS-1255"},
    {"CP1256", 1256, Kind::Iconv, "WINDOWS-1256"},
    {"CP1257", 1257, Kind::Iconv, "WINDOWS-1257"},
    {"CP1258", 1258, Kind::Iconv, "WINDOWS-1258"},
    {"ISO-8859-2", 28592, Kind::Iconv, "ISO-8859-2"},
    {"ISO-8859-3", 28593, Kind::Iconv, "ISO-8859-3"},
    {"ISO-8859-4", 28594, Kind::Iconv, "ISO-8859-4"},
    {"ISO-8859-5", 28595, Kind::Iconv, "ISO-8859-5"},
    {"ISO-8859-6", 28596, Kind::Iconv, "ISO-8859-6"},
    {"ASMO-708", 708, Kind::Iconv, "ISO-8859-6"},
    {"ISO-8859-7", 28597, Kind::Iconv, "ISO-8859-7"},
    {"ISO-8859-8", 28598, Kind::Iconv, "ISO-8859-8"},
    {"ISO-8859-8-I", 38598, Kind::Iconv, "ISO-8859-8"},
    {"ISO-8859-13", 28603, Kind::Iconv, "ISO-8859-13"},
    {"ISO-8859-15", 28605, Kind::Iconv, "ISO-8859-15"},
    {"IBM852", 852, Kind::Iconv, "CP852"},
    {"CP852", 852, Kind::Iconv, "CP852"},
    {"DOS-862", 862, Kind::Iconv, "CP862"},
    {"CP862", 862, Kind::Iconv, "CP862"},
    {"CP866", 866, Kind::Iconv, "CP866"},
    {"IBM866", 866, Kind::Iconv, "CP866"},
    {"WINDOWS-874", 874, Kind::Iconv, "CP874"},
    {"CP874", 874, Kind::Iconv, "CP874"},
    {"TIS-620", 874, Kind::Iconv, "CP874"},
    {"KOI8-R", 20866, Kind::Iconv, "KOI8-R"},
    {"KOI8-U", 21866, Kind::Iconv, "KOI8-U"},
    {"KOI8-RU", 21866, Kind::Iconv, "KOI8-RU"},
    {"US-ASCII", 20127, Kind::Iconv, "ASCII"},
    {"ASCII", 20127, Kind::Iconv, "ASCII"},
    {"IBM437", 437, Kind::Iconv, "CP437"},
    {"CP437", 437, Kind::Iconv, "CP437"},
};

constexpr std::u16string_view kSystemNames[] = {u"ANSI", u"系统默认"};

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;
// UTF-16 in host order, so iconv output lands in char16_t units as they are.
constexpr const char* kHostUtf16 = kLittleEndianHost ? "UTF-16LE" : "UTF-16BE";

// iconv descriptors are costly to open and not thread-safe: each thread keeps
// its own few, reset before every use.
class IconvCache {
public:
    IconvCache() = default;
    IconvCache(const IconvCache&) = delete;
    IconvCache& operator=(const IconvCache&) = delete;
    ~IconvCache() {
        for (Entry& e : m_entries) {
            iconv_close(e.cd);
        }
    }

    // (iconv_t)-1 when iconv cannot convert between the two.
    iconv_t Get(const std::string& to, const std::string& from) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].to == to && m_entries[i].from == from) {
                if (i != 0) {
                    std::rotate(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(i),
                                m_entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                }
                iconv(m_entries[0].cd, nullptr, nullptr, nullptr, nullptr);
                return m_entries[0].cd;
            }
        }
        iconv_t cd = iconv_open(to.c_str(), from.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            return cd;
        }
        if (m_entries.size() >= kMaxEntries) {
            iconv_close(m_entries.back().cd);
            m_entries.pop_back();
        }
        m_entries.insert(m_entries.begin(), Entry{to, from, cd});
        return cd;
    }

private:
    struct Entry {
        std::string to;
        std::string from;
        iconv_t cd;
    };
    static constexpr size_t kMaxEntries = 12;
    std::vector<Entry> m_entries; // most recently used first
};

IconvCache& ThreadIconvCache() {
    thread_local IconvCache cache;
    return cache;
}

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// The longest text a CWString holds.
constexpr size_t kMaxUnits = static_cast<size_t>(INT_MAX) - 1;

// ASCII upper-case of a charset name; false when it holds other than ASCII.
bool UpperAsciiName(std::u16string_view name, std::string& out) {
    out.clear();
    out.reserve(name.size());
    for (char16_t c : name) {
        if (c >= 0x80) {
            return false;
        }
        out.push_back(static_cast<char>(AsciiUpper(c)));
    }
    return true;
}

// Names handed to iconv as they are: no "//" suffixes, no empty locale name.
bool IsPlainIconvName(std::string_view name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':' ||
               c == '(' || c == ')' || c == '+';
    });
}

void AppendUtf16Bytes(std::string& out, std::u16string_view text, bool bigEndian) {
    const size_t at = out.size();
    out.resize(at + text.size() * 2);
    char* p = out.data() + at;
    if (bigEndian == !kLittleEndianHost) {
        std::memcpy(p, text.data(), text.size() * 2);
        return;
    }
    for (char16_t u : text) {
        const auto high = static_cast<char>(u >> 8);
        const auto low = static_cast<char>(u & 0xFF);
        *p++ = bigEndian ? high : low;
        *p++ = bigEndian ? low : high;
    }
}

CWString DecodeUtf16(std::string_view bytes, bool bigEndian) {
    const size_t units = bytes.size() / 2;
    const bool odd = bytes.size() % 2 != 0;
    CWString text;
    if (units == 0 && !odd) {
        return text;
    }
    char16_t* out = text.SetLengthForOverwrite(static_cast<int>(units + (odd ? 1 : 0)));
    if (bigEndian == !kLittleEndianHost) {
        std::memcpy(out, bytes.data(), units * 2);
    } else {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        const int high = bigEndian ? 0 : 1;
        for (size_t i = 0; i < units; ++i) {
            out[i] = static_cast<char16_t>((b[2 * i + high] << 8) | b[2 * i + 1 - high]);
        }
    }
    if (odd) {
        out[units] = 0xFFFD; // the last byte belongs to no unit
    }
    return text;
}

// One decoding pass into `capacity` units; false when they do not suffice.
bool DecodeInto(iconv_t cd, std::string_view bytes, CWString& text, size_t capacity) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char16_t* buffer = text.SetLengthForOverwrite(static_cast<int>(capacity));
    size_t used = 0; // units written
    auto* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    for (bool flushing = false;;) {
        auto* out = reinterpret_cast<char*>(buffer + used);
        size_t outLeft = (capacity - used) * 2;
        const size_t rc =
            flushing ? iconv(cd, nullptr, nullptr, &out, &outLeft) : iconv(cd, &in, &inLeft, &out, &outLeft);
        used = capacity - outLeft / 2;
        if (rc != static_cast<size_t>(-1)) {
            if (flushing) {
                break;
            }
            flushing = true; // stateful decoders may still hold output
            continue;
        }
        const int error = errno;
        if (error == E2BIG || used == capacity) {
            return false;
        }
        buffer[used++] = 0xFFFD;
        if (error == EINVAL) {
            inLeft = 0; // a sequence cut off by the end of the input
            flushing = true;
        } else if (flushing) {
            break;
        } else {
            ++in; // EILSEQ: skip one byte and go on
            --inLeft;
        }
    }
    text.Truncate(static_cast<int>(used));
    return true;
}

DecodeResult DecodeWithIconv(std::string_view bytes, const std::string& charset) {
    if (const DoubleByteDecoder* tables = DoubleByteDecoder::For(charset)) {
        // No byte gives more than one unit: the text is written in place.
        DecodeResult result{CWString(), true};
        if (!bytes.empty()) {
            char16_t* out = result.text.SetLengthForOverwrite(static_cast<int>(bytes.size()));
            result.text.Truncate(static_cast<int>(tables->Decode(bytes, out)));
        }
        return result;
    }
    iconv_t cd = ThreadIconvCache().Get(kHostUtf16, charset);
    if (cd == kNoIconv) {
        return {};
    }
    DecodeResult result{CWString(), true};
    if (bytes.empty()) {
        return result;
    }
    // Legacy charsets give at most one unit per byte. The rare charset that gives more
    // starts over with a larger buffer: some glibc converters (TSCII) lose characters
    // when the output fills up in the middle of one.
    for (size_t capacity = bytes.size() + 16;; capacity *= 2) {
        if (capacity > kMaxUnits) {
            return {};
        }
        if (DecodeInto(cd, bytes, result.text, capacity)) {
            return result;
        }
    }
}

void ClearLosses(EncodeLosses& losses) {
    losses.count = 0;
    losses.firstAt = -1;
    losses.examples.clear();
}

// Notes the character at `unit` as written "?".
void NoteLoss(EncodeLosses& losses, std::u16string_view text, size_t unit) {
    ++losses.count;
    if (losses.firstAt < 0) {
        losses.firstAt = static_cast<std::int64_t>(unit);
    }
    if (losses.examples.size() >= losses.maxExamples) {
        return;
    }
    char32_t c = text[unit];
    if (IsHighSurrogate(text[unit]) && unit + 1 < text.size() && IsLowSurrogate(text[unit + 1])) {
        c = 0x10000 + ((static_cast<char32_t>(text[unit]) - 0xD800) << 10) + (text[unit + 1] - 0xDC00);
    }
    if (losses.examples.find(c) == std::u32string::npos) {
        losses.examples.push_back(c);
    }
}

// One encoding pass appending at most `room` bytes; false when they do not suffice.
bool EncodeInto(iconv_t cd, std::u16string_view text, std::string& bytes, size_t room, EncodeLosses* losses) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (losses) {
        ClearLosses(*losses); // a pass that ran out of room starts over
    }
    const size_t start = bytes.size();
    bytes.resize(start + room);
    size_t used = start;
    auto* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
    size_t inLeft = text.size() * 2;
    bool full = false;

    // Everything goes through the one descriptor, so stateful charsets stay in step.
    auto convert = [&](char** src, size_t* srcLeft) -> int {
        char* out = bytes.data() + used;
        size_t outLeft = bytes.size() - used;
        const size_t rc = iconv(cd, src, srcLeft, &out, &outLeft);
        used = bytes.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) {
            return 0;
        }
        full = full || errno == E2BIG;
        return errno;
    };

    while (inLeft > 0 && !full) {
        // glibc redoes its inner UTF-16 step over all the input of a call
        // at each character the charset lacks: in rounds, such a character
        // costs a round, not the rest of the text (a page read as ANSI with
        // a million U+FFFD took seconds). A round never splits a pair.
        constexpr size_t kRoundUnits = 256;
        size_t round = std::min(inLeft / 2, kRoundUnits);
        if (round < inLeft / 2 && IsHighSurrogate(reinterpret_cast<const char16_t*>(in)[round - 1])) {
            --round;
        }
        size_t roundLeft = round * 2;
        const int error = convert(&in, &roundLeft);
        inLeft -= round * 2 - roundLeft;
        if (error == 0 || full) {
            continue;
        }
        if (losses) {
            NoteLoss(*losses, text, text.size() - inLeft / 2);
        }
        char16_t question = u'?';
        auto* q = reinterpret_cast<char*>(&question);
        size_t qLeft = sizeof(question);
        if (convert(&q, &qLeft) != 0 && !full) {
            if (used == bytes.size()) {
                full = true;
                break;
            }
            bytes[used++] = '?'; // a charset without "?" of its own
        }
        if (error == EINVAL) {
            break; // a high surrogate at the very end
        }
        // One "?" per character: a pair the charset lacks is skipped whole.
        const auto* unit = reinterpret_cast<const char16_t*>(in);
        const size_t units = inLeft / 2;
        const size_t skip = units >= 2 && IsHighSurrogate(unit[0]) && IsLowSurrogate(unit[1]) ? 2 : 1;
        in += skip * 2;
        inLeft -= skip * 2;
    }
    if (!full) {
        convert(nullptr, nullptr); // stateful charsets return to their initial shift state
    }
    if (full) {
        bytes.resize(start);
        return false;
    }
    bytes.resize(used);
    return true;
}

EncodeResult EncodeWithIconv(std::u16string_view text, const std::string& charset, std::string_view mark,
                             EncodeLosses* losses) {
    iconv_t cd = ThreadIconvCache().Get(charset, kHostUtf16);
    if (cd == kNoIconv) {
        return {};
    }
    EncodeResult result{std::string(mark), true};
    if (text.empty()) {
        return result;
    }
    // Two bytes per unit hold the double-byte code pages; a longer result starts over.
    for (size_t room = text.size() * 2 + 16;; room *= 2) {
        if (EncodeInto(cd, text, result.bytes, room, losses)) {
            return result;
        }
    }
}

} // namespace

ByteOrderMark DetectByteOrderMark(std::string_view bytes) noexcept {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return ByteOrderMark::Utf8;
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return ByteOrderMark::Utf16LE;
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return ByteOrderMark::Utf16BE;
    }
    return ByteOrderMark::None;
}

std::string_view ByteOrderMarkBytes(ByteOrderMark mark) noexcept {
    switch (mark) {
    case ByteOrderMark::Utf8:
        return "\xEF\xBB\xBF";
    case ByteOrderMark::Utf16LE:
        return "\xFF\xFE";
    case ByteOrderMark::Utf16BE:
        return "\xFE\xFF";
    case ByteOrderMark::None:
        break;
    }
    return {};
}

std::string_view StripByteOrderMark(std::string_view bytes, ByteOrderMark mark) noexcept {
    const std::string_view m = ByteOrderMarkBytes(mark);
    if (!m.empty() && bytes.starts_with(m)) {
        bytes.remove_prefix(m.size());
    }
    return bytes;
}

TextEncoding TextEncoding::FromName(std::u16string_view name) {
    for (std::u16string_view system : kSystemNames) {
        if (name.size() == system.size() &&
            std::equal(name.begin(), name.end(), system.begin(),
                       [](char16_t a, char16_t b) { return AsciiUpper(a) == AsciiUpper(b); })) {
            return System();
        }
    }
    std::string upper;
    if (!UpperAsciiName(name, upper)) {
        return {};
    }
    for (const CharsetAlias& a : kAliases) {
        if (a.name == upper) {
            return TextEncoding(a.kind, a.codePage, a.iconvName);
        }
    }
    if (!IsPlainIconvName(upper) || ThreadIconvCache().Get(kHostUtf16, upper) == kNoIconv) {
        return {};
    }
    return TextEncoding(Kind::Iconv, 0, upper);
}

TextEncoding TextEncoding::FromCodePage(int codePage) {
    if (codePage == CodePages::kSystem) {
        codePage = SystemCodePage();
    }
    for (const CharsetAlias& a : kAliases) {
        if (a.codePage == codePage) {
            return TextEncoding(a.kind, a.codePage, a.iconvName);
        }
    }
    return {};
}

ByteOrderMark TextEncoding::GetByteOrderMark() const noexcept {
    switch (m_kind) {
    case Kind::Utf8:
        return ByteOrderMark::Utf8;
    case Kind::Utf16LE:
        return ByteOrderMark::Utf16LE;
    case Kind::Utf16BE:
        return ByteOrderMark::Utf16BE;
    case Kind::Unknown:
    case Kind::Iconv:
        break;
    }
    return ByteOrderMark::None;
}

DecodeResult DecodeText(std::string_view bytes, const TextEncoding& encoding) {
    if (bytes.size() > kMaxUnits) {
        return {}; // more than a text can hold
    }
    switch (encoding.GetKind()) {
    case Kind::Utf8:
        return {CWString(Utf8ToUtf16(bytes)), true};
    case Kind::Utf16LE:
        return {DecodeUtf16(bytes, false), true};
    case Kind::Utf16BE:
        return {DecodeUtf16(bytes, true), true};
    case Kind::Iconv:
        return DecodeWithIconv(bytes, encoding.GetIconvName());
    case Kind::Unknown:
        break;
    }
    return {};
}

DecodeResult DecodeText(std::string_view bytes, std::u16string_view charsetName) {
    return DecodeText(bytes, TextEncoding::FromName(charsetName));
}

DecodeResult DecodeText(std::string_view bytes, int codePage) {
    return DecodeText(bytes, TextEncoding::FromCodePage(codePage));
}

namespace {

// Bytes per character of a charset of single bytes and pairs, as its
// encoder writes each alone: BMP characters by table, the others as one
// (each alone asked of the encoder when the table is made).
struct CharacterSizes {
    std::string charset; // its iconv name
    std::array<std::uint8_t, 0x10000> bmp{};
    std::uint8_t beyond = 0;
};

std::unique_ptr<CharacterSizes> MakeCharacterSizes(const TextEncoding& encoding) {
    auto sizes = std::make_unique<CharacterSizes>();
    sizes->charset = encoding.GetIconvName();
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000) {
            continue; // no character; well-formed UTF-8 never holds one
        }
        const char16_t unit = static_cast<char16_t>(c);
        const EncodeResult one = EncodeText(std::u16string_view(&unit, 1), encoding);
        if (!one.ok || one.bytes.empty() || one.bytes.size() > 2) {
            return nullptr;
        }
        sizes->bmp[c] = static_cast<std::uint8_t>(one.bytes.size());
    }
    const EncodeResult pair = EncodeText(u"\U0001F600", encoding);
    if (!pair.ok || pair.bytes.size() != 1) {
        return nullptr;
    }
    sizes->beyond = 1;
    return sizes;
}

} // namespace

std::int64_t EncodedSizeOfUtf8(std::string_view utf8, const TextEncoding& encoding) {
    if (encoding.GetKind() != TextEncoding::Kind::Iconv || !DoubleByteDecoder::For(encoding.GetIconvName())) {
        return -1;
    }
    // Made for the first charset asked about (the decoder takes over one).
    static const std::unique_ptr<CharacterSizes> table = MakeCharacterSizes(encoding);
    if (!table || table->charset != encoding.GetIconvName()) {
        return -1;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    std::int64_t size = 0;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            size += table->bmp[c];
            ++p;
            continue;
        }
        const auto follows = [&](std::ptrdiff_t n) {
            if (end - p <= n) {
                return false;
            }
            for (std::ptrdiff_t i = 1; i <= n; ++i) {
                if ((p[i] & 0xC0) != 0x80) {
                    return false;
                }
            }
            return true;
        };
        if (c >= 0xC2 && c < 0xE0 && follows(1)) {
            size += table->bmp[((c & 0x1F) << 6) | (p[1] & 0x3F)];
            p += 2;
        } else if (c >= 0xE0 && c < 0xF0 && follows(2)) {
            const unsigned unit = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3F);
            if (unit < 0x800 || (unit >= 0xD800 && unit < 0xE000)) {
                return -1; // overlong, or a surrogate
            }
            size += table->bmp[unit];
            p += 3;
        } else if (c >= 0xF0 && c < 0xF5 && follows(3)) {
            const unsigned code = ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3F);
            if (code < 0x10000 || code > 0x10FFFF) {
                return -1;
            }
            size += table->beyond;
            p += 4;
        } else {
            return -1;
        }
    }
    return size;
}

EncodeResult EncodeText(std::u16string_view text, const TextEncoding& encoding, bool withMark, EncodeLosses* losses) {
    if (losses) {
        ClearLosses(*losses);
    }
    const std::string_view mark = withMark ? ByteOrderMarkBytes(encoding.GetByteOrderMark()) : std::string_view();
    switch (encoding.GetKind()) {
    case Kind::Utf8: {
        // Lone surrogates become U+FFFD, as the Windows UTF-8 conversion does.
        EncodeResult r{std::string(mark), true};
        r.bytes += Utf16ToUtf8(text);
        return r;
    }
    case Kind::Utf16LE:
    case Kind::Utf16BE: {
        // Units go out as they are: a lone surrogate survives the round trip.
        EncodeResult r{std::string(mark), true};
        AppendUtf16Bytes(r.bytes, text, encoding.GetKind() == Kind::Utf16BE);
        return r;
    }
    case Kind::Iconv:
        return EncodeWithIconv(text, encoding.GetIconvName(), mark, losses);
    case Kind::Unknown:
        break;
    }
    return {};
}

EncodeResult EncodeText(std::u16string_view text, std::u16string_view charsetName, bool withMark) {
    return EncodeText(text, TextEncoding::FromName(charsetName), withMark);
}

EncodeResult EncodeText(std::u16string_view text, int codePage, bool withMark) {
    return EncodeText(text, TextEncoding::FromCodePage(codePage), withMark);
}

int CodePageForLocale(std::string_view localeName) noexcept {
    const size_t cut = localeName.find_first_of(".@");
    if (cut != std::string_view::npos) {
        localeName = localeName.substr(0, cut);
    }
    std::string_view language = localeName;
    std::string_view territory;
    const size_t underscore = localeName.find_first_of("_-");
    if (underscore != std::string_view::npos) {
        language = localeName.substr(0, underscore);
        territory = localeName.substr(underscore + 1);
    }
    auto is = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return AsciiUpper(static_cast<char16_t>(static_cast<unsigned char>(x))) ==
                          AsciiUpper(static_cast<char16_t>(static_cast<unsigned char>(y)));
               });
    };
    if (is(language, "zh")) {
        return is(territory, "TW") || is(territory, "HK") || is(territory, "MO") ? CodePages::kBig5 : CodePages::kGbk;
    }
    if (is(language, "ja")) {
        return CodePages::kShiftJis;
    }
    if (is(language, "ko")) {
        return CodePages::kKorean;
    }
    return CodePages::kGbk;
}

int SystemCodePage() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return CodePageForLocale(value);
        }
    }
    return CodePages::kGbk;
}
