#include "web/rg_QiaolunWangYeJieXiLei.h"

#include "base/MessagePump.h"
#include "text/KeywordList.h"
#include "web/HtmlTag.h"
#include "web/detail/StartTagCounter.h"
#include "web/detail/StartTagGroups.h"
#include "web/detail/TagPath.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

// Internally positions are code units of the working texts; records and the
// public step functions speak byte offsets (twice the unit position), as the
// texts are kept as UTF-16LE blocks. Working in units also keeps a pattern
// from matching across two characters' bytes.

struct rg_QiaolunWangYeJieXiLei::FoundTag {
    int Start;  // "<"
    int TagEnd; // the start tag's ">"
    bool SelfClosing;
    // The element's name as it stands in LowerText, "/" left out: [NameBegin,
    // NameEnd), or the path's name when NameBegin is -1. Kept as a span, as
    // the names of start tags sharing one ">" overlap.
    int NameBegin;
    int NameEnd;
    bool NameHoldsOpen; // a "<" within the name
};

namespace {

std::u16string_view Units(const CMemBlock& block, int sizeBytes = -1) {
    const std::u16string_view all = block.TextView();
    return sizeBytes < 0 ? all : all.substr(0, std::min(all.size(), static_cast<size_t>(sizeBytes) / 2));
}

int FindUnits(std::u16string_view text, std::u16string_view pattern, int from) {
    if (pattern.empty() || from < 0) {
        return -1;
    }
    const size_t at = text.find(pattern, static_cast<size_t>(from));
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

bool ContinuesName(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

// How many of the sorted places lie before `x`, or at or before it.
int CountBefore(const std::vector<int>& places, int x) {
    return static_cast<int>(std::lower_bound(places.begin(), places.end(), x) - places.begin());
}
int CountUpTo(const std::vector<int>& places, int x) {
    return static_cast<int>(std::upper_bound(places.begin(), places.end(), x) - places.begin());
}

CWString DecimalText(int value) {
    CWString text;
    text.AppendInt(value);
    return text;
}

// Where a tag's element name ends, as CopyHtmlTagName reads it.
bool EndsName(char16_t c) {
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'>';
}

} // namespace

rg_QiaolunWangYeJieXiLei::rg_QiaolunWangYeJieXiLei() = default;

void rg_QiaolunWangYeJieXiLei::SetPattern(CMemBlock& block, std::int32_t& size, std::u16string_view text) {
    block.Assign(text.data(), static_cast<int>(text.size() * 2));
    size = block.GetSize();
}

bool rg_QiaolunWangYeJieXiLei::Pause() {
    if (LastEnd == SearchEnd::Stopped) {
        return true; // nothing runs once stopped
    }
    PumpMessages();
    if (LastEnd != SearchEnd::Stopped && Stopped && Stopped()) {
        LastEnd = SearchEnd::Stopped;
    }
    return LastEnd == SearchEnd::Stopped;
}

int rg_QiaolunWangYeJieXiLei::FindStartUnit(std::u16string_view pattern, int after) {
    if (Pause()) {
        return -1;
    }
    const std::u16string_view lower = Units(LowerText, LowerTextSize);
    int from = after < 0 ? 0 : after + 1;
    for (;;) {
        const int p = FindUnits(lower, pattern, from);
        UnitsRead += (p < 0 ? static_cast<int>(lower.size()) : p) - from;
        if (p < 0) {
            return -1;
        }
        const size_t next = static_cast<size_t>(p) + pattern.size();
        if (pattern.size() == 1 || next >= lower.size() || !ContinuesName(lower[next])) {
            return p;
        }
        // "<divx" is no start tag of div.
        from = p + 1;
    }
}

void rg_QiaolunWangYeJieXiLei::FindStartTag(const CMemBlock& pattern, std::int32_t patternSize,
                                            std::int32_t& position) {
    const int p = FindStartUnit(Units(pattern, patternSize), position < 0 ? -1 : position / 2);
    position = p < 0 ? -1 : p * 2;
}

bool rg_QiaolunWangYeJieXiLei::CountNestedTags(std::int32_t from, std::int32_t to, std::int32_t& position) {
    const std::u16string_view lower = Units(LowerText, LowerTextSize);
    const std::u16string_view nest = Units(NestStartPattern, NestStartPatternSize);
    const std::u16string_view end = Units(EndPattern, EndPatternSize);
    const int fromUnit = from / 2;
    const int toUnit = to / 2;
    int lastStart = 0;
    int lastEnd = 0;
    for (int p = fromUnit;;) {
        p = FindStartUnit(nest, p);
        if (p < 0 || p >= toUnit) {
            break;
        }
        lastStart = p;
        ++TagCounts[0];
    }
    for (int p = fromUnit;;) {
        if (Pause()) {
            break;
        }
        const int after = p + 1;
        p = FindUnits(lower, end, after);
        UnitsRead += (p < 0 ? static_cast<int>(lower.size()) : p) - after;
        if (p < 0 || p >= toUnit) {
            break;
        }
        lastEnd = p;
        ++TagCounts[1];
    }
    position = std::max(lastStart, lastEnd) * 2;
    return TagCounts[0] == TagCounts[1];
}

// The end of one element, counted step by step from its start: cheap when
// only one element is wanted, as the count stays inside that element.
int rg_QiaolunWangYeJieXiLei::ElementEnd(int start, int tagEnd) {
    const std::u16string_view lower = Units(LowerText, LowerTextSize);
    const std::u16string_view end = Units(EndPattern, EndPatternSize);
    TagCounts[0] = 0;
    TagCounts[1] = 0;
    std::int32_t countPosition = start * 2;
    for (int candidate = FindUnits(lower, end, start + 1); candidate >= 0 && LastEnd != SearchEnd::Stopped;
         candidate = FindUnits(lower, end, candidate + 1)) {
        if (CountNestedTags(countPosition, candidate * 2, countPosition)) {
            return candidate + static_cast<int>(end.size());
        }
    }
    return tagEnd + 1;
}

CWString rg_QiaolunWangYeJieXiLei::FoundName(const FoundTag& tag, const CWString& pathName) const {
    if (tag.NameBegin < 0) {
        return pathName;
    }
    const std::u16string_view lower = Units(LowerText, LowerTextSize);
    CWString name;
    name.Reserve(tag.NameEnd - tag.NameBegin);
    for (int i = tag.NameBegin; i < tag.NameEnd; ++i) {
        if (lower[static_cast<size_t>(i)] != u'/') {
            name += lower[static_cast<size_t>(i)];
        }
    }
    return name;
}

// The keys of the names holding "<" of `odd` (indexes of `found`, by
// start). Such tags that share one name end hold suffixes of one text: each
// run of them is read once from its end back.
std::vector<std::uint64_t> rg_QiaolunWangYeJieXiLei::OddNameKeys(const std::vector<FoundTag>& found,
                                                                 const std::vector<size_t>& odd,
                                                                 web_detail::WorkMeter& meter) const {
    const std::u16string_view lower = Units(LowerText, LowerTextSize);
    std::vector<std::uint64_t> keys(odd.size());
    for (size_t first = 0; first < odd.size();) {
        const int nameEnd = found[odd[first]].NameEnd;
        size_t last = first;
        while (last < odd.size() && found[odd[last]].NameEnd == nameEnd) {
            ++last;
        }
        web_detail::NameKey key;
        size_t next = last; // the tags whose names are made so far: [next, last)
        for (int k = nameEnd - 1; next > first; --k) {
            if (lower[static_cast<size_t>(k)] != u'/') {
                key.Prepend(lower[static_cast<size_t>(k)]);
            }
            while (next > first && found[odd[next - 1]].NameBegin == k) {
                keys[--next] = key.Key();
            }
            if (meter.Add(1)) {
                return {};
            }
        }
        first = last;
    }
    return keys;
}

// The ends of all collected elements at once. An element ends at the first
// end tag after it where the nested start and end tags between them balance,
// which is the first end tag e > S whose depth h(e) (start tags minus end
// tags before e) equals the depth just after S. One sweep from the back per
// element name finds them all, so pages with unclosed elements stay linear.
// The sweep needs only how many start tags of the name lie before each of
// its end tags and up to each of its elements: the places of all plain
// names come from one pass over the page, and names holding "<", whose
// start tags overlap, are counted together without listing their places.
void rg_QiaolunWangYeJieXiLei::RecordAll(const std::vector<FoundTag>& found, const CWString& pathName,
                                         std::vector<int> pathStarts) {
    const std::u16string_view lower = Units(LowerText, LowerTextSize);
    web_detail::WorkMeter meter(UnitsRead, [this] { return Pause(); });

    // Names holding no "<" are spans that never overlap: each unit is read
    // once to make their keys.
    std::vector<web_detail::NamePlaces> names;
    std::unordered_map<std::uint64_t, size_t> byKey;
    std::vector<int> nameOf(found.size(), -1);
    std::vector<size_t> odd;
    const std::uint64_t pathKey = web_detail::KeyOfName(pathName.View());
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundTag& tag = found[i];
        if (tag.SelfClosing) {
            continue;
        }
        if (tag.NameBegin >= 0 && tag.NameHoldsOpen) {
            odd.push_back(i);
            continue;
        }
        std::uint64_t key = pathKey;
        if (tag.NameBegin >= 0) {
            web_detail::NameKey nameKey;
            for (int k = tag.NameBegin; k < tag.NameEnd; ++k) {
                if (lower[static_cast<size_t>(k)] != u'/') {
                    nameKey.Append(lower[static_cast<size_t>(k)]);
                }
            }
            key = nameKey.Key();
        }
        const auto [it, added] = byKey.emplace(key, names.size());
        if (added) {
            names.push_back({FoundName(tag, pathName), {}, {}});
        }
        nameOf[i] = static_cast<int>(it->second);
        if (meter.Add(1 + (tag.NameBegin < 0 ? 0 : tag.NameEnd - tag.NameBegin))) {
            return;
        }
    }
    // A few names are found faster by a search each than by the pass that
    // makes a key of every name on the page.
    constexpr size_t kNamesSearchedAlone = 2;
    const bool alone = odd.empty() && names.size() <= kNamesSearchedAlone;
    web_detail::OddEndTags oddEnds;
    if (!alone) {
        oddEnds = web_detail::FindNamePlaces(lower, names, meter);
    }
    for (web_detail::NamePlaces& named : names) {
        if (meter.Stopped() || !(alone || !web_detail::IsPlainName(named.Name.View()))) {
            continue;
        }
        if (!pathName.IsEmpty()) {
            // The pass found them all already.
            named.Starts = std::move(pathStarts);
            web_detail::FindEndPlacesAlone(lower, named, meter);
        } else {
            web_detail::FindPlacesAlone(lower, named, meter);
        }
    }
    // A name holding "<" without an end tag of its own has nothing to count.
    const size_t listed = names.size();
    if (!oddEnds.Names.empty() && !odd.empty() && !meter.Stopped()) {
        const std::vector<std::uint64_t> keys = OddNameKeys(found, odd, meter);
        std::vector<int> taken(oddEnds.Names.size(), -1);
        for (size_t k = 0; k < keys.size(); ++k) {
            const auto it = oddEnds.ByKey.find(keys[k]);
            if (it == oddEnds.ByKey.end()) {
                continue;
            }
            int& index = taken[it->second];
            if (index < 0) {
                index = static_cast<int>(names.size());
                names.push_back(std::move(oddEnds.Names[it->second]));
            }
            nameOf[odd[k]] = index;
        }
        meter.Add(static_cast<std::int64_t>(odd.size()));
    }

    std::vector<std::vector<size_t>> members(names.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (nameOf[i] >= 0) {
            members[static_cast<size_t>(nameOf[i])].push_back(i);
        }
    }
    // For a counted name: the start tags before each end tag, up to each
    // element's start and in all.
    std::vector<std::vector<int>> counts;
    if (names.size() > listed && !meter.Stopped()) {
        std::vector<std::u16string> patterns;
        std::vector<web_detail::StartTagQuestions> questions;
        patterns.reserve(names.size() - listed);
        for (size_t n = listed; n < names.size(); ++n) {
            patterns.push_back(u"<" + std::u16string(names[n].Name.View()));
            std::vector<int> before = names[n].Ends;
            for (const size_t i : members[n]) {
                before.push_back(found[i].Start + 1);
            }
            before.push_back(static_cast<int>(lower.size()) + 1);
            questions.push_back({patterns.back(), std::move(before)});
        }
        counts = web_detail::CountStartTagsBefore(lower, questions, meter);
    }
    if (meter.Stopped()) {
        return;
    }

    struct Resolved {
        int End = -1;           // matching end tag, or -1
        int LastCandidate = -1; // last end tag after the start, or -1
        int Nested = 0;
        int Ends = 0;
    };
    std::vector<Resolved> resolved(found.size());
    for (size_t n = 0; n < names.size(); ++n) {
        const std::vector<int>& ends = names[n].Ends;
        const std::vector<size_t>& own = members[n];
        const int endCount = static_cast<int>(ends.size());
        std::vector<int> beforeEnd(ends.size());
        std::vector<int> upToOwn(own.size());
        int all = 0;
        if (n >= listed) {
            const std::vector<int>& answers = counts[n - listed];
            std::copy(answers.begin(), answers.begin() + endCount, beforeEnd.begin());
            std::copy(answers.begin() + endCount, answers.end() - 1, upToOwn.begin());
            all = answers.back();
        } else {
            const std::vector<int>& starts = names[n].Starts;
            for (size_t j = 0; j < ends.size(); ++j) {
                beforeEnd[j] = CountBefore(starts, ends[j]);
            }
            for (size_t k = 0; k < own.size(); ++k) {
                upToOwn[k] = CountUpTo(starts, found[own[k]].Start);
            }
            all = static_cast<int>(starts.size());
        }
        // The end tag (its index) met first from the back at each depth.
        std::vector<int> nextEnd(static_cast<size_t>(all + endCount) + 1, -1);
        int j = endCount - 1;
        for (size_t k = own.size(); k-- > 0;) {
            const int s = found[own[k]].Start;
            while (j >= 0 && ends[static_cast<size_t>(j)] > s) {
                nextEnd[static_cast<size_t>(beforeEnd[static_cast<size_t>(j)] - j + endCount)] = j;
                --j;
            }
            // Ends [0, j] lie up to the start.
            const int depth = upToOwn[k] - (j + 1);
            const int match = nextEnd[static_cast<size_t>(depth + endCount)];
            Resolved& r = resolved[own[k]];
            r.End = match >= 0 ? ends[static_cast<size_t>(match)] : -1;
            r.LastCandidate = endCount > 0 && ends.back() > s ? ends.back() : -1;
            const int countTo = match >= 0 ? match : (r.LastCandidate >= 0 ? endCount - 1 : -1);
            if (countTo >= 0) {
                r.Nested = beforeEnd[static_cast<size_t>(countTo)] - upToOwn[k];
                r.Ends = countTo - (j + 1);
            }
        }
        if (meter.Add(static_cast<std::int64_t>(ends.size() + own.size()) + 1)) {
            return;
        }
    }

    Elements.Reserve(Elements.GetCount() + static_cast<int>(found.size()));
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundTag& tag = found[i];
        int end = tag.TagEnd + 1;
        // A self-closing element keeps the counters as they stand.
        if (!tag.SelfClosing) {
            const Resolved& r = resolved[i];
            TagCounts[0] = r.Nested;
            TagCounts[1] = r.Ends;
            if (r.End >= 0) {
                end = r.End + 3 + names[static_cast<size_t>(nameOf[i])].Name.GetLength();
            }
        }
        auto* record = new rg_QiaolunWeiZhiLei();
        record->NestedCount = TagCounts[0];
        record->Start = tag.Start * 2;
        record->End = end * 2;
        Elements.Add(record);
        if (meter.Add(1)) {
            return;
        }
    }
    if (!found.empty()) {
        // The patterns are left as the last element's count set them.
        const CWString name = FoundName(found.back(), pathName);
        SetPattern(NestStartPattern, NestStartPatternSize, (u"<" + name).View());
        SetPattern(EndPattern, EndPatternSize, (u"</" + name + u">").View());
    }
}

