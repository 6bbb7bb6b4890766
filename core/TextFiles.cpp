#include "core/TextFiles.h"

#include "base/CodePage.h"
#include "base/DoubleByteDecoder.h"
#include "base/FileContent.h"
#include "base/LargeMemory.h"
#include "core/FileHelpers.h"
#include "core/TextEncodings.h"
#include "text/HtmlText.h"
#include "text/LineHelpers.h"
#include "text/TextServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

using text_encoding_detail::DecodeBytes;
using text_encoding_detail::EncodeBytes;
using text_encoding_detail::NormaliseEncodingName;

namespace {

bool IsGiven(const CBaseObject* object) {
    return object && !object->IsNullObject();
}

bool MeansNoDefault(const CWString& name) {
    return name == u"系统默认" || name == u"默认";
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// The mark a given encoding drops when the bytes begin with it.
int MarkLengthFor(const CWString& encoding, std::string_view bytes) {
    const CWString upper = encoding.ToUpper();
    if (upper == u"UTF-8") {
        return StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
    }
    if (upper == u"UTF-16" || upper == u"UTF-16LE") {
        return StartsWith(bytes, "\xFF\xFE") ? 2 : 0;
    }
    if (upper == u"UTF-16BE") {
        return StartsWith(bytes, "\xFE\xFF") ? 2 : 0;
    }
    return 0;
}

bool DetectWhileDecoding(const CWString& path, const CWString& defaultEncoding, const CWString& systemName,
                         CWString& encoding, CWString& text, bool& tooLarge);

// What the decoders ask for at once: a unit per byte (a few more for the
// rare charset that gives more), a unit per pair in UTF-16.
std::size_t DecodedUnitsBound(std::string_view bytes, const CWString& encoding) {
    const CWString upper = encoding.ToUpper();
    if (upper == u"UTF-16" || upper == u"UTF-16LE" || upper == u"UTF-16BE") {
        return bytes.size() / 2 + 1;
    }
    return bytes.size() + 16;
}

// A file's bytes decoded: in `encoding` when one is given, else in the one
// detected; the mark, when there is one, is not text.
TextFileStatus DecodeView(std::string_view view, CWString& encoding, rg_LuoJiXingLei* hasMark,
                          const CWString& defaultEncoding, const CWString& systemName, CWString& text,
                          std::int64_t* undecoded) {
    int markLength = 0;
    if (!encoding.IsEmpty()) {
        NormaliseEncodingName(encoding, defaultEncoding, systemName);
        markLength = MarkLengthFor(encoding, view);
    } else {
        encoding = DetectEncoding(view, false, &markLength, defaultEncoding);
    }
    if (IsGiven(hasMark)) {
        hasMark->Value = markLength != 0;
    }
    const std::string_view body = view.substr(static_cast<size_t>(markLength));
    if (!CWString::CanHold(DecodedUnitsBound(body, encoding))) {
        text.Empty();
        return TextFileStatus::TooLarge;
    }
    if (!DecodeBytes(body, encoding, systemName, text)) {
        text.Empty();
        return TextFileStatus::UnknownEncoding;
    }
    if (undecoded) {
        *undecoded = text_encoding_detail::CountUndecoded(body, encoding, systemName, text.View());
    }
    return TextFileStatus::Ok;
}

// What DecodeTextFileBytes and ReadTextFile share: the text, without copying
// it into a byte block for callers that want the text. With a path, `bytes`
// comes back empty; `readFailure` (optional) gets why the file was not read.
TextFileStatus DecodeToText(CMemBlock& bytes, const CWString& path, CWString& encoding, rg_LuoJiXingLei* hasMark,
                            CMemBlock* rawBytes, const CWString& defaultName, CWString& text,
                            std::int64_t* undecoded = nullptr, FileResult* readFailure = nullptr) {
    const CWString defaultEncoding = MeansNoDefault(defaultName) ? CWString() : defaultName;
    TextFileStatus status = TextFileStatus::Ok;
    const CWString systemName = SystemEncodingName();
    bool tooLarge = false;
    if (undecoded) {
        *undecoded = 0;
    }
    if (!path.IsEmpty() && encoding.IsEmpty() && !IsGiven(rawBytes) &&
        DetectWhileDecoding(path, defaultEncoding, systemName, encoding, text, tooLarge)) {
        bytes.Free();
        if (IsGiven(hasMark)) {
            hasMark->Value = false;
        }
        if (tooLarge) {
            return TextFileStatus::TooLarge;
        }
        if (undecoded) {
            // Decoded by tables, which never spell U+FFFD: the bytes are not needed.
            *undecoded = text_encoding_detail::CountUndecoded({}, encoding, systemName, text.View());
        }
        return status;
    }
    // Otherwise a file is read whole and decoded: its bytes are not kept.
    WholeFileBytes file;
    std::string_view view = bytes.View();
    if (!path.IsEmpty()) {
        bytes.Free();
        // No decoder needs less than a unit per two bytes: a file whose text
        // surely cannot be held, or not beside the file's bytes, is not read
        // first.
        FileStretches sized;
        if (sized.Open(path).Ok() &&
            (!CWString::CanHold(sized.Size() / 2) || !CanHoldBytes(WorkingSetBytes(sized.Size(), 2)))) {
            text.Empty();
            return TextFileStatus::TooLarge;
        }
        const FileResult opened = file.Open(path);
        if (readFailure) {
            *readFailure = opened;
        }
        if (!opened.Ok()) {
            // NoSpace: beyond what a byte block holds, or no memory to read it into.
            status = opened.status == FileStatus::NoSpace ? TextFileStatus::TooLarge : TextFileStatus::ReadFailed;
        }
        view = file.View();
        if (IsGiven(rawBytes)) {
            rawBytes->Free();
            rawBytes->Append(view);
        }
    }

    const TextFileStatus decoded = DecodeView(view, encoding, hasMark, defaultEncoding, systemName, text, undecoded);
    return status == TextFileStatus::Ok ? decoded : decoded == TextFileStatus::TooLarge ? decoded : status;
}

} // namespace

namespace {

// Scanned left to right, the bytes split into ASCII, valid 2-, 3- and 4-byte
// sequences and stray bytes. A sequence's trailing bytes are continuation
// bytes, which never start one, so whether a byte starts a valid sequence
// depends only on the bytes after it: the counts come out of independent
// per-byte tests, eight bytes at a time, with no branch per byte (dense
// Chinese text in GBK has almost no ASCII to skip). Being per byte, they
// also add up stretch by stretch. A 4-byte sequence counts as one character,
// as a Chinese one does, only where no pair of GB2312 characters looks like
// it; any other is four stray bytes, as it was before such sequences counted.
struct Utf8Tally {
    size_t nonAscii = 0;
    size_t valid2 = 0;
    size_t valid3 = 0;
    size_t valid4 = 0;

