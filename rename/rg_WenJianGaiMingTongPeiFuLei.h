#pragma once
// Rename function 3, "通配": the regex rule for wildcard users. Every "*"
// and "?" of the wildcard text is a numbered group; the recompose text
// rebuilds the name from them with "$1", "$2" ... The preparation is
// PrepareWildcardRule (RuleLogic_Wildcard.h), rows go through
// ApplyRegexRule.

#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_Wildcard.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

class rg_WenJianGaiMingTongPeiFuLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingTongPeiFuLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingTongPeiFuLei")

public:
    rg_WenJianGaiMingTongPeiFuLei();
    ~rg_WenJianGaiMingTongPeiFuLei() override;

    // The base part, the four controls' settings, then the working fields.
    void CopyFrom(const rg_WenJianGaiMingTongPeiFuLei& other);
    // The same panel (controls compare by identity).
    bool Equals(const CBaseObject* other) const override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Controls, in declared (and creation) order.
    rg_QiaolunZuGeKuang1 RecomposeField;  // "重组表达式"
    rg_QiaolunZuGeKuang1 WildcardField;   // "通配表达式"
    rg_QiaolunZuGeKuang1 CountField;      // "次数"
    rg_QiaolunXuanZhongKuang1 CaseOption; // "忽略大小写"
    // Working fields: WildcardPattern (as MatchPattern), RecomposePattern
    // (as ReplacePattern), ReplaceCount.
    RegexRuleSettings Working;
    // How the last row's replace ended.
    RegexStatus LastStatus = RegexStatus::NoMatch;

private:
    void SetUpControls();

    CRegexReplacer m_replacer;
};
