/*
 * Finds where element names start and end in a lower-cased page, and decides which start tags in a
 * group sharing one ">" carry matching attributes or keywords. FindNamePlaces walks once from
 * every "<", hashing the following name and looking it up among the plain names. It also collects
 * end tags whose names hold "<". FindPlacesAlone searches one name's patterns directly. The group
 * matchers take the tags' "<" positions plus the shared close and return one flag per tag. Work is
 * charged to a WorkMeter: the name walks keep what they found when it stops, while
 * MatchStartTagGroup returns an empty list.
 */
#include "web/detail/StartTagGroups.h"

#include "base/TextSplit.h"
#include "web/HtmlTag.h"
#include "web/detail/HtmlTagScan.h"

#include <algorithm>
#include <unordered_map>

namespace web_detail {

bool WorkMeter::Pause() {
    m_sincePause = 0;
    if (!m_stopped) {
        // Once stopped, the meter stays stopped without asking the pause callback again; with no
        // callback set it never stops here.
        m_stopped = m_pause && m_pause();
    }
    return m_stopped;
}

// Tags sharing one ">" are suffixes of one text. The scan of each is run from
// the last tag to the first; at every later tag's "<" it passes, a scan whose
// state equals one an earlier scan had there reads the rest alike, so it
// stops and takes that scan's findings from there on. Findings are bit sets
// (bit 0: some pair; bit c + 1: condition c satisfied) kept in a chain of
// nodes, each node standing for the attributes read after one "<".
std::vector<char> MatchStartTagGroup(std::u16string_view text, const std::vector<int>& starts, int close,
                                     const std::vector<AttributeCondition>& conditions, std::int32_t matchMode,
                                     bool matchAll, WorkMeter& meter) {
    const size_t count = starts.size();
    if (count == 1) {
        // A tag alone: its pairs read once, as ParseHtmlTag reads them.
        CObjectArray pairs;
        HtmlTagScanState state;
        HtmlTagAttribute found;
        const auto read = [&] {
            AddAttributePairs(HtmlTagPiece(text, found.NameBegin, found.NameEnd),
                              HtmlTagPiece(text, found.ValueBegin, found.ValueEnd), pairs);
        };
        for (int x = starts.front(); x <= close; ++x) {
            if (StepHtmlTag(state, text, x, found)) {
                read();
            }
            if (meter.Add(1)) {
                return {};
            }
        }
        // A quote left open reaches this point; ending at close + 1 keeps the shared ">" inside
        // its value.
        if (FinishHtmlTag(state, close + 1, found)) {
            read();
        }
        return {static_cast<char>(AttributesMatch(conditions, pairs, matchMode, matchAll))};
    }
    // One bit for "some pair" plus one per condition, rounded up to 64-bit words: 63 conditions
    // fit in one word, 64 need two.
    const size_t words = (conditions.size() + 1 + 63) / 64;
    std::vector<std::uint64_t> bits;
    std::vector<int> next;
    const auto newNode = [&] {
        next.push_back(-1);
        bits.resize(bits.size() + words);
        return static_cast<int>(next.size()) - 1;
    };
    struct Record {
        HtmlTagScanState State;
        int Node;
    };
    std::vector<std::vector<Record>> records(count);
    std::vector<int> first(count);
    CObjectArray pairs;
    const auto read = [&](int node, const HtmlTagAttribute& found) {
        pairs.RemoveAll();
        AddAttributePairs(HtmlTagPiece(text, found.NameBegin, found.NameEnd),
                          HtmlTagPiece(text, found.ValueBegin, found.ValueEnd), pairs);
        // The meter's answer is not checked here; the per-unit check in the scan loop stops the
        // work.
        meter.Add(found.NameEnd - found.NameBegin + found.ValueEnd - found.ValueBegin);
        std::uint64_t* set = &bits[static_cast<size_t>(node) * words];
        for (const CBaseObject* pair : pairs) {
            set[0] |= 1;
            for (size_t c = 0; c < conditions.size(); ++c) {
                if (PairFits(conditions[c], pair, matchMode)) {
                    set[(c + 1) / 64] |= std::uint64_t{1} << ((c + 1) % 64);
                }
            }
        }
    };

    std::vector<int> chain;
    // Scans run from the last tag back, so when a scan passes a later tag's "<", the scans that
    // began at or after it have already recorded their states and completed their nodes' bits
    // there.
    for (size_t i = count; i-- > 0;) {
        HtmlTagScanState state;
        HtmlTagAttribute found;
        chain.clear();
        chain.push_back(newNode());
        first[i] = chain.back();
        size_t passing = i; // the next tag whose "<" this scan reaches
        int joined = -1;
        for (int x = starts[i]; x <= close; ++x) {
            if (StepHtmlTag(state, text, x, found)) {
                read(chain.back(), found);
            }
            // The state compared is the one after reading that "<", and a new node collects only
            // what is found after it; findings up to here stay in this scan's earlier nodes.
            if (passing < count && x == starts[passing]) {
                for (const Record& record : records[passing]) {
                    if (record.State.SameFuture(state)) {
                        joined = record.Node;
                        break;
                    }
                }
                if (joined >= 0) {
                    break;
                }
                const int node = newNode();
                next[static_cast<size_t>(chain.back())] = node;
                chain.push_back(node);
                // Recording the scan's own start as well lets earlier tags, scanned afterwards,
                // join it at its first "<".
                records[passing].push_back({state, node});
                ++passing;
            }
            if (meter.Add(1)) {
                return {};
            }
        }
        if (joined >= 0) {
            // Linking to the joined node borrows that scan's findings for the rest of the tag
            // instead of reading them again.
            next[static_cast<size_t>(chain.back())] = joined;
        } else if (FinishHtmlTag(state, close + 1, found)) {
            read(chain.back(), found);
        }
        // Walked from the back, each node ORs in a successor that is already complete, so first[i]
        // ends up holding everything tag i reads.
        for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
            const int after = next[static_cast<size_t>(*node)];
            if (after >= 0) {
                for (size_t w = 0; w < words; ++w) {
                    bits[static_cast<size_t>(*node) * words + w] |= bits[static_cast<size_t>(after) * words + w];
                }
            }
        }
    }

