#pragma once
// Private building blocks of the containers (Arrays.h, Tables.h, Sets.h).

#include "base/CBaseObject.h"
#include "base/ObjectStream.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rg_detail {

// Owning object pointer: a copy clones, equality asks Equals.
class ClonePtr {
public:
    ClonePtr() noexcept = default;
    explicit ClonePtr(CBaseObject* owned) noexcept : m_object(owned) {}
    ClonePtr(const ClonePtr& other) : m_object(other.m_object ? other.m_object->Clone() : nullptr) {}
    ClonePtr(ClonePtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ClonePtr& operator=(const ClonePtr& other) {
        if (this != &other) {
            ClonePtr copy(other);
            std::swap(m_object, copy.m_object);
        }
        return *this;
    }
    ClonePtr& operator=(ClonePtr&& other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ClonePtr() { Reset(); }

    CBaseObject* Get() const noexcept { return m_object; }
    CBaseObject* Release() noexcept { return std::exchange(m_object, nullptr); }
    void Reset(CBaseObject* owned = nullptr) noexcept {
        if (CBaseObject* old = std::exchange(m_object, owned)) {
            old->DeleteThis();
        }
    }
    friend bool operator==(const ClonePtr& a, const ClonePtr& b) {
        if (!a.m_object || !b.m_object) {
            return a.m_object == b.m_object;
        }
        return a.m_object->Equals(b.m_object);
    }

private:
    CBaseObject* m_object = nullptr;
};

// Positional access into an ordered container by walking from the nearest of
// begin, end and the last position asked for: enumerating by index in order
// costs O(1) per step. Any change of the container must call Invalidate().
template <typename Container> class IndexCursor {
public:
    using Iterator = typename Container::const_iterator;

    void Invalidate() noexcept { m_index = -1; }
    // `index` must be inside 0..count-1.
    Iterator Seek(const Container& c, int index) const {
        const int count = static_cast<int>(c.size());
        Iterator it;
        int at;
        const int fromBegin = index;
        const int fromEnd = count - index;
        const int fromCursor = m_index >= 0 ? (index > m_index ? index - m_index : m_index - index) : count;
        if (fromCursor <= fromBegin && fromCursor <= fromEnd) {
            it = m_it;
            at = m_index;
        } else if (fromBegin <= fromEnd) {
            it = c.begin();
            at = 0;
        } else {
            it = c.end();
            at = count;
        }
        for (; at < index; ++at) {
            ++it;
        }
        for (; at > index; --at) {
            --it;
        }
        m_it = it;
        m_index = index;
        return it;
    }

private:
    mutable Iterator m_it{};
    mutable int m_index = -1;
};

// The integer hash of the MoXu tables: a full-avalanche mix, so that keys
// packed from two small numbers still spread over the buckets.
inline std::uint32_t MixHash(std::uint64_t key) noexcept {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ULL;
    key ^= key >> 33;
    return static_cast<std::uint32_t>(key);
}

template <typename K> struct MoXuHash {
    // Q: K or a view of the same bytes (string_view for std::string keys).
    template <typename Q> std::uint32_t operator()(const Q& key) const noexcept {
        if constexpr (std::is_integral_v<Q>) {
            return MixHash(static_cast<std::uint64_t>(key));
        } else {
            // Byte strings and texts: 64-bit FNV-1a over the bytes.
            std::uint64_t h = 14695981039346656037ULL;
            const auto* p = reinterpret_cast<const unsigned char*>(key.data());
            const std::size_t n = key.size() * sizeof(key[0]);
            for (std::size_t i = 0; i < n; ++i) {
                h = (h ^ p[i]) * 1099511628211ULL;
            }
            return MixHash(h);
        }
    }
};

struct NoValue {
    friend bool operator==(NoValue, NoValue) noexcept { return true; }
};

// Chained hash table: 8 buckets at first, doubled when the count passes the
// bucket count (load factor 1.0). Enumeration goes bucket by bucket and, in a
// bucket, in insertion order; doubling keeps that order because the entries
// of a new bucket all come from one old bucket.
template <typename K, typename Stored, typename Hash = MoXuHash<K>> class HashCore {
public:
    static constexpr int InitialBuckets = 8;

    HashCore() : m_heads(InitialBuckets, -1), m_tails(InitialBuckets, -1) {}

    int GetCount() const noexcept { return m_count; }
    int GetBucketCount() const noexcept { return static_cast<int>(m_heads.size()); }
    template <typename Q> int BucketOf(const Q& key) const noexcept {
        return static_cast<int>(Hash()(key) & static_cast<std::uint32_t>(m_heads.size() - 1));
    }

    template <typename Q> const Stored* Find(const Q& key) const noexcept {
        const int e = Locate(key);
        return e >= 0 ? &m_entries[e].value : nullptr;
    }
    template <typename Q> Stored* Find(const Q& key) noexcept {
        const int e = Locate(key);
        return e >= 0 ? &m_entries[e].value : nullptr;
    }

    // The value slot of `key` and whether it was added (default value then).
    std::pair<Stored*, bool> Emplace(K key) {
        if (const int e = Locate(key); e >= 0) {
            return {&m_entries[e].value, false};
        }
        int e;
        if (m_free >= 0) {
            e = m_free;
            m_free = m_entries[e].next;
            m_entries[e].key = std::move(key);
            m_entries[e].used = true;
        } else {
            e = static_cast<int>(m_entries.size());
            m_entries.push_back(Entry{std::move(key), Stored(), -1, true});
        }
        m_entries[e].next = -1;
        Link(BucketOf(m_entries[e].key), e);
        ++m_count;
        if (m_count > GetBucketCount()) {
            Rehash(GetBucketCount() * 2);
        }
        return {&m_entries[e].value, true};
    }

    template <typename Q> bool Remove(const Q& key) {
        const int b = BucketOf(key);
        int prev = -1;
        for (int e = m_heads[b]; e >= 0; prev = e, e = m_entries[e].next) {
            if (m_entries[e].key == key) {
                const int next = m_entries[e].next;
                (prev >= 0 ? m_entries[prev].next : m_heads[b]) = next;
                if (m_tails[b] == e) {
                    m_tails[b] = prev;
                }
                m_entries[e].key = K();
                m_entries[e].value = Stored();
                m_entries[e].used = false;
                m_entries[e].next = m_free;
                m_free = e;
                --m_count;
                return true;
            }
        }
        return false;
    }

    void Clear() {
        m_entries.clear();
        m_heads.assign(InitialBuckets, -1);
        m_tails.assign(InitialBuckets, -1);
        m_free = -1;
        m_count = 0;
    }

    // f(const K&, const Stored&) in bucket order.
    template <typename F> void ForEach(F&& f) const {
        for (int head : m_heads) {
            for (int e = head; e >= 0; e = m_entries[e].next) {
                f(m_entries[e].key, m_entries[e].value);
            }
        }
    }

private:
    struct Entry {
        K key;
        Stored value;
        int next;
        bool used;
    };

    template <typename Q> int Locate(const Q& key) const noexcept {
        for (int e = m_heads[BucketOf(key)]; e >= 0; e = m_entries[e].next) {
            if (m_entries[e].key == key) {
                return e;
            }
        }
        return -1;
    }
    void Link(int bucket, int e) noexcept {
        if (m_tails[bucket] >= 0) {
            m_entries[m_tails[bucket]].next = e;
        } else {
            m_heads[bucket] = e;
        }
        m_tails[bucket] = e;
    }
    void Rehash(int buckets) {
        std::vector<int> oldHeads(buckets, -1);
        oldHeads.swap(m_heads);
        m_tails.assign(buckets, -1);
        for (int head : oldHeads) {
            for (int e = head; e >= 0;) {
                const int next = m_entries[e].next;
                m_entries[e].next = -1;
                Link(BucketOf(m_entries[e].key), e);
                e = next;
            }
        }
    }

    std::vector<Entry> m_entries;
    std::vector<int> m_heads;
    std::vector<int> m_tails;
    int m_free = -1; // chain of unused entries through `next`
    int m_count = 0;
};

} // namespace rg_detail
