/*
 * Copies, compares and streams one combo item's text and its four integers. LoadFromStream must
 * read in exactly the order SaveToStream writes; changing one without the other shifts every later
 * field of a saved item.
 */
#include "controls/rg_QiaolunXiangMu.h"

#include "base/ObjectStream.h"

void rg_QiaolunXiangMu::CopyFrom(const rg_QiaolunXiangMu& other) {
    // Copying onto itself returns at once, before the base part is touched.
    if (&other == this) {
        return;
    }
    CBaseObject::CopyFrom(other);
    Text = other.Text;
    Value = other.Value;
    IconIndex = other.IconIndex;
    Extra = other.Extra;
    HeadingColour = other.HeadingColour;
}

bool rg_QiaolunXiangMu::Equals(const CBaseObject* other) const {
    const rg_QiaolunXiangMu* o = SameClass(this, other);
    return o && HeaderEquals(*o) && Text == o->Text && Value == o->Value && IconIndex == o->IconIndex &&
           Extra == o->Extra && HeadingColour == o->HeadingColour;
}

void rg_QiaolunXiangMu::SaveToStream(ObjectStream& stream) const {
    stream.WriteText(Text.View());
    stream.WriteInt32(Value);
    stream.WriteInt32(IconIndex);
    stream.WriteInt32(Extra);
    stream.WriteInt32(HeadingColour);
}

// The fields are read back in the same order SaveToStream wrote them, so this order and the one
// above must change together.
void rg_QiaolunXiangMu::LoadFromStream(ObjectStream& stream) {
    stream.ReadText(Text);
    stream.ReadInt32(Value);
    stream.ReadInt32(IconIndex);
    stream.ReadInt32(Extra);
    stream.ReadInt32(HeadingColour);
}