    std::vector<char> matched(count);
    for (size_t i = 0; i < count; ++i) {
        const std::uint64_t* set = &bits[static_cast<size_t>(first[i]) * words];
        const auto satisfied = [set](size_t c) { return (set[(c + 1) / 64] >> ((c + 1) % 64)) & 1; };
        // With matchAll, any unsatisfied condition gives false; otherwise any satisfied one gives
        // true. With no conditions the result is matchAll itself, and a tag with no pair never
        // matches.
        bool result = matchAll;
        for (size_t c = 0; c < conditions.size(); ++c) {
            if (satisfied(c) != matchAll) {
                result = !matchAll;
                break;
            }
        }
        matched[i] = (set[0] & 1) && result;
    }
    return matched;
}

// A keyword lies in a tag when its last place in the group's text, ending
// by the ">", is at or after the tag's "<".
std::vector<char> MatchKeywordGroup(std::u16string_view lower, const std::vector<int>& starts, int close,
                                    const CWString& keywords, bool matchAll, WorkMeter& meter) {
    CMStringArray list;
    SplitText(keywords.View(), u"|", list, false, true);
    // The span runs from the first tag's "<" to the shared ">", and every tag's text is a suffix
    // of it.
    const std::u16string_view span =
        lower.substr(static_cast<size_t>(starts.front()), static_cast<size_t>(close - starts.front() + 1));
    std::vector<char> matched(starts.size(), matchAll ? 1 : 0);
    bool any = false;
    for (const CWString& word : list) {
        if (word.IsEmpty()) {
            continue;
        }
        any = true;
        const size_t last = span.rfind(word.ToLower().View());
        meter.Add(static_cast<std::int64_t>(span.size()));
        for (size_t i = 0; i < starts.size(); ++i) {
            const bool holds =
                last != std::u16string_view::npos && static_cast<int>(last) + starts.front() >= starts[i];
            matched[i] = matchAll ? (matched[i] && holds) : (matched[i] || holds);
        }
    }
    // With no nonempty keyword, every tag fails whatever matchAll is.
    if (!any) {
        std::fill(matched.begin(), matched.end(), 0);
    }
    return matched;
}