    // How far past a byte its tests look.
    static constexpr size_t kLookAhead = 3;

    // Whether a 4-byte lead `c` followed by the continuation byte `next`
    // starts a sequence counted as one character: plane 1 (F0 90..9F), where
    // emoji are, and the starts of planes 2, 14 and 16 below A1 (F0 A0, F3 A0,
    // F4 80..8F). A GB2312 character's second byte is A1 or more: one of
    // the rows F0 to F7 whose second byte is up to BF, then one whose bytes
    // are both up to BF, look like a sequence of planes 2 to 15 ("皓，" is
    // F0 A9 A3 AC), and a short GBK note of such pairs reads as GBK.
    static bool CountsAsOne(unsigned char c, unsigned char next) {
        return (c == 0xF0 && next >= 0x90 && next <= 0xA0) || (c == 0xF3 && next == 0xA0) ||
               (c == 0xF4 && next <= 0x8F);
    }

    // The bytes from `from` up to `to`; the tests look past `to` into the rest of `bytes`.
    void Add(std::string_view bytes, size_t from, size_t to) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const size_t n = bytes.size();
        constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
        const auto load = [p](size_t at) {
            std::uint64_t word;
            std::memcpy(&word, p + at, 8);
            return word;
        };
        // Bit 7 of each byte: 10xxxxxx, 110xxxxx, 1110xxxx, 11110xxx.
        const auto continuation = [](std::uint64_t w) { return w & ~(w << 1) & kHigh; };
        const auto lead2 = [](std::uint64_t w) { return w & (w << 1) & ~(w << 2) & kHigh; };
        const auto lead3 = [](std::uint64_t w) { return w & (w << 1) & (w << 2) & ~(w << 3) & kHigh; };
        const auto lead4 = [](std::uint64_t w) { return w & (w << 1) & (w << 2) & (w << 3) & ~(w << 4) & kHigh; };
        // Per-byte counters (0 or 1 added per word, so 255 words at most), summed
        // across the bytes when they could overflow: no popcount instruction needed.
        const auto sumBytes = [](std::uint64_t counters) {
            return static_cast<size_t>(
                ((counters & 0x00FF00FF00FF00FFULL) + ((counters >> 8) & 0x00FF00FF00FF00FFULL)) *
                    0x0001000100010001ULL >>
                48);
        };
        size_t i = from;
        // Whole words whose following bytes looked at are in the block too.
        while (i + 8 <= to && i + 8 + kLookAhead <= n) {
            std::uint64_t high = 0;
            std::uint64_t two = 0;
            std::uint64_t three = 0;
            for (int words = 0; words < 255 && i + 8 <= to && i + 8 + kLookAhead <= n; ++words, i += 8) {
                const std::uint64_t w = load(i);
                if ((w & kHigh) == 0) {
                    continue;
                }
                const std::uint64_t next1 = continuation(load(i + 1));
                const std::uint64_t next2 = continuation(load(i + 2));
                high += (w & kHigh) >> 7;
                two += (lead2(w) & next1) >> 7;
                three += (lead3(w) & next1 & next2) >> 7;
                // Rare in any text: the range of the second byte is tested one by one.
                for (std::uint64_t four = lead4(w) & next1 & next2 & continuation(load(i + 3)); four != 0;
                     four &= four - 1) {
                    const size_t at = i + static_cast<size_t>(__builtin_ctzll(four) / 8);
                    valid4 += CountsAsOne(p[at], p[at + 1]) ? 1 : 0;
                }
            }
            nonAscii += sumBytes(high);
            valid2 += sumBytes(two);
            valid3 += sumBytes(three);
        }
        const auto isContinuation = [p, n](size_t at) { return at < n && (p[at] & 0xC0) == 0x80; };
        for (; i < to; ++i) {
            const unsigned char c = p[i];
            if (c < 0x80) {
                continue;
            }
            ++nonAscii;
            if ((c & 0xE0) == 0xC0 && isContinuation(i + 1)) {
                ++valid2;
            } else if ((c & 0xF0) == 0xE0 && isContinuation(i + 1) && isContinuation(i + 2)) {
                ++valid3;
            } else if ((c & 0xF8) == 0xF0 && isContinuation(i + 1) && isContinuation(i + 2) && isContinuation(i + 3) &&
                       CountsAsOne(c, p[i + 1])) {
                ++valid4;
            }
        }
    }

