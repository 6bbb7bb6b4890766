/*
 * Defines rg_BoxedValue<T>, an object holding one public Value, and stamps out one named class per
 * value type through RG_NAMED_BOX. Each named class gets its own class record with the generic
 * record as its base. As a result, Equals, which requires the exact class, tells boxes of
 * different types apart. Streaming moves just the value through StreamWrite and StreamRead.
 */
#pragma once
// Boxed values: one value carried by reference, mostly for out-parameters.
// One generic box; the named classes of the class library differ only in the
// value type and their class record.

#include "base/CBaseObject.h"
#include "base/ObjectStream.h"

#include <charconv>
#include <cstdint>
#include <type_traits>

template <typename T> class rg_BoxedValue : public CBaseObject {
protected:
    // Only the named classes are made, so every object reports its own class.
    rg_BoxedValue() noexcept = default;
    // Explicit, so a plain number never converts silently into a box.
    explicit rg_BoxedValue(T value) noexcept : Value(value) {}

public:
    RG_GENERIC_CLASS_INFO(u"rg_platform::rg_BoxedValue")

    T GetValue() const noexcept { return Value; }
    void SetValue(T value) noexcept { Value = value; }

    void CopyFrom(const rg_BoxedValue& other) noexcept {
        CBaseObject::CopyFrom(other);
        Value = other.Value;
    }
    // Same class, header and value.
    bool Equals(const CBaseObject* other) const override {
        // An rg_ZhengShuLei never equals an rg_ChangZhengShuLei holding the same number, because
        // the class records differ.
        const rg_BoxedValue* o = SameClass(this, other);
        return o && HeaderEquals(*o) && o->Value == Value;
    }
    void SaveToStream(ObjectStream& stream) const override { StreamWrite(stream, Value); }
    void LoadFromStream(ObjectStream& stream) override { StreamRead(stream, Value); }
    CWString DumpToText() const override {
        CWString text = GetClassInfo().GetFullName();
        text += u"(";
        // Floating values use std::to_chars, whose shortest form prints 0.1 as 0.1. Integers, bool
        // and char16_t are widened to long long, so true prints as 1.
        if constexpr (std::is_floating_point_v<T>) {
            char digits[64];
            const auto end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
            text += CWString::FromUtf8(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        } else {
            text.AppendInt(static_cast<long long>(Value));
        }
        text += u")";
        return text;
    }

    T Value{};
};

// Each named box reports rg_platform::Name and forwards its constructors to the generic box.
#define RG_NAMED_BOX(Name, Type)                                                                                       \
    class Name : public rg_BoxedValue<Type> {                                                                          \
        RG_OBJECT(Name, rg_BoxedValue<Type>, u"rg_platform::" #Name)                                                   \
        Name() noexcept = default;                                                                                     \
        explicit Name(Type value) noexcept : rg_BoxedValue<Type>(value) {}                                             \
    }

RG_NAMED_BOX(rg_ZhengShuLei, std::int32_t);
RG_NAMED_BOX(rg_ChangZhengShuLei, std::int64_t);
RG_NAMED_BOX(rg_BianZhengShuLei, std::intptr_t);
RG_NAMED_BOX(rg_DuanZhengShuLei, std::int16_t);
RG_NAMED_BOX(rg_ZiJieLei, std::uint8_t);
RG_NAMED_BOX(rg_XiaoShuLei, double);
RG_NAMED_BOX(rg_ChanJingDuXiaoShuLei, float);
RG_NAMED_BOX(rg_LuoJiXingLei, bool);
RG_NAMED_BOX(rg_ZiFuLei, char16_t);

#undef RG_NAMED_BOX
