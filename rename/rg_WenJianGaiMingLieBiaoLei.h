#pragma once
// Rename function 9, "列表": row n of the run takes the n-th line of a
// pasted name list, optionally inside a combination template. The
// computation is ApplyListRule (RuleLogic_List.h).

#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_List.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

class rg_WenJianGaiMingLieBiaoLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingLieBiaoLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingLieBiaoLei")

public:
    rg_WenJianGaiMingLieBiaoLei();
    ~rg_WenJianGaiMingLieBiaoLei() override;

    // The base part, both boxes' settings, then the working fields.
    void CopyFrom(const rg_WenJianGaiMingLieBiaoLei& other);
    // The same panel (controls compare by identity) with an equal template.
    bool Equals(const CBaseObject* other) const override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Controls, in declared order.
    rg_QiaolunZuGeKuang1 TemplateField; // "文件名组合"
    rg_QiaolunZuGeKuang1 ListField;     // "文件名列表", several lines
    // Working fields: NameList, NameTemplate.
    ListRuleSettings Working;

private:
    void SetUpControls();
};
