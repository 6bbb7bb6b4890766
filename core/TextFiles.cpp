#include "core/TextFiles.h"

#include "base/CodePage.h"
#include "base/FileContent.h"
#include "core/FileHelpers.h"
#include "core/TextEncodings.h"
#include "text/HtmlText.h"
#include "text/LineHelpers.h"
#include "text/TextServices.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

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

// What DecodeTextFileBytes and ReadTextFile share: the text, without copying
// it into a byte block for callers that want the text.
TextFileStatus DecodeToText(CMemBlock& bytes, const CWString& path, CWString& encoding, rg_LuoJiXingLei* hasMark,
                            CMemBlock* rawBytes, const CWString& defaultName, CWString& text) {
    const CWString defaultEncoding = MeansNoDefault(defaultName) ? CWString() : defaultName;
    TextFileStatus status = TextFileStatus::Ok;
    if (!path.IsEmpty()) {
        if (!ReadFileBytes(path, bytes)) {
            status = TextFileStatus::ReadFailed;
        }
        if (IsGiven(rawBytes)) {
            *rawBytes = bytes;
        }
    }

    const CWString systemName = SystemEncodingName();
    int markLength = 0;
    if (!encoding.IsEmpty()) {
        NormaliseEncodingName(encoding, defaultEncoding, systemName);
        markLength = MarkLengthFor(encoding, bytes.View());
    } else {
        encoding = DetectEncoding(bytes.View(), false, &markLength, defaultEncoding);
    }
    if (IsGiven(hasMark)) {
        hasMark->Value = markLength != 0;
    }
    if (!DecodeBytes(bytes.View().substr(static_cast<size_t>(markLength)), encoding, systemName, text)) {
        text.Empty();
        if (status == TextFileStatus::Ok) {
            status = TextFileStatus::UnknownEncoding;
        }
    }
    return status;
}

} // namespace

bool LooksLikeUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t ascii = 0;
    size_t valid = 0;
    size_t stray = 0;
    size_t i = 0;
    while (i < n) {
        // Runs of ASCII eight bytes at a time: most text is mostly ASCII.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                ascii += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++ascii;
            i += 1;
        } else if (i + 1 < n && (c & 0xE0) == 0xC0 && (p[i + 1] & 0xC0) == 0x80) {
            ++valid;
            i += 2;
        } else if (i + 2 < n && (c & 0xF0) == 0xE0 && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            ++valid;
            i += 3;
        } else {
            ++stray;
            i += 1;
        }
    }
    return ascii != n && valid > stray;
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
                      TextFileStatus* status) {
    CMemBlock bytes;
    CWString text;
    const TextFileStatus result = DecodeToText(bytes, path, encoding, hasMark, nullptr, defaultName, text);
    if (status) {
        *status = result;
    }
    // The whole text, zero units included: a file with a NUL in it must
    // survive an open and save without losing what follows the NUL.
    return text;
}

bool WriteTextFile(const CWString& text, const CWString& path, CWString& encoding, bool withMark,
                   const CWString& defaultName) {
    return WriteTextFileWithResult(text, path, encoding, withMark, defaultName, false).Ok();
}

FileResult WriteTextFileWithResult(const CWString& text, const CWString& path, CWString& encoding, bool withMark,
                                   const CWString& defaultName, bool newFileOnly) {
    const CWString defaultEncoding = MeansNoDefault(defaultName) ? CWString() : defaultName;
    const CWString systemName = SystemEncodingName();
    if (encoding.IsEmpty()) {
        encoding = CWString::Const(u"ANSI");
    }
    NormaliseEncodingName(encoding, defaultEncoding, systemName);

    const std::u16string_view units = text.View(); // zero units included, never cut
    CMemBlock bytes;
    if (!EncodeBytes(units, encoding, systemName, bytes)) {
        return {FileStatus::Failed, EINVAL}; // an unknown charset must not leave an empty file behind
    }
    const CMemBlock mark = ByteOrderMark(encoding, withMark);
    if (!mark.IsEmpty() && !bytes.Insert(0, mark.GetData(), mark.GetSize())) {
        return {FileStatus::NoSpace, ENOMEM};
    }
    return WriteBytesToFileWithResult(path, bytes, newFileOnly);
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