    bool LooksLikeUtf8() const {
        const size_t valid = valid2 + valid3 + valid4;
        const size_t stray = nonAscii - 2 * valid2 - 3 * valid3 - 4 * valid4;
        return nonAscii != 0 && valid > stray;
    }
};

// DetectEncoding and DecodeBytes in one pass over a large file, read stretch
// by stretch into a buffer that stays in the cache, where only the UTF-8
// check is left to choose between UTF-8 and a fallback decoded by tables
// (GBK): the fallback is decoded as the check goes. False, with nothing set,
// for every other file, and as soon as the bytes so far look like UTF-8: the
// two passes over the whole file then decide. True with `tooLarge` set, and
// nothing else, when the text would not fit in memory.
bool DetectWhileDecoding(const CWString& path, const CWString& defaultEncoding, const CWString& systemName,
                         CWString& encoding, CWString& text, bool& tooLarge) {
    constexpr size_t kFrom = 1 << 20;
    constexpr size_t kStretch = 128 * 1024;
    FileStretches file;
    if (!file.Open(path).Ok() || file.Size() < kFrom) {
        return false;
    }
    CWString fallback = defaultEncoding;
    if (fallback.IsEmpty()) {
        fallback = systemName.IsEmpty() ? CWString::Const(u"GBK") : systemName;
    }
    const DoubleByteDecoder* tables = text_encoding_detail::TableDecoderFor(fallback, systemName);
    if (!tables) {
        return false;
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(kStretch);
    size_t held = 0; // bytes in the buffer
    size_t skip = 0; // of them, already decoded (the second byte of a pair)
    Utf8Tally tally;
    CWString decoded;
    char16_t* out = nullptr;
    size_t used = 0;
    for (bool first = true;; first = false) {
        const std::ptrdiff_t got = file.Read(buffer.get() + held, kStretch - held);
        if (got < 0) {
            return false;
        }
        held += static_cast<size_t>(got);
        const std::string_view bytes(buffer.get(), held);
        const bool atEnd = held < kStretch;
        // A byte-order mark or a zero byte decides before the check.
        if (first && (held < 2 || bytes[0] == '\xEF' || bytes[0] == '\xFF' || bytes[0] == '\xFE' || bytes[0] == 0 ||
                      bytes[1] == 0)) {
            return false;
        }
        // The tests of a byte look a few bytes on: the last few wait for the next stretch.
        const size_t stop = atEnd ? held : held - Utf8Tally::kLookAhead;
        tally.Add(bytes, 0, stop);
        if (tally.LooksLikeUtf8()) {
            return false;
        }
        if (!out) {
            if (!CWString::CanHold(file.Size())) {
                tooLarge = true;
                return true;
            }
            out = decoded.SetLengthForOverwrite(static_cast<int>(file.Size()));
        }
        size_t at = skip;
        used += tables->DecodePart(bytes, at, stop, out + used);
        if (atEnd) {
            break;
        }
        std::memmove(buffer.get(), buffer.get() + stop, held - stop);
        held -= stop;
        skip = at - stop;
    }
    decoded.Truncate(static_cast<int>(used));
    encoding = fallback;
    text = std::move(decoded);
    return true;
}

} // namespace

bool LooksLikeUtf8(std::string_view bytes) {
    Utf8Tally tally;
    tally.Add(bytes, 0, bytes.size());
    return tally.LooksLikeUtf8();
}

bool LooksLikeUtf8(const CMemBlock& bytes) {
    return LooksLikeUtf8(bytes.View());
}

CWString FindHtmlCharset(const CWString& text) {
    static const CWString kMetaStart = CWString::Const(u"<meta");
    static const CWString kMetaEnd = CWString::Const(u">");
    struct Form {
        CWString start;
        CWString end;
    };
    static const Form kForms[] = {
        {CWString::Const(u"charset=\""), CWString::Const(u"\"")},
        {CWString::Const(u"charset='"), CWString::Const(u"'")},
        {CWString::Const(u"charset="), CWString::Const(u"\"")},
    };
    rg_ZhengShuLei position(0);
    for (;;) {
        const CWString tag = ExtractBetween(text, kMetaStart, kMetaEnd, position, false, true);
        if (position.Value < 0) {
            return {};
        }
        for (const Form& form : kForms) {
            rg_ZhengShuLei inTag(0);
            CWString value = ExtractBetween(tag, form.start, form.end, inTag, false, true);
            if (!value.IsEmpty()) {
                return value;
            }
        }
    }
}

CWString DetectEncoding(std::string_view bytes, bool webPage, int* markLength, const CWString& defaultName) {
    const auto setMark = [markLength](int length) {
        if (markLength) {
            *markLength = length;
        }
    };
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        setMark(3);
        return CWString::Const(u"UTF-8");
    }
    if (StartsWith(bytes, "\xFF\xFE")) {
        setMark(2);
        return CWString::Const(u"UTF-16");
    }
    if (StartsWith(bytes, "\xFE\xFF")) {
        setMark(2);
        return CWString::Const(u"UTF-16BE");
    }
    if (bytes.size() >= 2) {
        if (bytes[1] == 0) {
            return CWString::Const(u"UTF-16");
        }
        if (bytes[0] == 0) {
            return CWString::Const(u"UTF-16BE");
        }
    }
    if (webPage) {
        const std::string_view page = bytes.substr(0, bytes.find('\0'));
        CWString charset = FindHtmlCharset(DecodeText(page, TextEncoding::System()).text);
        if (!charset.IsEmpty()) {
            const CWString upper = charset.ToUpper();
            if ((upper == u"GBK" || upper == u"GB2312") && LooksLikeUtf8(bytes)) {
                return CWString::Const(u"UTF-8"); // the page was saved as UTF-8 and its tag never updated
            }
            return charset;
        }
    }
    if (LooksLikeUtf8(bytes)) {
        return CWString::Const(u"UTF-8");
    }
    if (!defaultName.IsEmpty()) {
        return defaultName;
    }
    CWString systemName = SystemEncodingName();
    if (!systemName.IsEmpty()) {
        return systemName;
    }
    return CWString::Const(u"GBK");
}

