/*
 * Copies, compares and streams a JSON node field by field, with the children handled through the
 * array's own methods.
 */
#include "core/rg_QiaolunJSONJieDian.h"

void rg_QiaolunJSONJieDian::CopyFrom(const rg_QiaolunJSONJieDian& other) {
    CBaseObject::CopyFrom(other);
    // The base part is copied even when an object is copied onto itself; only the fields are
    // skipped.
    if (&other == this) {
        return;
    }
    Value1 = other.Value1;
    Value2 = other.Value2;
    Value3 = other.Value3;
    Data.CopyFrom(other.Data);
    // Clones every child: copies share none.
    Children.CopyFrom(other.Children);
}

bool rg_QiaolunJSONJieDian::Equals(const CBaseObject* other) const {
    const rg_QiaolunJSONJieDian* o = SameClass(this, other);
    return o && HeaderEquals(*o) && Value1 == o->Value1 && Value2 == o->Value2 && Value3 == o->Value3 &&
           Data == o->Data && &Children == &o->Children;
}

// Must stay in step with SaveToStream. Changing the order in one without the other makes every
// later field read from the wrong bytes.
void rg_QiaolunJSONJieDian::LoadFromStream(ObjectStream& stream) {
    stream.ReadInt32(Value1);
    stream.ReadInt32(Value2);
    stream.ReadInt32(Value3);
    stream.ReadBytes(Data);
    Children.LoadFromStream(stream);
}

void rg_QiaolunJSONJieDian::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(Value1);
    stream.WriteInt32(Value2);
    stream.WriteInt32(Value3);
    stream.WriteBytes(Data.GetData(), Data.GetSize());
    Children.SaveToStream(stream);
}
