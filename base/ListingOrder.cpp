// The order of folder listings: NTFS's, names compared after upper-casing
// each UTF-16 code unit (see FileSystem.h).

#include "base/FileSystem.h"
#include "base/FileSystemPrivate.h"

#include <QChar>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

namespace {

std::atomic<bool> g_nameOrder{true};

// A name's upper-cased code units, kept beside its index while sorting, so
// no comparison upper-cases again.
struct Keyed {
    std::size_t keyStart;
    std::uint32_t keyLength;
    std::uint32_t index;
};

} // namespace

char16_t ListingUpcase(char16_t c) noexcept {
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
    // Surrogates have no mapping, so halves of pairs and escaped bytes stay as they are.
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(c));
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

int CompareListedNames(std::u16string_view a, std::u16string_view b) noexcept {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t x = ListingUpcase(a[i]);
        const char16_t y = ListingUpcase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Equal but for case: the code units decide, so the order is total.
    const int raw = a.compare(b);
    return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

void SetListingOrderForTests(bool nameOrder) {
    g_nameOrder.store(nameOrder, std::memory_order_relaxed);
}

namespace rg_fs_detail {

void PutInListingOrder(std::vector<FolderEntry>& entries, std::size_t first) {
    const std::size_t count = entries.size() - first;
    if (count < 2 || !g_nameOrder.load(std::memory_order_relaxed))
        return;
    std::size_t total = 0;
    for (std::size_t i = first; i < entries.size(); ++i)
        total += static_cast<std::size_t>(entries[i].name.GetLength());
    std::u16string keys;
    keys.resize(total);
    std::vector<Keyed> keyed(count);
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string_view name = entries[first + i].name.View();
        keyed[i] = {at, static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(i)};
        for (const char16_t c : name)
            keys[at++] = ListingUpcase(c);
    }
    const std::u16string_view all(keys);
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const int byKey = all.substr(a.keyStart, a.keyLength).compare(all.substr(b.keyStart, b.keyLength));
        if (byKey != 0)
            return byKey < 0;
        return entries[first + a.index].name.View() < entries[first + b.index].name.View();
    });
    std::vector<FolderEntry> ordered;
    ordered.reserve(count);
    for (const Keyed& k : keyed)
        ordered.push_back(std::move(entries[first + k.index]));
    std::move(ordered.begin(), ordered.end(), entries.begin() + static_cast<std::ptrdiff_t>(first));
}

} // namespace rg_fs_detail
