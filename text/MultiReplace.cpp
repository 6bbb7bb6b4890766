/*
 * Replaces several find items in a text, each with its matching replacement item. ReplaceTextItems
 * takes the lists given or splits them from text and pads the replacements to the number of finds.
 * It then either replaces item after item in the working text, or, with allPositions, indexes the
 * original text once, lists every match of every item and hands the ranges to BuildReplacedText,
 * which rebuilds the text in one pass. Messages are pumped once per item.
 */
#include "text/MultiReplace.h"

#include "base/MessagePump.h"
#include "base/TextSplit.h"
#include "text/FastTextSearch.h"
#include "text/RangeLists.h"
#include "text/TextServices.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// In the item-by-item pass this is replaced with `title` (empty when none is given) in finds and
// replacements; when rebuilding, only in replacements and only when a title is given.
constexpr std::u16string_view kTitlePlaceholder = u"[标题]";
constexpr int kMatchListGrowBytes = 2000;

template <typename T> T* Given(T* object) {
    return object && !object->IsNullObject() ? object : nullptr;
}

// Item i, after the empty-takes-first rule (which writes it back to the list).
const CWString& ReplacementFor(rg_WenBenShuZuLei& replacements, int i, bool emptyTakesFirst) {
    if (!replacements.IsEmpty() && emptyTakesFirst && replacements.GetAt(i).IsEmpty()) {
        replacements.SetAt(i, replacements.GetAt(0));
    }
    return replacements.GetAt(i);
}

bool IsExcluded(const CWString& find, const CWString& exclusionText) {
    return !exclusionText.IsEmpty() && TextInList(find, exclusionText, CWString::Const(u"|"));
}

} // namespace

void ReplaceTextItems(CWString& subject, const CWString& findItemsText, const CWString& replacementItemsText,
                      bool ignoreCase, std::int32_t count, const CWString& separator, bool emptyTakesFirst,
                      CWString* resultText, rg_WenBenShuZuLei* findList, rg_WenBenShuZuLei* replacementList,
                      const CWString* title, bool allPositions, const CWString& exclusionText) {
    if (count == 0) {
        count = -1;
    }
    rg_WenBenShuZuLei ownFinds;
    rg_WenBenShuZuLei ownReplacements;
    findList = Given(findList);
    if (!findList) {
        SplitText(findItemsText.View(), separator.View(), ownFinds);
        findList = &ownFinds;
    }
    replacementList = Given(replacementList);
    // Split replacements are cut or padded to the number of finds; a given list is only ever
    // padded.
    if (!replacementList) {
        SplitText(replacementItemsText.View(), separator.View(), ownReplacements);
        ownReplacements.SetSize(findList->GetCount());
        replacementList = &ownReplacements;
    } else if (replacementList->GetCount() < findList->GetCount()) {
        // Missing items read as empty, and stay so for the rebuild.
        replacementList->SetSize(findList->GetCount());
    }
    const int itemCount = findList->GetCount();

    if (!allPositions) {
        // Without resultText the subject is changed; with it, the subject stays and the work is
        // done on a copy held in resultText.
        CWString* working = &subject;
        if (resultText) {
            *resultText = subject;
            working = resultText;
        }
        const CWString titleText = title ? *title : CWString();
        for (int i = 0; i < itemCount; ++i) {
            PumpMessages();
            const CWString& rawReplacement = ReplacementFor(*replacementList, i, emptyTakesFirst);
            if (IsExcluded(findList->GetAt(i), exclusionText)) {
                continue;
            }
            // Items run in order on the same text, so later ones meet earlier results: finds "a|b"
            // with replacements "b|c" turn "a" into "b" and then into "c".
            const CWString replacement = ReplaceText(rawReplacement, CWString(kTitlePlaceholder), titleText, 0, -1);
            const CWString find = ReplaceText(findList->GetAt(i), CWString(kTitlePlaceholder), titleText, 0, -1);
            *working = text_detail::ReplaceOccurrences(*working, find.View(), replacement.View(), 0, count, ignoreCase);
        }
        return;
    }

    // 256 KB of slots: kept off the stack.
    const auto index = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
    // Every search here runs on the original subject, so no item meets another item's replacement.
    index->BuildIndex(subject, ignoreCase);
    rg_ZhengShuShuZuLei starts, lengths, items;
    starts.SetGrowStep(kMatchListGrowBytes);
    lengths.SetGrowStep(kMatchListGrowBytes);
    items.SetGrowStep(kMatchListGrowBytes);
    bool searching = true;
    for (int i = 0; i < itemCount && searching; ++i) {
        PumpMessages();
        // Called only for its write-back, which BuildReplacedText reads later; it runs before the
        // exclusion check, so excluded items are filled as well.
        ReplacementFor(*replacementList, i, emptyTakesFirst);
        const CWString& find = findList->GetAt(i);
        if (find.IsEmpty() || IsExcluded(find, exclusionText)) {
            continue;
        }
        int found = 0;
        // Overlapping matches of one item are all listed; the rebuild keeps one.
        for (int at = index->Find(find.View(), 0); at >= 0; at = index->Find(find.View(), at + 1)) {
            starts.Add(at);
            lengths.Add(find.GetLength());
            items.Add(i);
            ++found;
            // This ends the search over all items at the first match found, not just the search
            // for this item.
            if (count == kReplaceFirstMatchOnly) {
                searching = false;
                break;
            }
            // A count above 0 caps the matches per item; -1, which a count of 0 became, sets no
            // cap.
            if (count > 0 && found >= count) {
                break;
            }
        }
    }
    BuildReplacedText(subject, resultText, *replacementList, starts, lengths, items, title, false);
}

