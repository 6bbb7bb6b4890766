#pragma once
// Rename function 6, "清除": removes the characters of the ticked classes or
// of a typed code range, or keeps only those with "反向清除". The
// computation is ApplyClearRule (RuleLogic_Clear.h).

#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_Clear.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

class rg_WenJianGaiMingQingChuLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingQingChuLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingQingChuLei")

public:
    rg_WenJianGaiMingQingChuLei();
    ~rg_WenJianGaiMingQingChuLei() override;

    void CopyFrom(const rg_WenJianGaiMingQingChuLei& other);
    bool Equals(const CBaseObject* other) const override { return other == this; }

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Controls: the inverting option (id 102), then one box per
    // CharacterClass (ids 103 to 119), then the range field (id 101).
    rg_QiaolunXuanZhongKuang1 InvertOption;
    rg_QiaolunXuanZhongKuang1 ClassBoxes[kCharacterClassCount];
    rg_QiaolunZuGeKuang1 RangeField; // "自定义字码范围"
    // Working fields: the typed range, written by PrepareRule; the ticked
    // classes are read per row.
    ClearRuleSettings Working;

private:
    void SetUpControls();
};
