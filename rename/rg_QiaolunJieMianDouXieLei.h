#pragma once
// The base of every rename rule panel: the window that shows a rule's
// settings and computes the rule. The page drives the active panel through
// PrepareRule (once per run), ApplyRule (once per row) and ReadWriteSettings.

#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "rename/RulePanelHost.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>
#include <vector>

class rg_QiaolunJieMianDouXieLei : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunJieMianDouXieLei, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunJieMianDouXieLei")

public:
    rg_QiaolunJieMianDouXieLei() = default;
    ~rg_QiaolunJieMianDouXieLei() override;

    // The container part, then Page and Title.
    void CopyFrom(const rg_QiaolunJieMianDouXieLei& other);
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    int DesignedWidth() const override { return 0; }
    int DesignedHeight() const override { return 0; }
    void CreateControls() override {}

    // Reads what needs preparing from the controls into working fields. The
    // page passes 0 and ignores the result.
    virtual std::int32_t PrepareRule(std::int32_t unused);
    // Leaves the row's new name without extension in record.NameStem; an
    // empty stem means no new name. 0, or kRowCannotBeNamed for a row whose
    // name cannot be computed (the run counts it as failed).
    virtual std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record);
    // The run or preview named its last row: what the rule held for its
    // rows goes (a row's folder, which would keep a stick busy).
    virtual void FinishRule() {}
    // ApplyRule for one row of a run: a row whose work runs out of memory
    // fails alone ("文件太大"), and a failed row always says why.
    RowNaming NameRow(rg_WenJianGaiMingChuanCanLei& record);
    // Mode 0 loads the controls from the section Title, 1 stores them. The
    // base points the settings store at Title (when it is not empty) and sets
    // the binding mode; rules bind their controls after it.
    virtual void ReadWriteSettings(std::int32_t mode, std::int32_t unused);

    // Why the settings the last PrepareRule read cannot form a rule (a
    // pattern that does not compile, a missing template); empty when they
    // can. A run that finds it names nothing and says why.
    const CWString& SettingsProblem() const noexcept { return m_settingsProblem; }
    // Why the last ApplyRule that returned kRowCannotBeNamed could not name
    // its row, when the rule says more than the run's general reason.
    const CWString& RowProblem() const noexcept { return m_rowProblem; }

    // The owning page; nullptr until the page first shows the panel.
    RulePanelHost* Page = nullptr;
    // The panel's settings section.
    CWString Title;

protected:
    // Controls whose result-changing events ask for a live preview.
    void AddOwnControl(const CBaseObject& control) { m_ownControls.push_back(&control); }
    template <typename... Controls> void AddOwnControls(const Controls&... controls) { (AddOwnControl(controls), ...); }
    bool IsOwnControl(const CBaseObject* sender) const;
    // The handler of every result-changing event: a live preview through the
    // page, for events of the panel's own controls only. Returns 0.
    std::int32_t RequestLivePreview(const CBaseObject* sender);
    // Binds a result-changing event of an own control to RequestLivePreview.
    template <typename... Args> void BindLivePreview(EventSlot<int, Args...>& slot) {
        slot.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, Args...) -> int {
                return static_cast<rg_QiaolunJieMianDouXieLei*>(owner)->RequestLivePreview(sender);
            },
            m_receiver);
    }
    // The first step of a rule's destructor: events that its controls fire
    // while they go reach nobody.
    void BeginPanelDestruction();
    const CRefHolder<CEventReceiver>& Receiver() const noexcept { return m_receiver; }
    // Set by a rule's PrepareRule, empty when its settings are usable.
    void SetSettingsProblem(const CWString& problem) { m_settingsProblem = problem; }
    void SetRowProblem(const CWString& problem) { m_rowProblem = problem; }

private:
    CWString m_settingsProblem;
    CWString m_rowProblem;
    std::vector<const CBaseObject*> m_ownControls;
    CEventReceiverHandle m_receiver{this};
};