CWString rg_QiaolunWangYeJieXiLei::FindElements(const CWString& pageText, const CWString& path, std::int32_t matchMode,
                                                bool matchAll, std::int32_t index, bool append) {
    if (index < 0 && !append) {
        Elements.RemoveAll();
    }
    LastEnd = SearchEnd::Complete;
    CMemBlock remembered;
    if (index >= 0) {
        remembered.Swap(Text);
    }
    const int length = pageText.GetLength();
    const auto giveBack = [&] {
        LowerText.Clear();
        LowerTextSize = 0;
        if (index >= 0) {
            Text.Swap(remembered);
        }
    };
    // Both working copies must be had, or the search cannot be made at all.
    if (length > std::numeric_limits<int>::max() / 2 || !Text.Assign(pageText.GetText(), length * 2) ||
        !LowerText.Assign(pageText.GetText(), length * 2)) {
        Text.Clear();
        giveBack();
        LastEnd = SearchEnd::TooLarge;
        return index == -1 ? DecimalText(Elements.GetCount()) : CWString();
    }
    LowerTextSize = LowerText.GetSize();
    {
        auto* units = reinterpret_cast<char16_t*>(LowerText.GetData());
        for (int i = 0; i < length; ++i) {
            units[i] = AsciiLower(units[i]);
        }
    }

    const web_detail::TagPath tagPath = web_detail::ReadTagPath(path, matchMode);
    if (!tagPath.Name.IsEmpty()) {
        SetPattern(EndPattern, EndPatternSize, (u"</" + tagPath.Name + u">").View());
    }
    SetPattern(StartPattern, StartPatternSize, (u"<" + tagPath.Name).View());
    CloseMark.Assign(u">", 2);

    const std::u16string_view text = Units(Text);
    const std::u16string_view lower = Units(LowerText, LowerTextSize);
    const std::u16string_view startPattern = Units(StartPattern, StartPatternSize);
    web_detail::WorkMeter meter(UnitsRead, [this] { return Pause(); });
    std::vector<FoundTag> found;
    // A path's name: every start tag of it, as its nested ones are counted.
    std::vector<int> pathStarts;
    std::vector<int> group;
    int counter = 0;
    int nameStop = -1; // the first unit after the last start that ends a name
    int nextOpen = -1; // the first "<" after the last start
    // Each start tag is found once: the one after a group begins the next.
    int next = index >= -1 ? FindStartUnit(startPattern, -1) : -1;
    while (next >= 0) {
        const int close = FindUnits(lower, u">", next + 1);
        UnitsRead += (close < 0 ? length : close) - next;
        if (close < 0) {
            break;
        }
        // Every start tag before this ">" ends there: the tags are suffixes of
        // one text and are matched together.
        group.clear();
        for (; next >= 0 && next < close; next = FindStartUnit(startPattern, next)) {
            if (index == -1 && !tagPath.Name.IsEmpty()) {
                pathStarts.push_back(next);
            }
            // End tags are not elements.
            if (!(tagPath.Name.IsEmpty() && lower[static_cast<size_t>(next) + 1] == u'/')) {
                group.push_back(next);
            }
        }
        if (LastEnd == SearchEnd::Stopped) {
            break;
        }
        if (group.empty()) {
            continue;
        }
        std::vector<char> matched;
        if (tagPath.KeywordForm) {
            matched = web_detail::MatchKeywordGroup(lower, group, close, tagPath.Keywords, matchAll, meter);
        } else if (!tagPath.Conditions.empty()) {
            matched =
                web_detail::MatchStartTagGroup(text, group, close, tagPath.Conditions, matchMode, matchAll, meter);
        } else {
            matched.assign(group.size(), 1);
        }
        if (meter.Stopped()) {
            break;
        }
        // "<" ... "/>": the "/" is never a tag's own "<".
        const bool selfClosing = text[static_cast<size_t>(close) - 1] == u'/';
        for (size_t g = 0; g < group.size(); ++g) {
            const int start = group[g];
            if (!matched[g]) {
                continue;
            }
            if (index >= 0 && ++counter != index + 1) {
                continue;
            }
            FoundTag tag{start, close, selfClosing, -1, -1, false};
            if (tagPath.Name.IsEmpty()) {
                if (nameStop <= start) {
                    nameStop = start + 1;
                    while (nameStop < close && !EndsName(lower[static_cast<size_t>(nameStop)])) {
                        ++nameStop;
                    }
                    UnitsRead += nameStop - start;
                }
                if (nextOpen <= start) {
                    nextOpen = FindUnits(lower, u"<", start + 1);
                    nextOpen = nextOpen < 0 ? length : nextOpen;
                    UnitsRead += nextOpen - start;
                }
                tag.NameBegin = start + 1;
                tag.NameEnd = nameStop;
                tag.NameHoldsOpen = nextOpen < nameStop;
            }
            if (index == -1) {
                found.push_back(tag);
                continue;
            }
            const CWString name = FoundName(tag, tagPath.Name);
            SetPattern(NestStartPattern, NestStartPatternSize, (u"<" + name).View());
            SetPattern(EndPattern, EndPatternSize, (u"</" + name + u">").View());
            const int end = tag.SelfClosing ? close + 1 : ElementEnd(start, close);
            if (LastEnd == SearchEnd::Stopped) {
                giveBack();
                return CWString();
            }
            CWString result(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
            Text.Swap(remembered);
            LowerText.Clear();
            LowerTextSize = 0;
            LastElementText = result;
            return result;
        }
    }
    if (index == -1 && LastEnd != SearchEnd::Stopped) {
        RecordAll(found, tagPath.Name, std::move(pathStarts));
    }
    giveBack();
    if (index == -1) {
        return DecimalText(Elements.GetCount());
    }
    return CWString();
}

CWString rg_QiaolunWangYeJieXiLei::GetElementText(std::int32_t index) const {
    const auto* record = Elements.GetAs<rg_QiaolunWeiZhiLei>(index);
    if (!record) {
        return CWString();
    }
    const std::u16string_view text = Units(Text);
    const size_t start = static_cast<size_t>(std::max(record->Start, 0)) / 2;
    const size_t end = std::min(static_cast<size_t>(std::max(record->End, 0)) / 2, text.size());
    return start < end ? CWString(text.substr(start, end - start)) : CWString();
}

void rg_QiaolunWangYeJieXiLei::CopyFrom(const rg_QiaolunWangYeJieXiLei& other) {
    CBaseObject::CopyFrom(other);
    TagCounts[0] = other.TagCounts[0];
    TagCounts[1] = other.TagCounts[1];
    Elements.CopyFrom(other.Elements);
    LowerText.CopyFrom(other.LowerText);
    Text.CopyFrom(other.Text);
    LastElementText = other.LastElementText;
    LowerTextSize = other.LowerTextSize;
    StartPattern.CopyFrom(other.StartPattern);
    StartPatternSize = other.StartPatternSize;
    CloseMark.CopyFrom(other.CloseMark);
    NestStartPattern.CopyFrom(other.NestStartPattern);
    NestStartPatternSize = other.NestStartPatternSize;
    EndPattern.CopyFrom(other.EndPattern);
    EndPatternSize = other.EndPatternSize;
}

bool rg_QiaolunWangYeJieXiLei::Equals(const CBaseObject* other) const {
    const rg_QiaolunWangYeJieXiLei* o = SameClass(this, other);
    return o && HeaderEquals(*o) && o->TagCounts[0] == TagCounts[0] && o->TagCounts[1] == TagCounts[1] &&
           o->Elements.Equals(&Elements) && o->LowerText == LowerText && o->Text == Text &&
           o->LastElementText == LastElementText && o->LowerTextSize == LowerTextSize &&
           o->StartPattern == StartPattern && o->StartPatternSize == StartPatternSize && o->CloseMark == CloseMark &&
           o->NestStartPattern == NestStartPattern && o->NestStartPatternSize == NestStartPatternSize &&
           o->EndPattern == EndPattern && o->EndPatternSize == EndPatternSize;
}

void rg_QiaolunWangYeJieXiLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(TagCounts[0]);
    stream.WriteInt32(TagCounts[1]);
    Elements.SaveToStream(stream);
    StreamWrite(stream, LowerText);
    StreamWrite(stream, Text);
    stream.WriteText(LastElementText.View());
    stream.WriteInt32(LowerTextSize);
    StreamWrite(stream, StartPattern);
    stream.WriteInt32(StartPatternSize);
    StreamWrite(stream, CloseMark);
    StreamWrite(stream, NestStartPattern);
    stream.WriteInt32(NestStartPatternSize);
    StreamWrite(stream, EndPattern);
    stream.WriteInt32(EndPatternSize);
}

