/*
 * The numbering rule's panel. The constructor fills in the controls' items, defaults and tooltips
 * and registers them as own controls; CreateControls binds the events and then places each child
 * window. PrepareRule copies every control's value into NumberingRuleInputs, and
 * PrepareNumberingRule turns that into Working; for each row, ApplyNumberingRule reads Working and
 * m_entries. Controls load and save through the settings store. The two word groups live in their
 * own files: they are read only when settings load and written only when edited from the variable
 * menu.
 */
#include "rename/rg_WenJianGaiMingBianHaoLei.h"

#include "controls/IconResources.h"

#include "base/InputState.h"
#include "base/ui/Dialogs.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Resources.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "rename/NumberingFileVariables.h"
#include "rename/RenameRules.h"
#include "rename/detail/PanelControls.h"

using namespace rename_detail;

namespace {

constexpr int kVariableIconResource = 510;
constexpr int kVariableIconSize = 18;
constexpr std::u16string_view kZeroPadHint = u"编号类型为数字时才能设置补零";
constexpr std::u16string_view kTemplateHint = u"可引用 [文件名]、[文件夹名]、[父文件夹名]等，留空则只有编号";
constexpr std::u16string_view kRandomWordGroupKey = u"随机词组";
constexpr std::u16string_view kSequentialWordGroupKey = u"顺序词组";

} // namespace

rg_WenJianGaiMingBianHaoLei::rg_WenJianGaiMingBianHaoLei() {
    // The title from the rules table also becomes the settings section that ReadWriteSettings
    // points the store at.
    Title = CWString(FindRenameRule(RenameNumbering)->Title);
    SetUpControls();
}

rg_WenJianGaiMingBianHaoLei::~rg_WenJianGaiMingBianHaoLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingBianHaoLei::SetUpControls() {
    VariableButton.NormalPictureSource = IconResourceBytes(kVariableIconResource);
    VariableButton.IconWidth = kVariableIconSize;
    VariableButton.IconHeight = kVariableIconSize;
    VariableButton.SetTooltip(CWString(u"弹出可引用的变量列表，点击插入"));

    // By default the number goes on the right, and position 无 means no number at all.
    SetUpListBox(PositionCombo, u"编号位于", u"左边\r\n右边\r\n无", NumberOnRight);
    PositionCombo.SetTooltip(
        CWString(u"编号在文件名的左边还是右边，为无时没有编号，使用自定义组合为新文件名。文件名为空时本参数没意义"));

    SetUpTextBox(StartCombo, u"起始编号");
    StartCombo.SelectByText(CWString(u"1"));

    SetUpTextBox(TemplateCombo, u"文件名", u"[文件名]\r\n[文件夹名]\r\n[父文件夹名]\r\n[根文件夹名]\r\n[扩展名]", -1);
    // SetUpTextBox gives a box with items an arrow; setting NoArrow afterwards hides it but keeps
    // the variable items.
    TemplateCombo.NoArrow = 1;
    TemplateCombo.SetTooltip(CWString(kTemplateHint));
    TemplateCombo.EditBox.SetCueBanner(CWString(kTemplateHint));

    SetUpTextBox(SeparatorCombo, u"编号间隔", u".\r\n、\r\n_\r\n-", -1);
    // As with the template, the separator items stay but the arrow is hidden.
    SeparatorCombo.NoArrow = 1;

    SetUpCheckBox(PerFolderCheck, u"目录独立", false,
                  u"每个目录下独立编号，如果你同时读入了不同目录的文件，是否对每个目录下的文件使用独立编号（即每个目录"
                  u"都重新使用起始编号）");

    SetUpListBox(NumberTypeCombo, u"编号类型", u"数字\r\n小写字母\r\n大写字母\r\n简体数字\r\n繁体数字", NumberAsDigits);
    NumberTypeCombo.SetTooltip(CWString(kZeroPadHint));
    SetUpListBox(ZeroPadCombo, u"编号补零",
                 u"无\r\n自动\r\n1个\r\n2个\r\n3个\r\n4个\r\n5个\r\n6个\r\n7个\r\n8个\r\n9个", ZeroPadAuto);
    ZeroPadCombo.SetTooltip(CWString(kZeroPadHint));

    SetUpTextBox(StepCombo, u"递进值");
    StepCombo.SelectByText(CWString(u"1"));

    // Only the controls registered here can start a live preview; RequestLivePreview ignores every
    // other sender.
    AddOwnControls(VariableButton, PositionCombo, StartCombo, TemplateCombo, SeparatorCombo, PerFolderCheck,
                   NumberTypeCombo, ZeroPadCombo, StepCombo);
}

