#pragma once
// The cells of the path box: splitting a path into segment, separator and
// annotation cells, the path a cell stands for, and the pure layout of the
// cells in the bar that both painting and hit-testing use.

#include "base/Arrays.h"
#include "base/CWString.h"

#include <cstdint>
#include <vector>

namespace path_detail {

// The first cell: the link mark U+1F517.
inline constexpr const char16_t* kLinkMark = u"\U0001F517";
// The platform's path separator: a path that starts with it has the root
// "/" as its first segment.
inline constexpr const char16_t* kRootSeparator = u"/";

struct PathCells {
    rg_WenBenShuZuLei Texts; // cell 0 is the link mark
    // Cell 1 is the root segment "/" (which reads like a separator but is not one).
    bool RootCell = false;
};

// Splits `path` at every character of `separator` (empty parts kept) and
// builds the cells: link mark (+ hint when the path gives no parts), then
// segment, separator, segment, ... with each bracketed annotation ("x[note]")
// as a cell of its own after its segment unless noAnnotations.
void BuildPathCells(const CWString& path, const CWString& separator, bool noAnnotations, const CWString& hintText,
                    PathCells& cells);

// The path up to cell k: the texts of cells 1..k; when cell k is a separator
// it is left out and isSeparator becomes 1. Empty for k = -1 or past the end.
CWString PathOfCell(const PathCells& cells, const CWString& separator, int k, int& isSeparator);

struct CellLayout {
    std::vector<int> Lefts;  // per cell; -1 for cells not drawn
    std::vector<int> Rights; // inclusive right edge used by hit-testing
    std::vector<int> Indents;
    int Drawn = 0;        // cells drawn (a cut cell counts)
    int CutIndex = -1;    // the cell cut to the bar's end, or -1
    int CutTextWidth = 0; // the width its text is shortened to
    int RestLeft = 0;     // x after the last cell when every cell fitted
    bool AllFitted = true;
};

// Places cells of the given text widths from x = 1 in a bar `barWidth` wide:
// the first two cells get their indents; a cell that does not fit before
// barWidth - 1 is cut there and ends the row; the last cell of a row that
// fits grows by 2 (1 when that would touch the border).
CellLayout LayoutCells(const std::vector<int>& textWidths, int firstIndent, int secondIndent, int barWidth);

// The first drawn cell whose edges hold x (edges included); the cell count
// for the empty rest of the bar.
int HitTestCells(const std::vector<std::int32_t>& lefts, const std::vector<std::int32_t>& rights, int x);

} // namespace path_detail
