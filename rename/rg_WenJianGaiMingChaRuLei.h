#pragma once
// Rename function 5, "插入": inserts a text beside a located target, or at
// the front or end when the target is not in the name, then limits the
// name's length. The computation is ApplyInsertRule (RuleLogic_Insert.h).

#include "base/ui/rg_edit_box.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "rename/RuleLogic_Insert.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"

class rg_WenJianGaiMingChaRuLei : public rg_QiaolunJieMianDouXieLei {
    RG_OBJECT(rg_WenJianGaiMingChaRuLei, rg_QiaolunJieMianDouXieLei, u"rg_tarsk_app::rg_WenJianGaiMingChaRuLei")

public:
    rg_WenJianGaiMingChaRuLei();
    ~rg_WenJianGaiMingChaRuLei() override;

    void CopyFrom(const rg_WenJianGaiMingChaRuLei& other);
    bool Equals(const CBaseObject* other) const override { return other == this; }

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;
    std::int32_t PrepareRule(std::int32_t unused) override;
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override;
    void ReadWriteSettings(std::int32_t mode, std::int32_t unused) override;

    // Disables the truncation side while the length field reads below 1.
    void UpdateInsertControls();

    // Controls.
    rg_QiaolunXuanZhongKuang1 EdgeOption; // "超出插头尾"
    rg_QiaolunXuanZhongKuang1 CaseOption; // "忽略大小写"
    rg_QiaolunZuGeKuang1 TruncationBox;   // "截断"
    rg_QiaolunZuGeKuang1 LengthField;     // "控制文件名字数"
    rg_QiaolunZuGeKuang1 InsertTextField; // "插入的文字"
    rg_QiaolunZuGeKuang1 SideBox;         // "插入"
    rg_QiaolunZuGeKuang1 LocateModeBox;   // "定位目标"
    rg_QiaolunZuGeKuang1 DirectionBox;    // "从"
    rg_edit_box LocateTextBox;
    // Working fields, written by PrepareRule (edge option and truncation per row).
    InsertRuleSettings Working;

private:
    void SetUpControls();
    std::int32_t OnLengthEdited();
};