void rg_QiaolunWangYeJieXiLei::LoadFromStream(ObjectStream& stream) {
    // Into a scratch parser first, so a short stream changes nothing.
    rg_QiaolunWangYeJieXiLei loaded;
    stream.ReadInt32(loaded.TagCounts[0]);
    stream.ReadInt32(loaded.TagCounts[1]);
    std::int32_t count = 0;
    if (stream.ReadInt32(count) && count < 0) {
        stream.Fail(ObjectStream::StatusReadFailed);
    }
    // Records are made one at a time as their bytes arrive, so a bogus count
    // cannot allocate more than the stream holds.
    for (std::int32_t i = 0; i < count && stream.IsGood(); ++i) {
        auto* record = new rg_QiaolunWeiZhiLei();
        record->LoadFromStream(stream);
        loaded.Elements.Add(record);
    }
    StreamRead(stream, loaded.LowerText);
    StreamRead(stream, loaded.Text);
    stream.ReadText(loaded.LastElementText);
    stream.ReadInt32(loaded.LowerTextSize);
    StreamRead(stream, loaded.StartPattern);
    stream.ReadInt32(loaded.StartPatternSize);
    StreamRead(stream, loaded.CloseMark);
    StreamRead(stream, loaded.NestStartPattern);
    stream.ReadInt32(loaded.NestStartPatternSize);
    StreamRead(stream, loaded.EndPattern);
    stream.ReadInt32(loaded.EndPatternSize);
    if (stream.IsGood()) {
        CopyFrom(loaded);
    }
}

