/*
 * Builds the panel of the extract rule and runs it row by row. The constructor fills the list and
 * text controls, CreateControls places them, and ReadWriteSettings binds them to the settings
 * store. A run calls PrepareRule once, which copies the position, the left and right texts and the
 * count into Working. ApplyRule then runs for each row: it rereads the direction and extent
 * choices and passes Working and the record to ApplyExtractRule.
 */
#include "rename/rg_WenJianGaiMingDiQuLei.h"

#include "base/NumberText.h"
#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/RuleTexts.h"
#include "rename/TargetLocating.h"
#include "rename/detail/PanelControls.h"

using namespace rename_detail;

rg_WenJianGaiMingDiQuLei::rg_WenJianGaiMingDiQuLei() {
    // The title comes from the RenameExtract entry of the rule table, which also gives the
    // designed size.
    Title = CWString(FindRenameRule(RenameExtract)->Title);
    SetUpControls();
}

rg_WenJianGaiMingDiQuLei::~rg_WenJianGaiMingDiQuLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingDiQuLei::SetUpControls() {
    SetUpListBox(ExtentBox, u"提取方向", kExtentItems, ExtentAuto);
    ExtentBox.SetTooltip(CWString(u"自动就是根据定位方向来决定左右"));
    SetUpTextBox(RightTextField, u"右边插入文字");
    SetUpTextBox(LeftTextField, u"左边插入文字");
    // The count list starts at index 0. Its tooltip says a count of 0 extracts everything.
    SetUpTextBox(CountField, u"提取字数", kExtractCountItems, 0);
    CountField.SetTooltip(CWString(u"提取字数，填0提取全部"));
    // The hint is set on the box and on its edit part alike.
    CountField.EditBox.SetTooltip(CWString(u"提取字数，填0提取全部"));
    SetUpTextBox(PositionField, u"位置");
    SetUpListBox(DirectionBox, u"从", kDirectionItems, LocateForward);
    AddOwnControls(ExtentBox, RightTextField, LeftTextField, CountField, PositionField, DirectionBox);
}

void rg_WenJianGaiMingDiQuLei::CopyFrom(const rg_WenJianGaiMingDiQuLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    CountField.CopyFrom(other.CountField);
    ExtentBox.CopyFrom(other.ExtentBox);
    RightTextField.CopyFrom(other.RightTextField);
    LeftTextField.CopyFrom(other.LeftTextField);
    PositionField.CopyFrom(other.PositionField);
    DirectionBox.CopyFrom(other.DirectionBox);
    Working = other.Working;
}

int rg_WenJianGaiMingDiQuLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameExtract)->DesignedWidth);
}

int rg_WenJianGaiMingDiQuLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameExtract)->DesignedHeight);
}

void rg_WenJianGaiMingDiQuLei::CreateControls() {
    // Events are bound before any child is created, and the children get 101 to 106 in this order.
    BindEvents();
    CreateChildAtDesign(ExtentBox, *this, 585, 16, 139, 26, 101);
    CreateChildAtDesign(RightTextField, *this, 373, 56, 351, 26, 102);
    CreateChildAtDesign(LeftTextField, *this, 11, 56, 351, 26, 103);
    CreateChildAtDesign(CountField, *this, 373, 16, 203, 26, 104);
    CreateChildAtDesign(PositionField, *this, 128, 16, 235, 26, 105);
    CreateChildAtDesign(DirectionBox, *this, 11, 15, 106, 26, 106);
}

void rg_WenJianGaiMingDiQuLei::BindEvents() {
    BindLivePreview(PositionField.TextChanged);
    BindLivePreview(CountField.TextChanged);
    BindLivePreview(LeftTextField.TextChanged);
    BindLivePreview(RightTextField.TextChanged);
    BindLivePreview(DirectionBox.SelectionChanged);
    BindLivePreview(ExtentBox.SelectionChanged);
}

std::int32_t rg_WenJianGaiMingDiQuLei::PrepareRule(std::int32_t) {
    // The position is read with TextToInt, while the count goes through ReadRuleCount with the
    // label "提取".
    Working.ExtractPosition = TextToInt(PositionField.GetDisplayedText().View());
    Working.LeftText = LeftTextField.GetDisplayedText();
    Working.RightText = RightTextField.GetDisplayedText();
    Working.ExtractCount = ReadRuleCount(CountField.GetDisplayedText(), u"提取");
    // The argument is ignored and the result is always 0.
    return 0;
}

std::int32_t rg_WenJianGaiMingDiQuLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    // Direction and extent are read again for every row, so changing them during a run takes
    // effect from the next row.
    Working.Direction = SelectedItem(DirectionBox);
    Working.Extent = SelectedItem(ExtentBox);
    return ApplyExtractRule(Working, record);
}

void rg_WenJianGaiMingDiQuLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    // The base settings are handled first, then each control is bound under its label, either by
    // list index or by text.
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    SettingsStore.BindComboBox(DirectionBox, CWString(u"从"), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
    SettingsStore.BindComboBox(PositionField, CWString(u"位置"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(CountField, CWString(u"提取字数"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(LeftTextField, CWString(u"左边插入文字"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(RightTextField, CWString(u"右边插入文字"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(ExtentBox, CWString(u"提取方向"), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
}
