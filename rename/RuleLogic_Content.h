#pragma once
// The content rule's computation: a piece of each file's own text becomes
// its new name stem, taken between two marks, from an HTML element, by a
// regular expression, from a given line or at a given position, then
// cleaned into one line and capped so the full path stays short.

#include "base/CWString.h"
#include "base/RegexEngine.h"
#include "rename/ContentTagElements.h"
#include "rename/RegexReplace.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// Extraction modes: the index of the panel's mode tabs.
enum ContentMode : std::int32_t {
    ContentByMarks = 0,
    ContentByTag = 1,
    ContentByRegex = 2,
    ContentByLine = 3,
    ContentByPosition = 4,
};
inline constexpr std::int32_t kContentModeCount = 5;

// "先行处理" items.
enum ContentPreprocessing : std::int32_t {
    ContentKeepText = 0,
    ContentStripTags = 1,
    ContentStripTagsAndBlankLines = 2,
};
// "从" items.
enum ContentFrom : std::int32_t {
    ContentFromStart = 0,
    ContentFromEnd = 1,
};
// "提取方向" items.
enum ContentDirection : std::int32_t {
    ContentDirectionAuto = 0,
    ContentDirectionLeft = 1,
    ContentDirectionRight = 2,
};

// GroupIndex for "the whole match".
inline constexpr std::int32_t kContentWholeMatch = INT32_MIN;
// The stem is cut so that folder path + stem stays within this many units.
inline constexpr std::int32_t kContentPathRoom = 250;

// Working fields: what PrepareRule read for the mode current at that time.
struct ContentRuleSettings {
    std::int32_t ContentPosition = 0;
    std::int32_t ContentCount = 0; // -1: all
    CWString HeadMark;
    CWString TailMark;
    CWString TagPaths;
    CWString ContentPattern;
    std::int32_t PatternOptions = 0; // 8 ignore case, 2 multi-line
    std::int32_t MatchIndex = 0;     // negative: from the last match
    std::int32_t GroupIndex = 0;     // kContentWholeMatch, or a group from 0 (negative: from the last)
    std::int32_t LineNumber = 0;
};

// Control states read at every row, so a change during a run counts from
// the next row. Selections outside their list are -1.
struct ContentRowOptions {
    std::int32_t Mode = -1;
    bool EndMarkFirst = false;       // "先找尾"
    bool MarksIgnoreCase = false;    // "忽略大小写" of mode 0
    bool ContainsMatch = false;      // "包含匹配"
    bool MatchAll = false;           // "匹配所有"
    bool SkipEmptyLines = false;     // "空行不计行号"
    std::int32_t From = -1;          // "从"
    std::int32_t Direction = -1;     // "提取方向"
    std::int32_t Preprocessing = -1; // "先行处理"
};

// The panel's field texts as they stand when a run starts.
struct ContentFieldTexts {
    CWString HeadMark;
    CWString TailMark;
    CWString TagPaths;
    CWString Pattern;
    CWString MatchIndex;
    CWString GroupIndex;
    CWString LineNumber;
    CWString Position;
    CWString Count;
    bool PatternIgnoreCase = false;
    bool PatternMultiLine = false;
};

constexpr bool IsContentMode(std::int32_t mode) noexcept {
    return mode >= 0 && mode < kContentModeCount;
}

// Sets the fields of `mode` only; nothing for no valid mode.
void PrepareContentRule(ContentRuleSettings& settings, std::int32_t mode, const ContentFieldTexts& texts);

// Takes one piece of a text by a pattern; keeps the compiled pattern between rows.
class CContentMatcher {
public:
    // The text of match MatchIndex (group GroupIndex, or the whole match) of
    // the pattern in `text`; empty when there is no such match or group, for
    // an empty pattern, one that does not compile and a runaway one.
    CWString Extract(const CWString& text, const ContentRuleSettings& settings);
    // How the last Extract's match ended.
    RegexStatus GetLastStatus() const noexcept { return m_status; }

private:
    CRulePattern m_rule;
    RegexStatus m_status = RegexStatus::NoMatch;
};

// Asked between steps of a long extraction, after pending messages ran:
// true ends it with an empty stem.
using ContentStopCheck = std::function<bool()>;

// The new stem from a file's text (steps after reading): extraction by the
// mode, cleaning into one line, the retry of modes 0 and 1. `oldStem` is what
// mode 4 keeps when its position lies outside the text and what no valid
// mode cleans. The length cap is not applied here. The retries process
// pending messages as they go. Throws std::bad_alloc when the work at hand
// (the exact-tag mode's parse, or the cutting and cleaning of an element)
// cannot be held in memory.
CWString ExtractContent(const CWString& fileText, const ContentRuleSettings& settings, const ContentRowOptions& options,
                        const CWString& oldStem, CContentMatcher& matcher, const ContentStopCheck& stopped = {});

// Cuts the stem to the room left by the folder path; a pair of surrogates is
// never split.
void CapContentLength(CWString& stem, const CWString& folderPath);

// Removes what a file name on this system can never hold ("/" and NUL).
void RemoveRefusedNameUnits(CWString& stem);

// Reads FolderPath + OriginalName (encoding detected) and writes NameStem:
// empty when nothing is found. A file that cannot be read (gone since the
// list was read, or in a folder that cannot be opened, too) has an empty
// text, which ExtractContent takes as any other. Where the settings
// take from the text's start (marks, the n-th line, a position from the
// start without pre-processing), a large file is read a growing stretch at a
// time until the stem is certain. Returns 0, or kRowCannotBeNamed when the
// text it needs, or the work the settings ask for on it, cannot be held in
// memory, or when the row's folder or entry is no longer the one listed
// (see ListedFileRead); `problem` (may be null) then gets the reason.
std::int32_t ApplyContentRule(const ContentRuleSettings& settings, const ContentRowOptions& options,
                              CContentMatcher& matcher, rg_WenJianGaiMingChuanCanLei& record,
                              const ContentStopCheck& stopped = {}, CWString* problem = nullptr);

// Code units the cleaning of an element may hold per unit of it, besides
// the element's text: the copies the tag removal and the line work make.
inline constexpr std::int64_t kContentCleaningUnitsPerUnit = 4;

// The first stretch of a file the rule reads (bytes); each next one is
// kContentStretchGrowth times as long.
inline constexpr std::size_t kContentFirstStretch = 1 << 20;
inline constexpr std::size_t kContentStretchGrowth = 16;