namespace {

int RecordKey(const CObjectArray& elements, int index, bool byLength) {
    const auto* record = elements.GetAs<rg_QiaolunWeiZhiLei>(index);
    if (!record) {
        return 0;
    }
    return byLength ? record->End - record->Start + 1 : record->Start;
}

void ShellSort(CObjectArray& elements, bool byLength, bool reverse) {
    const int n = elements.GetCount();
    std::vector<int> order(static_cast<size_t>(n));
    std::vector<int> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        order[static_cast<size_t>(i)] = i;
        keys[static_cast<size_t>(i)] = RecordKey(elements, i, byLength);
    }
    for (int gap = n / 2; gap >= 1; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            const int moving = order[static_cast<size_t>(i)];
            int j = i;
            while (j >= gap &&
                   keys[static_cast<size_t>(order[static_cast<size_t>(j - gap)])] > keys[static_cast<size_t>(moving)]) {
                order[static_cast<size_t>(j)] = order[static_cast<size_t>(j - gap)];
                j -= gap;
            }
            order[static_cast<size_t>(j)] = moving;
        }
    }
    if (reverse) {
        std::reverse(order.begin(), order.end());
    }
    CObjectArray sorted;
    sorted.Reserve(n);
    for (int i : order) {
        const CBaseObject* item = elements.GetAt(i);
        sorted.Add(item ? item->Clone() : nullptr);
    }
    elements = std::move(sorted);
}

} // namespace

void SortElementsByStart(CObjectArray& elements) {
    ShellSort(elements, false, false);
}

void SortElementsByLengthDescending(CObjectArray& elements) {
    ShellSort(elements, true, true);
}
