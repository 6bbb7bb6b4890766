#pragma once
// Rename function 10, "时间": every new name comes from a time template
// whose variables ("[年]", "[月]" ... "[英文星期]", "[文件名]") take the
// parts of the row file's creation, write or access time, or of the
// computer's clock. The computation is ApplyTimeRule (RuleLogic_Time.h).

#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_Time.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

#include <array>

class rg_WenJianGaiMingShiJianLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingShiJianLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingShiJianLei")

public:
    rg_WenJianGaiMingShiJianLei();
    ~rg_WenJianGaiMingShiJianLei() override;

    // The base part, the controls' settings, then the working fields.
    void CopyFrom(const rg_WenJianGaiMingShiJianLei& other);
    // A panel equals only itself.
    bool Equals(const CBaseObject* other) const override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    // TimeTemplate and HasFileName from the template box.
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void FinishRule() override { m_entries.Forget(); }
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // The new name of one row (ApplyRule's work).
    void BuildNewName(rg_WenJianGaiMingChuanCanLei& record);
    // "[" + the button's caption + "]" at the template's caret; 1 when the
    // sender is one of the insert buttons.
    std::int32_t InsertVariable(const CBaseObject* sender);
    // "对齐补零" is drawn disabled while "中文格式" is on.
    void UpdateZeroFillState();

    // Controls.
    rg_QiaolunAnNiu1 FileNameButton;              // "文件名"
    rg_QiaolunXuanZhongKuang1 ChineseFormatCheck; // "中文格式"
    rg_QiaolunXuanZhongKuang1 ZeroFillCheck;      // "对齐补零"
    rg_QiaolunZuGeKuang1 TimeSourceCombo;         // "时间来源"
    // "英文星期", "星期", "周", "季", "秒", "分", "时", "日", "月", "年".
    std::array<rg_QiaolunAnNiu1, 10> VariableButtons;
    rg_QiaolunZuGeKuang1 TimeTemplateCombo; // "时间组合"
    // Working fields, written by PrepareRule.
    CWString TimeTemplate;
    std::int32_t HasFileName = 0;

private:
    void SetUpControls();
    std::int32_t OnCheckClicked(const CBaseObject* sender);

    // The run's rows looked at through their listed folders.
    ListedEntryLook m_entries;
};