namespace {

// A polynomial hash of unit runs, built a unit at a time: two residues
// modulo 2^31 - 1 with different bases, side by side.
constexpr std::uint64_t kHashModulus = (std::uint64_t{1} << 31) - 1;
constexpr std::uint64_t kHashBases[2] = {1000003, 999331};

std::uint64_t HashOn(std::uint64_t hash, char16_t unit) {
    // Each residue is below 2^31 and each base below 2^20, so the product stays inside 64 bits.
    // Adding unit + 1 lets a zero unit still change the hash: 'a' (97) from zero gives a low
    // residue of 98, then 'b' gives 98 × 1000003 + 99 = 98000393.
    const std::uint64_t low = ((hash & 0xffffffffU) * kHashBases[0] + unit + 1) % kHashModulus;
    const std::uint64_t high = ((hash >> 32) * kHashBases[1] + unit + 1) % kHashModulus;
    return (high << 32) | low;
}

std::uint64_t HashKey(std::uint64_t hash, size_t length) {
    // The length is folded in by an odd multiplier, so equal residues from runs of different
    // lengths give different keys.
    return hash ^ (static_cast<std::uint64_t>(length) * 0x9e3779b97f4a7c15ULL);
}

bool ContinuesName(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

// Units no element name holds after the lower-casing and "/" removal of
// CopyHtmlTagName: a name ends at a blank or ">".
bool EndsName(char16_t c) {
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'>';
}

std::vector<int> AllPlaces(std::u16string_view lower, std::u16string_view pattern, bool startTag, WorkMeter& meter) {
    std::vector<int> places;
    for (size_t from = 0;;) {
        const size_t at = lower.find(pattern, from);
        // Units searched are charged even when nothing is found; a stop returns the places listed
        // so far.
        meter.Add(static_cast<std::int64_t>((at == std::u16string_view::npos ? lower.size() : at) - from));
        if (at == std::u16string_view::npos || meter.Stopped()) {
            return places;
        }
        const size_t after = at + pattern.size();
        // In a start-tag search, a one-unit pattern is the empty name's "<", which every "<"
        // begins. Longer ones must not run on into a letter or digit, so "<a" skips "<ab" but
        // keeps "<a-".
        if (!startTag || pattern.size() == 1 || after >= lower.size() || !ContinuesName(lower[after])) {
            places.push_back(static_cast<int>(at));
        }
        from = at + 1;
    }
}

} // namespace

bool IsPlainName(std::u16string_view name) {
    return std::none_of(name.begin(), name.end(), [](char16_t c) { return c == u'<' || c == u'/' || EndsName(c); });
}

void NameKey::Append(char16_t unit) noexcept {
    m_low = (m_low * kHashBases[0] + unit + 1) % kHashModulus;
    m_high = (m_high * kHashBases[1] + unit + 1) % kHashModulus;
    ++m_length;
}

void NameKey::Prepend(char16_t unit) noexcept {
    // The new front unit is weighted by the current powers, which then rise by one base factor, so
    // each later front unit weighs one power more.
    m_low = (m_low + (std::uint64_t{unit} + 1) * m_lowPower) % kHashModulus;
    m_high = (m_high + (std::uint64_t{unit} + 1) * m_highPower) % kHashModulus;
    m_lowPower = m_lowPower * kHashBases[0] % kHashModulus;
    m_highPower = m_highPower * kHashBases[1] % kHashModulus;
    ++m_length;
}

std::uint64_t NameKey::Key() const noexcept {
    return HashKey((m_high << 32) | m_low, m_length);
}

std::uint64_t KeyOfName(std::u16string_view name) {
    std::uint64_t hash = 0;
    for (const char16_t unit : name) {
        hash = HashOn(hash, unit);
    }
    return HashKey(hash, name.size());
}

OddEndTags FindNamePlaces(std::u16string_view lower, std::vector<NamePlaces>& names, WorkMeter& meter) {
    std::unordered_map<std::uint64_t, size_t> plain; // by hash and length
    NamePlaces* empty = nullptr;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::u16string_view name = names[i].Name.View();
        // The empty name takes every "<"; names that are not plain are never found by this walk.
        if (name.empty()) {
            empty = &names[i];
        } else if (IsPlainName(name)) {
            plain.emplace(KeyOfName(name), i);
        }
    }
    const auto find = [&](std::uint64_t hash, size_t length) -> NamePlaces* {
        const auto it = plain.find(HashKey(hash, length));
        return it == plain.end() ? nullptr : &names[it->second];
    };