CWString DetectEncoding(const CMemBlock& bytes, bool webPage, rg_ZhengShuLei* markLength, const CWString& defaultName) {
    int length = 0;
    CWString name = DetectEncoding(bytes.View(), webPage, &length, defaultName);
    if (length != 0 && IsGiven(markLength)) {
        markLength->Value = length;
    }
    return name;
}

TextFileStatus DecodeTextFileBytes(CMemBlock& bytes, const CWString& path, CWString& encoding, rg_LuoJiXingLei* hasMark,
                                   CMemBlock* rawBytes, const CWString& defaultName) {
    CWString text;
    const TextFileStatus status = DecodeToText(bytes, path, encoding, hasMark, rawBytes, defaultName, text);
    bytes.Free(); // the file's bytes are not needed beside their text
    bytes.AppendText(text.View());
    return status;
}

CWString ReadTextFile(const CWString& path, CWString& encoding, rg_LuoJiXingLei* hasMark, const CWString& defaultName,
                      TextFileStatus* status, std::int64_t* undecoded, FileResult* readFailure) {
    CMemBlock bytes;
    CWString text;
    if (readFailure) {
        *readFailure = {};
    }
    const TextFileStatus result =
        DecodeToText(bytes, path, encoding, hasMark, nullptr, defaultName, text, undecoded, readFailure);
    if (status) {
        *status = result;
    }
    // The whole text, zero units included: a file with a NUL in it must
    // survive an open and save without losing what follows the NUL.
    return text;
}

