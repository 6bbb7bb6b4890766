/*
 * A rename panel that builds each new name from a time template. SetUpControls gives the file-name
 * button and the ten variable buttons their captions, and CreateControls binds events before
 * placing every child at its design position. A click on any of those buttons writes "[caption]"
 * into the template box at its caret. Template edits, time-source picks and clicks on the two
 * check boxes ask for a live preview. Before a run PrepareRule snapshots the template and whether
 * it holds the file-name variable; ApplyRule then passes that snapshot, the controls' current
 * choices and the entry cache m_entries to ApplyTimeRule.
 */
#include "rename/rg_WenJianGaiMingShiJianLei.h"

#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/detail/PanelControls.h"

using namespace rename_detail;

namespace {

constexpr COLORREF kInsertButtonColour = 0xA4005F;
constexpr std::u16string_view kInsertHint = u"点击插入变量";
constexpr std::u16string_view kTemplateHint = u"引用变量进行组合，单击变量按钮即可引用 [变量名称]";

struct ButtonPlace {
    std::u16string_view Caption;
    int Left;
    int Width;
};
// The variable buttons in declared order, ids 105 to 114, all at y 16.
constexpr ButtonPlace kVariablePlaces[] = {
    {u"英文星期", 360, 80}, {u"星期", 310, 53}, {u"周", 273, 40}, {u"季", 235, 40}, {u"秒", 198, 40},
    {u"分", 161, 40},       {u"时", 123, 40},   {u"日", 86, 40},  {u"月", 49, 40},  {u"年", 11, 40},
};

// Every insert button, the file-name one included, gets the same tooltip and theme colour; only
// the caption differs, and InsertVariable reads that caption back at click time.
void SetUpInsertButton(rg_QiaolunAnNiu1& button, std::u16string_view caption) {
    button.SetCaption(CWString(caption));
    button.SetTooltip(CWString(kInsertHint));
    button.SetThemeColour(kInsertButtonColour);
}

} // namespace

rg_WenJianGaiMingShiJianLei::rg_WenJianGaiMingShiJianLei() {
    // The title comes from the rule table entry for RenameTime, the same entry DesignedWidth and
    // DesignedHeight read.
    Title = CWString(FindRenameRule(RenameTime)->Title);
    SetUpControls();
}

rg_WenJianGaiMingShiJianLei::~rg_WenJianGaiMingShiJianLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingShiJianLei::SetUpControls() {
    SetUpInsertButton(FileNameButton, u"文件名");
    // kVariablePlaces is indexed by the button index, so the table and VariableButtons must keep
    // the same length and order: entry 0, "英文星期", captions button 0 and sets its place.
    for (std::size_t i = 0; i < VariableButtons.size(); ++i) {
        SetUpInsertButton(VariableButtons[i], kVariablePlaces[i].Caption);
    }
    SetUpCheckBox(ChineseFormatCheck, u"中文格式", false, u"将时间值转为中文显示");
    SetUpCheckBox(ZeroFillCheck, u"对齐补零", false, u"当时间值小于10比如8，是否自动补零为08");
    SetUpListBox(TimeSourceCombo, u"时间来源", kTimeSourceItems, TimeOfLastWrite);
    SetUpTextBox(TimeTemplateCombo, u"时间组合", kTimeTemplateItems, -1);
    TimeTemplateCombo.SetTooltip(CWString(kTemplateHint));
    TimeTemplateCombo.EditBox.SetCueBanner(CWString(kTemplateHint));
    // The variable buttons are added one by one after the others because they sit in an array.
    AddOwnControls(FileNameButton, ChineseFormatCheck, ZeroFillCheck, TimeSourceCombo, TimeTemplateCombo);
    for (const rg_QiaolunAnNiu1& button : VariableButtons) {
        AddOwnControl(button);
    }
}

