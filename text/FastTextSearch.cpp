/*
 * Builds an index of positions for each code unit of one text, answers substring searches from it,
 * and uses it for keyword checks and for a replace-all that also moves a UTF-8 caret. BuildIndex
 * fills ListSlots and PositionLists. Find only reads them, walking one ascending position list per
 * unit of the searched word. FindKeywords and FastReplaceAll call Find many times over one built
 * index. BuildIndex puts an empty placeholder at entry 0 of PositionLists, so a slot value of 0
 * can mean that the unit is absent.
 */
#include "text/FastTextSearch.h"

#include "base/MessagePump.h"
#include "base/ObjectStream.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One slot, and one count in BuildIndex, for each possible char16_t value.
constexpr int kSlotCount = 65536;

char16_t Folded(char16_t unit, bool foldCase) {
    return foldCase ? AsciiLower(unit) : unit;
}

// UTF-8 bytes of one code unit, given the unit before it: a low surrogate
// that completes a pair adds 1 to its high surrogate's 3 (4 in all); a lone
// surrogate becomes U+FFFD (3).
std::int64_t Utf8Bytes(char16_t unit, char16_t previous) {
    if (unit < 0x80) {
        return 1;
    }
    if (unit < 0x800) {
        return 2;
    }
    // Example: U+1F600 is D83D DE00. The high unit falls through to the final return as 3, and the
    // low unit adds 1 here, giving 4.
    if (IsLowSurrogate(unit) && IsHighSurrogate(previous)) {
        return 1;
    }
    return 3;
}

// The unit before the first is taken as 0, so a leading low surrogate counts as lone (3). Example:
// "aé" gives 1 + 2 = 3.
std::int64_t Utf8Length(std::u16string_view text) {
    std::int64_t bytes = 0;
    char16_t previous = 0;
    for (const char16_t unit : text) {
        bytes += Utf8Bytes(unit, previous);
        previous = unit;
    }
    return bytes;
}

} // namespace

// Returns to the state of a new object: every slot 0 and no lists, not even the placeholder, which
// BuildIndex adds again.
void rg_QiaolunKuaiSuXinZhaoWenBenLei::Clear() {
    IndexedLength = 0;
    FoldCase = false;
    ListSlots.fill(0);
    PositionLists.RemoveAll();
}

void rg_QiaolunKuaiSuXinZhaoWenBenLei::BuildIndex(const CWString& text, bool foldCase) {
    // A new object already has every slot at 0 and no lists, so clearing is needed only when lists
    // exist.
    if (!PositionLists.IsEmpty()) {
        Clear();
    }
    FoldCase = foldCase;
    IndexedLength = text.GetLength();
    const std::u16string_view units = text.View();

    // First pass: occurrences of each folded unit. Each list can then be reserved once at its
    // final size, and `distinct` is the number of lists. make_unique of an array zero-fills it.
    auto counts = std::make_unique<std::int32_t[]>(kSlotCount);
    int distinct = 0;
    for (const char16_t unit : units) {
        if (++counts[Folded(unit, foldCase)] == 1) {
            ++distinct;
        }
    }
    PositionLists.Reserve(distinct + 1);
    // With the placeholder at entry 0, the first real list gets slot 1.
    PositionLists.Add(new rg_ZhengShuShuZuLei());
    // The lists are filled through plain pointers; PositionLists owns them.
    std::vector<std::vector<std::int32_t>*> lists;
    lists.reserve(static_cast<size_t>(distinct) + 1);
    // `lists` mirrors PositionLists index for index, so one slot value indexes both.
    lists.push_back(nullptr);
    // The second pass runs in text order, so every list comes out ascending. Example: "abab" gives
    // slot 1 = a [0, 2] and slot 2 = b [1, 3].
    for (std::int32_t p = 0; p < IndexedLength; ++p) {
        const char16_t unit = Folded(units[static_cast<size_t>(p)], foldCase);
        std::int32_t& slot = ListSlots[unit];
        if (slot == 0) {
            auto* list = new rg_ZhengShuShuZuLei();
            list->Reserve(counts[unit]);
            // The return value of Add serves as the slot. It matches the next index of `lists`
            // because both grow together from the placeholder.
            slot = PositionLists.Add(list);
            lists.push_back(&list->Items());
        }
        lists[static_cast<size_t>(slot)]->push_back(p);
    }
}

// Null for a unit that is not in the text; callers fold the unit first, as BuildIndex did.
const std::vector<std::int32_t>* rg_QiaolunKuaiSuXinZhaoWenBenLei::ListOf(char16_t unit) const {
    const std::int32_t slot = ListSlots[unit];
    if (slot == 0) {
        return nullptr;
    }
    const auto* list = static_cast<const rg_ZhengShuShuZuLei*>(PositionLists.GetAt(slot));
    return list ? &list->Items() : nullptr;
}

