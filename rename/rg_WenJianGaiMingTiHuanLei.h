#pragma once
// Rename function 1, "替换": replaces one or several "|"-separated texts in
// each stem by their counterparts. The computation is ApplyReplaceRule
// (RuleLogic_Replace.h).

#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_Replace.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

class rg_WenJianGaiMingTiHuanLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingTiHuanLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingTiHuanLei")

public:
    rg_WenJianGaiMingTiHuanLei();
    ~rg_WenJianGaiMingTiHuanLei() override;

    // The base part, the controls' settings, then the working fields.
    void CopyFrom(const rg_WenJianGaiMingTiHuanLei& other);
    // The same panel (controls compare by identity) with an equal count.
    bool Equals(const CBaseObject* other) const override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Controls, in declared order.
    rg_QiaolunZuGeKuang1 ModeBox;                    // "模式"
    rg_QiaolunZuGeKuang1 ReplacementField;           // "替换成文字"
    rg_QiaolunZuGeKuang1 FindField;                  // "要替换文字"
    rg_QiaolunZuGeKuang1 CountField;                 // "次数"
    rg_QiaolunXuanZhongKuang1 EmptyTakesFirstOption; // "空项用首项"
    rg_QiaolunXuanZhongKuang1 CaseOption;            // "忽略大小写"
    // Working fields: FindItems, ReplaceItems, ReplaceCount.
    ReplaceRuleSettings Working;

private:
    void SetUpControls();
};
