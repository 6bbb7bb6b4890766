#pragma once
// Rename function 2, "正则": the matches of a regular expression in each
// stem replaced by a replacement expression. Two pop-up lists (syntax and
// ready-made expressions) appear over their buttons and insert a picked
// item into the match field. The computation is ApplyRegexRule
// (RuleLogic_Regex.h).

#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "core/rg_QiaolunYiRuYiChuShiJianLei.h"
#include "rename/RuleLogic_Regex.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

class rg_WenJianGaiMingZhengZeLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingZhengZeLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingZhengZeLei")

public:
    rg_WenJianGaiMingZhengZeLei();
    ~rg_WenJianGaiMingZhengZeLei() override;

    // The base part, the controls' settings, the working fields, the tracker.
    void CopyFrom(const rg_WenJianGaiMingZhengZeLei& other);
    // The same panel (controls compare by identity).
    bool Equals(const CBaseObject* other) const override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Shows the list of a button over it when the mouse has just entered it.
    void PopUpList(rg_QiaolunAnNiu1& button, std::int32_t x, std::int32_t y);
    // An item picked from a pop-up list goes into the match field at its
    // caret; a pick from any other box asks for a live preview.
    std::int32_t InsertListItem(CBaseObject* sender);

    // Controls, in declared (and creation) order.
    rg_QiaolunZuGeKuang1 SyntaxList;       // "正则语法", hidden until its button is hovered
    rg_QiaolunZuGeKuang1 PresetList;       // "预设表达式", likewise
    rg_QiaolunAnNiu1 PresetButton;         // "预设"
    rg_QiaolunAnNiu1 SyntaxButton;         // "语法"
    rg_QiaolunZuGeKuang1 ReplacementField; // "替换表达式"
    rg_QiaolunZuGeKuang1 MatchField;       // "匹配表达式"
    rg_QiaolunZuGeKuang1 CountField;       // "次数"
    rg_QiaolunXuanZhongKuang1 CaseOption;  // "忽略大小写"
    // Working fields: MatchPattern, ReplacePattern, ReplaceCount.
    RegexRuleSettings Working;
    // Follows the pointer over the buttons and the pop-up lists.
    rg_QiaolunYiRuYiChuShiJianLei Tracker;
    // How the last row's replace ended (CompileError: the pattern is no
    // valid expression and names stay as they are).
    RegexStatus LastStatus = RegexStatus::NoMatch;

private:
    void SetUpControls();
    void OnPointerLeft(CWinControl* component);
    void OnListClosed(CBaseObject* sender);

    CRegexReplacer m_replacer;
};