std::int32_t rg_QiaolunKuaiSuXinZhaoWenBenLei::Find(std::u16string_view text, std::int32_t start) const {
    // An empty word has no occurrence, not even one at `start`.
    if (text.empty()) {
        return -1;
    }
    // One cursor per unit of the search text, rarest unit first: a candidate
    // start is tested against the shortest lists before the long ones.
    struct Probe {
        const std::vector<std::int32_t>* list;
        std::int64_t offset;
        size_t cursor;
    };
    // Words are short and searched by the thousand (the duplicate
    // comparison): their cursors live on the stack, sorted in place.
    constexpr size_t kOnStack = 32;
    Probe onStack[kOnStack];
    std::vector<Probe> onHeap;
    Probe* probes = onStack;
    // Longer words take heap storage of the same layout.
    if (text.size() > kOnStack) {
        onHeap.resize(text.size());
        probes = onHeap.data();
    }
    const size_t count = text.size();
    for (size_t i = 0; i < count; ++i) {
        const std::vector<std::int32_t>* list = ListOf(Folded(text[i], FoldCase));
        // A unit that never occurs rules the word out before any list is walked.
        if (!list || list->empty()) {
            return -1;
        }
        probes[i] = {list, static_cast<std::int64_t>(i), 0};
    }
    const auto shorter = [](const Probe& a, const Probe& b) { return a.list->size() < b.list->size(); };
    // Both branches sort stably by ascending list length; the insertion sort avoids an allocation
    // for short words.
    if (count > kOnStack) {
        std::stable_sort(probes, probes + count, shorter);
    } else {
        for (size_t i = 1; i < count; ++i) {
            const Probe probe = probes[i];
            size_t j = i;
            for (; j > 0 && shorter(probe, probes[j - 1]); --j) {
                probes[j] = probes[j - 1];
            }
            probes[j] = probe;
        }
    }

    // Probes are visited round robin; `matched` counts the consecutive probes that agree with
    // `candidate`, and once it reaches `count`, every unit sits at candidate + its offset.
    // Example: "abcab", word "ab", start 1: a wants 1 and finds 3, so candidate is 3 and matched
    // 1; b wants 4 and finds 4, matched 2; the result is 3.
    std::int64_t candidate = start < 0 ? 0 : start;
    size_t matched = 0;
    size_t k = 0;
    while (matched < count) {
        Probe& probe = probes[k];
        const std::vector<std::int32_t>& list = *probe.list;
        const std::int64_t wanted = candidate + probe.offset;
        // No position is large enough, and later candidates only want larger ones.
        if (list.back() < wanted) {
            return -1;
        }
        // Candidates only grow, so each cursor gallops forward from where it stopped.
        size_t low = probe.cursor;
        size_t step = 1;
        size_t high = low;
        // Doubling steps bracket the first position not below `wanted` between low and high, and
        // lower_bound then settles it. high is clamped because a step may overshoot; the check
        // above guarantees that such a position exists.
        while (high < list.size() && list[high] < wanted) {
            low = high + 1;
            high += step;
            step *= 2;
        }
        high = std::min(high, list.size() - 1);
        probe.cursor =
            static_cast<size_t>(std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(low),
                                                 list.begin() + static_cast<std::ptrdiff_t>(high) + 1, wanted) -
                                list.begin());
        const std::int64_t found = list[probe.cursor];
        if (found == wanted) {
            ++matched;
        } else {
            // This unit first occurs at `found` from `wanted` on, so no start
            // before found - offset can match.
            candidate = found - probe.offset;
            // The probe that moved the candidate already agrees with it, so it counts as the first
            // match.
            matched = 1;
        }
        k = (k + 1) % count;
    }
    return static_cast<std::int32_t>(candidate);
}

std::int32_t rg_QiaolunKuaiSuXinZhaoWenBenLei::FindKeywords(const rg_WenBenShuZuLei& keywords, bool allMode,
                                                            CWString& keyword) const {
    if (keywords.IsEmpty()) {
        return 0;
    }
    for (const CWString& word : keywords) {
        // Called once for each keyword, before its search.
        PumpMessages();
        const bool found = Find(word.View(), 0) >= 0;
        if (!allMode && found) {
            keyword = word;
            return 1;
        }
        if (allMode && !found) {
            return 0;
        }
    }
    // Any mode with no keyword found.
    if (!allMode) {
        return 0;
    }
    // All mode: every keyword was found, and the last one is reported.
    keyword = keywords.GetAt(keywords.GetCount() - 1);
    return 1;
}

void rg_QiaolunKuaiSuXinZhaoWenBenLei::CopyFrom(const rg_QiaolunKuaiSuXinZhaoWenBenLei& other) {
    CBaseObject::CopyFrom(other);
    IndexedLength = other.IndexedLength;
    FoldCase = other.FoldCase;
    ListSlots = other.ListSlots;
    PositionLists.CopyFrom(other.PositionLists);
}

bool rg_QiaolunKuaiSuXinZhaoWenBenLei::Equals(const CBaseObject* other) const {
    const rg_QiaolunKuaiSuXinZhaoWenBenLei* o = SameClass(this, other);
    return o && GetFlags() == o->GetFlags() && IndexedLength == o->IndexedLength && FoldCase == o->FoldCase &&
           ListSlots == o->ListSlots && &PositionLists == &o->PositionLists;
}

