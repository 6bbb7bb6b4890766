/*
 * A rename panel that replaces "|"-separated texts in each name. The constructor sets up its six
 * controls, CreateControls binds events before placing them, and ReadWriteSettings stores them
 * under their labels. Edits, mode picks and check-box clicks ask for a live preview. PrepareRule
 * turns the find, replacement and count texts into Working once per run. ApplyRule then passes
 * Working, along with the case, empty-takes-first and mode choices read for each row, to
 * ApplyReplaceRule and returns its result.
 */
#include "rename/rg_WenJianGaiMingTiHuanLei.h"

#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/detail/PanelControls.h"

using namespace rename_detail;

namespace {

constexpr std::u16string_view kModeTooltip =
    u"当使用 | "
    u"隔开多项替换时：【逐项查找】就会每查找一项就会替换一项。【全部定位】找出所有项位置再对应替换，也是极速模式。";
constexpr std::u16string_view kItemsHint = u"使用 | 隔开多项文字";
constexpr std::u16string_view kEmptyTakesFirstTooltip = u"使用 | "
                                                        u"隔开多项【替换成文字】，如果与【要替换文字】对应的项是空的文"
                                                        u"字，是否使用第一项的文字代替，如果不代替就是替换为空。";

// The hint goes on the box, on its inner edit box and as the empty edit's cue banner, so it shows
// whichever part the pointer is over.
void SetUpItemsField(rg_QiaolunZuGeKuang1& box, std::u16string_view label) {
    SetUpTextBox(box, label);
    const CWString hint(kItemsHint);
    box.SetTooltip(hint);
    box.EditBox.SetTooltip(hint);
    box.EditBox.SetCueBanner(hint);
}

} // namespace

rg_WenJianGaiMingTiHuanLei::rg_WenJianGaiMingTiHuanLei() {
    Title = CWString(FindRenameRule(RenameReplace)->Title);
    SetUpControls();
}

rg_WenJianGaiMingTiHuanLei::~rg_WenJianGaiMingTiHuanLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingTiHuanLei::SetUpControls() {
    // The mode list starts at ReplaceItemByItem, and both check boxes below start ticked.
    SetUpListBox(ModeBox, u"模式", kReplaceModeItems, ReplaceItemByItem);
    ModeBox.SetTooltip(CWString(kModeTooltip));
    SetUpItemsField(ReplacementField, u"替换成文字");
    SetUpItemsField(FindField, u"要替换文字");
    SetUpTextBox(CountField, u"次数", kReplaceCountItems, 0);
    CountField.SetTooltip(CWString(u"替换次数，填0替换全部"));
    SetUpCheckBox(EmptyTakesFirstOption, u"空项用首项", true, kEmptyTakesFirstTooltip);
    SetUpCheckBox(CaseOption, u"忽略大小写", true);
    AddOwnControls(ModeBox, ReplacementField, FindField, CountField, EmptyTakesFirstOption, CaseOption);
}

void rg_WenJianGaiMingTiHuanLei::CopyFrom(const rg_WenJianGaiMingTiHuanLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    ModeBox.CopyFrom(other.ModeBox);
    ReplacementField.CopyFrom(other.ReplacementField);
    FindField.CopyFrom(other.FindField);
    CountField.CopyFrom(other.CountField);
    EmptyTakesFirstOption.CopyFrom(other.EmptyTakesFirstOption);
    CaseOption.CopyFrom(other.CaseOption);
    // Working is copied too, so the copy holds the source's last prepared items and count.
    Working = other.Working;
}

bool rg_WenJianGaiMingTiHuanLei::Equals(const CBaseObject* other) const {
    // The controls compare by identity: a panel equals only itself.
    return other == this;
}

int rg_WenJianGaiMingTiHuanLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameReplace)->DesignedWidth);
}

int rg_WenJianGaiMingTiHuanLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameReplace)->DesignedHeight);
}

void rg_WenJianGaiMingTiHuanLei::CreateControls() {
    BindEvents();
    // Ids follow declared order, not screen order. The find field, id 103, is the top row at y 15,
    // and the replacement field, id 102, sits below it at y 56.
    CreateChildAtDesign(ModeBox, *this, 613, 15, 113, 26, 101);
    CreateChildAtDesign(ReplacementField, *this, 11, 56, 469, 26, 102);
    CreateChildAtDesign(FindField, *this, 11, 15, 469, 26, 103);
    CreateChildAtDesign(CountField, *this, 491, 15, 111, 26, 104);
    CreateChildAtDesign(EmptyTakesFirstOption, *this, 613, 56, 117, 26, 105);
    CreateChildAtDesign(CaseOption, *this, 491, 56, 117, 26, 106);
}

void rg_WenJianGaiMingTiHuanLei::BindEvents() {
    BindLivePreview(ModeBox.SelectionChanged);
    BindLivePreview(FindField.TextChanged);
    BindLivePreview(ReplacementField.TextChanged);
    BindLivePreview(CountField.TextChanged);
    BindLivePreview(CaseOption.Clicked);
    BindLivePreview(EmptyTakesFirstOption.Clicked);
    // A pick from an editable box changes its text, which asks already; the
    // mode box has no text of its own to edit.
    const auto ignore = [](CBaseObject*, CBaseObject*, std::intptr_t, auto...) -> int { return 0; };
    // The trailing auto... lets the one handler fit both the pick signature, which carries an
    // index and text, and the plain text-change signature. Each of these bindings just returns 0.
    FindField.SelectionChanged.Bind(ignore, Receiver());
    ReplacementField.SelectionChanged.Bind(ignore, Receiver());
    CountField.SelectionChanged.Bind(ignore, Receiver());
    ModeBox.TextChanged.Bind(ignore, Receiver());
}

std::int32_t rg_WenJianGaiMingTiHuanLei::PrepareRule(std::int32_t) {
    // Displayed texts are used, so typed values count. The count is passed as text and
    // PrepareReplaceRule turns it into Working's count.
    PrepareReplaceRule(Working, FindField.GetDisplayedText(), ReplacementField.GetDisplayedText(),
                       CountField.GetDisplayedText());
    return 0;
}

std::int32_t rg_WenJianGaiMingTiHuanLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    // Unlike the time, wildcard and regex panels, this one returns the rule's result to the
    // caller. The options are read for each row, so a change during a run applies from the next
    // row.
    return ApplyReplaceRule(Working, IsTicked(CaseOption), IsTicked(EmptyTakesFirstOption), SelectedItem(ModeBox),
                            record);
}

void rg_WenJianGaiMingTiHuanLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    // Base settings come first. Find and replacement are stored as text, count as text, the mode
    // as its selected index and the two options as ticks, each under its label.
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    SettingsStore.BindComboBox(FindField, CWString(u"要替换文字"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText, true);
    SettingsStore.BindComboBox(ReplacementField, CWString(u"替换成文字"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText,
                               true);
    SettingsStore.BindComboBox(CountField, CWString(u"次数"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(ModeBox, CWString(u"模式"), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
    SettingsStore.BindCheckBox(EmptyTakesFirstOption, CWString(u"空项用首项"));
    SettingsStore.BindCheckBox(CaseOption, CWString(u"忽略大小写"));
}
