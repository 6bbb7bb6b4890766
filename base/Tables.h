#pragma once
// Key-value tables of the class library, named rg_ + key kind + Dao + value
// kind + HaXiBiao. Kinds: WenBen and WenBenXing (text), ZhengShu (32-bit),
// ChangZhengShu (64-bit), BianZhengShu (pointer-sized), LuoJiXing (logical)
// and, for values, DuiXiang (an owned object).
//
// rg_SortedTable keeps its entries sorted by key (integers by signed value,
// texts by code unit) and enumerates in that order; index access walks from
// the last index asked for, so enumerating 0..count-1 is linear. That cursor
// makes index access a mutation: readers on several threads need the owner's
// lock, as every other access does.
//
// rg_MoXuTable (names with MoXu) is a real hash table: 8 buckets at first,
// load factor 1.0, enumerated bucket by bucket.

#include "base/CBaseObject.h"
#include "base/ContainerDetail.h"
#include "base/ObjectStream.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <type_traits>
#include <utility>

// Value kind tag of the DuiXiang tables: the table owns its objects (deleted
// through DeleteThis when replaced, removed or cleared; cloned when copied).
struct rg_OwnedObject {};

namespace rg_detail {

template <typename V> struct TableValue {
    using Stored = V;
    using Param = V;  // taken by value and moved in
    using Result = V; // given by value
    static Stored Make(Param v) { return v; }
    static Result Out(const Stored& s) { return s; }
    static Result Absent() { return V(); }
    static void Save(ObjectStream& stream, const Stored& s) { StreamWrite(stream, s); }
    static bool Load(ObjectStream& stream, Stored& s) { return StreamRead(stream, s); }
};

template <> struct TableValue<rg_OwnedObject> {
    using Stored = ClonePtr;
    using Param = CBaseObject*;  // ownership passes to the table
    using Result = CBaseObject*; // still owned by the table
    static Stored Make(Param v) { return ClonePtr(v); }
    static Result Out(const Stored& s) { return s.Get(); }
    static Result Absent() { return nullptr; }
    static void Save(ObjectStream& stream, const Stored& s) {
        stream.WriteInt32(s.Get() ? 1 : 0);
        if (s.Get()) {
            s.Get()->SaveToStream(stream);
        }
    }
    // Loads into the object present; a stored object for an empty slot cannot be made.
    static bool Load(ObjectStream& stream, Stored& s) {
        std::int32_t present = 0;
        if (!stream.ReadInt32(present)) {
            return false;
        }
        if ((present != 0) != (s.Get() != nullptr)) {
            stream.Fail(ObjectStream::StatusReadFailed);
            return false;
        }
        if (s.Get()) {
            s.Get()->LoadFromStream(stream);
        }
        return stream.IsGood();
    }
};

// Texts are looked up by view, without making a CWString.
template <typename K> struct TableKey { using Param = K; };
template <> struct TableKey<CWString> { using Param = std::u16string_view; };

} // namespace rg_detail

