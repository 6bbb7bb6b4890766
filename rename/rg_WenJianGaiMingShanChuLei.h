#pragma once
// Rename function 4, "删除": deletes characters on one side of a located
// target, with or without the target, optionally putting a text in their
// place. The computation is ApplyDeleteRule (RuleLogic_Delete.h).

#include "base/ui/rg_edit_box.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_Delete.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

class rg_WenJianGaiMingShanChuLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingShanChuLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingShanChuLei")

public:
    rg_WenJianGaiMingShanChuLei();
    ~rg_WenJianGaiMingShanChuLei() override;

    // The base part, the controls' settings, then the working fields.
    void CopyFrom(const rg_WenJianGaiMingShanChuLei& other);
    // The same panel with equal working fields.
    bool Equals(const CBaseObject* other) const override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Controls.
    rg_QiaolunZuGeKuang1 CountField;       // "数量"
    rg_QiaolunXuanZhongKuang1 CaseOption;  // "忽略大小写"
    rg_QiaolunZuGeKuang1 ReplacementField; // "删除部分替换为"
    rg_QiaolunZuGeKuang1 SideBox;          // "删除"
    rg_QiaolunZuGeKuang1 LocateModeBox;    // "定位目标"
    rg_QiaolunZuGeKuang1 DirectionBox;     // "从"
    rg_edit_box LocateTextBox;
    // Working fields, written by PrepareRule.
    DeleteRuleSettings Working;

private:
    void SetUpControls();
};
