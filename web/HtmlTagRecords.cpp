/*
 * Copying, comparing, streaming and text dumps for three records: a key-value pair, an
 * eleven-field position record and a character array with a count. The position record routes
 * every operation through two parallel lists, PositionFields for writing and PositionValues for
 * reading, so their shared order fixes the stream layout, the equality test and the dump order
 * together. LoadFromStream reads into locals in all three and stores only when every read
 * succeeded, so a short stream leaves the record unchanged.
 */
#include "web/HtmlTagRecords.h"

#include <array>

// Both sides are trimmed on construction, so every stored pair has no blanks at its ends whatever
// the caller passed.
rg_QiaolunJianZhiLei::rg_QiaolunJianZhiLei(const CWString& key, const CWString& value) : Key(key), Value(value) {
    Key.Trim();
    Value.Trim();
}

void rg_QiaolunJianZhiLei::CopyFrom(const rg_QiaolunJianZhiLei& other) {
    CBaseObject::CopyFrom(other);
    Key = other.Key;
    Value = other.Value;
}

bool rg_QiaolunJianZhiLei::Equals(const CBaseObject* other) const {
    const rg_QiaolunJianZhiLei* o = SameClass(this, other);
    // SameClass rejects other types, and HeaderEquals compares the base part before key and value.
    return o && HeaderEquals(*o) && o->Key == Key && o->Value == Value;
}

void rg_QiaolunJianZhiLei::SaveToStream(ObjectStream& stream) const {
    // Key then Value, with no base header; LoadFromStream reads the same two texts in that order.
    stream.WriteText(Key.View());
    stream.WriteText(Value.View());
}

void rg_QiaolunJianZhiLei::LoadFromStream(ObjectStream& stream) {
    // Both read before either is stored, so a short stream changes nothing.
    CWString key;
    CWString value;
    if (stream.ReadText(key) && stream.ReadText(value)) {
        Key = std::move(key);
        Value = std::move(value);
    }
}

CWString rg_QiaolunJianZhiLei::DumpToText() const {
    // A pair class=btn dumps as the class's full name followed by "(class=btn)".
    return GetClassInfo().GetFullName() + u"(" + Key + u"=" + Value + u")";
}

namespace {
// Must equal the length of both lists below; a new field goes into both at the same position, or
// copy, compare and stream go out of step.
constexpr std::size_t kPositionFields = 11;

std::array<std::int32_t*, kPositionFields> PositionFields(rg_QiaolunWeiZhiLei& r) {
    return {&r.UpdateEdges, &r.Left,  &r.Top,         &r.Right, &r.Bottom, &r.Width,
            &r.Height,      &r.Extra, &r.NestedCount, &r.Start, &r.End};
}

std::array<std::int32_t, kPositionFields> PositionValues(const rg_QiaolunWeiZhiLei& r) {
    return {r.UpdateEdges, r.Left, r.Top, r.Right, r.Bottom, r.Width, r.Height, r.Extra, r.NestedCount, r.Start, r.End};
}
} // namespace

void rg_QiaolunWeiZhiLei::CopyFrom(const rg_QiaolunWeiZhiLei& other) noexcept {
    CBaseObject::CopyFrom(other);
    const auto values = PositionValues(other);
    const auto fields = PositionFields(*this);
    for (std::size_t i = 0; i < kPositionFields; ++i) {
        *fields[i] = values[i];
    }
}

bool rg_QiaolunWeiZhiLei::Equals(const CBaseObject* other) const {
    const rg_QiaolunWeiZhiLei* o = SameClass(this, other);
    // std::array equality compares the eleven values one by one in list order.
    return o && HeaderEquals(*o) && PositionValues(*o) == PositionValues(*this);
}

void rg_QiaolunWeiZhiLei::SaveToStream(ObjectStream& stream) const {
    // Eleven int32 values in list order, UpdateEdges first and End last.
    for (std::int32_t value : PositionValues(*this)) {
        stream.WriteInt32(value);
    }
}

void rg_QiaolunWeiZhiLei::LoadFromStream(ObjectStream& stream) {
    // Zero-filled locals; a failed read returns before any field of the record is touched.
    std::array<std::int32_t, kPositionFields> values{};
    for (std::int32_t& value : values) {
        if (!stream.ReadInt32(value)) {
            return;
        }
    }
    const auto fields = PositionFields(*this);
    for (std::size_t i = 0; i < kPositionFields; ++i) {
        *fields[i] = values[i];
    }
}

CWString rg_QiaolunWeiZhiLei::DumpToText() const {
    CWString text = GetClassInfo().GetFullName();
    text += u"(";
    bool first = true;
    // Eleven numbers separated by ", " inside parentheses after the class name.
    for (std::int32_t value : PositionValues(*this)) {
        if (!first) {
            text += u", ";
        }
        text.AppendInt(value);
        first = false;
    }
    text += u")";
    return text;
}

void rg_QiaolunWenBenQuChanZiLei::CopyFrom(const rg_QiaolunWenBenQuChanZiLei& other) {
    CBaseObject::CopyFrom(other);
    Chars.CopyFrom(other.Chars);
    Count = other.Count;
}

bool rg_QiaolunWenBenQuChanZiLei::Equals(const CBaseObject* other) const {
    const rg_QiaolunWenBenQuChanZiLei* o = SameClass(this, other);
    // Count is compared first, as the cheaper test, before the character arrays.
    return o && HeaderEquals(*o) && o->Count == Count && o->Chars.Equals(&Chars);
}

void rg_QiaolunWenBenQuChanZiLei::SaveToStream(ObjectStream& stream) const {
    Chars.SaveToStream(stream);
    stream.WriteInt32(Count);
}

void rg_QiaolunWenBenQuChanZiLei::LoadFromStream(ObjectStream& stream) {
    rg_ZiFuShuZuLei chars;
    chars.LoadFromStream(stream);
    std::int32_t count = 0;
    // Chars' load gives no result here, so the stream state is checked before Count is read and
    // both are stored.
    if (stream.IsGood() && stream.ReadInt32(count)) {
        Chars.CopyFrom(chars);
        Count = count;
    }
}

CWString rg_QiaolunWenBenQuChanZiLei::DumpToText() const {
    // Only the count is shown, as "[5]" after the class name; the characters are left out.
    CWString text = GetClassInfo().GetFullName();
    text += u"[";
    text.AppendInt(Count);
    text += u"]";
    return text;
}
