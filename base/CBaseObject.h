#pragma once
// Root of every generated class: a flags word (bit 0 null object, bit 1 being
// destroyed), one spare word, and the generic operations that each class
// answers over its own fields through its member copy `CopyFrom`.
//
// A class declares its class record and the copy-based operations with one
// line, RG_OBJECT(Class, Base, u"namespace::Class"), and supplies
//     void CopyFrom(const Class& other);  // Base::CopyFrom(other), then its fields
// and, where they mean more than the defaults, Equals, DumpToText,
// LoadFromStream and SaveToStream.

#include "base/CWString.h"

#include <cstdint>

class CBaseObject;
class ObjectStream;

// The per-class record behind GetClassInfo.
struct ClassInfo {
    using Factory = CBaseObject* (*)();

    Factory CreateInstance;    // a default instance, owned by the caller
    const char16_t* FullName;  // "namespace::class"
    const ClassInfo* BaseInfo; // nullptr for CBaseObject itself

    CWString GetFullName() const { return CWString::Const(FullName); }
    // True for this class and every class derived from it.
    bool IsSameOrDerivedFrom(const ClassInfo& other) const noexcept;
};

class CBaseObject {
public:
    enum : std::uint32_t {
        FlagNullObject = 1u << 0,
        FlagBeingDestroyed = 1u << 1,
    };

    CBaseObject() noexcept = default;
    // Copies carry the null-object bit and the spare word, never the being-destroyed bit.
    CBaseObject(const CBaseObject& other) noexcept { CopyFrom(other); }
    CBaseObject& operator=(const CBaseObject& other) noexcept {
        CopyFrom(other);
        return *this;
    }
    virtual ~CBaseObject() = default;

    static const ClassInfo& StaticClassInfo() noexcept;

    // Slots 5-17.
    virtual const ClassInfo& GetClassInfo() const noexcept { return StaticClassInfo(); }
    // Default: identity. Classes with value semantics compare their fields.
    virtual bool Equals(const CBaseObject* other) const { return other == this; }
    virtual CBaseObject* NewInstance() const { return new CBaseObject(); }
    virtual CBaseObject* Clone() const;
    // Copies from an object of the same kind or a derived one; 0 otherwise.
    virtual int AssignFrom(const CBaseObject* source);
    // Back to the state of a freshly constructed instance (event bindings stay).
    virtual void Reset();
    // Marks the object as being destroyed and deletes it.
    virtual void DeleteThis();
    virtual bool IsKindOf(const ClassInfo& info) const noexcept { return GetClassInfo().IsSameOrDerivedFrom(info); }
    // A readable description for diagnostics; by default the full class name.
    virtual CWString DumpToText() const { return GetClassInfo().GetFullName(); }
    // Fields in declaration order; the base part moves nothing.
    virtual void LoadFromStream(ObjectStream& stream) { (void)stream; }
    virtual void SaveToStream(ObjectStream& stream) const { (void)stream; }
    // Runs before AssignFrom and Reset copy into this object.
    virtual void BeforeAssign(const CBaseObject& source) { (void)source; }

    template <typename T> bool IsKindOf() const noexcept { return IsKindOf(T::StaticClassInfo()); }

    std::uint32_t GetFlags() const noexcept { return m_flags; }
    bool IsNullObject() const noexcept { return (m_flags & FlagNullObject) != 0; }
    void SetNullObject(bool isNull) noexcept {
        m_flags = isNull ? (m_flags | FlagNullObject) : (m_flags & ~std::uint32_t(FlagNullObject));
    }
    bool IsBeingDestroyed() const noexcept { return (m_flags & FlagBeingDestroyed) != 0; }
    void MarkBeingDestroyed() noexcept { m_flags |= FlagBeingDestroyed; }
    std::intptr_t GetSpareWord() const noexcept { return m_spareWord; }
    void SetSpareWord(std::intptr_t word) noexcept { m_spareWord = word; }

    // The member copy of the base part.
    void CopyFrom(const CBaseObject& other) noexcept {
        m_flags = (m_flags & FlagBeingDestroyed) | (other.m_flags & ~std::uint32_t(FlagBeingDestroyed));
        m_spareWord = other.m_spareWord;
    }
    // Null-object bits and spare words equal (the generated equality's header part).
    bool HeaderEquals(const CBaseObject& other) const noexcept {
        return ((m_flags ^ other.m_flags) & FlagNullObject) == 0 && m_spareWord == other.m_spareWord;
    }

protected:
    // `other` as the exact class of `self`, or nullptr (for Equals).
    template <typename T> static const T* SameClass(const T* self, const CBaseObject* other) noexcept {
        if (!other || &other->GetClassInfo() != &self->GetClassInfo()) {
            return nullptr;
        }
        return static_cast<const T*>(other);
    }

private:
    std::uint32_t m_flags = 0;
    std::intptr_t m_spareWord = 0;
};

namespace rg_detail {
template <typename T> CBaseObject* MakeDefaultInstance() {
    return new T();
}
} // namespace rg_detail

// Declares the class record and the copy-based operations of a class derived
// (directly or not) from CBaseObject. Leaves the access at public.
#define RG_OBJECT(Class, Base, FullNameText)                                                                           \
public:                                                                                                                \
    static const ClassInfo& StaticClassInfo() noexcept {                                                               \
        static const ClassInfo info{&rg_detail::MakeDefaultInstance<Class>, FullNameText, &Base::StaticClassInfo()};   \
        return info;                                                                                                   \
    }                                                                                                                  \
    const ClassInfo& GetClassInfo() const noexcept override {                                                          \
        return StaticClassInfo();                                                                                      \
    }                                                                                                                  \
    Class* NewInstance() const override {                                                                              \
        return new Class();                                                                                            \
    }                                                                                                                  \
    Class* Clone() const override {                                                                                    \
        Class* copy = new Class();                                                                                     \
        copy->CopyFrom(*this);                                                                                         \
        return copy;                                                                                                   \
    }                                                                                                                  \
    int AssignFrom(const CBaseObject* source) override {                                                               \
        if (!source || !source->IsKindOf(StaticClassInfo())) {                                                         \
            return 0;                                                                                                  \
        }                                                                                                              \
        if (source != this) {                                                                                          \
            BeforeAssign(*source);                                                                                     \
            CopyFrom(static_cast<const Class&>(*source));                                                              \
        }                                                                                                              \
        return 1;                                                                                                      \
    }                                                                                                                  \
    void Reset() override {                                                                                            \
        const Class fresh{};                                                                                           \
        BeforeAssign(fresh);                                                                                           \
        CopyFrom(fresh);                                                                                               \
    }

// The class record of a generic base template (no factory: only its named
// classes are ever made); its named classes' records point to it as their base.
#define RG_GENERIC_CLASS_INFO(FullNameText)                                                                            \
    static const ClassInfo& StaticClassInfo() noexcept {                                                               \
        static const ClassInfo info{nullptr, FullNameText, &CBaseObject::StaticClassInfo()};                           \
        return info;                                                                                                   \
    }

// The object that stands for an omitted optional argument of type T: its
// null-object bit is set and the callee neither reads nor writes it. One per
// thread, so a careless callee cannot race with another thread.
template <typename T> T& NullObjectOf() {
    thread_local T object;
    object.SetNullObject(true);
    return object;
}
