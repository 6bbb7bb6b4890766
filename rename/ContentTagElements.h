#pragma once
// The exact-tag mode's elements of one file's text: every "|"-separated tag
// path parsed once, the elements then taken index by index.

#include "base/CWString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class rg_QiaolunWangYeJieXiLei;

// At(i) is what the parser's extraction with element index i gives: the i-th
// element of each path, one per line. The text is not copied: it must
// outlive this object.
class ContentTagElements {
public:
    // `stopped` is asked whenever the parsers process messages; a true
    // answer ends the collection (Stopped()).
    ContentTagElements(const CWString& text, const CWString& paths, std::int32_t matchMode, bool matchAll,
                       const std::function<bool()>& stopped = {});
    ContentTagElements(CWString&& text, const CWString& paths, std::int32_t matchMode, bool matchAll,
                       const std::function<bool()>& stopped = {}) = delete;
    ~ContentTagElements();
    ContentTagElements(const ContentTagElements&) = delete;
    ContentTagElements& operator=(const ContentTagElements&) = delete;

    // The parsers' working copies of the text could not be had (the
    // elements are then none) or a stop ended the collection.
    bool TooLarge() const noexcept { return m_tooLarge; }
    bool Stopped() const noexcept { return m_stopped; }

    CWString At(std::int32_t index) const;
    // The length of At(index), without making it.
    std::int64_t LengthAt(std::int32_t index) const;
    // At(index) is not empty: some path has an element there.
    bool Has(std::int32_t index) const;
    // At(index) surely cleans to nothing: besides its tags it holds only
    // blanks and references to blanks. Answered from counts made once over
    // the page, so trying nested elements one by one stays linear. False
    // means "clean it and see".
    bool CleansToNothing(std::int32_t index);

    // Units the parsers and the counts read so far: the work done, for tests.
    std::int64_t UnitsRead() const;

    // Code units a parser holds per unit of the text while it collects: its
    // copy of the text and the lower-cased one.
    static constexpr std::int64_t kParserUnitsPerUnit = 2;

private:
    std::pair<std::int32_t, std::int32_t> Bounds(const rg_QiaolunWangYeJieXiLei& parser, std::int32_t index) const;
    std::optional<bool> CleansToNothingAlone(std::int32_t index);
    void CountKeptUnits();

    std::u16string_view m_text;
    std::vector<std::unique_ptr<rg_QiaolunWangYeJieXiLei>> m_paths;
    bool m_tooLarge = false;
    bool m_stopped = false;
    // The units where elements begin and end, ascending, and at each the
    // units before it that may outlast cleaning by two reckonings; made on
    // first use.
    struct Bound {
        std::int32_t Unit;
        std::int32_t Kept;       // "<" to the next ">" removed, wherever an element begins
        std::int32_t KeptInTags; // the tags RemoveHtmlTags takes over the whole text
        bool TagStart = false;   // such a tag begins here
        bool TagEnd = false;     // such a tag ends just before
    };
    std::vector<Bound> m_bounds;
    bool m_counted = false;
    std::int64_t m_countUnits = 0;
    // What answering elements one by one before the counts has cost.
    std::int64_t m_aloneUnits = 0;
};