void BuildReplacedText(CWString& subject, CWString* resultText, const rg_WenBenShuZuLei& replacementList,
                       rg_ZhengShuShuZuLei& starts, rg_ZhengShuShuZuLei& lengths, rg_ZhengShuShuZuLei& items,
                       const CWString* title, bool clearLists) {
    NormaliseRanges(starts, lengths, true, RangeMergeLongerEarlierStays, &items);

    const std::u16string_view units = subject.View();
    const auto length = static_cast<std::int64_t>(units.size());
    CWString rebuilt;
    rebuilt.Reserve(subject.GetLength() + subject.GetLength() / 10);
    std::int64_t copied = 0;
    const int ranges = std::min({starts.GetCount(), lengths.GetCount(), items.GetCount()});
    for (int k = 0; k < ranges; ++k) {
        // Ranges from a caller are data: clamp them to the subject.
        const std::int64_t start = std::clamp<std::int64_t>(starts.GetAt(k), 0, length);
        const std::int64_t end = std::clamp<std::int64_t>(start + lengths.GetAt(k), start, length);
        // The gap since the last copied unit goes first; copied only grows, so a range reaching
        // back behind it copies nothing twice.
        if (start > copied) {
            rebuilt.Append(units.substr(static_cast<size_t>(copied), static_cast<size_t>(start - copied)));
        }
        // With an empty replacement list every range is simply dropped. Example: "abcdef" with
        // ranges (1,2) for item 0 and (4,1) for item 1 and replacements "X" and "Y" gives
        // "a"+"X"+"d"+"Y"+"f" = "aXdYf".
        if (!replacementList.IsEmpty()) {
            const CWString& replacement = replacementList.GetAt(items.GetAt(k));
            if (title && replacement.Contains(kTitlePlaceholder)) {
                rebuilt.Append(ReplaceText(replacement, CWString(kTitlePlaceholder), *title, 0, -1).View());
            } else {
                rebuilt.Append(replacement.View());
            }
        }
        copied = std::max(copied, end);
    }
    if (copied < length) {
        rebuilt.Append(units.substr(static_cast<size_t>(copied)));
    }
    // The subject changes only when resultText is absent; otherwise the rebuilt text is appended
    // to whatever resultText already holds.
    if (resultText) {
        resultText->Append(rebuilt.View());
    } else {
        subject = std::move(rebuilt);
    }
    if (clearLists) {
        starts.RemoveAll();
        lengths.RemoveAll();
        items.RemoveAll();
    }
}
