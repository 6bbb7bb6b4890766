/*
 * Splits a "|"-separated pattern list into its non-empty pieces and gives, for a name, the index
 * of the first piece that matches it.
 */
#include "core/detail/PatternOrder.h"

namespace folder_listing_detail {

PatternPieces::PatternPieces(std::u16string_view list) : m_all(list) {
    std::size_t start = 0;
    // `<=` also visits the piece after a trailing "|": "a|" gives "a", then an empty piece that is
    // dropped.
    while (start <= list.size()) {
        std::size_t end = list.find(u'|', start);
        if (end == std::u16string_view::npos)
            end = list.size();
        NamePatternList piece(list.substr(start, end - start));
        if (!piece.IsEmpty())
            m_pieces.push_back(std::move(piece));
        start = end + 1;
    }
    // Lets FirstMatch answer 0 without testing any piece.
    m_firstMatchesAll = !m_pieces.empty() && m_pieces.front().MatchesEverything();
}

int PatternPieces::FirstMatch(std::u16string_view name) const {
    if (m_firstMatchesAll)
        return 0;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        if (m_pieces[i].Matches(name))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace folder_listing_detail
