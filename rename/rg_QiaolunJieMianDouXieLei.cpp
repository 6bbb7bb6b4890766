/*
 * The base every rule panel builds on. It streams Page and Title alongside the container state,
 * and its PrepareRule and ApplyRule do nothing and return 0. NameRow wraps each row's ApplyRule so
 * that a failed row or one that runs out of memory becomes a RowNaming. Events from the controls
 * registered as own controls are passed to the page's live preview, and detaching the receiver
 * when destruction begins keeps late events from reaching anyone.
 */
#include "rename/rg_QiaolunJieMianDouXieLei.h"

#include "base/ObjectStream.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"

#include <algorithm>
#include <new>

rg_QiaolunJieMianDouXieLei::~rg_QiaolunJieMianDouXieLei() {
    // Each rule's destructor calls this first as well; here it also covers the base's own part.
    BeginPanelDestruction();
}

void rg_QiaolunJieMianDouXieLei::BeginPanelDestruction() {
    MarkBeingDestroyed();
    m_receiver.Detach();
}

void rg_QiaolunJieMianDouXieLei::CopyFrom(const rg_QiaolunJieMianDouXieLei& other) {
    rg_ZuJianBuJuQi::CopyFrom(other);
    Page = other.Page;
    Title = other.Title;
}

bool rg_QiaolunJieMianDouXieLei::Equals(const CBaseObject* other) const {
    const auto* that = SameClass(this, other);
    // Page is compared by pointer, so panels on different pages never compare equal.
    return that && rg_ZuJianBuJuQi::Equals(that) && Page == that->Page && Title == that->Title;
}

void rg_QiaolunJieMianDouXieLei::SaveToStream(ObjectStream& stream) const {
    rg_ZuJianBuJuQi::SaveToStream(stream);
    // A pointer means nothing in another run: the page slot travels as 0.
    stream.WriteInt32(0);
    stream.WriteText(Title.View());
}

void rg_QiaolunJieMianDouXieLei::LoadFromStream(ObjectStream& stream) {
    rg_ZuJianBuJuQi::LoadFromStream(stream);
    std::int32_t ignored = 0;
    // The page slot is read and thrown away so that Title is read from the right place; Page keeps
    // its current value.
    stream.ReadInt32(ignored);
    stream.ReadText(Title);
}

std::int32_t rg_QiaolunJieMianDouXieLei::PrepareRule(std::int32_t) {
    return 0;
}

std::int32_t rg_QiaolunJieMianDouXieLei::ApplyRule(rg_WenJianGaiMingChuanCanLei&) {
    return 0;
}

RowNaming rg_QiaolunJieMianDouXieLei::NameRow(rg_WenJianGaiMingChuanCanLei& record) {
    try {
        // Cleared before each row, so a reason left by an earlier row is never reported for this
        // one.
        m_rowProblem.Empty();
        if (ApplyRule(record) == kRowCannotBeNamed) {
            // A failed row keeps no partial name: the empty stem means no new name.
            record.NameStem.Empty();
            return RowNaming::Failed(m_rowProblem);
        }
        return RowNaming::Named();
    } catch (const std::bad_alloc&) {
        // What the row's work held is given back as the exception leaves it.
        record.NameStem.Empty();
        return RowNaming::TooLarge();
    }
}

void rg_QiaolunJieMianDouXieLei::ReadWriteSettings(std::int32_t mode, std::int32_t) {
    if (!Title.IsEmpty()) {
        SettingsStore.CurrentSection = Title;
    }
    SettingsStore.BindMode = mode;
}

bool rg_QiaolunJieMianDouXieLei::IsOwnControl(const CBaseObject* sender) const {
    return sender && std::find(m_ownControls.begin(), m_ownControls.end(), sender) != m_ownControls.end();
}

std::int32_t rg_QiaolunJieMianDouXieLei::RequestLivePreview(const CBaseObject* sender) {
    // Page is null until the panel is first shown, so events before then do nothing, and so do
    // events raised while the panel is being destroyed.
    if (Page && IsOwnControl(sender) && !IsBeingDestroyed()) {
        Page->LivePreview();
    }
    return 0;
}
