#pragma once
// Rename function 0, "编号": numbers the rows from a start value by a step,
// as digits, letters or Chinese numerals, before or after the row's name or a
// name template with file and reference variables. The computation is
// ApplyNumberingRule (RuleLogic_Numbering.h).

#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_Numbering.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"
#include "rename/rg_YinYongBianLiangCaiChanLei.h"

class rg_WenJianGaiMingBianHaoLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingBianHaoLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingBianHaoLei")

public:
    rg_WenJianGaiMingBianHaoLei();
    ~rg_WenJianGaiMingBianHaoLei() override;

    // The base part, the controls' settings, the working fields and word
    // groups; the variable menu is shared.
    void CopyFrom(const rg_WenJianGaiMingBianHaoLei& other);
    // A panel equals only itself.
    bool Equals(const CBaseObject* other) const override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void FinishRule() override { m_entries.Forget(); }
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Enables the zero-padding, start, step, type and separator fields by
    // the chosen position and number type.
    void UpdateNumberingControls();
    // A command of the variable menu: inserts a variable at the template's
    // caret or edits a word group. 1 for every id of the menu, else 0.
    std::int32_t OnVariableMenuPick(std::int32_t commandId);
    // Stores an edited word group (kEditRandomWordGroupId or
    // kEditSequentialWordGroupId) in its value file at once.
    void SetWordGroup(std::int32_t commandId, const CWString& text);

    // The row limit of a live preview for the template of the last
    // PrepareRule: 10 when its variables read whole files, else 100.
    std::int32_t LivePreviewRowLimit() const;

    // Controls, in declared order.
    rg_QiaolunAnNiu1 VariableButton;
    rg_QiaolunZuGeKuang1 PositionCombo;       // "编号位于"
    rg_QiaolunZuGeKuang1 StartCombo;          // "起始编号"
    rg_QiaolunZuGeKuang1 TemplateCombo;       // "文件名"
    rg_QiaolunZuGeKuang1 SeparatorCombo;      // "编号间隔"
    rg_QiaolunXuanZhongKuang1 PerFolderCheck; // "目录独立"
    rg_QiaolunZuGeKuang1 NumberTypeCombo;     // "编号类型"
    rg_QiaolunZuGeKuang1 ZeroPadCombo;        // "编号补零"
    rg_QiaolunZuGeKuang1 StepCombo;           // "递进值"
    // Working fields, written by PrepareRule.
    NumberingRuleSettings Working;
    // The word groups as the user typed them.
    CWString RandomWordGroup;
    CWString SequentialWordGroup;
    rg_YinYongBianLiangCaiChanLei VariableMenu;

private:
    void SetUpControls();
    std::int32_t OnListChoice(CBaseObject* sender);
    void PopUpVariableMenu();

    // The run's rows looked at through their listed folders.
    ListedEntryLook m_entries;
};