template <typename K, typename V> class rg_SortedTable : public CBaseObject {
    using VT = rg_detail::TableValue<V>;
    using Map = std::map<K, typename VT::Stored, std::less<>>;

public:
    using KeyParam = typename rg_detail::TableKey<K>::Param;
    using ValueParam = typename VT::Param;
    using ValueResult = typename VT::Result;

protected:
    // Only the named classes are made, so every object reports its own class.
    rg_SortedTable() = default;
    rg_SortedTable(const rg_SortedTable& other) : CBaseObject(other), m_map(other.m_map) {}
    rg_SortedTable(rg_SortedTable&& other) noexcept : CBaseObject(other), m_map(std::move(other.m_map)) {
        other.m_cursor.Invalidate();
    }
    rg_SortedTable& operator=(rg_SortedTable&& other) noexcept {
        CBaseObject::operator=(other);
        m_map.swap(other.m_map);
        m_cursor.Invalidate();
        other.m_cursor.Invalidate();
        return *this;
    }
    rg_SortedTable& operator=(const rg_SortedTable& other) {
        if (this != &other) {
            CBaseObject::operator=(other);
            m_map = other.m_map;
            m_cursor.Invalidate();
        }
        return *this;
    }

public:
    RG_GENERIC_CLASS_INFO(u"rg_platform::rg_SortedTable")

    int GetCount() const noexcept { return static_cast<int>(m_map.size()); }
    bool IsEmpty() const noexcept { return m_map.empty(); }

    // Inserts or replaces; true when the key was new.
    bool Set(KeyParam key, ValueParam value) {
        m_cursor.Invalidate();
        auto it = m_map.find(key);
        if (it != m_map.end()) {
            it->second = VT::Make(std::move(value));
            return false;
        }
        m_map.emplace(K(key), VT::Make(std::move(value)));
        return true;
    }
    // Adds only when the key is missing; otherwise the value is dropped
    // (an object value is deleted) and the result is false.
    bool Insert(KeyParam key, ValueParam value) {
        auto it = m_map.find(key);
        if (it != m_map.end()) {
            typename VT::Stored dropped = VT::Make(std::move(value));
            return false;
        }
        m_cursor.Invalidate();
        m_map.emplace(K(key), VT::Make(std::move(value)));
        return true;
    }
    // The value, or the default (0, empty text, nullptr) when the key is missing.
    ValueResult Get(KeyParam key) const {
        auto it = m_map.find(key);
        return it != m_map.end() ? VT::Out(it->second) : VT::Absent();
    }
    ValueResult Get(KeyParam key, ValueResult fallback) const {
        auto it = m_map.find(key);
        return it != m_map.end() ? VT::Out(it->second) : fallback;
    }
    // False (and `value` untouched) when the key is missing.
    bool TryGet(KeyParam key, ValueResult& value) const {
        auto it = m_map.find(key);
        if (it == m_map.end()) {
            return false;
        }
        value = VT::Out(it->second);
        return true;
    }
    // The stored value without a copy, or nullptr.
    const V* Find(KeyParam key) const requires(!std::is_same_v<V, rg_OwnedObject>) {
        auto it = m_map.find(key);
        return it != m_map.end() ? &it->second : nullptr;
    }
    // The value slot, added with the default value when the key is missing.
    V& GetOrAdd(KeyParam key) requires(!std::is_same_v<V, rg_OwnedObject>) {
        auto it = m_map.find(key);
        if (it == m_map.end()) {
            m_cursor.Invalidate();
            it = m_map.emplace(K(key), V()).first;
        }
        return it->second;
    }
    bool Contains(KeyParam key) const { return m_map.find(key) != m_map.end(); }
    bool Remove(KeyParam key) {
        auto it = m_map.find(key);
        if (it == m_map.end()) {
            return false;
        }
        m_cursor.Invalidate();
        m_map.erase(it);
        return true;
    }
    void Clear() noexcept {
        m_cursor.Invalidate();
        m_map.clear();
    }

    // Enumeration in key order; an index out of range gives the default key / value.
    K GetKeyAt(int index) const { return index >= 0 && index < GetCount() ? m_cursor.Seek(m_map, index)->first : K(); }
    ValueResult GetValueAt(int index) const {
        return index >= 0 && index < GetCount() ? VT::Out(m_cursor.Seek(m_map, index)->second) : VT::Absent();
    }
    // f(const K& key, ValueResult value) for every entry in key order.
    template <typename F> void ForEach(F&& f) const {
        for (const auto& [key, stored] : m_map) {
            f(key, VT::Out(stored));
        }
    }

    void CopyFrom(const rg_SortedTable& other) { *this = other; }
    // Same class, counts equal and every entry equal in order.
    bool Equals(const CBaseObject* other) const override {
        const rg_SortedTable* o = SameClass(this, other);
        return o && m_map == o->m_map;
    }
    // Count, then key and value of each entry in key order.
    void SaveToStream(ObjectStream& stream) const override {
        stream.WriteInt32(GetCount());
        for (const auto& [key, stored] : m_map) {
            StreamWrite(stream, key);
            VT::Save(stream, stored);
        }
    }
    void LoadFromStream(ObjectStream& stream) override {
        std::int32_t count = 0;
        if (!stream.ReadCount(count)) {
            return;
        }
        if constexpr (std::is_same_v<V, rg_OwnedObject>) {
            // Objects load in place: the stored keys must be the keys present.
            if (count != GetCount()) {
                stream.Fail(ObjectStream::StatusReadFailed);
                return;
            }
            for (auto& [key, stored] : m_map) {
                K read{};
                if (!StreamRead(stream, read)) {
                    return;
                }
                if (!(read == key)) {
                    stream.Fail(ObjectStream::StatusReadFailed);
                    return;
                }
                if (!VT::Load(stream, stored)) {
                    return;
                }
            }
        } else {
            Map loaded;
            for (std::int32_t i = 0; i < count; ++i) {
                K key{};
                typename VT::Stored value{};
                if (!StreamRead(stream, key) || !VT::Load(stream, value)) {
                    return;
                }
                loaded.insert_or_assign(std::move(key), std::move(value));
            }
            m_cursor.Invalidate();
            m_map.swap(loaded);
        }
    }
    CWString DumpToText() const override {
        CWString text = GetClassInfo().GetFullName();
        text += u"[";
        text.AppendInt(GetCount());
        text += u"]";
        return text;
    }

private:
    Map m_map;
    rg_detail::IndexCursor<Map> m_cursor;
};

