#include "web/rg_QiaolunWangYeJieXiLei.h"

#include "base/MessagePump.h"
#include "text/KeywordList.h"
#include "web/HtmlTag.h"
#include "web/detail/StartTagGroups.h"
#include "web/detail/TagPath.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_set>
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

// The ends of all collected elements at once. An element ends at the first
// end tag after it where the nested start and end tags between them balance,
// which is the first end tag e > S whose depth h(e) (start tags minus end
// tags before e) equals the depth just after S. One sweep from the back per
// element name finds them all, so pages with unclosed elements stay linear;
// the places of all names come from one pass over the page.
void rg_QiaolunWangYeJieXiLei::RecordAll(const std::vector<FoundTag>& found, const CWString& pathName) {
    const std::u16string_view lower = Units(LowerText, LowerTextSize);
    web_detail::WorkMeter meter(UnitsRead, [this] { return Pause(); });

    // Names holding no "<" are spans that never overlap: made once each.
    std::vector<web_detail::NamePlaces> names;
    std::map<CWString, size_t> byName;
    std::vector<int> nameOf(found.size(), -1);
    std::vector<size_t> odd;
    const auto nameIndex = [&](const CWString& name) {
        const auto [it, added] = byName.emplace(name, names.size());
        if (added) {
            names.push_back({name, {}, {}});
        }
        return static_cast<int>(it->second);
    };
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundTag& tag = found[i];
        if (tag.SelfClosing) {
            continue;
        }
        if (tag.NameBegin >= 0 && tag.NameHoldsOpen) {
            odd.push_back(i);
        } else {
            nameOf[i] = nameIndex(FoundName(tag, pathName));
        }
    }
    const std::unordered_set<std::u16string_view> oddEnds = web_detail::FindNamePlaces(lower, names, meter);
    // A name holding "<" without an end tag of its own has nothing to count.
    if (!oddEnds.empty()) {
        for (const size_t i : odd) {
            const CWString name = FoundName(found[i], pathName);
            if (oddEnds.count(name.View())) {
                nameOf[i] = nameIndex(name);
            }
        }
    }
    for (web_detail::NamePlaces& named : names) {
        if (!web_detail::IsPlainName(named.Name.View())) {
            web_detail::FindPlacesAlone(lower, named, meter);
        }
    }

    struct Resolved {
        int End = -1;           // matching end tag, or -1
        int LastCandidate = -1; // last end tag after the start, or -1
        int Nested = 0;
        int Ends = 0;
    };
    std::vector<Resolved> resolved(found.size());
    std::vector<std::vector<size_t>> members(names.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (nameOf[i] >= 0) {
            members[static_cast<size_t>(nameOf[i])].push_back(i);
        }
    }
    for (size_t n = 0; n < names.size() && !meter.Stopped(); ++n) {
        const std::vector<int>& starts = names[n].Starts;
        const std::vector<int>& ends = names[n].Ends;
        const int offset = static_cast<int>(ends.size());
        std::vector<int> nextEnd(starts.size() + ends.size() + 1, -1);
        int j = static_cast<int>(ends.size()) - 1;
        for (auto it = members[n].rbegin(); it != members[n].rend(); ++it) {
            const int s = found[*it].Start;
            while (j >= 0 && ends[static_cast<size_t>(j)] > s) {
                const int e = ends[static_cast<size_t>(j)];
                nextEnd[static_cast<size_t>(CountBefore(starts, e) - j + offset)] = e;
                --j;
            }
            Resolved& r = resolved[*it];
            const int depth = CountUpTo(starts, s) - CountUpTo(ends, s);
            r.End = nextEnd[static_cast<size_t>(depth + offset)];
            r.LastCandidate = !ends.empty() && ends.back() > s ? ends.back() : -1;
            const int countTo = r.End >= 0 ? r.End : r.LastCandidate;
            if (countTo >= 0) {
                r.Nested = CountBefore(starts, countTo) - CountUpTo(starts, s);
                r.Ends = CountBefore(ends, countTo) - CountUpTo(ends, s);
            }
        }
        meter.Add(static_cast<std::int64_t>(starts.size() + ends.size() + members[n].size()));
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
                end = r.End + 3 +
                      (tag.NameBegin < 0 ? pathName.GetLength()
                                         : static_cast<int>(names[static_cast<size_t>(nameOf[i])].Name.GetLength()));
            }
        }
        auto* record = new rg_QiaolunWeiZhiLei();
        record->NestedCount = TagCounts[0];
        record->Start = tag.Start * 2;
        record->End = end * 2;
        Elements.Add(record);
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
    std::vector<int> group;
    int position = -1;
    int counter = 0;
    int nameStop = -1; // the first unit after the last start that ends a name
    int nextOpen = -1; // the first "<" after the last start
    while (index >= -1 && !Pause()) {
        position = FindStartUnit(startPattern, position);
        if (position < 0) {
            break;
        }
        const int close = FindUnits(lower, u">", position + 1);
        UnitsRead += (close < 0 ? length : close) - position;
        if (close < 0) {
            break;
        }
        // Every start tag before this ">" ends there: the tags are suffixes of
        // one text and are matched together.
        group.clear();
        for (int p = position; p >= 0 && p < close; p = FindStartUnit(startPattern, p)) {
            // End tags are not elements.
            if (!(tagPath.Name.IsEmpty() && lower[static_cast<size_t>(p) + 1] == u'/')) {
                group.push_back(p);
            }
            position = p;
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
        RecordAll(found, tagPath.Name);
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
