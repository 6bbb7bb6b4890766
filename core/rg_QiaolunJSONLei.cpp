/*
 * Copies, compares and streams a JSON document, with the root node copied and streamed through the
 * node's own methods.
 */
#include "core/rg_QiaolunJSONLei.h"

void rg_QiaolunJSONLei::CopyFrom(const rg_QiaolunJSONLei& other) {
    CBaseObject::CopyFrom(other);
    if (&other == this) {
        return;
    }
    Root.CopyFrom(other.Root);
    Value1 = other.Value1;
    Text = other.Text;
    Value2 = other.Value2;
}

bool rg_QiaolunJSONLei::Equals(const CBaseObject* other) const {
    const rg_QiaolunJSONLei* o = SameClass(this, other);
    return o && HeaderEquals(*o) && Value1 == o->Value1 && Value2 == o->Value2 && Text == o->Text && &Root == &o->Root;
}

// Must stay in step with SaveToStream, which writes the same four fields in the same order. The
// root comes first, so its children are read before the document's integers.
void rg_QiaolunJSONLei::LoadFromStream(ObjectStream& stream) {
    Root.LoadFromStream(stream);
    stream.ReadInt32(Value1);
    stream.ReadInt32(Value2);
    stream.ReadText(Text);
}

void rg_QiaolunJSONLei::SaveToStream(ObjectStream& stream) const {
    Root.SaveToStream(stream);
    stream.WriteInt32(Value1);
    stream.WriteInt32(Value2);
    stream.WriteText(Text.View());
}
