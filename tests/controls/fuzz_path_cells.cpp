// The path box's cells from any text: the first byte picks the separator and
// the annotation switch, the rest is the path as UTF-16. The cells always
// start with the link mark, every cell's path is a prefix of the path (the
// separator flag aside), and the layout never reaches past the bar.
#include "controls/detail/PathCells.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static const char16_t* const kSeparators[] = {u"/", u"\\", u".", u"/\\"};
    const CWString separator(kSeparators[data[0] & 3]);
    const bool noAnnotations = (data[0] & 4) != 0;
    std::u16string text;
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    const CWString path(text);
    path_detail::PathCells cells;
    path_detail::BuildPathCells(path, separator, noAnnotations, CWString(u"hint"), cells);
    if (cells.Texts.IsEmpty() || !cells.Texts.GetAt(0).StartsWith(path_detail::kLinkMark)) {
        std::abort();
    }
    std::vector<int> widths;
    for (int k = 0; k < cells.Texts.GetCount(); ++k) {
        int isSeparator = 0;
        const CWString prefix = path_detail::PathOfCell(cells, separator, k, isSeparator);
        if (separator.GetLength() == 1 && !path.StartsWith(prefix.View())) {
            std::abort();
        }
        widths.push_back(cells.Texts.GetAt(k).GetLength() * 7);
    }
    const int bar = 40 + (data[0] >> 3) * 8;
    const path_detail::CellLayout layout = path_detail::LayoutCells(widths, 2, 2, bar);
    for (int k = 0; k < layout.Drawn; ++k) {
        if (layout.Rights[static_cast<std::size_t>(k)] > bar) {
            std::abort();
        }
    }
    return 0;
}