void rg_WenJianGaiMingBianHaoLei::CopyFrom(const rg_WenJianGaiMingBianHaoLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    VariableButton.CopyFrom(other.VariableButton);
    PositionCombo.CopyFrom(other.PositionCombo);
    StartCombo.CopyFrom(other.StartCombo);
    TemplateCombo.CopyFrom(other.TemplateCombo);
    SeparatorCombo.CopyFrom(other.SeparatorCombo);
    PerFolderCheck.CopyFrom(other.PerFolderCheck);
    NumberTypeCombo.CopyFrom(other.NumberTypeCombo);
    ZeroPadCombo.CopyFrom(other.ZeroPadCombo);
    StepCombo.CopyFrom(other.StepCombo);
    Working = other.Working;
    RandomWordGroup = other.RandomWordGroup;
    SequentialWordGroup = other.SequentialWordGroup;
    VariableMenu.CopyFrom(other.VariableMenu);
}

bool rg_WenJianGaiMingBianHaoLei::Equals(const CBaseObject* other) const {
    // The controls compare by identity: a panel equals only itself.
    return other == this;
}

int rg_WenJianGaiMingBianHaoLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameNumbering)->DesignedWidth);
}

int rg_WenJianGaiMingBianHaoLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameNumbering)->DesignedHeight);
}

void rg_WenJianGaiMingBianHaoLei::CreateControls() {
    // The events are bound before any child window is created.
    BindEvents();
    CreateChildAtDesign(VariableButton, *this, 576, 56, 32, 26, 101);
    CreateChildAtDesign(PositionCombo, *this, 619, 56, 112, 26, 102);
    CreateChildAtDesign(StartCombo, *this, 11, 15, 117, 26, 103);
    CreateChildAtDesign(TemplateCombo, *this, 11, 56, 568, 26, 104);
    CreateChildAtDesign(SeparatorCombo, *this, 523, 16, 107, 26, 105);
    CreateChildAtDesign(PerFolderCheck, *this, 645, 16, 96, 26, 106);
    CreateChildAtDesign(NumberTypeCombo, *this, 364, 16, 150, 26, 107);
    CreateChildAtDesign(ZeroPadCombo, *this, 232, 16, 123, 26, 108);
    CreateChildAtDesign(StepCombo, *this, 132, 16, 91, 26, 109);
}

void rg_WenJianGaiMingBianHaoLei::BindEvents() {
    // Only the four editable boxes preview on a text change. The list-only boxes reach the preview
    // through onChoice instead.
    const auto onText = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) -> int {
        auto* panel = static_cast<rg_WenJianGaiMingBianHaoLei*>(owner);
        if (sender == &panel->StartCombo || sender == &panel->TemplateCombo || sender == &panel->SeparatorCombo ||
            sender == &panel->StepCombo) {
            return panel->RequestLivePreview(sender);
        }
        return 0;
    };
    const auto onChoice = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, const CWString&) -> int {
        // OnListChoice acts only for the three list-only boxes, so a selection in an editable
        // box's drop-down adds no second preview here.
        return static_cast<rg_WenJianGaiMingBianHaoLei*>(owner)->OnListChoice(sender);
    };
    for (rg_QiaolunZuGeKuang1* box :
         {&PositionCombo, &StartCombo, &TemplateCombo, &SeparatorCombo, &NumberTypeCombo, &ZeroPadCombo, &StepCombo}) {
        box->TextChanged.Bind(onText, Receiver());
        box->SelectionChanged.Bind(onChoice, Receiver());
    }
    // The check box has no text or selection events; its click previews directly.
    BindLivePreview(PerFolderCheck.Clicked);
    VariableButton.Clicked.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) -> int {
            static_cast<rg_WenJianGaiMingBianHaoLei*>(owner)->PopUpVariableMenu();
            return 0;
        },
        Receiver());
    MenuCommand.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, rg_CaiChanLei*, int, int commandId) -> int {
            return static_cast<rg_WenJianGaiMingBianHaoLei*>(owner)->OnVariableMenuPick(commandId);
        },
        Receiver());
    AttachListener();
}

