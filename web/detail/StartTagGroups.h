#pragma once
// The parser's pass over a page in one go: which start tags match a path
// when many share one ">" (each one's text runs to it), and where every
// collected element's end tags and nested start tags lie, all names at
// once. Each unit of the page is read a bounded number of times, however
// the start tags overlap or however many element names there are.

#include "web/detail/TagPath.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace web_detail {

// Counts the units read and, every so many, lets the caller process
// messages and ask for a stop.
class WorkMeter {
public:
    WorkMeter(std::int64_t& units, std::function<bool()> pause) : m_units(units), m_pause(std::move(pause)) {}
    // True once the caller asked to stop.
    bool Add(std::int64_t units);
    bool Stopped() const noexcept { return m_stopped; }

private:
    static constexpr std::int64_t kUnitsBetweenPauses = 1 << 16;
    std::int64_t& m_units;
    std::function<bool()> m_pause;
    std::int64_t m_sincePause = 0;
    bool m_stopped = false;
};

// For each of `starts` (ascending, each a start tag whose text is
// text[start, close]), whether its attributes satisfy the conditions as
// AttributesMatch says; the tags' attributes are read by one scan per
// distinct state, not one per tag. Empty when stopped.
std::vector<char> MatchStartTagGroup(std::u16string_view text, const std::vector<int>& starts, int close,
                                     const std::vector<AttributeCondition>& conditions, std::int32_t matchMode,
                                     bool matchAll, WorkMeter& meter);

// Whether each start tag holds the keyword list as MatchKeywordList (any
// or every keyword, ASCII case ignored, "|" between keywords) finds it.
std::vector<char> MatchKeywordGroup(std::u16string_view lower, const std::vector<int>& starts, int close,
                                    const CWString& keywords, bool matchAll, WorkMeter& meter);

// One element name and what the page holds of it: the places of its start
// tags ("<" + name not followed by a letter or digit; every "<" for the
// empty name) and of its end tags ("</" + name + ">"), ascending.
struct NamePlaces {
    CWString Name;
    std::vector<int> Starts;
    std::vector<int> Ends;
};

// A name without "<", "/", blanks or ">": its start and end tags lie within
// one run of such units after a "<".
bool IsPlainName(std::u16string_view name);

// Fills the places of every plain name in one pass over the
// lower-cased page, and gives the names of the end tags that hold a "<" (views
// into the page). Any other name gets its places from FindPlacesAlone; a
// name taken from a start tag needs them only when it is among those.
std::unordered_set<std::u16string_view> FindNamePlaces(std::u16string_view lower, std::vector<NamePlaces>& names,
                                                       WorkMeter& meter);
void FindPlacesAlone(std::u16string_view lower, NamePlaces& name, WorkMeter& meter);

} // namespace web_detail