// TimeTemplate and HasFileName are copied too, so the copy holds the source's last prepared
// template.
void rg_WenJianGaiMingShiJianLei::CopyFrom(const rg_WenJianGaiMingShiJianLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    FileNameButton.CopyFrom(other.FileNameButton);
    ChineseFormatCheck.CopyFrom(other.ChineseFormatCheck);
    ZeroFillCheck.CopyFrom(other.ZeroFillCheck);
    TimeSourceCombo.CopyFrom(other.TimeSourceCombo);
    for (std::size_t i = 0; i < VariableButtons.size(); ++i) {
        VariableButtons[i].CopyFrom(other.VariableButtons[i]);
    }
    TimeTemplateCombo.CopyFrom(other.TimeTemplateCombo);
    TimeTemplate = other.TimeTemplate;
    HasFileName = other.HasFileName;
}

bool rg_WenJianGaiMingShiJianLei::Equals(const CBaseObject* other) const {
    return other == this;
}

int rg_WenJianGaiMingShiJianLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameTime)->DesignedWidth);
}

int rg_WenJianGaiMingShiJianLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameTime)->DesignedHeight);
}

// Events are bound before the children exist. Ids run from 101 to 115: file-name button 101, check
// boxes 102 and 103, source box 104, the ten variable buttons 105 to 114, and the template box
// 115.
void rg_WenJianGaiMingShiJianLei::CreateControls() {
    BindEvents();
    CreateChildAtDesign(FileNameButton, *this, 437, 16, 80, 26, 101);
    CreateChildAtDesign(ChineseFormatCheck, *this, 640, 56, 93, 26, 102);
    CreateChildAtDesign(ZeroFillCheck, *this, 539, 56, 105, 26, 103);
    CreateChildAtDesign(TimeSourceCombo, *this, 539, 16, 187, 26, 104);
    for (std::size_t i = 0; i < VariableButtons.size(); ++i) {
        // Example: i = 3 places "季" at left 235 with width 40 and id 108. All variable buttons
        // share top 16 and height 26, the row of the file-name button and the source box.
        CreateChildAtDesign(VariableButtons[i], *this, kVariablePlaces[i].Left, 16, kVariablePlaces[i].Width, 26,
                            105 + static_cast<int>(i));
    }
    CreateChildAtDesign(TimeTemplateCombo, *this, 11, 56, 506, 26, 115);
}

void rg_WenJianGaiMingShiJianLei::BindEvents() {
    // One handler serves all eleven insert buttons. InsertVariable works out from the sender which
    // button fired, and the handler returns 0 whatever it finds.
    const auto onInsert = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) -> int {
        static_cast<rg_WenJianGaiMingShiJianLei*>(owner)->InsertVariable(sender);
        return 0;
    };
    FileNameButton.Clicked.Bind(onInsert, Receiver());
    for (rg_QiaolunAnNiu1& button : VariableButtons) {
        button.Clicked.Bind(onInsert, Receiver());
    }
    const auto onCheck = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) -> int {
        // Unlike onInsert, this passes OnCheckClicked's result back to the event.
        return static_cast<rg_WenJianGaiMingShiJianLei*>(owner)->OnCheckClicked(sender);
    };
    ChineseFormatCheck.Clicked.Bind(onCheck, Receiver());
    ZeroFillCheck.Clicked.Bind(onCheck, Receiver());
    // Each combo acts on its own event only: the template on edits, the
    // source on picks.
    const auto onText = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) -> int {
        auto* panel = static_cast<rg_WenJianGaiMingShiJianLei*>(owner);
        return sender == &panel->TimeTemplateCombo ? panel->RequestLivePreview(sender) : 0;
    };
    const auto onPick = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, const CWString&) -> int {
        auto* panel = static_cast<rg_WenJianGaiMingShiJianLei*>(owner);
        return sender == &panel->TimeSourceCombo ? panel->RequestLivePreview(sender) : 0;
    };
    // Both combos get both handlers. The sender tests in onText and onPick make the unwanted
    // pairing return 0 without a preview.
    for (rg_QiaolunZuGeKuang1* box : {&TimeTemplateCombo, &TimeSourceCombo}) {
        box->TextChanged.Bind(onText, Receiver());
        box->SelectionChanged.Bind(onPick, Receiver());
    }
}

