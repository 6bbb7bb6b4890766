#pragma once
// Folder listings with several name patterns: one directory read, entries
// grouped by the first pattern they match and kept in listing order within
// a group. That is the order and the de-duplication one search per pattern
// would give, at the cost of one search.

#include "base/FileSystem.h"

#include <string_view>
#include <vector>

namespace folder_listing_detail {

class PatternPieces {
public:
    // "|"-separated; each piece trimmed of blanks, empty pieces dropped.
    explicit PatternPieces(std::u16string_view list);

    bool IsEmpty() const noexcept { return m_pieces.empty(); }
    // Index of the first piece that matches the name, -1 for none.
    int FirstMatch(std::u16string_view name) const;
    // The whole list, for filtering a listing.
    const NamePatternList& All() const noexcept { return m_all; }

private:
    std::vector<NamePatternList> m_pieces;
    NamePatternList m_all;
    bool m_firstMatchesAll = false;
};

// The entries that `keep` accepts and some piece matches, in pattern order.
template <typename Keep>
std::vector<const FolderEntry*> InPatternOrder(const std::vector<FolderEntry>& entries, const PatternPieces& pieces,
                                               Keep keep) {
    std::vector<const FolderEntry*> ordered;
    std::vector<int> buckets;
    int bucketCount = 0;
    for (const FolderEntry& entry : entries) {
        if (!keep(entry))
            continue;
        const int bucket = pieces.FirstMatch(entry.name.View());
        if (bucket < 0)
            continue;
        ordered.push_back(&entry);
        buckets.push_back(bucket);
        bucketCount = bucket + 1 > bucketCount ? bucket + 1 : bucketCount;
    }
    if (bucketCount <= 1)
        return ordered;
    // Stable counting sort by bucket.
    std::vector<std::size_t> start(static_cast<std::size_t>(bucketCount) + 1, 0);
    for (int bucket : buckets)
        ++start[static_cast<std::size_t>(bucket) + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<const FolderEntry*> sorted(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i)
        sorted[start[static_cast<std::size_t>(buckets[i])]++] = ordered[i];
    return sorted;
}

// A real folder, not a link to one, that is not hidden: the sub-folders
// that are listed, walked and counted.
inline bool IsVisibleFolder(const FolderEntry& entry) {
    return entry.IsFolder() && !(entry.attributes & kAttrHidden);
}

// Orders folder identities for the sets that keep a walk from meeting a folder twice.
struct FileIdentityLess {
    bool operator()(const FileIdentity& a, const FileIdentity& b) const noexcept {
        return a.device != b.device ? a.device < b.device : a.inode < b.inode;
    }
};

} // namespace folder_listing_detail
