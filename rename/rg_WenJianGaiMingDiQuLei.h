#pragma once
// Rename function 7, "提取": keeps a run of characters at a position counted
// from either end and puts fixed texts around it. The computation is
// ApplyExtractRule (RuleLogic_Extract.h).

#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_Extract.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

class rg_WenJianGaiMingDiQuLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingDiQuLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingDiQuLei")

public:
    rg_WenJianGaiMingDiQuLei();
    ~rg_WenJianGaiMingDiQuLei() override;

    void CopyFrom(const rg_WenJianGaiMingDiQuLei& other);
    bool Equals(const CBaseObject* other) const override { return other == this; }

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Controls.
    rg_QiaolunZuGeKuang1 CountField;     // "提取字数"
    rg_QiaolunZuGeKuang1 ExtentBox;      // "提取方向"
    rg_QiaolunZuGeKuang1 RightTextField; // "右边插入文字"
    rg_QiaolunZuGeKuang1 LeftTextField;  // "左边插入文字"
    rg_QiaolunZuGeKuang1 PositionField;  // "位置"
    rg_QiaolunZuGeKuang1 DirectionBox;   // "从"
    // Working fields, written by PrepareRule (direction and extent per row).
    ExtractRuleSettings Working;

private:
    void SetUpControls();
};
