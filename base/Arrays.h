#pragma once
// Arrays: 0-based, owning their elements; two arrays are equal when their
// counts and elements are equal. One generic list (CValueArray<T>) serves
// every element kind; the named classes of the class library are thin
// object wrappers around it (rg_ValueArray<T>).

#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/ContainerDetail.h"
#include "base/ObjectStream.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace rg_detail {
// Keeps bools out of std::vector<bool>, so elements have addresses.
struct BoolCell {
    bool value = false;
    BoolCell() noexcept = default;
    BoolCell(bool v) noexcept : value(v) {}
    operator bool() const noexcept { return value; }
    friend bool operator==(BoolCell a, BoolCell b) noexcept { return a.value == b.value; }
};
template <typename T> using ArrayCell = std::conditional_t<std::is_same_v<T, bool>, BoolCell, T>;
} // namespace rg_detail

template <typename T> class CValueArray {
public:
    using Cell = rg_detail::ArrayCell<T>;
    // Numbers come back by value, class types by reference.
    using GetResult = std::conditional_t<std::is_arithmetic_v<T>, T, const T&>;

    CValueArray() = default;
    CValueArray(std::initializer_list<T> items) : m_items(items.begin(), items.end()) {}

    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    int GetSize() const noexcept { return GetCount(); }
    bool IsEmpty() const noexcept { return m_items.empty(); }

    // An absent entry (index out of range) reads as the default value (0, empty text).
    GetResult GetAt(int index) const noexcept {
        if (index < 0 || index >= GetCount()) {
            return AbsentValue();
        }
        return m_items[static_cast<std::size_t>(index)];
    }
    // False when index is out of range.
    bool SetAt(int index, T value) {
        if (index < 0 || index >= GetCount()) {
            return false;
        }
        m_items[static_cast<std::size_t>(index)] = std::move(value);
        return true;
    }
    // Returns the new element's index.
    int Add(T value) {
        GrowFor(1);
        m_items.push_back(std::move(value));
        return GetCount() - 1;
    }
    // An index outside 0..count appends.
    void InsertAt(int index, T value) {
        if (index < 0 || index >= GetCount()) {
            Add(std::move(value));
            return;
        }
        GrowFor(1);
        m_items.insert(m_items.begin() + index, std::move(value));
    }
    // Removes up to `count` elements from `index`; false when index is out of range.
    bool RemoveAt(int index, int count = 1) {
        if (index < 0 || index >= GetCount() || count < 1) {
            return false;
        }
        const int end = count > GetCount() - index ? GetCount() : index + count;
        m_items.erase(m_items.begin() + index, m_items.begin() + end);
        return true;
    }
    void RemoveAll() noexcept { m_items.clear(); }
    // New elements take the default value.
    void SetSize(int count) { m_items.resize(count > 0 ? static_cast<std::size_t>(count) : 0u); }
    void Reserve(int count) {
        if (count > 0) {
            m_items.reserve(static_cast<std::size_t>(count));
        }
    }
    // Growth step in bytes: storage then grows by at least that much at a time.
    void SetGrowStep(int bytes) noexcept {
        m_growItems = bytes > 0 ? std::max<int>(1, bytes / static_cast<int>(sizeof(Cell))) : 0;
    }

    // Index of the first equal element at or after `start`, or -1.
    int Find(const T& value, int start = 0) const {
        for (int i = start < 0 ? 0 : start; i < GetCount(); ++i) {
            if (m_items[static_cast<std::size_t>(i)] == value) {
                return i;
            }
        }
        return -1;
    }

    Cell* GetData() noexcept { return m_items.data(); }
    const Cell* GetData() const noexcept { return m_items.data(); }
    auto begin() noexcept { return m_items.begin(); }
    auto end() noexcept { return m_items.end(); }
    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }
    std::vector<Cell>& Items() noexcept { return m_items; }
    const std::vector<Cell>& Items() const noexcept { return m_items; }
    void Swap(CValueArray& other) noexcept {
        m_items.swap(other.m_items);
        std::swap(m_growItems, other.m_growItems);
    }

    friend bool operator==(const CValueArray& a, const CValueArray& b) { return a.m_items == b.m_items; }

    // Count (4 bytes), then the elements.
    void SaveElements(ObjectStream& stream) const {
        stream.WriteInt32(GetCount());
        for (const Cell& item : m_items) {
            StreamWrite(stream, static_cast<const T&>(item));
        }
    }
    void LoadElements(ObjectStream& stream) {
        std::int32_t count = 0;
        if (!stream.ReadCount(count)) {
            return;
        }
        std::vector<Cell> items;
        for (std::int32_t i = 0; i < count; ++i) {
            T value{};
            if (!StreamRead(stream, value)) {
                return;
            }
            items.push_back(std::move(value));
        }
        m_items.swap(items);
    }

private:
    static GetResult AbsentValue() noexcept {
        if constexpr (std::is_arithmetic_v<T>) {
            return T();
        } else {
            static const T absent{};
            return absent;
        }
    }
    void GrowFor(std::size_t extra) {
        if (m_growItems > 0 && m_items.size() + extra > m_items.capacity()) {
            m_items.reserve(
                std::max(m_items.size() + extra, m_items.capacity() + static_cast<std::size_t>(m_growItems)));
        }
    }

    std::vector<Cell> m_items;
    int m_growItems = 0;
};

// The runtime's text array: owned UTF-16 texts; an absent entry reads as empty text.
class CMStringArray : public CValueArray<CWString> {
public:
    using CValueArray<CWString>::CValueArray;