std::int32_t rg_WenJianGaiMingShiJianLei::InsertVariable(const CBaseObject* sender) {
    const rg_QiaolunAnNiu1* button = nullptr;
    // The sender is matched by address against the file-name button and then each variable button.
    // A sender that is none of them returns 0 and leaves the template untouched.
    if (sender == &FileNameButton) {
        button = &FileNameButton;
    }
    for (const rg_QiaolunAnNiu1& variable : VariableButtons) {
        if (sender == &variable) {
            button = &variable;
        }
    }
    if (button == nullptr) {
        return 0;
    }
    // The edit's change event then asks for the live preview.
    TimeTemplateCombo.ReplaceSelection(u"[" + button->GetCaption() + u"]");
    return 1;
}

std::int32_t rg_WenJianGaiMingShiJianLei::OnCheckClicked(const CBaseObject* sender) {
    // Chinese format first refreshes the zero-fill box's drawn state and then previews, and zero
    // fill only previews. Any other sender returns 0 and asks for nothing.
    if (sender == &ChineseFormatCheck) {
        UpdateZeroFillState();
    } else if (sender != &ZeroFillCheck) {
        return 0;
    }
    return RequestLivePreview(sender);
}

void rg_WenJianGaiMingShiJianLei::UpdateZeroFillState() {
    ZeroFillCheck.State =
        IsTicked(ChineseFormatCheck) ? rg_QiaolunAnNiu1::StateDisabled : rg_QiaolunAnNiu1::StateNormal;
    ZeroFillCheck.Redraw();
}

std::int32_t rg_WenJianGaiMingShiJianLei::PrepareRule(std::int32_t) {
    // Runs once before the rows. The template is taken as the box displays it, so typed text
    // counts as well as a picked item.
    TimeTemplate = TimeTemplateCombo.GetDisplayedText();
    // HasFileName is 1 when kFileNameVariable occurs anywhere in the template and 0 otherwise.
    HasFileName = TimeTemplate.View().find(kFileNameVariable) != std::u16string_view::npos ? 1 : 0;
    // An empty template reports the problem message; a non-empty one passes an empty CWString
    // instead.
    SetSettingsProblem(TimeTemplate.IsEmpty() ? CWString(u"时间组合为空，请填写或选择时间组合") : CWString());
    // The entry cache starts fresh for each run, and FinishRule forgets it again afterwards.
    m_entries.Forget();
    return 0;
}

std::int32_t rg_WenJianGaiMingShiJianLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    BuildNewName(record);
    return 0;
}

void rg_WenJianGaiMingShiJianLei::BuildNewName(rg_WenJianGaiMingChuanCanLei& record) {
    // The template and file-name flag come from PrepareRule's snapshot, while the source, Chinese
    // format and zero fill are read from the controls for every row. PrepareRule must therefore
    // run first, or an earlier run's template is used.
    TimeRuleSettings settings;
    settings.TimeTemplate = TimeTemplate;
    settings.HasFileName = HasFileName != 0;
    settings.Source = SelectedItem(TimeSourceCombo);
    settings.ChineseFormat = IsTicked(ChineseFormatCheck);
    settings.ZeroFill = IsTicked(ZeroFillCheck);
    ApplyTimeRule(settings, record, &m_entries);
}

void rg_WenJianGaiMingShiJianLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    // The base class's settings come first. Each bind then ties a control to the key named after
    // its label: the template by its text, the source by its selected index, the options by their
    // ticks.
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    using Binder = rg_QiaolunMFCZuJianPeiZhiLei;
    SettingsStore.BindComboBox(TimeTemplateCombo, CWString(u"时间组合"), Binder::ComboText);
    SettingsStore.BindComboBox(TimeSourceCombo, CWString(u"时间来源"), Binder::ComboSelection);
    SettingsStore.BindCheckBox(ChineseFormatCheck, CWString(u"中文格式"));
    SettingsStore.BindCheckBox(ZeroFillCheck, CWString(u"对齐补零"));
    // After a load the check boxes hold stored ticks, so the zero-fill drawn state is recomputed
    // to match the Chinese-format tick.
    if (mode == Binder::ModeLoad) {
        UpdateZeroFillState();
    }
}
