/*
 * Copies, compares and serializes one grid header column. CopyFrom takes the base object's state
 * and then the title, width and icon. Equals needs the same class and all three values equal.
 * SaveToStream writes title, width and icon in that order, and LoadFromStream reads them back in
 * the same order, so the two must always change together.
 */
#include "lists/rg_QiaolunChaoLieKuangBiaoTouLie.h"

#include "base/ObjectStream.h"

void rg_QiaolunChaoLieKuangBiaoTouLie::CopyFrom(const rg_QiaolunChaoLieKuangBiaoTouLie& other) {
    CBaseObject::CopyFrom(other);
    Title = other.Title;
    Width = other.Width;
    HeaderIcon = other.HeaderIcon;
}

bool rg_QiaolunChaoLieKuangBiaoTouLie::Equals(const CBaseObject* other) const {
    const auto* column = SameClass(this, other);
    return column && column->Title.Compare(Title.View()) == 0 && column->Width == Width &&
           column->HeaderIcon == HeaderIcon;
}

void rg_QiaolunChaoLieKuangBiaoTouLie::SaveToStream(ObjectStream& stream) const {
    stream.WriteText(Title.View());
    stream.WriteInt32(Width);
    stream.WriteInt32(HeaderIcon);
}

void rg_QiaolunChaoLieKuangBiaoTouLie::LoadFromStream(ObjectStream& stream) {
    stream.ReadText(Title);
    stream.ReadInt32(Width);
    stream.ReadInt32(HeaderIcon);
}
