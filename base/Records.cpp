/*
 * Implements copying, equality, streaming and text dumps for the rectangle, size and position
 * records. Each record saves its int32 fields in declaration order and loads them back in that
 * same order through ReadInts, which changes nothing unless every value was read. DumpInts gives
 * the shared text form: the class's full name followed by the values in parentheses.
 */
#include "base/Records.h"

namespace {
// For the values {3, -4} it appends "(3, -4)" after the full name; an empty list gives just "()".
CWString DumpInts(const CBaseObject& object, std::initializer_list<int> values) {
    CWString text = object.GetClassInfo().GetFullName();
    text += u"(";
    bool first = true;
    for (int v : values) {
        if (!first) {
            text += u", ";
        }
        text.AppendInt(v);
        first = false;
    }
    text += u")";
    return text;
}

bool ReadInts(ObjectStream& stream, std::initializer_list<std::int32_t*> fields) {
    // Read all first, so a short stream leaves the record as it was.
    std::int32_t values[4] = {};
    std::size_t n = 0;
    // Pointers and values pair up by position, so the list order must match the order SaveToStream
    // wrote them in.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!stream.ReadInt32(values[i])) {
            return false;
        }
    }
    for (std::int32_t* field : fields) {
        *field = values[n++];
    }
    return true;
}
} // namespace

void rg_JuXingLei::CopyFrom(const rg_JuXingLei& other) noexcept {
    CBaseObject::CopyFrom(other);
    Left = other.Left;
    Top = other.Top;
    Right = other.Right;
    Bottom = other.Bottom;
}

bool rg_JuXingLei::Equals(const CBaseObject* other) const {
    // SameClass yields null when other is null or of another class, which makes the whole
    // expression false before any field is read.
    const rg_JuXingLei* o = SameClass(this, other);
    return o && HeaderEquals(*o) && o->Left == Left && o->Top == Top && o->Right == Right && o->Bottom == Bottom;
}

void rg_JuXingLei::SaveToStream(ObjectStream& stream) const {
    // Only the four corners are written, Left first; LoadFromStream reads them back in the same
    // order.
    stream.WriteInt32(Left);
    stream.WriteInt32(Top);
    stream.WriteInt32(Right);
    stream.WriteInt32(Bottom);
}

void rg_JuXingLei::LoadFromStream(ObjectStream& stream) {
    // On a short stream ReadInts returns false and all four fields keep their old values.
    ReadInts(stream, {&Left, &Top, &Right, &Bottom});
}

CWString rg_JuXingLei::DumpToText() const {
    return DumpInts(*this, {Left, Top, Right, Bottom});
}

void rg_CheCunLei::CopyFrom(const rg_CheCunLei& other) noexcept {
    CBaseObject::CopyFrom(other);
    Width = other.Width;
    Height = other.Height;
}

bool rg_CheCunLei::Equals(const CBaseObject* other) const {
    const rg_CheCunLei* o = SameClass(this, other);
    return o && HeaderEquals(*o) && o->Width == Width && o->Height == Height;
}

void rg_CheCunLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(Width);
    stream.WriteInt32(Height);
}

void rg_CheCunLei::LoadFromStream(ObjectStream& stream) {
    ReadInts(stream, {&Width, &Height});
}

CWString rg_CheCunLei::DumpToText() const {
    return DumpInts(*this, {Width, Height});
}

void rg_WeiZhiLei::CopyFrom(const rg_WeiZhiLei& other) noexcept {
    CBaseObject::CopyFrom(other);
    X = other.X;
    Y = other.Y;
}

bool rg_WeiZhiLei::Equals(const CBaseObject* other) const {
    const rg_WeiZhiLei* o = SameClass(this, other);
    return o && HeaderEquals(*o) && o->X == X && o->Y == Y;
}

void rg_WeiZhiLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(X);
    stream.WriteInt32(Y);
}

void rg_WeiZhiLei::LoadFromStream(ObjectStream& stream) {
    ReadInts(stream, {&X, &Y});
}

CWString rg_WeiZhiLei::DumpToText() const {
    return DumpInts(*this, {X, Y});
}
