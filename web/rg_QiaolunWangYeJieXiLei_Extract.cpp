// The extraction over several tag paths, on top of the element search.
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include "base/BoxedValues.h"
#include "base/TextSplit.h"
#include "text/KeywordList.h"
#include "text/TextServices.h"

namespace {

// Trimmed, empty ones dropped; none at all counts as one empty path when
// `atLeastOne` is set.
CMStringArray SplitPaths(const CWString& paths, bool atLeastOne) {
    // Each item comes from `paths` split on "|", with empty items dropped.
    CMStringArray items;
    SplitText(paths.View(), u"|", items, true, true);
    // With `atLeastOne`, a blank `paths` still runs one search, with an empty path.
    if (atLeastOne && items.IsEmpty()) {
        items.Add(CWString());
    }
    return items;
}

} // namespace

void rg_QiaolunWangYeJieXiLei::CollectElements(const CWString& pageText, const CWString& paths, std::int32_t matchMode,
                                               bool matchAll) {
    const CMStringArray items = SplitPaths(paths, true);
    LastEnd = SearchEnd::Complete;
    // The first path empties `Elements` (append is false only for i == 0); later paths add to it.
    // A stopped or too-large search ends the loop and keeps what was recorded.
    for (int i = 0; i < items.GetCount() && LastEnd == SearchEnd::Complete; ++i) {
        FindElements(pageText, items.GetAt(i), matchMode, matchAll, -1, i > 0);
    }
    // Each search records its matches by start, but the combined list of several paths needs one
    // more sort.
    SortElementsByStart(Elements);
}

CWString rg_QiaolunWangYeJieXiLei::FindFirstOfPaths(const CWString& text, const CWString& paths) {
    const CMStringArray items = SplitPaths(paths, true);
    for (int i = 0; i < items.GetCount(); ++i) {
        // Mode 0, no matchAll, index 0: the first match of this path.
        CWString found = FindElements(text, items.GetAt(i), 0, false, 0, false);
        if (!found.IsEmpty()) {
            return found;
        }
    }
    return CWString();
}

void rg_QiaolunWangYeJieXiLei::ExtractByTagPaths(CWString& text, const CWString& paths, std::int32_t matchMode,
                                                 bool matchAll, std::int32_t unused5, bool deleteMode, bool allElements,
                                                 std::int32_t elementIndex, const CWString& excludeKeywords,
                                                 std::int32_t unused10, const CWString& protectPaths) {
    (void)unused5;
    (void)unused10;
    CWString output;
    CWString protectMemory;

    // An element is dropped if its first "<...>" holds an exclude keyword. It is also dropped if
    // it holds a protect-path element, whose text is then remembered. A later element whose text
    // lies inside that memory is dropped too.
    auto handle = [&](const CWString& element) {
        if (!excludeKeywords.IsEmpty()) {
            rg_ZhengShuLei position(0);
            const CWString startTag =
                ExtractBetween(element, CWString::Const(u"<"), CWString::Const(u">"), position, false, true);
            if (MatchKeywordList(startTag, excludeKeywords, KeywordMatchAny, CWString(), CWString::Const(u"|"))) {
                return;
            }
        }
        if (!protectPaths.IsEmpty()) {
            const CWString inner = FindFirstOfPaths(element, protectPaths);
            if (!inner.IsEmpty()) {
                if (!protectMemory.Contains(inner.View())) {
                    protectMemory += inner;
                }
                return;
            }
            if (!protectMemory.IsEmpty() && protectMemory.Contains(element.View())) {
                return;
            }
        }
        if (deleteMode) {
            // The element is removed where its text first occurs in `text`, which may be an
            // identical copy elsewhere. Offsets are not used, so earlier removals do not shift
            // anything.
            const int at = element.IsEmpty() ? -1 : text.Find(element.View());
            if (at >= 0) {
                text.Remove(at, element.GetLength());
            }
            return;
        }
        // For paths "a|b|c" where b finds nothing, the output is A, an empty line, then C. An
        // empty element before anything was found adds nothing.
        if (!output.IsEmpty()) {
            output += u"\r\n";
        }
        output += element;
    };

    // With no paths at all, the loop is skipped, and outside delete mode `text` ends up empty.
    const CMStringArray items = SplitPaths(paths, false);
    for (int i = 0; i < items.GetCount(); ++i) {
        const CWString& path = items.GetAt(i);
        if (!allElements) {
            std::int32_t index = elementIndex;
            if (index < 0) {
                // Each path counts from its own end.
                CollectElements(text, path, matchMode, matchAll);
                // With 5 matches, index -1 becomes 4, the last match. Index -6 becomes -1, which
                // finds nothing.
                index += Elements.GetCount();
            }
            handle(index < 0 ? CWString() : FindElements(text, path, matchMode, matchAll, index, false));
            continue;
        }
        // In delete mode, `text` has already lost the elements of earlier paths, so each path
        // searches the edited text.
        CollectElements(text, path, matchMode, matchAll);
        if (deleteMode) {
            // Outer elements go first, taking the elements inside them along.
            SortElementsByLengthDescending(Elements);
        }
        // The element texts are cut from `Text`, the copy kept by the search, not from the `text`
        // being edited.
        for (int k = 0; k < Elements.GetCount(); ++k) {
            handle(GetElementText(k));
        }
    }
    if (!deleteMode) {
        text = std::move(output);
    }
}