    // The texts with `separator` between them.
    CWString Join(std::u16string_view separator) const;
    // Index of the first text equal to `text` at or after `start`, or -1.
    int Find(std::u16string_view text, int start = 0) const;
    // Same, with ASCII letters compared without regard to case.
    int FindNoCase(std::u16string_view text, int start = 0) const;
};

// Object wrapper of a list, the generic base of the named array classes.
template <typename T, typename List = CValueArray<T>> class rg_ValueArray : public CBaseObject, public List {
protected:
    // Only the named classes are made, so every object reports its own class.
    rg_ValueArray() = default;
    rg_ValueArray(std::initializer_list<T> items) : List(items) {}

public:
    RG_GENERIC_CLASS_INFO(u"rg_platform::rg_ValueArray")

    List& GetList() noexcept { return *this; }
    const List& GetList() const noexcept { return *this; }

    void CopyFrom(const rg_ValueArray& other) {
        CBaseObject::CopyFrom(other);
        static_cast<List&>(*this) = static_cast<const List&>(other);
    }
    // Same class, counts and elements equal.
    bool Equals(const CBaseObject* other) const override {
        const rg_ValueArray* o = SameClass(this, other);
        return o && static_cast<const List&>(*this) == static_cast<const List&>(*o);
    }
    void SaveToStream(ObjectStream& stream) const override { List::SaveElements(stream); }
    void LoadFromStream(ObjectStream& stream) override { List::LoadElements(stream); }
    CWString DumpToText() const override {
        CWString text = GetClassInfo().GetFullName();
        text += u"[";
        text.AppendInt(List::GetCount());
        text += u"]";
        return text;
    }
};

// RG_VALUE_ARRAY_BASE keeps the comma of the base's template arguments out of RG_OBJECT's argument list.
#define RG_VALUE_ARRAY_BASE(Element, List) rg_ValueArray<Element, List>
#define RG_NAMED_VALUE_ARRAY(Name, Element, List)                                                                      \
    class Name : public rg_ValueArray<Element, List> {                                                                 \
        RG_OBJECT(Name, RG_VALUE_ARRAY_BASE(Element, List), u"rg_platform::" #Name)                                    \
        Name() = default;                                                                                              \
        Name(std::initializer_list<Element> items) : rg_ValueArray<Element, List>(items) {}                            \
    }

RG_NAMED_VALUE_ARRAY(rg_WenBenShuZuLei, CWString, CMStringArray);
RG_NAMED_VALUE_ARRAY(rg_ZhengShuShuZuLei, std::int32_t, CValueArray<std::int32_t>);
RG_NAMED_VALUE_ARRAY(rg_ChangZhengShuShuZuLei, std::int64_t, CValueArray<std::int64_t>);
RG_NAMED_VALUE_ARRAY(rg_BianZhengShuShuZuLei, std::intptr_t, CValueArray<std::intptr_t>);
RG_NAMED_VALUE_ARRAY(rg_XiaoShuShuZuLei, double, CValueArray<double>);
RG_NAMED_VALUE_ARRAY(rg_LuoJiXingShuZuLei, bool, CValueArray<bool>);
RG_NAMED_VALUE_ARRAY(rg_ZiFuShuZuLei, char16_t, CValueArray<char16_t>);

#undef RG_NAMED_VALUE_ARRAY
#undef RG_VALUE_ARRAY_BASE

// Owned objects, deleted (through DeleteThis) with the array or when removed.
// Copies clone every element; equality asks each pair's Equals.
class CObjectArray : public CBaseObject {
    RG_OBJECT(CObjectArray, CBaseObject, u"rg_runtime::CObjectArray")

public:
    CObjectArray() = default;
    CObjectArray(const CObjectArray& other);
    CObjectArray(CObjectArray&& other) noexcept;
    CObjectArray& operator=(const CObjectArray& other);
    CObjectArray& operator=(CObjectArray&& other) noexcept;
    ~CObjectArray() override;

    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }
    int GetSize() const noexcept { return GetCount(); }
    bool IsEmpty() const noexcept { return m_items.empty(); }

    // nullptr for an absent entry.
    CBaseObject* GetAt(int index) const noexcept {
        return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)] : nullptr;
    }
    // The element as T, or nullptr when absent or of another kind.
    template <typename T> T* GetAs(int index) const noexcept { return dynamic_cast<T*>(GetAt(index)); }
    // Each of these takes ownership of `object` (nullptr is a valid element).
    int Add(CBaseObject* object);
    // An index outside 0..count appends.
    void InsertAt(int index, CBaseObject* object);
    // Deletes the previous element; out of range: deletes `object` and returns false.
    bool SetAt(int index, CBaseObject* object);
    // Deletes up to `count` elements from `index`; false when index is out of range.
    bool RemoveAt(int index, int count = 1);
    // Takes the element out without deleting it (the caller owns it then).
    CBaseObject* DetachAt(int index);
    void RemoveAll() noexcept;
    void Reserve(int count) {
        if (count > 0) {
            m_items.reserve(static_cast<std::size_t>(count));
        }
    }
    // Index of this very object, or -1.
    int Find(const CBaseObject* object) const noexcept;

    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }

    void CopyFrom(const CObjectArray& other);
    bool Equals(const CBaseObject* other) const override;
    // Count, then each element's own fields. Loading cannot make objects of
    // unknown classes: it loads into the elements present and fails the
    // stream (-3) when the stored count differs from the array's count.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
    CWString DumpToText() const override;

private:
    std::vector<CBaseObject*> m_items;
};
