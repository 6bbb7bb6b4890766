// Markup removal and reference decoding over arbitrary text. The first byte
// picks how the rest is read (UTF-16 code units or UTF-8) and which list
// variant runs; any crash, hang or broken invariant is a finding.
#include "text/HtmlText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Variant {
    const char16_t* removeList;
    const char16_t* keepList;
    const char16_t* contentList;
    const char16_t* replacement;
};

const Variant kVariants[] = {
    {u"", u"", u"", u""},         {u"", u"", u"script,head,style,object", u""},
    {u"b, p ,br", u"", u"", u""}, {u"", u"b,i", u"", u""},
    {u"-1", u"", u"script", u""}, {u"", u"", u"", u" "},
    {u"-1", u"", u"", u""},       {u"a", u"b", u"head,,style", u"<x>"},
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t selector = data[0];
    ++data;
    --size;
    CWString text;
    if (selector & 0x80) {
        std::u16string units(size / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        }
        text = CWString(units);
    } else {
        text = CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    const Variant& v = kVariants[selector % (sizeof(kVariants) / sizeof(kVariants[0]))];

    CWString stripped = text;
    RemoveHtmlTags(stripped, CWString(v.removeList), CWString(v.keepList), CWString(v.contentList),
                   CWString(v.replacement));
    if (v.replacement[0] == u'\0') {
        Check(stripped.GetLength() <= text.GetLength());
    }
    if (std::u16string_view(v.removeList) == u"-1" && v.contentList[0] == u'\0') {
        Check(stripped == text);
    }
    if (text.Find(u'<') < 0) {
        Check(stripped == text);
    }

    // The line helpers hand their lines through both cleaners.
    DecodeCharEscapes(stripped, (selector >> 3) & 3);
    CWString name = text;
    GetHtmlTagName(name);
    Check(name.GetLength() <= text.GetLength());
    return 0;
}
