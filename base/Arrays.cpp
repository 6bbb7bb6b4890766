/*
 * Implements the text join and searches of CMStringArray and the owning pointer array
 * CObjectArray. CObjectArray is the sole owner of the raw pointers in m_items. Copies clone each
 * element and moves hand the vector over. Every path that drops an element deletes it through
 * DeleteThis, while DetachAt hands ownership back. Removal takes pointers out of m_items before
 * deleting them.
 */
#include "base/Arrays.h"

#include <utility>

// Sizes the buffer once by counting one separator per item. For "ab","c" with "," the total is
// 3+2=5, one more than the 4 characters written.
CWString CMStringArray::Join(std::u16string_view separator) const {
    std::size_t total = 0;
    for (const CWString& item : *this) {
        total += static_cast<std::size_t>(item.GetLength()) + separator.size();
    }
    CWString text;
    text.Reserve(static_cast<int>(total));
    bool first = true;
    for (const CWString& item : *this) {
        // The separator goes before every item but the first, so an empty array gives empty text.
        if (!first) {
            text.Append(separator);
        }
        text.Append(item.View());
        first = false;
    }
    return text;
}

int CMStringArray::Find(std::u16string_view text, int start) const {
    // A negative start searches from 0, and a start at or past the count returns -1.
    for (int i = start < 0 ? 0 : start; i < GetCount(); ++i) {
        if (GetAt(i).View() == text) {
            return i;
        }
    }
    return -1;
}

int CMStringArray::FindNoCase(std::u16string_view text, int start) const {
    for (int i = start < 0 ? 0 : start; i < GetCount(); ++i) {
        if (GetAt(i).EqualsNoCase(text)) {
            return i;
        }
    }
    return -1;
}

namespace {
// Goes through DeleteThis so the object is flagged as being destroyed before deletion; null
// elements are skipped.
void DeleteObject(CBaseObject* object) {
    if (object) {
        object->DeleteThis();
    }
}
} // namespace

// Null entries stay null at the same index; others are cloned by their own class's Clone.
CObjectArray::CObjectArray(const CObjectArray& other) : CBaseObject(other) {
    m_items.reserve(other.m_items.size());
    for (CBaseObject* item : other.m_items) {
        m_items.push_back(item ? item->Clone() : nullptr);
    }
}

// Clearing the source leaves its destructor nothing to delete.
CObjectArray::CObjectArray(CObjectArray&& other) noexcept : CBaseObject(other), m_items(std::move(other.m_items)) {
    other.m_items.clear();
}

// Clones into a temporary first, so a throwing Clone leaves this array unchanged; after the swap
// the temporary's destructor deletes the old elements.
CObjectArray& CObjectArray::operator=(const CObjectArray& other) {
    if (this != &other) {
        CObjectArray copy(other);
        CBaseObject::operator=(other);
        m_items.swap(copy.m_items);
    }
    return *this;
}

CObjectArray& CObjectArray::operator=(CObjectArray&& other) noexcept {
    if (this != &other) {
        CBaseObject::operator=(other);
        RemoveAll();
        m_items.swap(other.m_items);
    }
    return *this;
}

CObjectArray::~CObjectArray() {
    RemoveAll();
}

int CObjectArray::Add(CBaseObject* object) {
    m_items.push_back(object);
    return GetCount() - 1;
}

void CObjectArray::InsertAt(int index, CBaseObject* object) {
    if (index < 0 || index >= GetCount()) {
        m_items.push_back(object);
    } else {
        m_items.insert(m_items.begin() + index, object);
    }
}

// Setting the element already at that index deletes nothing, since old equals object.
bool CObjectArray::SetAt(int index, CBaseObject* object) {
    if (index < 0 || index >= GetCount()) {
        DeleteObject(object);
        return false;
    }
    CBaseObject* old = std::exchange(m_items[static_cast<std::size_t>(index)], object);
    if (old != object) {
        DeleteObject(old);
    }
    return true;
}

bool CObjectArray::RemoveAt(int index, int count) {
    if (index < 0 || index >= GetCount() || count < 1) {
        return false;
    }
    // Clamps to the end: with 5 elements, RemoveAt(3, 10) gives end 5 and removes indices 3 and 4.
    const int end = count > GetCount() - index ? GetCount() : index + count;
    // Take them out first: an element's destructor may look at this array.
    std::vector<CBaseObject*> removed(m_items.begin() + index, m_items.begin() + end);
    m_items.erase(m_items.begin() + index, m_items.begin() + end);
    for (CBaseObject* item : removed) {
        DeleteObject(item);
    }
    return true;
}

CBaseObject* CObjectArray::DetachAt(int index) {
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    CBaseObject* item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

void CObjectArray::RemoveAll() noexcept {
    // Swapping empties m_items before any element is deleted.
    std::vector<CBaseObject*> removed;
    removed.swap(m_items);
    for (CBaseObject* item : removed) {
        DeleteObject(item);
    }
}

// Compares addresses only, not Equals.
int CObjectArray::Find(const CBaseObject* object) const noexcept {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == object) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CObjectArray::CopyFrom(const CObjectArray& other) {
    *this = other;
}

bool CObjectArray::Equals(const CBaseObject* other) const {
    const CObjectArray* o = SameClass(this, other);
    if (!o || o->m_items.size() != m_items.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const CBaseObject* a = m_items[i];
        const CBaseObject* b = o->m_items[i];
        // Two nulls are equal and a null never equals a non-null; otherwise the element's own
        // Equals decides.
        if (!a || !b ? a != b : !a->Equals(b)) {
            return false;
        }
    }
    return true;
}

// The count includes null entries but nulls write nothing, so a reader needs nulls at the same
// positions to stay in step.
void CObjectArray::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(GetCount());
    for (const CBaseObject* item : m_items) {
        if (item) {
            item->SaveToStream(stream);
        }
    }
}

void CObjectArray::LoadFromStream(ObjectStream& stream) {
    std::int32_t count = 0;
    if (!stream.ReadInt32(count)) {
        return;
    }
    if (count != GetCount()) {
        stream.Fail(ObjectStream::StatusReadFailed);
        return;
    }
    for (CBaseObject* item : m_items) {
        if (item) {
            item->LoadFromStream(stream);
        }
    }
}

// Gives only the class name and count, e.g. rg_runtime::CObjectArray[3].
CWString CObjectArray::DumpToText() const {
    CWString text(u"rg_runtime::CObjectArray[");
    text.AppendInt(GetCount());
    text += u"]";
    return text;
}
