/*
 * Converts the font description to and from its comma-separated text, and copies, compares and
 * streams all eight fields. FromText and ToText carry seven of them. Extra survives only CopyFrom
 * and the stream, and Equals counts it, so two descriptions with the same text can still differ.
 */
#include "controls/rg_QiaolunZiTiLei1.h"

#include "base/ObjectStream.h"
#include "base/ui/NativeFont.h"
#include "text/TextServices.h"

#include <array>

namespace {

// "TRUE" or "1" gives 1; "0", "yes" or an empty piece gives 0.
std::int32_t TruthValue(const CWString& piece) {
    return piece == u"真" || piece.EqualsNoCase(u"true") || piece == u"1" ? 1 : 0;
}

} // namespace

void rg_QiaolunZiTiLei1::FromText(const CWString& fontText) {
    const std::array<CWString, 7> pieces = rg_ui::SplitFontTextFields(fontText);
    FaceName = pieces[0];
    Size = rg_ui::FontFieldInteger(pieces[1]);
    Bold = TruthValue(pieces[2]);
    Italic = TruthValue(pieces[3]);
    Underline = TruthValue(pieces[4]);
    Strikeout = TruthValue(pieces[5]);
    Angle = rg_ui::FontFieldInteger(pieces[6]);
}

// The defaults give "微软雅黑, 11, 0, 0, 0, 0, 0". A flag of 5 is written as 1, so reading the text
// back yields 1, not 5.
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

// Reads in exactly the order SaveToStream writes: the face name, then Size through Extra.
void rg_QiaolunZiTiLei1::LoadFromStream(ObjectStream& stream) {
    stream.ReadText(FaceName);
    for (std::int32_t* value : {&Size, &Bold, &Italic, &Underline, &Strikeout, &Angle, &Extra}) {
        stream.ReadInt32(*value);
    }
}