std::int32_t rg_WenJianGaiMingBianHaoLei::OnListChoice(CBaseObject* sender) {
    if (sender != &PositionCombo && sender != &NumberTypeCombo && sender != &ZeroPadCombo) {
        return 0;
    }
    // The enabled states are updated first, then the preview is requested.
    UpdateNumberingControls();
    return RequestLivePreview(sender);
}

std::int32_t rg_WenJianGaiMingBianHaoLei::PrepareRule(std::int32_t) {
    NumberingRuleInputs inputs;
    inputs.StartText = StartCombo.GetDisplayedText();
    inputs.StepText = StepCombo.GetDisplayedText();
    inputs.ZeroPadIndex = SelectedItem(ZeroPadCombo);
    inputs.NumberType = SelectedItem(NumberTypeCombo);
    inputs.Separator = SeparatorCombo.GetDisplayedText();
    inputs.PerFolder = IsTicked(PerFolderCheck);
    inputs.Template = TemplateCombo.GetDisplayedText();
    inputs.Position = SelectedItem(PositionCombo);
    inputs.RandomWordGroup = RandomWordGroup;
    inputs.SequentialWordGroup = SequentialWordGroup;
    // Working is rebuilt from the current inputs, then m_entries forgets what earlier rows left,
    // so each run starts fresh.
    PrepareNumberingRule(Working, inputs);
    m_entries.Forget();
    return 0;
}

std::int32_t rg_WenJianGaiMingBianHaoLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    CWString problem;
    const std::int32_t result = ApplyNumberingRule(Working, record, &problem, &m_entries);
    // Set for every row, even when empty, so NameRow reports this row's reason and never an older
    // one.
    SetRowProblem(problem);
    return result;
}

void rg_WenJianGaiMingBianHaoLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    // The base points the store at Title and sets the mode before any control here binds.
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    using Binder = rg_QiaolunMFCZuJianPeiZhiLei;
    SettingsStore.BindComboBox(StartCombo, CWString(u"起始编号"), Binder::ComboText);
    SettingsStore.BindComboBox(StepCombo, CWString(u"递进值"), Binder::ComboText);
    SettingsStore.BindComboBox(ZeroPadCombo, CWString(u"编号补零"), Binder::ComboSelection);
    SettingsStore.BindComboBox(NumberTypeCombo, CWString(u"编号类型"), Binder::ComboSelection);
    SettingsStore.BindComboBox(SeparatorCombo, CWString(u"编号间隔"), Binder::ComboText);
    SettingsStore.BindComboBox(TemplateCombo, CWString(u"文件名"), Binder::ComboText);
    SettingsStore.BindCheckBox(PerFolderCheck, CWString(u"目录独立"));
    SettingsStore.BindComboBox(PositionCombo, CWString(u"编号位于"), Binder::ComboSelection);
    // In save mode, binding the controls is all there is to do.
    if (mode != Binder::ModeLoad) {
        // The word groups are written when they are edited, not here.
        return;
    }
    CWString text;
    // The current group is passed as the default, so a missing file keeps it; the text read then
    // replaces the field.
    SettingsStore.GetOwnFileText(text, CWString(kRandomWordGroupKey), RandomWordGroup);
    RandomWordGroup = text;
    SettingsStore.GetOwnFileText(text, CWString(kSequentialWordGroupKey), SequentialWordGroup);
    SequentialWordGroup = text;
    // Once loaded, the enabled states match the loaded position, number type and zero-pad choices.
    UpdateNumberingControls();
}

