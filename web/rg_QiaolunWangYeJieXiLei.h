#pragma once
// The web-page parser: finds the elements of a page whose start tag has a
// path's tag name and attribute conditions, and yields an element's outer
// text, from the "<" of its start tag through its matching end tag. It works
// on the raw text without a document tree: start tags are found as "<" plus
// the name, the end tag by counting nested start and end tags of that name.
// ASCII letter case is ignored.
//
// User-interface thread: pending window messages are processed before every
// search step, so handlers may run in between. One caller at a time.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "web/HtmlTagRecords.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace web_detail {
class WorkMeter;
}

class rg_QiaolunWangYeJieXiLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunWangYeJieXiLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunWangYeJieXiLei")

public:
    rg_QiaolunWangYeJieXiLei();

    // Index 0 or more: the outer text of that match (in order of start), or
    // an empty text; `Text` is left as it was. Index -1: every match is added
    // to `Elements` (emptied first unless `append`), `Text` keeps the page,
    // and the result is the record count in decimal. A lower index finds
    // nothing. Match modes: 0 names and values equal, 1 both contained, 2 name
    // contained, 3 value contained, 4 keyword test on the whole start tag.
    CWString FindElements(const CWString& pageText, const CWString& path, std::int32_t matchMode, bool matchAll,
                          std::int32_t index, bool append);
    // The text of record `index` cut from `Text`; empty outside the list.
    CWString GetElementText(std::int32_t index) const;
    // Moves `position` (a byte offset in LowerText, -1 for the start) to the
    // next start tag after it that the pattern begins, or to -1. A name
    // followed by a lower-case letter or digit ("<divx") is no start tag.
    void FindStartTag(const CMemBlock& pattern, std::int32_t patternSize, std::int32_t& position);
    // Adds the nested start tags (NestStartPattern) and end tags (EndPattern)
    // between the two byte offsets to TagCounts; `position` gets the last one
    // found, where the next count goes on. True when the counters are equal.
    bool CountNestedTags(std::int32_t from, std::int32_t to, std::int32_t& position);

    // Fills `Elements` with every element the "|"-separated paths match,
    // ordered by start.
    void CollectElements(const CWString& pageText, const CWString& paths, std::int32_t matchMode, bool matchAll);
    // The outer text of the first element found by the first path that finds
    // one (mode 0, any attribute condition), or an empty text.
    CWString FindFirstOfPaths(const CWString& text, const CWString& paths);
    // Applies "|"-separated tag paths to `text`: either replaces it by the
    // outer texts found, one per path and line (an empty line for a path that
    // finds nothing after something was found), or deletes the elements from
    // it. A negative index counts from each path's end. Elements whose start
    // tag holds an exclude keyword, or that hold an element of a protect
    // path, are left out. Arguments 5 and 10 have no effect.
    void ExtractByTagPaths(CWString& text, const CWString& paths, std::int32_t matchMode, bool matchAll,
                           std::int32_t unused5, bool deleteMode, bool allElements, std::int32_t elementIndex,
                           const CWString& excludeKeywords, std::int32_t unused10, const CWString& protectPaths);

    void CopyFrom(const rg_QiaolunWangYeJieXiLei& other);
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // Asked each time pending messages were processed: true ends the search
    // where it stands (an indexed search then finds nothing, a collecting one
    // keeps what it recorded).
    std::function<bool()> Stopped;
    // How the last FindElements ended.
    enum class SearchEnd { Complete, Stopped, TooLarge };
    SearchEnd LastEnd = SearchEnd::Complete;
    // Units read by the search so far; its cost, counted for tests.
    std::int64_t UnitsRead = 0;

    // Nested start tags (first) and end tags (second) counted for the
    // element whose end is being matched.
    std::int32_t TagCounts[2] = {0, 0};
    // rg_QiaolunWeiZhiLei records: Start is the byte offset in Text of the
    // element's "<", End the offset just past it, NestedCount the first
    // counter when it was recorded.
    CObjectArray Elements;
    // The working text lower-cased (A-Z only), UTF-16LE; emptied after a search.
    CMemBlock LowerText;
    // The working text; stays after collecting so element texts can be cut.
    CMemBlock Text;
    CWString LastElementText;
    std::int32_t LowerTextSize = 0;
    // "<" + tag name.
    CMemBlock StartPattern;
    std::int32_t StartPatternSize = 0;
    CMemBlock CloseMark;
    // "<" + the name whose nested start tags are counted.
    CMemBlock NestStartPattern;
    std::int32_t NestStartPatternSize = 0;
    // "</" + name + ">".
    CMemBlock EndPattern;
    std::int32_t EndPatternSize = 0;

private:
    struct FoundTag;
    void SetPattern(CMemBlock& block, std::int32_t& size, std::u16string_view text);
    // Processes pending messages; true once a stop was asked for.
    bool Pause();
    // Code-unit positions in LowerText from here on.
    int FindStartUnit(std::u16string_view pattern, int after);
    int ElementEnd(int start, int tagEnd);
    CWString FoundName(const FoundTag& tag, const CWString& pathName) const;
    std::vector<std::uint64_t> OddNameKeys(const std::vector<FoundTag>& found, const std::vector<size_t>& odd,
                                           web_detail::WorkMeter& meter) const;
    // `pathStarts`: every start tag of the path's name, when it has one.
    void RecordAll(const std::vector<FoundTag>& found, const CWString& pathName, std::vector<int> pathStarts);
};

// Shell sorts of an element list (gaps n/2, n/4, ... 1).
void SortElementsByStart(CObjectArray& elements);
// Longest first: by End - Start + 1 ascending, then reversed.
void SortElementsByLengthDescending(CObjectArray& elements);
