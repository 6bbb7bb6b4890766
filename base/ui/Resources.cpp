/*
 * Keeps one process-wide table of resource bytes, keyed by kind and number and guarded by a mutex.
 * Static registrations store only a pointer. Copied registrations are held by a shared_ptr, and a
 * replaced or removed copy moves to a retired list. That way, spans that FindResource returned
 * earlier stay readable for the rest of the run.
 */
#include "base/ui/Resources.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace rg_ui {
namespace {

struct Entry {
    // data and size point either into owned or into the caller's static bytes.
    std::shared_ptr<const std::vector<std::uint8_t>> owned; // null for static bytes
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<std::pair<int, int>, Entry> entries;
    // Replaced copies stay alive: a view handed out earlier must not dangle.
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> retired;
};

// Called under the registry mutex before every replacement or removal of an entry. Static entries
// need nothing kept, because their bytes outlive the run.
void Retire(Registry& r, std::pair<int, int> key) {
    auto it = r.entries.find(key);
    if (it != r.entries.end() && it->second.owned) {
        r.retired.push_back(it->second.owned);
    }
}

// A function-local static, so the table exists before its first use, even during another object's
// static initialisation.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The kind is part of the key, so RcData 5 and Bitmap 5 are separate entries.
std::pair<int, int> KeyOf(ResourceKind kind, int id) {
    return {static_cast<int>(kind), id};
}

} // namespace

void RegisterStaticResource(ResourceKind kind, int id, const void* data, std::size_t size) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Retire(r, KeyOf(kind, id));
    // A null pointer is stored with size 0, so FindResource returns an empty span for it.
    r.entries[KeyOf(kind, id)] = Entry{nullptr, static_cast<const std::uint8_t*>(data), data ? size : 0};
}

void RegisterResource(ResourceKind kind, int id, std::vector<std::uint8_t> bytes) {
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Retire(r, KeyOf(kind, id));
    r.entries[KeyOf(kind, id)] = Entry{owned, owned->data(), owned->size()};
}

void UnregisterResource(ResourceKind kind, int id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Retire(r, KeyOf(kind, id));
    r.entries.erase(KeyOf(kind, id));
}

std::span<const std::uint8_t> FindResource(ResourceKind kind, int id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.entries.find(KeyOf(kind, id));
    if (it == r.entries.end()) {
        return {};
    }
    // The span outlives the lock; this is only sound because owned bytes are retired rather than
    // freed.
    return {it->second.data, it->second.size};
}

} // namespace rg_ui
