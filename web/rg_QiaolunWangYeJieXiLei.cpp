#include "web/rg_QiaolunWangYeJieXiLei.h"

#include "base/MessagePump.h"
#include "text/KeywordList.h"
#include "web/HtmlTag.h"
#include "web/detail/TagPath.h"

#include <algorithm>
#include <map>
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
    CWString Name; // lower-cased element name, for nesting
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

// Every start tag the pattern begins, as FindStartTag accepts them.
std::vector<int> AllStartTags(std::u16string_view lower, std::u16string_view pattern) {
    std::vector<int> places;
    int from = 0;
    for (;;) {
        PumpMessages();
        const int p = FindUnits(lower, pattern, from);
        if (p < 0) {
            return places;
        }
        const size_t next = static_cast<size_t>(p) + pattern.size();
        if (pattern.size() == 1 || next >= lower.size() || !ContinuesName(lower[next])) {
            places.push_back(p);
        }
        from = p + 1;
    }
}

std::vector<int> AllOccurrences(std::u16string_view lower, std::u16string_view pattern) {
    std::vector<int> places;
    int from = 0;
    for (;;) {
        PumpMessages();
        const int p = FindUnits(lower, pattern, from);
        if (p < 0) {
            return places;
        }
        places.push_back(p);
        from = p + 1;
    }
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

bool EndsWithSelfClose(std::u16string_view tag) {
    return tag.size() >= 2 && tag.substr(tag.size() - 2) == u"/>";
}

} // namespace

rg_QiaolunWangYeJieXiLei::rg_QiaolunWangYeJieXiLei() = default;

void rg_QiaolunWangYeJieXiLei::SetPattern(CMemBlock& block, std::int32_t& size, std::u16string_view text) {
    block.Assign(text.data(), static_cast<int>(text.size() * 2));
    size = block.GetSize();
}

int rg_QiaolunWangYeJieXiLei::FindStartUnit(std::u16string_view pattern, int after) {
    PumpMessages();
    const std::u16string_view lower = Units(LowerText, LowerTextSize);
    int from = after < 0 ? 0 : after + 1;
    for (;;) {
        const int p = FindUnits(lower, pattern, from);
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
        PumpMessages();
        p = FindUnits(lower, end, p + 1);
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
    for (int candidate = FindUnits(lower, end, start + 1); candidate >= 0;
         candidate = FindUnits(lower, end, candidate + 1)) {
        if (CountNestedTags(countPosition, candidate * 2, countPosition)) {
            return candidate + static_cast<int>(end.size());
        }
    }
    return tagEnd + 1;
}

// The ends of all collected elements at once. An element ends at the first
// end tag after it where the nested start and end tags between them balance,
// which is the first end tag e > S whose depth h(e) (start tags minus end
// tags before e) equals the depth just after S. One sweep from the back per
// element name finds them all, so pages with unclosed elements stay linear.
void rg_QiaolunWangYeJieXiLei::RecordAll(const std::vector<FoundTag>& found) {
    const std::u16string_view lower = Units(LowerText, LowerTextSize);

    struct Resolved {
        int End = -1;           // matching end tag, or -1
        int LastCandidate = -1; // last end tag after the start, or -1
        int Nested = 0;
        int Ends = 0;
    };
    std::vector<Resolved> resolved(found.size());

    std::map<CWString, std::vector<size_t>> byName;
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i].SelfClosing) {
            byName[found[i].Name].push_back(i);
        }
    }
    for (const auto& [name, members] : byName) {
        const CWString nest = u"<" + name;
        const CWString endTag = u"</" + name + u">";
        const std::vector<int> starts = AllStartTags(lower, nest.View());
        const std::vector<int> ends = AllOccurrences(lower, endTag.View());
        const int offset = static_cast<int>(ends.size());
        std::vector<int> nextEnd(starts.size() + ends.size() + 1, -1);
        int j = static_cast<int>(ends.size()) - 1;
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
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
    }

    for (size_t i = 0; i < found.size(); ++i) {
        const FoundTag& tag = found[i];
        SetPattern(NestStartPattern, NestStartPatternSize, (u"<" + tag.Name).View());
        SetPattern(EndPattern, EndPatternSize, (u"</" + tag.Name + u">").View());
        int end = tag.TagEnd + 1;
        if (!tag.SelfClosing) {
            const Resolved& r = resolved[i];
            TagCounts[0] = r.Nested;
            TagCounts[1] = r.Ends;
            if (r.End >= 0) {
                end = r.End + EndPatternSize / 2;
            }
        }
        auto* record = new rg_QiaolunWeiZhiLei();
        record->NestedCount = TagCounts[0];
        record->Start = tag.Start * 2;
        record->End = end * 2;
        Elements.Add(record);
    }
}

