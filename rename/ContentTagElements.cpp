#include "rename/ContentTagElements.h"

#include "base/TextSplit.h"
#include "text/HtmlText.h"
#include "text/TextServices.h"
#include "web/HtmlTagRecords.h"
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include <algorithm>

ContentTagElements::ContentTagElements(const CWString& text, const CWString& paths, std::int32_t matchMode,
                                       bool matchAll, const std::function<bool()>& stopped)
    : m_text(text.View()) {
    CMStringArray items;
    SplitText(paths.View(), u"|", items, true, true);
    for (int i = 0; i < items.GetCount() && !m_tooLarge && !m_stopped; ++i) {
        // Asked before each path, as the copies of the one before are gone.
        if (!CWString::CanHold(m_text.size() * kParserUnitsPerUnit)) {
            m_tooLarge = true;
            break;
        }
        auto parser = std::make_unique<rg_QiaolunWangYeJieXiLei>();
        parser->Stopped = stopped;
        parser->CollectElements(text, items.GetAt(i), matchMode, matchAll);
        // Elements are cut from the caller's text: the parser's copy can go.
        parser->Text.Clear();
        m_tooLarge = parser->LastEnd == rg_QiaolunWangYeJieXiLei::SearchEnd::TooLarge;
        m_stopped = parser->LastEnd == rg_QiaolunWangYeJieXiLei::SearchEnd::Stopped;
        m_paths.push_back(std::move(parser));
    }
    if (m_tooLarge) {
        m_paths.clear();
    }
}

ContentTagElements::~ContentTagElements() = default;

std::int64_t ContentTagElements::UnitsRead() const {
    std::int64_t units = m_countUnits + m_aloneUnits;
    for (const auto& parser : m_paths) {
        units += parser->UnitsRead;
    }
    return units;
}

// An element's units [first, second) of the text, as GetElementText cuts them.
std::pair<std::int32_t, std::int32_t> ContentTagElements::Bounds(const rg_QiaolunWangYeJieXiLei& parser,
                                                                 std::int32_t index) const {
    const auto* record = parser.Elements.GetAs<rg_QiaolunWeiZhiLei>(index);
    if (!record) {
        return {0, 0};
    }
    const auto size = static_cast<std::int32_t>(m_text.size());
    const std::int32_t start = std::max(record->Start, 0) / 2;
    const std::int32_t end = std::min(std::max(record->End, 0) / 2, size);
    return {start, std::max(start, end)};
}

CWString ContentTagElements::At(std::int32_t index) const {
    CWString joined;
    for (const auto& parser : m_paths) {
        // A path without an element here still gives its (empty) line once
        // something was found, as the parser's extraction by index does.
        if (!joined.IsEmpty()) {
            joined += u"\r\n";
        }
        const auto [start, end] = Bounds(*parser, index);
        joined += m_text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    }
    return joined;
}

std::int64_t ContentTagElements::LengthAt(std::int32_t index) const {
    std::int64_t length = 0;
    for (const auto& parser : m_paths) {
        const auto [start, end] = Bounds(*parser, index);
        length += end - start + 2;
    }
    return length;
}

bool ContentTagElements::Has(std::int32_t index) const {
    return index >= 0 && std::any_of(m_paths.begin(), m_paths.end(), [this, index](const auto& parser) {
               const auto [start, end] = Bounds(*parser, index);
               return start < end;
           });
}