template <typename K, typename V> class rg_MoXuTable : public CBaseObject {
    static_assert(!std::is_same_v<V, rg_OwnedObject>, "hashed tables hold plain values");
    using VT = rg_detail::TableValue<V>;
    using Core = rg_detail::HashCore<K, typename VT::Stored>;

public:
    using KeyParam = K;
    using ValueParam = typename VT::Param;
    using ValueResult = typename VT::Result;

protected:
    rg_MoXuTable() = default;

public:
    RG_GENERIC_CLASS_INFO(u"rg_platform::rg_MoXuTable")

    int GetCount() const noexcept { return m_core.GetCount(); }
    bool IsEmpty() const noexcept { return m_core.GetCount() == 0; }
    int GetBucketCount() const noexcept { return m_core.GetBucketCount(); }
    // The bucket `key` falls in at the current bucket count.
    int BucketOf(KeyParam key) const noexcept { return m_core.BucketOf(key); }

    // Inserts or replaces; true when the key was new.
    bool Set(KeyParam key, ValueParam value) {
        auto [slot, added] = m_core.Emplace(key);
        *slot = VT::Make(std::move(value));
        return added;
    }
    ValueResult Get(KeyParam key) const {
        const auto* slot = m_core.Find(key);
        return slot ? VT::Out(*slot) : VT::Absent();
    }
    ValueResult Get(KeyParam key, ValueResult fallback) const {
        const auto* slot = m_core.Find(key);
        return slot ? VT::Out(*slot) : fallback;
    }
    bool TryGet(KeyParam key, ValueResult& value) const {
        const auto* slot = m_core.Find(key);
        if (!slot) {
            return false;
        }
        value = VT::Out(*slot);
        return true;
    }
    const V* Find(KeyParam key) const { return m_core.Find(key); }
    bool Contains(KeyParam key) const { return m_core.Find(key) != nullptr; }
    bool Remove(KeyParam key) { return m_core.Remove(key); }
    void Clear() { m_core.Clear(); }

    // f(const K& key, ValueResult value) in bucket order, and in insertion
    // order within a bucket.
    template <typename F> void ForEach(F&& f) const {
        m_core.ForEach([&](const K& key, const typename VT::Stored& stored) { f(key, VT::Out(stored)); });
    }

    void CopyFrom(const rg_MoXuTable& other) {
        CBaseObject::CopyFrom(other);
        m_core = other.m_core;
    }
    // Same class, same count, and every key of one maps to an equal value in the other.
    bool Equals(const CBaseObject* other) const override {
        const rg_MoXuTable* o = SameClass(this, other);
        if (!o || o->GetCount() != GetCount()) {
            return false;
        }
        bool equal = true;
        m_core.ForEach([&](const K& key, const typename VT::Stored& stored) {
            const auto* theirs = o->m_core.Find(key);
            equal = equal && theirs && *theirs == stored;
        });
        return equal;
    }
    // Count, then key and value of each entry in enumeration order.
    void SaveToStream(ObjectStream& stream) const override {
        stream.WriteInt32(GetCount());
        m_core.ForEach([&](const K& key, const typename VT::Stored& stored) {
            StreamWrite(stream, key);
            VT::Save(stream, stored);
        });
    }
    void LoadFromStream(ObjectStream& stream) override {
        std::int32_t count = 0;
        if (!stream.ReadCount(count)) {
            return;
        }
        Core loaded;
        for (std::int32_t i = 0; i < count; ++i) {
            K key{};
            typename VT::Stored value{};
            if (!StreamRead(stream, key) || !VT::Load(stream, value)) {
                return;
            }
            *loaded.Emplace(key).first = std::move(value);
        }
        m_core = std::move(loaded);
    }
    CWString DumpToText() const override {
        CWString text = GetClassInfo().GetFullName();
        text += u"[";
        text.AppendInt(GetCount());
        text += u"]";
        return text;
    }

private:
    Core m_core;
};

