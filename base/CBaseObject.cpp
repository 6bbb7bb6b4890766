/*
 * Implements the out-of-line parts of the root class: the class-record chain walk, the root's own
 * record, and the base Clone, AssignFrom and Reset that RG_OBJECT overrides.
 */
#include "base/CBaseObject.h"

bool ClassInfo::IsSameOrDerivedFrom(const ClassInfo& other) const noexcept {
    // Follows BaseInfo up to the root, comparing record addresses.
    for (const ClassInfo* info = this; info; info = info->BaseInfo) {
        if (info == &other) {
            return true;
        }
    }
    return false;
}

const ClassInfo& CBaseObject::StaticClassInfo() noexcept {
    static const ClassInfo info{&rg_detail::MakeDefaultInstance<CBaseObject>, u"rg_runtime::CBaseObject", nullptr};
    return info;
}

CBaseObject* CBaseObject::Clone() const {
    auto* copy = new CBaseObject();
    copy->CopyFrom(*this);
    return copy;
}

int CBaseObject::AssignFrom(const CBaseObject* source) {
    if (!source) {
        return 0;
    }
    if (source != this) {
        BeforeAssign(*source);
        CopyFrom(*source);
    }
    return 1;
}

void CBaseObject::Reset() {
    // CopyFrom keeps this object's being-destroyed bit, so Reset never clears it.
    const CBaseObject fresh;
    BeforeAssign(fresh);
    CopyFrom(fresh);
}

void CBaseObject::DeleteThis() {
    MarkBeingDestroyed();
    delete this;
}
