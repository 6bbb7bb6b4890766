/*
 * Panel for rename function 4. A locating group (direction, locate mode, target text, ignore-case
 * option) finds a target. A side list and a count say what to delete beside it, and a replacement
 * text goes in the deleted part's place. A change to any control asks the page for a live preview.
 * PrepareRule copies the texts and the chosen side into Working once per run. ApplyRule reads the
 * direction, mode and case states again for each row before ApplyDeleteRule does the work.
 */
#include "rename/rg_WenJianGaiMingShanChuLei.h"

#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/RuleTexts.h"
#include "rename/detail/PanelControls.h"

using namespace rename_detail;

rg_WenJianGaiMingShanChuLei::rg_WenJianGaiMingShanChuLei() {
    Title = CWString(FindRenameRule(RenameDelete)->Title);
    SetUpControls();
}

rg_WenJianGaiMingShanChuLei::~rg_WenJianGaiMingShanChuLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingShanChuLei::SetUpControls() {
    SetUpTextBox(ReplacementField, u"删除部分替换为");
    // The count list starts at item 0 of kDeleteCountItems. Its tooltips tell the user that a
    // count of 0 deletes all.
    SetUpTextBox(CountField, u"数量", kDeleteCountItems, 0);
    CountField.SetTooltip(CWString(u"删除数量，填0删除全部"));
    CountField.EditBox.SetTooltip(CWString(u"删除次数，填0删除全部"));
    // The side list starts at DeleteLeftOfTarget until saved settings replace it.
    SetUpListBox(SideBox, u"删除", kDeleteSideItems, DeleteLeftOfTarget);
    // The four locating controls are set up together by the rename_detail helper, not one by one
    // here.
    SetUpLocatingGroup(DirectionBox, LocateModeBox, LocateTextBox, CaseOption);
    AddOwnControls(ReplacementField, CountField, SideBox, LocateModeBox, DirectionBox, CaseOption, LocateTextBox);
}

void rg_WenJianGaiMingShanChuLei::CopyFrom(const rg_WenJianGaiMingShanChuLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    CountField.CopyFrom(other.CountField);
    CaseOption.CopyFrom(other.CaseOption);
    ReplacementField.CopyFrom(other.ReplacementField);
    SideBox.CopyFrom(other.SideBox);
    LocateModeBox.CopyFrom(other.LocateModeBox);
    DirectionBox.CopyFrom(other.DirectionBox);
    LocateTextBox.CopyFrom(other.LocateTextBox);
    Working = other.Working;
}

bool rg_WenJianGaiMingShanChuLei::Equals(const CBaseObject* other) const {
    // A panel equals only itself, its working fields then trivially equal.
    return other == this;
}

int rg_WenJianGaiMingShanChuLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameDelete)->DesignedWidth);
}

int rg_WenJianGaiMingShanChuLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameDelete)->DesignedHeight);
}

void rg_WenJianGaiMingShanChuLei::CreateControls() {
    BindEvents();
    // Ids 101 to 107 follow this creation order, not the order in which the fields are declared.
    CreateChildAtDesign(ReplacementField, *this, 11, 56, 591, 26, 101);
    CreateChildAtDesign(CountField, *this, 617, 15, 107, 26, 102);
    CreateChildAtDesign(SideBox, *this, 473, 15, 129, 26, 103);
    CreateChildAtDesign(LocateModeBox, *this, 96, 15, 117, 26, 104);
    CreateChildAtDesign(DirectionBox, *this, 11, 15, 75, 26, 105);
    CreateChildAtDesign(CaseOption, *this, 617, 56, 112, 26, 106);
    CreateChildAtDesign(LocateTextBox, *this, 213, 15, 245, 26, 107);
}

void rg_WenJianGaiMingShanChuLei::BindEvents() {
    BindLivePreview(CountField.TextChanged);
    BindLivePreview(ReplacementField.TextChanged);
    BindLivePreview(DirectionBox.SelectionChanged);
    BindLivePreview(LocateModeBox.SelectionChanged);
    BindLivePreview(SideBox.SelectionChanged);
    BindLivePreview(LocateTextBox.ContentChanged);
    // LocateTextBox is an rg_edit_box rather than a combo like the other controls. It reports
    // through ContentChanged and gets AttachListener once that event is bound.
    LocateTextBox.AttachListener();
    BindLivePreview(CaseOption.Clicked);
}

std::int32_t rg_WenJianGaiMingShanChuLei::PrepareRule(std::int32_t) {
    PrepareLocatingFrom(Working.Location, LocateModeBox, LocateTextBox);
    Working.DeletedPartReplacement = ReplacementField.GetDisplayedText();
    Working.DeleteSide = SelectedItem(SideBox);
    // The count text is read once per run into DeleteCount, with the rule's label passed along to
    // ReadRuleCount.
    Working.DeleteCount = ReadRuleCount(CountField.GetDisplayedText(), u"删除");
    return 0;
}

std::int32_t rg_WenJianGaiMingShanChuLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    // For each row, the direction, mode and case states are read fresh into Working.Location. The
    // located text set by PrepareLocatingFrom is kept from PrepareRule.
    ReadLocatingStates(Working.Location, DirectionBox, LocateModeBox, CaseOption);
    return ApplyDeleteRule(Working, record);
}

void rg_WenJianGaiMingShanChuLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    // The locating controls are bound by a shared helper. The side list stores its selected item,
    // while the count and replacement boxes store their text.
    BindLocatingSettings(DirectionBox, LocateModeBox, LocateTextBox);
    SettingsStore.BindComboBox(SideBox, CWString(u"删除"), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
    SettingsStore.BindComboBox(CountField, CWString(u"数量"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindCheckBox(CaseOption, CWString(u"忽略大小写"));
    SettingsStore.BindComboBox(ReplacementField, CWString(u"删除部分替换为"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
}