CWString ReadNamedTextFile(const CWString& path, CWString& encoding, rg_LuoJiXingLei* hasMark,
                           const CWString& defaultName, NamedFile& read, bool& nameHeld, TextFileStatus* status,
                           std::int64_t* undecoded, FileResult* readFailure) {
    if (undecoded) {
        *undecoded = 0;
    }
    // Decoded from the bytes of the one open, never from the name again.
    WholeFileBytes file;
    const FileResult opened = file.OpenNamed(path, read, nameHeld);
    if (readFailure) {
        *readFailure = opened;
    }
    CWString text;
    TextFileStatus result = TextFileStatus::Ok;
    if (!opened.Ok()) {
        // NoSpace: beyond what a byte block holds, or no memory to read it into.
        result = opened.status == FileStatus::NoSpace ? TextFileStatus::TooLarge : TextFileStatus::ReadFailed;
    } else {
        result = DecodeView(file.View(), encoding, hasMark, MeansNoDefault(defaultName) ? CWString() : defaultName,
                            SystemEncodingName(), text, undecoded);
    }
    if (status) {
        *status = result;
    }
    return text;
}

namespace {

// DetectEncoding (not for a web page) over a whole file read a stretch at a
// time: the first bytes decide a mark or UTF-16, the rest only the UTF-8
// check. False when the file cannot be read.
bool DetectFileEncoding(const CWString& path, const CWString& defaultEncoding, CWString& encoding, int& markLength,
                        TextFileStatus& status) {
    constexpr size_t kStretch = 128 * 1024;
    FileStretches file;
    const FileResult opened = file.Open(path);
    if (!opened.Ok()) {
        status = opened.status == FileStatus::NoSpace ? TextFileStatus::TooLarge : TextFileStatus::ReadFailed;
        return false;
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(kStretch);
    size_t held = 0;
    Utf8Tally tally;
    for (bool first = true;; first = false) {
        const std::ptrdiff_t got = file.Read(buffer.get() + held, kStretch - held);
        if (got < 0) {
            status = TextFileStatus::ReadFailed;
            return false;
        }
        held += static_cast<size_t>(got);
        const std::string_view bytes(buffer.get(), held);
        const bool atEnd = held < kStretch;
        // A file of one stretch is decided whole; a mark or a zero byte
        // decides before the UTF-8 check, from the first bytes alone.
        if (first && (atEnd || StartsWith(bytes, "\xEF\xBB\xBF") || StartsWith(bytes, "\xFF\xFE") ||
                      StartsWith(bytes, "\xFE\xFF") || bytes[0] == 0 || bytes[1] == 0)) {
            encoding = DetectEncoding(bytes, false, &markLength, defaultEncoding);
            return true;
        }
        const size_t stop = atEnd ? held : held - Utf8Tally::kLookAhead;
        tally.Add(bytes, 0, stop);
        if (atEnd) {
            break;
        }
        std::memmove(buffer.get(), buffer.get() + stop, held - stop);
        held -= stop;
    }
    markLength = 0;
    if (tally.LooksLikeUtf8()) {
        encoding = CWString::Const(u"UTF-8");
    } else {
        encoding = DetectEncoding(std::string_view(), false, nullptr, defaultEncoding);
    }
    return true;
}

} // namespace

CWString ReadTextFileStart(const CWString& path, std::size_t maxBytes, CWString& encoding, bool& complete,
                           TextFileStatus* status) {
    // Characters a cut through the bytes may have spoilt at the end.
    constexpr int kUnsureUnits = 8;
    complete = false;
    TextFileStatus result = TextFileStatus::Ok;
    const auto finish = [&](CWString text) {
        if (status) {
            *status = result;
        }
        return text;
    };
    int markLength = 0;
    if (!DetectFileEncoding(path, CWString(), encoding, markLength, result)) {
        return finish({});
    }
    FileStretches file;
    if (!file.Open(path).Ok()) {
        result = TextFileStatus::ReadFailed;
        return finish({});
    }
    const size_t wanted = std::min(file.Size(), maxBytes);
    CMemBlock bytes;
    if (wanted > static_cast<size_t>(INT32_MAX - 1) || !bytes.ResizeForOverwrite(static_cast<int>(wanted))) {
        result = TextFileStatus::TooLarge;
        return finish({});
    }
    const std::ptrdiff_t got = file.Read(reinterpret_cast<char*>(bytes.GetData()), wanted);
    if (got < 0) {
        result = TextFileStatus::ReadFailed;
        return finish({});
    }
    complete = static_cast<size_t>(got) >= file.Size();
    std::string_view view = bytes.View().substr(0, static_cast<size_t>(got));
    view = view.substr(std::min(view.size(), static_cast<size_t>(markLength)));
    if (!CWString::CanHold(DecodedUnitsBound(view, encoding))) {
        result = TextFileStatus::TooLarge;
        return finish({});
    }
    CWString text;
    if (!DecodeBytes(view, encoding, SystemEncodingName(), text)) {
        result = TextFileStatus::UnknownEncoding;
        return finish({});
    }
    if (!complete) {
        text.Truncate(std::max(0, text.GetLength() - kUnsureUnits));
    }
    return finish(std::move(text));
}

bool WriteTextFile(const CWString& text, const CWString& path, CWString& encoding, bool withMark,
                   const CWString& defaultName) {
    return WriteTextFileWithResult(text, path, encoding, withMark, defaultName, false).Ok();
}

FileResult EncodeTextFileBytes(const CWString& text, CWString& encoding, bool withMark, const CWString& defaultName,
                               CMemBlock& bytes, EncodeLosses* losses) {
    const CWString defaultEncoding = MeansNoDefault(defaultName) ? CWString() : defaultName;
    const CWString systemName = SystemEncodingName();
    if (encoding.IsEmpty()) {
        encoding = CWString::Const(u"ANSI");
    }
    NormaliseEncodingName(encoding, defaultEncoding, systemName);
    const std::u16string_view units = text.View(); // zero units included, never cut
    if (!EncodeBytes(units, encoding, systemName, bytes, losses)) {
        return {FileStatus::Failed, EINVAL}; // an unknown charset
    }
    const CMemBlock mark = ByteOrderMark(encoding, withMark);
    if (!mark.IsEmpty() && !bytes.Insert(0, mark.GetData(), mark.GetSize())) {
        return {FileStatus::NoSpace, ENOMEM};
    }
    return {};
}

bool ReadsBackAs(const CMemBlock& bytes, const CWString& text) {
    CMemBlock copy = bytes;
    CWString encoding;
    CWString back;
    return DecodeToText(copy, CWString(), encoding, nullptr, nullptr, CWString(), back) == TextFileStatus::Ok &&
           back == text;
}

FileResult WriteTextFileWithResult(const CWString& text, const CWString& path, CWString& encoding, bool withMark,
                                   const CWString& defaultName, bool newFileOnly) {
    CMemBlock bytes;
    // An unknown charset must not leave an empty file behind.
    if (const FileResult encoded = EncodeTextFileBytes(text, encoding, withMark, defaultName, bytes, nullptr);
        !encoded.Ok()) {
        return encoded;
    }
    return WriteBytesToFileWithResult(path, bytes, newFileOnly);
}

std::int64_t EncodedTextSize(const CWString& text, const CWString& encoding, bool withMark,
                             const CWString& defaultName) {
    CWString name = encoding;
    CMemBlock bytes;
    if (!EncodeTextFileBytes(text, name, withMark, defaultName, bytes, nullptr).Ok()) {
        return -1;
    }
    return bytes.GetSize();
}

std::int64_t EncodedUtf8TextSize(std::string_view utf8, const CWString& encoding, const CWString& defaultName) {
    const CWString systemName = SystemEncodingName();
    CWString name = encoding.IsEmpty() ? CWString::Const(u"ANSI") : encoding;
    NormaliseEncodingName(name, MeansNoDefault(defaultName) ? CWString() : defaultName, systemName);
    return text_encoding_detail::EncodedSizeOfUtf8(utf8, name, systemName);
}

bool EncodesPieceByPiece(const CWString& encoding, const CWString& defaultName) {
    const CWString systemName = SystemEncodingName();
    CWString name = encoding.IsEmpty() ? CWString::Const(u"ANSI") : encoding;
    NormaliseEncodingName(name, MeansNoDefault(defaultName) ? CWString() : defaultName, systemName);
    const CWString upper = name.ToUpper();
    return upper == u"UTF-8" || upper == u"UTF-16" || upper == u"UTF-16LE" || upper == u"UTF-16BE" ||
           text_encoding_detail::TableDecoderFor(name, systemName) != nullptr;
}

int CountTextLines(CWString& text, bool nonBlankOnly, bool stripMarkup) {
    if (stripMarkup) {
        RemoveHtmlTags(text, CWString(), CWString(), CWString::Const(u"script,head,style,object"), CWString());
    }
    if (nonBlankOnly) {
        FilterTextLines(text, 0, CWString(), CWString(), CWString(), CWString());
    }
    if (text.IsEmpty()) {
        return 0;
    }
    std::u16string_view separator;
    if (text.Contains(u"\r\n")) {
        separator = u"\r\n";
    } else if (text.Contains(u"\n")) {
        separator = u"\n";
    } else if (text.Contains(u"\r")) {
        separator = u"\r";
    } else {
        return 1;
    }
    int count = 1;
    for (int at = text.Find(separator); at >= 0; at = text.Find(separator, at + static_cast<int>(separator.size()))) {
        ++count;
    }
    return count;
}