// The named tables: one thin class per name (ChangZhengShu and BianZhengShu
// are the same C++ type here, so aliases would collide).
#define RG_TABLE_BASE(Template, Key, Value) Template<Key, Value>
#define RG_NAMED_TABLE(Name, Template, Key, Value)                                                                     \
    class Name : public Template<Key, Value> {                                                                         \
        RG_OBJECT(Name, RG_TABLE_BASE(Template, Key, Value), u"rg_platform::" #Name)                                   \
    }

#define RG_TABLES_FOR_KEY(KeyName, Key)                                                                                \
    RG_NAMED_TABLE(rg_##KeyName##DaoWenBenHaXiBiao, rg_SortedTable, Key, CWString);                                    \
    RG_NAMED_TABLE(rg_##KeyName##DaoWenBenXingHaXiBiao, rg_SortedTable, Key, CWString);                                \
    RG_NAMED_TABLE(rg_##KeyName##DaoZhengShuHaXiBiao, rg_SortedTable, Key, std::int32_t);                              \
    RG_NAMED_TABLE(rg_##KeyName##DaoChangZhengShuHaXiBiao, rg_SortedTable, Key, std::int64_t);                         \
    RG_NAMED_TABLE(rg_##KeyName##DaoBianZhengShuHaXiBiao, rg_SortedTable, Key, std::intptr_t);                         \
    RG_NAMED_TABLE(rg_##KeyName##DaoLuoJiXingHaXiBiao, rg_SortedTable, Key, bool);                                     \
    RG_NAMED_TABLE(rg_##KeyName##DaoDuiXiangHaXiBiao, rg_SortedTable, Key, rg_OwnedObject)

RG_TABLES_FOR_KEY(WenBen, CWString);
RG_TABLES_FOR_KEY(WenBenXing, CWString);
RG_TABLES_FOR_KEY(ZhengShu, std::int32_t);
RG_TABLES_FOR_KEY(ChangZhengShu, std::int64_t);
RG_TABLES_FOR_KEY(BianZhengShu, std::intptr_t);
RG_TABLES_FOR_KEY(LuoJiXing, bool);

RG_NAMED_TABLE(rg_ZhengShuDaoZhengShuMoXuHaXiBiao, rg_MoXuTable, std::int32_t, std::int32_t);
RG_NAMED_TABLE(rg_ZhengShuDaoWenBenMoXuHaXiBiao, rg_MoXuTable, std::int32_t, CWString);

#undef RG_TABLES_FOR_KEY
#undef RG_NAMED_TABLE
#undef RG_TABLE_BASE
