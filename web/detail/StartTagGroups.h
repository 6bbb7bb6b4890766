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
#include <unordered_map>
#include <vector>

namespace web_detail {

// Counts the units read and, every so many, lets the caller process
// messages and ask for a stop.
class WorkMeter {
public:
    WorkMeter(std::int64_t& units, std::function<bool()> pause) : m_units(units), m_pause(std::move(pause)) {}
    // True once the caller asked to stop.
    bool Add(std::int64_t units) {
        m_units += units;
        m_sincePause += units;
        return m_sincePause >= kUnitsBetweenPauses ? Pause() : m_stopped;
    }
    bool Stopped() const noexcept { return m_stopped; }

private:
    bool Pause();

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

// What stands for a name: a hash of its units with its length. Two names
// with one key are taken for one (two residues modulo 2^31 - 1: a pair of
// names agrees by chance about once in 2^62). Made a unit at a time, either
// from the first unit on (Append) or from the last back (Prepend).
class NameKey {
public:
    void Append(char16_t unit) noexcept;
    void Prepend(char16_t unit) noexcept;
    std::uint64_t Key() const noexcept;

private:
    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
    std::uint64_t m_lowPower = 1;
    std::uint64_t m_highPower = 1;
    std::uint64_t m_length = 0;
};
std::uint64_t KeyOfName(std::u16string_view name);

// The end tags whose name holds "<" (and no "/", blank or ">"): each
// distinct name once with the places of its end tags, Starts left empty.
struct OddEndTags {
    std::vector<NamePlaces> Names;
    std::unordered_map<std::uint64_t, size_t> ByKey; // KeyOfName
};

// Fills the places of every plain name in one pass over the lower-cased
// page, and gives the end tags that hold a "<". A name holding "<" counts
// its start tags by CountStartTagsBefore (they may overlap); any other name
// gets its places from FindPlacesAlone.
OddEndTags FindNamePlaces(std::u16string_view lower, std::vector<NamePlaces>& names, WorkMeter& meter);
void FindPlacesAlone(std::u16string_view lower, NamePlaces& name, WorkMeter& meter);
// The end tags alone, for a name whose start tags are known.
void FindEndPlacesAlone(std::u16string_view lower, NamePlaces& name, WorkMeter& meter);

} // namespace web_detail
