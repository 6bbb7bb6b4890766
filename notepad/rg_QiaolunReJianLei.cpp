/*
 * Copies, compares and streams the hot-key table's two lists. Copying and comparing also take in
 * the base object's header, but the stream holds only Targets and then Keys, so saving and loading
 * must keep that order. The Triggered event slot is neither copied, compared nor streamed.
 */
#include "notepad/rg_QiaolunReJianLei.h"

void rg_QiaolunReJianLei::CopyFrom(const rg_QiaolunReJianLei& other) {
    CBaseObject::CopyFrom(other);
    Targets.CopyFrom(other.Targets);
    Keys.CopyFrom(other.Keys);
}

bool rg_QiaolunReJianLei::Equals(const CBaseObject* other) const {
    const auto* that = SameClass(this, other);
    return that && HeaderEquals(*that) && Targets.Equals(&that->Targets) && Keys.Equals(&that->Keys);
}

void rg_QiaolunReJianLei::SaveToStream(ObjectStream& stream) const {
    Targets.SaveToStream(stream);
    Keys.SaveToStream(stream);
}

void rg_QiaolunReJianLei::LoadFromStream(ObjectStream& stream) {
    Targets.LoadFromStream(stream);
    Keys.LoadFromStream(stream);
}