namespace {

bool IsReferenceUnit(char16_t c) {
    return c == u'#' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Just past a reference at `at` ("&" ... ";") that decodes to blanks or to
// nothing; `at` when there is none. Such a reference is whole or gone after
// the tags are removed, and decodes the same wherever it stands.
size_t BlankReferenceEnd(std::u16string_view text, size_t at) {
    constexpr size_t kLongest = 12;
    size_t k = at + 1;
    while (k < text.size() && k - at <= kLongest && IsReferenceUnit(text[k])) {
        ++k;
    }
    if (k == at + 1 || k >= text.size() || text[k] != u';') {
        return at;
    }
    CWString reference(text.substr(at, k + 1 - at));
    DecodeCharEscapes(reference, CharEscapesHtml);
    const std::u16string_view decoded = reference.View();
    return std::all_of(decoded.begin(), decoded.end(), IsTextBlank) ? k + 1 : at;
}

// Counts, along the text, the units outside removed pieces that may outlast
// cleaning (no blank, no part of a reference to blanks), and gives each
// bound the count of the units before it. Pieces come in order.
template <typename Bound> class KeptCounter {
public:
    KeptCounter(std::u16string_view text, std::vector<Bound>& bounds, std::int32_t Bound::*field)
        : m_text(text), m_bounds(bounds), m_field(field) {}

    // [from, to) lies outside every removed piece.
    void Outside(size_t from, size_t to) {
        for (size_t j = from; j < to;) {
            Reach(j);
            if (m_text[j] == u'&') {
                const size_t end = BlankReferenceEnd(m_text, j);
                if (end != j) {
                    // No bound falls inside: elements begin with "<" and end after ">".
                    j = end;
                    continue;
                }
            }
            if (!IsTextBlank(m_text[j])) {
                ++m_kept;
            }
            ++j;
        }
    }
    void Finish() { Reach(m_text.size()); }

private:
    // Bounds up to `unit` get the count so far (none is kept inside a piece).
    void Reach(size_t unit) {
        while (m_next < m_bounds.size() && static_cast<size_t>(m_bounds[m_next].Unit) <= unit) {
            m_bounds[m_next++].*m_field = m_kept;
        }
    }

    std::u16string_view m_text;
    std::vector<Bound>& m_bounds;
    std::int32_t Bound::*m_field;
    size_t m_next = 0;
    std::int32_t m_kept = 0;
};

} // namespace

// Two reckonings, each a sufficient sign that an element cleans to nothing.
// First: removing tags takes at least every "<" with what follows it up to
// the next ">" (a "<" inside a removed piece lies in one that reaches that
// far too), and an element's text begins with "<" and ends with ">", so none
// of its "<" goes unclosed; whether a unit lies in such a span does not
// depend on where the element begins. Second, for tags whose attributes hold
// "<" ... ">": the tags the tag pass takes over the whole text; an element
// that begins where one begins and ends where one ends is cut into the very
// same tags by the pass over its own text.
void ContentTagElements::CountKeptUnits() {
    m_counted = true;
    std::vector<std::int32_t> units;
    for (const auto& parser : m_paths) {
        for (int k = 0; k < parser->Elements.GetCount(); ++k) {
            const auto [start, end] = Bounds(*parser, k);
            if (start < end) {
                units.push_back(start);
                units.push_back(end);
            }
        }
    }
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    m_bounds.reserve(units.size());
    for (const std::int32_t unit : units) {
        m_bounds.push_back({unit, 0, 0});
    }

    const std::u16string_view text = m_text;
    KeptCounter<Bound> plain(text, m_bounds, &Bound::Kept);
    for (size_t at = 0;;) {
        const size_t open = text.find(u'<', at);
        plain.Outside(at, std::min(open, text.size()));
        if (open == std::u16string_view::npos) {
            break;
        }
        const size_t close = text.find(u'>', open + 1);
        if (close == std::u16string_view::npos) {
            break;
        }
        at = close + 1;
    }
    plain.Finish();

    KeptCounter<Bound> inTags(text, m_bounds, &Bound::KeptInTags);
    const auto boundAt = [this](size_t unit) -> Bound* {
        const auto it = std::lower_bound(m_bounds.begin(), m_bounds.end(), unit,
                                         [](const Bound& b, size_t u) { return static_cast<size_t>(b.Unit) < u; });
        return it != m_bounds.end() && static_cast<size_t>(it->Unit) == unit ? &*it : nullptr;
    };
    size_t after = 0;
    FindHtmlTagSpans(text, [&](size_t first, size_t last) {
        inTags.Outside(after, first);
        if (Bound* bound = boundAt(first)) {
            bound->TagStart = true;
        }
        if (Bound* bound = boundAt(last + 1)) {
            bound->TagEnd = true;
        }
        after = last + 1;
    });
    // A "<" without a ">" after it stays, with what follows.
    inTags.Outside(after, text.size());
    inTags.Finish();
    m_countUnits += 2 * static_cast<std::int64_t>(text.size());
}

namespace {

// The two reckonings of the counts below, made on one element's own text.
// First: no unit outside the spans from each "<" to the next ">" may
// outlast cleaning.
bool NothingKeptOutsideBrackets(std::u16string_view piece) {
    bool open = false;
    for (size_t j = 0; j < piece.size();) {
        const char16_t c = piece[j];
        if (c == u'<') {
            open = true;
        }
        if (open) {
            open = c != u'>';
            ++j;
            continue;
        }
        if (c == u'&') {
            const size_t end = BlankReferenceEnd(piece, j);
            if (end != j) {
                j = end;
                continue;
            }
        }
        if (!IsTextBlank(c)) {
            return false;
        }
        ++j;
    }
    return true;
}

// Second: no unit outside the tags the tag pass takes from the text itself.
bool NothingKeptOutsideTags(std::u16string_view piece) {
    const auto blanksOnly = [piece](size_t from, size_t to) {
        for (size_t j = from; j < to;) {
            if (piece[j] == u'&') {
                const size_t end = BlankReferenceEnd(piece, j);
                if (end != j) {
                    j = end;
                    continue;
                }
            }
            if (!IsTextBlank(piece[j])) {
                return false;
            }
            ++j;
        }
        return true;
    };
    size_t after = 0;
    bool kept = false;
    FindHtmlTagSpans(piece, [&](size_t first, size_t last) {
        kept = !blanksOnly(after, first);
        after = last + 1;
        return !kept;
    });
    // A "<" without a ">" after it stays, with what follows.
    return !kept && blanksOnly(after, piece.size());
}

} // namespace

// The elements met before the counts are made are answered from their own
// texts: most pages give a text at the first element, whose first units
// show it, and should not pay for counts over the whole page. Each element
// answered so is charged its length, which its answer reads at most (and
// the cleaning that a "no" leads to reads too); once the charges would pass
// the page's length the counts are made, so trying elements one by one
// stays linear. Empty when the counts are to answer.
std::optional<bool> ContentTagElements::CleansToNothingAlone(std::int32_t index) {
    std::int64_t length = 0;
    for (const auto& parser : m_paths) {
        const auto [start, end] = Bounds(*parser, index);
        length += end - start;
    }
    if (m_aloneUnits + length > static_cast<std::int64_t>(m_text.size())) {
        return std::nullopt;
    }
    m_aloneUnits += length;
    for (const auto& parser : m_paths) {
        const auto [start, end] = Bounds(*parser, index);
        if (start >= end) {
            continue;
        }
        const std::u16string_view piece = m_text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        if (piece.front() != u'<' || piece.back() != u'>') {
            return false;
        }
        if (!NothingKeptOutsideBrackets(piece) && !NothingKeptOutsideTags(piece)) {
            return false;
        }
    }
    return true;
}

bool ContentTagElements::CleansToNothing(std::int32_t index) {
    if (!Has(index)) {
        return false;
    }
    if (!m_counted) {
        if (const std::optional<bool> alone = CleansToNothingAlone(index)) {
            return *alone;
        }
        CountKeptUnits();
    }
    const auto boundAt = [this](std::int32_t unit) -> const Bound& {
        return *std::lower_bound(m_bounds.begin(), m_bounds.end(), unit,
                                 [](const Bound& b, std::int32_t u) { return b.Unit < u; });
    };
    for (const auto& parser : m_paths) {
        const auto [start, end] = Bounds(*parser, index);
        if (start >= end) {
            continue;
        }
        if (m_text[static_cast<size_t>(start)] != u'<' || m_text[static_cast<size_t>(end - 1)] != u'>') {
            return false;
        }
        const Bound& first = boundAt(start);
        const Bound& last = boundAt(end);
        const bool plain = first.Kept == last.Kept;
        const bool inTags = first.TagStart && last.TagEnd && first.KeptInTags == last.KeptInTags;
        if (!plain && !inTags) {
            return false;
        }
    }
    return true;
}
