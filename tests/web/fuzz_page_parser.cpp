// The web-page parser over arbitrary pages and tag paths. The first byte picks
// the options; the rest is "paths \x01 page" (or a page with built-in paths),
// read as UTF-8 or as UTF-16 code units. Any crash, hang or broken invariant
// is a finding.
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const char16_t* const kPaths[] = {u"div",   u"p|a",          u"", u",class=x", u"div,id,class", u"<a href=\"x\">",
                                  u"b|i|q", u"div,class=a b"};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

CWString Decode(const std::uint8_t* data, std::size_t size, bool wide) {
    if (!wide) {
        return CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    return CWString(units);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t options = data[0];
    ++data;
    --size;
    const bool wide = (options & 0x80) != 0;
    const std::int32_t mode = options % 5;
    const bool matchAll = (options & 0x08) != 0;

    CWString paths;
    CWString page;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\x01');
    if (split != std::string_view::npos && split < 200) {
        paths = Decode(data, split, false);
        page = Decode(data + split + 1, size - split - 1, wide);
    } else {
        paths = CWString::Const(kPaths[(options >> 4) % std::size(kPaths)]);
        page = Decode(data, size, wide);
    }

    // Collecting and the one-by-one search agree on every path.
    rg_QiaolunWangYeJieXiLei collector;
    collector.CollectElements(page, paths, mode, matchAll);
    const int count = collector.Elements.GetCount();
    if (paths.Find(u'|') < 0) {
        // The paths are trimmed before use.
        CWString path = paths;
        path.Trim();
        rg_QiaolunWangYeJieXiLei single;
        for (int k = 0; k < count && k < 24; ++k) {
            const CWString element = collector.GetElementText(k);
            Check(single.FindElements(page, path, mode, matchAll, k, false) == element);
            Check(element.First() == u'<' && page.Find(element.View()) >= 0);
        }
        Check(single.FindElements(page, path, mode, matchAll, count, false).IsEmpty());
    }

    rg_QiaolunWangYeJieXiLei parser;
    CWString text = page;
    const bool deleteMode = (options & 0x10) != 0;
    const bool allElements = (options & 0x20) != 0;
    const std::int32_t index = (options & 0x40) ? -1 - (options & 1) : (options & 3);
    parser.ExtractByTagPaths(text, paths, mode, matchAll, 0, deleteMode, allElements, index,
                             (options & 2) ? CWString(u"x|hidden") : CWString(), 100,
                             (options & 4) ? CWString(u"p|b") : CWString());
    if (deleteMode) {
        Check(text.GetLength() <= page.GetLength());
    }
    return 0;
}