void rg_QiaolunKuaiSuXinZhaoWenBenLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(IndexedLength);
    stream.WriteInt32(FoldCase ? 1 : 0);
    // The slot table is written as 65536 raw int32 values, which LoadFromStream reads back the
    // same way; the lists, placeholder included, follow.
    stream.WriteRaw(ListSlots.data(), sizeof ListSlots);
    PositionLists.SaveToStream(stream);
}

void rg_QiaolunKuaiSuXinZhaoWenBenLei::LoadFromStream(ObjectStream& stream) {
    // Every failure below ends in Clear as well, leaving an empty index rather than a mix of old
    // and new state.
    Clear();
    std::int32_t foldCase = 0;
    std::int32_t count = 0;
    stream.ReadInt32(IndexedLength);
    stream.ReadInt32(foldCase);
    FoldCase = foldCase != 0;
    stream.ReadRaw(ListSlots.data(), sizeof ListSlots);
    if (!stream.ReadInt32(count)) {
        Clear();
        return;
    }
    if (count < 0) {
        stream.Fail(ObjectStream::StatusReadFailed);
        Clear();
        return;
    }
    // Each list is added before it is read, so PositionLists owns it even when its read fails.
    for (std::int32_t k = 0; k < count && stream.IsGood(); ++k) {
        auto* list = new rg_ZhengShuShuZuLei();
        PositionLists.Add(list);
        list->LoadFromStream(stream);
    }
    // Stored bytes are data: a slot must name a list that was loaded.
    const bool slotsValid = std::all_of(ListSlots.begin(), ListSlots.end(),
                                        [count](std::int32_t slot) { return slot >= 0 && slot < count; });
    // A slot at or beyond `count` would send ListOf past the loaded lists.
    if (!stream.IsGood() || !slotsValid) {
        stream.Fail(ObjectStream::StatusReadFailed);
        Clear();
    }
}

std::int32_t FastReplaceAll(CWString& text, const CWString& find, const CWString& replacement, bool foldCase,
                            std::int32_t caret, std::int32_t* replaced) {
    // The result starts at the caret and gains `shift` for each replaced occurrence that starts
    // before the caret.
    std::int64_t result = caret == -1 ? 0 : caret;
    if (replaced) {
        *replaced = 0;
    }
    if (find.IsEmpty()) {
        return static_cast<std::int32_t>(result);
    }
    // UTF-8 bytes gained per occurrence, negative when the replacement is shorter. Example: find
    // "a" (1 byte) with replacement "é" (2 bytes) gives 1.
    const std::int64_t shift = Utf8Length(replacement.View()) - Utf8Length(find.View());

    // 256 KB of slots: kept off the stack.
    const auto index = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
    index->BuildIndex(text, foldCase);

    // Occurrences that overlap an earlier one are skipped: "aaa" with aa -> b
    // becomes "ba", and only the replaced ones move the caret.
    const std::u16string_view units = text.View();
    const std::int32_t findLength = find.GetLength();
    std::vector<std::int32_t> hits;
    std::int64_t prefixBytes = 0;
    std::int32_t counted = 0;
    // Each search resumes at the end of the last hit, which is what skips overlapping occurrences.
    for (std::int32_t at = index->Find(find.View(), 0); at >= 0; at = index->Find(find.View(), at + findLength)) {
        hits.push_back(at);
        // prefixBytes is the UTF-8 length of the text before the current hit, extended lazily and
        // only while it is below the caret. Example: "aca" with a -> bb and caret 2: hit 0 has 0
        // bytes before it, so the result becomes 3; hit 2 has 2 bytes before it, so there is no
        // shift; the result is 3.
        if (caret >= 0 && prefixBytes < caret) {
            for (; counted < at; ++counted) {
                prefixBytes += Utf8Bytes(units[static_cast<size_t>(counted)],
                                         counted > 0 ? units[static_cast<size_t>(counted - 1)] : u'\0');
            }
            if (prefixBytes < caret) {
                result += shift;
            }
        }
    }
    if (hits.empty()) {
        return static_cast<std::int32_t>(result);
    }
    if (replaced) {
        *replaced = static_cast<std::int32_t>(hits.size());
    }
    CWString rebuilt;
    // Final length in code units, not UTF-8 bytes; the max keeps a negative estimate from reaching
    // Reserve.
    rebuilt.Reserve(static_cast<int>(std::max<std::int64_t>(
        0, units.size() + static_cast<std::int64_t>(hits.size()) * (replacement.GetLength() - findLength))));
    std::int32_t copied = 0;
    // Hits are ascending and do not overlap, so each stretch between them is copied once.
    for (const std::int32_t at : hits) {
        rebuilt.Append(units.substr(static_cast<size_t>(copied), static_cast<size_t>(at - copied)));
        rebuilt.Append(replacement.View());
        copied = at + findLength;
    }
    rebuilt.Append(units.substr(static_cast<size_t>(copied)));
    text = std::move(rebuilt);
    return static_cast<std::int32_t>(result);
}
