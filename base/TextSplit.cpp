/*
 * Splits a UTF-16 view at each code unit found in a separator set and collects the items into a
 * CMStringArray. SeparatorSet scans the separator view when there are at most eight units and uses
 * a 65536-bit table when there are more. SplitText passes each span between split points to
 * addItem, which trims and drops items as asked.
 */
#include "base/TextSplit.h"

#include <bitset>
#include <memory>

namespace {

// Tells whether a unit is a separator: a short list is scanned, a long one goes through a table.
class SeparatorSet {
public:
    explicit SeparatorSet(std::u16string_view separators) : m_list(separators) {
        // Nine separator units build the table, and eight are still scanned. The table covers
        // every UTF-16 unit, so `set` never goes out of range.
        if (separators.size() > kScanLimit) {
            m_table = std::make_unique<std::bitset<65536>>();
            for (char16_t unit : separators) {
                m_table->set(unit);
            }
        }
    }
    bool Contains(char16_t unit) const noexcept {
        if (m_table) {
            return m_table->test(unit);
        }
        return m_list.find(unit) != std::u16string_view::npos;
    }

private:
    static constexpr std::size_t kScanLimit = 8;
    // A view of the caller's text, so the set must not outlive `separators`.
    std::u16string_view m_list;
    std::unique_ptr<std::bitset<65536>> m_table;
};

} // namespace

int SplitText(std::u16string_view text, std::u16string_view separators, CMStringArray& items, bool trimItems,
              bool dropEmpty) {
    items.RemoveAll();
    if (text.empty()) {
        return 0;
    }
    const SeparatorSet set(separators);
    auto addItem = [&](std::size_t begin, std::size_t end) {
        if (trimItems) {
            while (begin < end && IsPlatformBlank(text[begin])) {
                ++begin;
            }
            while (end > begin && IsPlatformBlank(text[end - 1])) {
                --end;
            }
        }
        if (!dropEmpty || end > begin) {
            items.Add(CWString(text.substr(begin, end - begin)));
        }
    };
    std::size_t start = 0;
    // With no separators the loop is skipped and the whole text becomes one item.
    if (!separators.empty()) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (set.Contains(text[i])) {
                addItem(start, i);
                start = i + 1;
            }
        }
    }
    // The last item runs from the last split point to the end, so "a," gives "a" and "" unless
    // dropEmpty is set.
    addItem(start, text.size());
    return items.GetCount();
}