CWString rg_QiaolunWangYeJieXiLei::FindElements(const CWString& pageText, const CWString& path, std::int32_t matchMode,
                                                bool matchAll, std::int32_t index, bool append) {
    if (index < 0 && !append) {
        Elements.RemoveAll();
    }
    CMemBlock remembered;
    if (index >= 0) {
        remembered.Swap(Text);
    }
    const int length = pageText.GetLength();
    Text.Assign(pageText.GetText(), length * 2);
    LowerText.Assign(pageText.GetText(), length * 2);
    LowerTextSize = LowerText.GetSize();
    if (LowerTextSize == length * 2) {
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
    std::vector<FoundTag> found;
    CObjectArray pairs;
    int position = -1;
    int counter = 0;
    int close = -1; // the next ">" after the last start tag, reused while still ahead
    while (index >= -1) {
        PumpMessages();
        position = FindStartUnit(startPattern, position);
        if (position < 0) {
            break;
        }
        if (close <= position) {
            close = FindUnits(lower, u">", position + 1);
        }
        if (close < 0) {
            break;
        }
        const std::u16string_view startTag =
            text.substr(static_cast<size_t>(position), static_cast<size_t>(close - position + 1));
        if (tagPath.Name.IsEmpty() && startTag.substr(0, 2) == u"</") {
            continue; // end tags are not elements
        }
        bool matched = true;
        if (tagPath.KeywordForm) {
            matched = MatchKeywordList(CWString(startTag), tagPath.Keywords,
                                       matchAll ? KeywordMatchAll : KeywordMatchAny, CWString(), CWString::Const(u"|"));
        } else if (!tagPath.Conditions.empty()) {
            ParseHtmlTag(CWString(startTag), pairs);
            matched = web_detail::AttributesMatch(tagPath.Conditions, pairs, matchMode, matchAll);
        }
        if (!matched) {
            continue;
        }
        if (index >= 0 && ++counter != index + 1) {
            continue;
        }
        CWString name = tagPath.Name;
        if (name.IsEmpty()) {
            name = CopyHtmlTagName(CWString(startTag)).ToLower();
        }
        const bool selfClosing = EndsWithSelfClose(startTag);
        if (index == -1) {
            found.push_back({position, close, selfClosing, std::move(name)});
            continue;
        }
        SetPattern(NestStartPattern, NestStartPatternSize, (u"<" + name).View());
        SetPattern(EndPattern, EndPatternSize, (u"</" + name + u">").View());
        const int end = selfClosing ? close + 1 : ElementEnd(position, close);
        CWString result(text.substr(static_cast<size_t>(position), static_cast<size_t>(end - position)));
        Text.Swap(remembered);
        LowerText.Clear();
        LowerTextSize = 0;
        LastElementText = result;
        return result;
    }
    if (index == -1) {
        RecordAll(found);
    }
    LowerText.Clear();
    LowerTextSize = 0;
    if (index == -1) {
        return DecimalText(Elements.GetCount());
    }
    if (index >= 0) {
        Text.Swap(remembered);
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