    // A plain name holds no "<", "/", blank or ">": the walks from each "<"
    // stop at the next one, so each unit is walked over once or twice.
    OddEndTags oddEnds;
    const size_t size = lower.size();
    for (size_t at = lower.find(u'<'); at != std::u16string_view::npos; at = lower.find(u'<', at + 1)) {
        if (empty) {
            empty->Starts.push_back(static_cast<int>(at));
        }
        std::uint64_t hash = 0;
        size_t k = at + 1;
        for (;; ++k) {
            // A name is looked up at each point where the next unit cannot continue one: "<div-x "
            // checks "div" at "-" and "div-x" at the blank.
            if (k > at + 1 && (k == size || !ContinuesName(lower[k]))) {
                if (NamePlaces* named = find(hash, k - at - 1)) {
                    named->Starts.push_back(static_cast<int>(at));
                }
            }
            if (k == size || lower[k] == u'<' || lower[k] == u'/' || EndsName(lower[k])) {
                break;
            }
            hash = HashOn(hash, lower[k]);
        }
        // The start walk stops at once at the "/" of "</", and the end tag is walked again from
        // after it.
        if (k < size && lower[k] == u'/' && k == at + 1) {
            // An end tag: its name runs to the ">".
            hash = 0;
            bool holdsOpen = false;
            size_t e = at + 2;
            for (; e < size && lower[e] != u'/' && !EndsName(lower[e]); ++e) {
                // An end tag's name may hold "<"; such names, like "a<b" in "</a<b>", are kept
                // apart as odd end tags, by key and with their text.
                holdsOpen = holdsOpen || lower[e] == u'<';
                hash = HashOn(hash, lower[e]);
            }
            k = e;
            // An end tag counts only when its name runs straight into ">", not into "/", a blank
            // or the end; "</>" counts for the empty name.
            if (e < size && lower[e] == u'>') {
                const size_t length = e - at - 2;
                if (holdsOpen) {
                    const auto [it, added] = oddEnds.ByKey.emplace(HashKey(hash, length), oddEnds.Names.size());
                    if (added) {
                        oddEnds.Names.push_back({CWString(lower.substr(at + 2, length)), {}, {}});
                    }
                    oddEnds.Names[it->second].Ends.push_back(static_cast<int>(at));
                } else if (NamePlaces* named = length == 0 ? empty : find(hash, length)) {
                    named->Ends.push_back(static_cast<int>(at));
                }
            }
        }
        // The charge covers the units walked from this "<"; a stop keeps the places found so far.
        if (meter.Add(static_cast<std::int64_t>(k - at) + 1)) {
            break;
        }
    }

    return oddEnds;
}

void FindPlacesAlone(std::u16string_view lower, NamePlaces& name, WorkMeter& meter) {
    // Start places follow the start-tag rule of AllPlaces, while end places need the exact
    // "</name>".
    name.Starts = AllPlaces(lower, (u"<" + name.Name).View(), true, meter);
    FindEndPlacesAlone(lower, name, meter);
}

void FindEndPlacesAlone(std::u16string_view lower, NamePlaces& name, WorkMeter& meter) {
    name.Ends = AllPlaces(lower, (u"</" + name.Name + u">").View(), false, meter);
}

} // namespace web_detail