void rg_WenJianGaiMingBianHaoLei::UpdateNumberingControls() {
    const bool noNumber = SelectedItem(PositionCombo) == NumberNowhere;
    // Zero padding is enabled only for digits with a number shown. For example, 右边 with 小写字母
    // disables only the zero-pad box, while 无 also disables start, step, type, separator and the
    // per-folder box.
    ZeroPadCombo.SetDisabled(!(SelectedItem(NumberTypeCombo) == NumberAsDigits && !noNumber));
    for (rg_QiaolunZuGeKuang1* box : {&StartCombo, &StepCombo, &NumberTypeCombo, &SeparatorCombo}) {
        box->SetDisabled(noNumber);
    }
    PerFolderCheck.State = noNumber ? rg_QiaolunAnNiu1::StateDisabled : rg_QiaolunAnNiu1::StateNormal;
    PerFolderCheck.Redraw();
}

void rg_WenJianGaiMingBianHaoLei::PopUpVariableMenu() {
    VariableMenu.EnsureMenu();
    // EnsureMenu runs even when there is no window, but the menu pops up only when there is one.
    if (!HasWindow()) {
        return;
    }
    // The platform menu hands its command to this window's MenuCommand.
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    VariableMenu.TrackPopup(0, cursor.x + 3, cursor.y + 3, this);
}

std::int32_t rg_WenJianGaiMingBianHaoLei::OnVariableMenuPick(std::int32_t commandId) {
    // Command ids outside the variable menu's range are not this menu's; returning 0 leaves them
    // unhandled.
    if (commandId < kVariableMenuFirstId || commandId > kVariableMenuLastId) {
        return 0;
    }
    const CWString caption = VariableMenu.GetCaption(commandId);
    // A caption starting with "[" is a variable. It replaces the template's selection, and focus
    // returns so typing can go on.
    if (caption.StartsWith(u"[")) {
        TemplateCombo.ReplaceSelection(caption);
        TemplateCombo.EditBox.SetFocus();
        return 1;
    }
    if (commandId == kEditRandomWordGroupId || commandId == kEditSequentialWordGroupId) {
        const bool random = commandId == kEditRandomWordGroupId;
        CWString entered;
        // The input box starts with the current group. Only a nonzero result stores what was
        // entered, so cancelling leaves the group as it was.
        if (ShowInputBox(random ? RandomWordGroup : SequentialWordGroup,
                         CWString(random ? u"输入随机词组，一行一个关键词：" : u"输入顺序词组，一行一个关键词："),
                         CWString(), &entered) != 0) {
            SetWordGroup(commandId, entered);
        }
    }
    // Any id in range counts as handled, even when the input box was cancelled.
    return 1;
}

void rg_WenJianGaiMingBianHaoLei::SetWordGroup(std::int32_t commandId, const CWString& text) {
    const bool random = commandId == kEditRandomWordGroupId;
    // Any other command id changes nothing.
    if (!random && commandId != kEditSequentialWordGroupId) {
        return;
    }
    (random ? RandomWordGroup : SequentialWordGroup) = text;
    // Only the section and the mode: no control is bound here.
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(rg_QiaolunMFCZuJianPeiZhiLei::ModeSave, 0);
    // A result of 0 means the file was not written, while the field in memory has already changed.
    if (SettingsStore.SetOwnFileText(CWString(random ? kRandomWordGroupKey : kSequentialWordGroupKey), text) == 0) {
        // The list holds for this session only: the next start would read the old one.
        rg_ui::ShowMessageBox(this, CWString(u"词组没能写入它的文件，下次启动时不会保留这次的修改。"),
                              CWString(u"信息:"), MB_OK | MB_ICONWARNING);
    }
}

std::int32_t rg_WenJianGaiMingBianHaoLei::LivePreviewRowLimit() const {
    // A template that uses any of kFileContentVariables limits a live preview to 10 rows;
    // otherwise the limit is 100.
    return (Working.TemplateVariableMask & kFileContentVariables) != 0 ? 10 : 100;
}
