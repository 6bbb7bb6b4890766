/*
 * Builds the path bar's cell texts and lays them out. BuildPathCells fills Texts with the link
 * mark, segments, separators and annotations. PathOfCell joins cells 1 to k back into a path.
 * LayoutCells turns measured text widths into edges, and HitTestCells maps an x back to a cell
 * index using those same edges.
 */
#include "controls/detail/PathCells.h"

#include "base/TextSplit.h"
#include "controls/UiUtilities.h"

namespace path_detail {

namespace {

// "x[note]" -> "x", "[note]"; a part ending in "\]" or starting with "["
// stays whole, and an escaped "\[" belongs to the segment.
void AddPart(const CWString& part, bool noAnnotations, rg_WenBenShuZuLei& texts) {
    // "docs[draft]" becomes "docs" and "[draft]". A bracket must have text before it (k > 0);
    // otherwise the part stays whole.
    if (!noAnnotations && part.EndsWith(u"]") && !part.EndsWith(u"\\]") && !part.StartsWith(u"[")) {
        const int k = FindUnescaped(part, CWString(u"["), 0, false);
        if (k > 0) {
            texts.Add(part.Left(k));
            texts.Add(part.Mid(k));
            return;
        }
    }
    texts.Add(part);
}

} // namespace

void BuildPathCells(const CWString& path, const CWString& separator, bool noAnnotations, const CWString& hintText,
                    PathCells& cells) {
    CMStringArray parts;
    SplitText(path.View(), separator.View(), parts);
    cells.Texts.RemoveAll();
    cells.Texts.Reserve(parts.GetCount() * 2 + 1);
    // "/home" splits into "" and "home", and that empty first part marks a root cell.
    cells.RootCell = separator == kRootSeparator && parts.GetCount() >= 2 && parts.GetAt(0).IsEmpty();
    CWString link = CWString::Const(kLinkMark);
    if (parts.IsEmpty()) {
        link += hintText;
    }
    cells.Texts.Add(link);
    for (int i = 0; i < parts.GetCount(); ++i) {
        if (i == 0 && cells.RootCell) {
            // "/home" reads "/", "home": the root is a segment with no separator after it.
            cells.Texts.Add(separator);
            continue;
        }
        // No separator goes between the root cell and the first segment, so "/home/me" gives the
        // link mark, "/", "home", "/", "me".
        if (i > 0 && !(i == 1 && cells.RootCell)) {
            cells.Texts.Add(separator);
        }
        AddPart(parts.GetAt(i), noAnnotations, cells.Texts);
    }
}

CWString PathOfCell(const PathCells& cells, const CWString& separator, int k, int& isSeparator) {
    isSeparator = 0;
    CWString path;
    if (k < 0 || k >= cells.Texts.GetCount()) {
        return path;
    }
    for (int i = 0; i <= k; ++i) {
        const CWString& text = cells.Texts.GetAt(i);
        // In those cells, k = 3 is the "/" after "home": isSeparator becomes 1 and the path is
        // "/home". Cell 1 is the root, so it joins the path instead.
        if (i == k && text == separator && !(i == 1 && cells.RootCell)) {
            isSeparator = 1;
            break;
        }
        // Cell 0, the link mark, never becomes part of the path.
        if (i > 0) {
            path += text;
        }
    }
    return path;
}

CellLayout LayoutCells(const std::vector<int>& textWidths, int firstIndent, int secondIndent, int barWidth) {
    CellLayout layout;
    const int count = static_cast<int>(textWidths.size());
    layout.Lefts.assign(textWidths.size(), -1);
    layout.Rights.assign(textWidths.size(), -1);
    layout.Indents.assign(textWidths.size(), 0);
    int x = 1;
    for (int i = 0; i < count; ++i) {
        int width = textWidths[static_cast<std::size_t>(i)];
        const int indent = i == 0 ? firstIndent : i == 1 ? secondIndent : 0;
        const int right = x + indent + width;
        bool cut = false;
        // A cell overflowing barWidth - 1 is shrunk to the room left, with a minimum of 0: in a
        // bar 100 wide, x = 80 and width 30 give width 19 and a right edge of 99.
        if (right > barWidth - 1) {
            width = barWidth - indent - x - 1;
            if (width < 0) {
                width = 0;
            }
            cut = true;
        } else if (i == count - 1) {
            // A last cell ending at 97 in a bar 100 wide grows by 2 to 99; one ending at 98 grows
            // by only 1.
            width += right + 2 < barWidth ? 2 : 1;
        }
        layout.Lefts[static_cast<std::size_t>(i)] = x;
        // Each right edge is the next cell's left edge, so on a shared x HitTestCells returns the
        // earlier cell.
        layout.Rights[static_cast<std::size_t>(i)] = x + indent + width;
        layout.Indents[static_cast<std::size_t>(i)] = indent;
        layout.Drawn = i + 1;
        x += indent + width;
        if (cut) {
            layout.CutIndex = i;
            layout.CutTextWidth = width;
            layout.AllFitted = false;
            break;
        }
    }
    // Set whether or not a cell was cut: it is the x after the last cell placed.
    layout.RestLeft = x;
    return layout;
}

int HitTestCells(const std::vector<std::int32_t>& lefts, const std::vector<std::int32_t>& rights, int x) {
    // Only as many cells as the shorter vector holds are tested, and cells whose left is -1 are
    // skipped.
    const std::size_t count = lefts.size() < rights.size() ? lefts.size() : rights.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (lefts[i] >= 0 && lefts[i] <= x && x <= rights[i]) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(lefts.size());
}

} // namespace path_detail
