#pragma once
// Sets of the class library: rg_ZhengShuHaXiJi (integers) and rg_WenBenHaXiJi
// (texts) are sorted (signed value, code-unit order) and enumerate in that
// order; rg_ZiJieJiMoXuHaXiJi is a hashed set of byte strings.

#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/ContainerDetail.h"
#include "base/ObjectStream.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

template <typename K> class rg_SortedSet : public CBaseObject {
    using Set = std::set<K, std::less<>>;

public:
    using KeyParam = typename std::conditional_t<std::is_same_v<K, CWString>, std::u16string_view, K>;

protected:
    // Only the named classes are made, so every object reports its own class.
    rg_SortedSet() = default;
    rg_SortedSet(const rg_SortedSet& other) : CBaseObject(other), m_set(other.m_set) {}
    rg_SortedSet& operator=(const rg_SortedSet& other) {
        if (this != &other) {
            CBaseObject::operator=(other);
            m_set = other.m_set;
            m_cursor.Invalidate();
        }
        return *this;
    }

public:
    RG_GENERIC_CLASS_INFO(u"rg_platform::rg_SortedSet")

    int GetCount() const noexcept { return static_cast<int>(m_set.size()); }
    bool IsEmpty() const noexcept { return m_set.empty(); }
    // True when the key was new.
    bool Add(KeyParam key) {
        if (m_set.find(key) != m_set.end()) {
            return false;
        }
        m_cursor.Invalidate();
        m_set.emplace(K(key));
        return true;
    }
    bool Contains(KeyParam key) const { return m_set.find(key) != m_set.end(); }
    bool Remove(KeyParam key) {
        auto it = m_set.find(key);
        if (it == m_set.end()) {
            return false;
        }
        m_cursor.Invalidate();
        m_set.erase(it);
        return true;
    }
    void Clear() noexcept {
        m_cursor.Invalidate();
        m_set.clear();
    }
    // The key at `index` in sorted order; the default key out of range.
    K GetAt(int index) const { return index >= 0 && index < GetCount() ? *m_cursor.Seek(m_set, index) : K(); }
    auto begin() const noexcept { return m_set.begin(); }
    auto end() const noexcept { return m_set.end(); }

    void CopyFrom(const rg_SortedSet& other) { *this = other; }
    bool Equals(const CBaseObject* other) const override {
        const rg_SortedSet* o = SameClass(this, other);
        return o && m_set == o->m_set;
    }
    // Count, then the keys in order.
    void SaveToStream(ObjectStream& stream) const override {
        stream.WriteInt32(GetCount());
        for (const K& key : m_set) {
            StreamWrite(stream, key);
        }
    }
    void LoadFromStream(ObjectStream& stream) override {
        std::int32_t count = 0;
        if (!stream.ReadCount(count)) {
            return;
        }
        Set loaded;
        for (std::int32_t i = 0; i < count; ++i) {
            K key{};
            if (!StreamRead(stream, key)) {
                return;
            }
            loaded.insert(std::move(key));
        }
        m_cursor.Invalidate();
        m_set.swap(loaded);
    }

private:
    Set m_set;
    rg_detail::IndexCursor<Set> m_cursor;
};

class rg_ZhengShuHaXiJi : public rg_SortedSet<std::int32_t> {
    RG_OBJECT(rg_ZhengShuHaXiJi, rg_SortedSet<std::int32_t>, u"rg_platform::rg_ZhengShuHaXiJi")
};

class rg_WenBenHaXiJi : public rg_SortedSet<CWString> {
    RG_OBJECT(rg_WenBenHaXiJi, rg_SortedSet<CWString>, u"rg_platform::rg_WenBenHaXiJi")
};

// Hashed set of byte strings (8 buckets at first, load factor 1.0).
class rg_ZiJieJiMoXuHaXiJi : public CBaseObject {
    RG_OBJECT(rg_ZiJieJiMoXuHaXiJi, CBaseObject, u"rg_platform::rg_ZiJieJiMoXuHaXiJi")

public:
    int GetCount() const noexcept { return m_core.GetCount(); }
    bool IsEmpty() const noexcept { return m_core.GetCount() == 0; }
    int GetBucketCount() const noexcept { return m_core.GetBucketCount(); }

    // True when the bytes were new.
    bool Add(std::string_view bytes) { return m_core.Emplace(std::string(bytes)).second; }
    bool Add(const void* data, int size) { return Add(ToView(data, size)); }
    bool Add(const CMemBlock& block) { return Add(block.View()); }
    bool Contains(std::string_view bytes) const { return m_core.Find(bytes) != nullptr; }
    bool Contains(const void* data, int size) const { return Contains(ToView(data, size)); }
    bool Contains(const CMemBlock& block) const { return Contains(block.View()); }
    bool Remove(std::string_view bytes) { return m_core.Remove(bytes); }
    bool Remove(const CMemBlock& block) { return Remove(block.View()); }
    void Clear() { m_core.Clear(); }
    // f(std::string_view bytes) in bucket order.
    template <typename F> void ForEach(F&& f) const {
        m_core.ForEach([&](const std::string& key, rg_detail::NoValue) { f(std::string_view(key)); });
    }

    void CopyFrom(const rg_ZiJieJiMoXuHaXiJi& other);
    bool Equals(const CBaseObject* other) const override;
    // Count, then each byte string as a counted byte run.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

private:
    static std::string_view ToView(const void* data, int size) noexcept {
        return size > 0 && data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                : std::string_view();
    }

    rg_detail::HashCore<std::string, rg_detail::NoValue> m_core;
};
