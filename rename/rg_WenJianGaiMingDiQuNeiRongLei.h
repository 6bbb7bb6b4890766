#pragma once
// Rename function 8, "内容": every file is named after a piece of its own
// text. Five tabs choose how the piece is taken (marks, tag paths, regular
// expression, line number, position); each tab's controls share the rows of
// the position tab and keep their settings in a section of their own. The
// computation is ApplyContentRule (RuleLogic_Content.h).

#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZeGa6.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "core/rg_QiaolunYiRuYiChuShiJianLei.h"
#include "rename/RuleLogic_Content.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

#include <vector>

class rg_WenJianGaiMingDiQuNeiRongLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingDiQuNeiRongLei, rg_QiaolunJieMianDouXieLei,
              u"rg_tarsk_app::rg_WenJianGaiMingDiQuNeiRongLei")

public:
    rg_WenJianGaiMingDiQuNeiRongLei();
    ~rg_WenJianGaiMingDiQuNeiRongLei() override;

    // The base part, the controls' settings, the working fields, the tracker.
    void CopyFrom(const rg_WenJianGaiMingDiQuNeiRongLei& other);
    // The same panel (controls compare by identity).
    bool Equals(const CBaseObject* other) const override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    // The current tab in the panel's own section, then each tab's controls
    // in the section Title + "·" + the tab's title. Loading also shows the
    // current tab's controls and arranges the rows.
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Shows the controls of the current tab and hides the others'.
    void UpdateContentControls();
    // Moves every tab's controls into the rows of the position tab.
    void ArrangeContentControls();
    // A pick in a pop-up list goes into the pattern field at its caret; a
    // pick in "从", "提取方向" or "先行处理" asks for a live preview.
    std::int32_t InsertListItem(CBaseObject* sender);
    // Shows the list of "语法" or "预设" over it when the mouse has just entered it.
    void PopUpList(CBaseObject* sender, std::int32_t x, std::int32_t y);
    // A click into the tag-path field shows the format help.
    void ShowTagFormatHelp(CBaseObject* sender);

    // The extraction mode: the current tab, -1 when none is valid.
    std::int32_t CurrentMode() const;
    // The controls of a mode (empty for no valid mode).
    std::vector<CWinControl*> ModeControls(std::int32_t mode);

    // Controls, in declared (and creation) order.
    rg_QiaolunZuGeKuang1 PreprocessBox;             // "先行处理"
    rg_QiaolunXuanZhongKuang1 SkipEmptyLinesOption; // "空行不计行号"
    rg_QiaolunZuGeKuang1 LineNumberField;           // "行号"
    rg_QiaolunZuGeKuang1 GroupIndexBox;             // "提取子索引"
    rg_QiaolunXuanZhongKuang1 PatternCaseOption;    // "忽略大小写" of the regex tab
    rg_QiaolunXuanZhongKuang1 MultiLineOption;      // "匹配多行"
    rg_QiaolunZuGeKuang1 SyntaxList;                // "正则语法", a pop-up
    rg_QiaolunZuGeKuang1 PresetList;                // "预设表达式", a pop-up
    rg_QiaolunAnNiu1 PresetButton;                  // "预设"
    rg_QiaolunAnNiu1 SyntaxButton;                  // "语法"
    rg_QiaolunZuGeKuang1 PatternField;              // "匹配表达式"
    rg_QiaolunZuGeKuang1 MatchIndexBox;             // "匹配项的提取索引"
    rg_QiaolunXuanZhongKuang1 MatchAllOption;       // "匹配所有"
    rg_QiaolunXuanZhongKuang1 ContainsMatchOption;  // "包含匹配"
    rg_QiaolunZuGeKuang1 TagPathField;              // "网页标签代码"
    rg_QiaolunXuanZhongKuang1 MarksCaseOption;      // "忽略大小写" of the marks tab
    rg_QiaolunZuGeKuang1 TailMarkField;             // "尾标记文本"
    rg_QiaolunZuGeKuang1 HeadMarkField;             // "头标记文本"
    rg_QiaolunZuGeKuang1 DirectionBox;              // "提取方向"
    rg_QiaolunZuGeKuang1 CountBox;                  // "提取字数"
    rg_QiaolunZuGeKuang1 PositionField;             // "位置"
    rg_QiaolunZuGeKuang1 FromBox;                   // "从"
    rg_QiaolunXuanZeGa6 ModeTabs;
    rg_QiaolunXuanZhongKuang1 EndMarkFirstOption; // "先找尾"
    // Working fields, written by PrepareRule.
    ContentRuleSettings Working;
    // Follows the pointer over the buttons and the pop-up lists.
    rg_QiaolunYiRuYiChuShiJianLei Tracker;

private:
    void SetUpControls();
    void OnPointerLeft(CWinControl* component);
    ContentRowOptions ReadRowOptions() const;

    CContentMatcher m_matcher;
};

// The tag-path format help the panel shows.
const CWString& ContentTagFormatHelp();
