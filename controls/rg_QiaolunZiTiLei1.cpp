#include "controls/rg_QiaolunZiTiLei1.h"

#include "base/ObjectStream.h"
#include "text/TextServices.h"

#include <array>

namespace {

constexpr int kFieldCount = 7;

// Optional sign, then decimal digits up to the first other unit; no digits
// give 0. Saturates at the 32-bit range.
std::int32_t LeadingInteger(const CWString& piece) {
    int i = 0;
    bool negative = false;
    if (piece.At(0) == u'-' || piece.At(0) == u'+') {
        negative = piece.At(0) == u'-';
        i = 1;
    }
    long long value = 0;
    for (; i < piece.GetLength() && piece[i] >= u'0' && piece[i] <= u'9'; ++i) {
        value = value * 10 + (piece[i] - u'0');
        if (value > 0x80000000LL) {
            value = 0x80000000LL;
        }
    }
    if (negative) {
        return static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
}

std::int32_t TruthValue(const CWString& piece) {
    return piece == u"真" || piece.EqualsNoCase(u"true") || piece == u"1" ? 1 : 0;
}

} // namespace

void rg_QiaolunZiTiLei1::FromText(const CWString& fontText) {
    std::array<CWString, kFieldCount> pieces;
    if (!fontText.IsEmpty()) {
        int count = 0;
        int start = 0;
        while (count < kFieldCount) {
            const int comma = fontText.Find(u',', start);
            pieces[static_cast<std::size_t>(count++)] = fontText.Mid(start, comma < 0 ? -1 : comma - start).Trim();
            if (comma < 0) {
                break;
            }
            start = comma + 1;
        }
    }
    FaceName = pieces[0];
    Size = LeadingInteger(pieces[1]);
    Bold = TruthValue(pieces[2]);
    Italic = TruthValue(pieces[3]);
    Underline = TruthValue(pieces[4]);
    Strikeout = TruthValue(pieces[5]);
    Angle = LeadingInteger(pieces[6]);
}

CWString rg_QiaolunZiTiLei1::ToText() const {
    CWString text = FaceName;
    text += u", ";
    text.AppendInt(Size);
    for (std::int32_t flag : {Bold, Italic, Underline, Strikeout}) {
        text += u", ";
        text += BoolToDigitText(flag != 0);
    }
    text += u", ";
    text.AppendInt(Angle);
    return text;
}

void rg_QiaolunZiTiLei1::CopyFrom(const rg_QiaolunZiTiLei1& other) {
    CBaseObject::CopyFrom(other);
    FaceName = other.FaceName;
    Size = other.Size;
    Bold = other.Bold;
    Italic = other.Italic;
    Underline = other.Underline;
    Strikeout = other.Strikeout;
    Angle = other.Angle;
    Extra = other.Extra;
}

bool rg_QiaolunZiTiLei1::Equals(const CBaseObject* other) const {
    const rg_QiaolunZiTiLei1* o = SameClass(this, other);
    return o && HeaderEquals(*o) && FaceName == o->FaceName && Size == o->Size && Bold == o->Bold &&
           Italic == o->Italic && Underline == o->Underline && Strikeout == o->Strikeout && Angle == o->Angle &&
           Extra == o->Extra;
}

void rg_QiaolunZiTiLei1::SaveToStream(ObjectStream& stream) const {
    stream.WriteText(FaceName.View());
    for (std::int32_t value : {Size, Bold, Italic, Underline, Strikeout, Angle, Extra}) {
        stream.WriteInt32(value);
    }
}

void rg_QiaolunZiTiLei1::LoadFromStream(ObjectStream& stream) {
    stream.ReadText(FaceName);
    for (std::int32_t* value : {&Size, &Bold, &Italic, &Underline, &Strikeout, &Angle, &Extra}) {
        stream.ReadInt32(*value);
    }
}
