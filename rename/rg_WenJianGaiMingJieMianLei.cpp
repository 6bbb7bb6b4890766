/*
 * Builds the rename page's button bar (function picker, preview, rename and undo buttons, an
 * options pop-up with two check boxes, and the extension box) and drives the rule panels above it.
 * Panels holds one slot per rename function. SwitchFunction creates the chosen panel on first use,
 * loads its settings and sizes it over the area above the separator line. LivePreview reruns
 * RunRename for up to 100 rows when a setting changes; it defers itself while a run or undo is
 * working, and it queues any button press made during it. m_alive expires in the destructor, so
 * code that pumps messages can tell that the page is gone and return.
 */
#include "rename/rg_WenJianGaiMingJieMianLei.h"

#include "controls/IconResources.h"

#include "base/MessagePump.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Resources.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RulePanelFactory.h"

#include <utility>

namespace {

// Font text shared by the function box, the extension box and the three run buttons; the options
// button sets a font of its own.
constexpr char16_t kPageFont[] = u"微软雅黑, 15, 0, 0, 0, 0, 0";
// One line per rename function, in panel-index order; SwitchFunction stores the picked row's index
// as Record.FunctionIndex, so this order must match the panel indices (e.g. row 8, 内容, selects
// Panels[8]).
constexpr char16_t kFunctionItems[] = u"编号||0\r\n替换||1\r\n正则||2\r\n通配||3\r\n删除||4\r\n插入||5\r\n清除||6\r\n"
                                      u"提取||7\r\n内容||8\r\n列表||9\r\n时间||10\r\n转换||11";
// Preset extensions; the box's tooltips say 不改 or no keep the old extension and an empty text
// removes it.
constexpr char16_t kExtensionItems[] = u"不改\r\nno\r\ntxt\r\nhtml\r\ndoc\r\ndocx";
// Settings section holding the page's own keys; each rule panel reads and writes its own section.
constexpr char16_t kPageSection[] = u"文件改名界面";
// Function icons come from consecutive resources: function i gets 514 + i, so 内容 (8) shows
// resource 522.
constexpr int kFirstFunctionIcon = 514;
constexpr int kButtonIconSize = 20;

// Normal fill and border use kColourOfOwner, which ShowIdle restores after a run; ShowBusy copies
// the hot colours into the normal ones while a run works.
void SetUpPageButton(rg_QiaolunAnNiu1& button, const char16_t* caption, int iconResource) {
    button.SetCaption(CWString::Const(caption));
    button.SetFontText(CWString::Const(kPageFont));
    button.NormalPictureSource = IconResourceBytes(iconResource);
    button.IconWidth = kButtonIconSize;
    button.IconHeight = kButtonIconSize;
    button.ProgressColour = 0x0000D8D8;
    // One scheme for the four buttons; the normal look is the page's colour.
    button.NormalFill = kColourOfOwner;
    button.NormalBorder = kColourOfOwner;
    button.HotFill = 0x0000FFFF;
    button.HotTextColour = 0;
    button.HotBorder = 0x00008000;
    button.PressedBorder = 0x00008000;
    button.PressedFill = 0x00FFFFFF;
}

// Fill and border are white in every state, matching the options pop-up's white background, so
// only the box and caption show.
void SetUpOption(rg_QiaolunXuanZhongKuang1& box, const char16_t* caption, bool checked, const char16_t* tooltip) {
    box.SetCaption(CWString::Const(caption));
    box.Checked = checked ? 1 : 0;
    box.SetTooltip(CWString::Const(tooltip));
    box.NoTabStop = 1;
    box.NormalFill = box.HotFill = box.PressedFill = box.DisabledFill = 0xFFFFFF;
    box.NormalBorder = box.HotBorder = box.PressedBorder = box.DisabledBorder = 0xFFFFFF;
}

} // namespace

// The page is returned without its window; CreateControls builds the controls later.
rg_WenJianGaiMingJieMianLei* CreateRenamePage() {
    return new rg_WenJianGaiMingJieMianLei();
}

// MakeRulePanel may leave a slot empty; the numbering slot always gets an object, so
// GetActivePanel can always return one.
rg_WenJianGaiMingJieMianLei::rg_WenJianGaiMingJieMianLei() {
    for (std::int32_t i = 0; i < kRenameRuleCount; ++i) {
        Panels[i] = MakeRulePanel(i);
    }
    if (!Panels[RenameNumbering]) {
        // Until the numbering panel exists, the fallback keeps every name.
        Panels[RenameNumbering] = std::make_unique<rg_QiaolunJieMianDouXieLei>();
    }
    SetUpControls();
}

// BeginControlDestruction runs first, so the bound handlers, which check IsBeingDestroyed, ignore
// events raised during teardown. Resetting m_alive expires the weak pointers held by LivePreview,
// OnRunButton and OnOptionChanged, so they return after their message pump.
rg_WenJianGaiMingJieMianLei::~rg_WenJianGaiMingJieMianLei() {
    BeginControlDestruction(*this, m_receiver);
    m_alive.reset();
}

void rg_WenJianGaiMingJieMianLei::SetUpControls() {
    ModifyExStyle(0, WS_EX_STATICEDGE);
    SeparatorLine.ModifyExStyle(0, WS_EX_STATICEDGE);

    FunctionBox.Mode = rg_QiaolunZuGeKuang1::ModeListOnly;
    FunctionBox.SetLabel(CWString::Const(u"改名功能"));
    FunctionBox.SetItemsText(CWString::Const(kFunctionItems));
    for (int i = 0; i < kRenameRuleCount; ++i) {
        FunctionBox.SetItemIcon(kFirstFunctionIcon + i, i);
    }
    FunctionBox.SetFontText(CWString::Const(kPageFont));
    FunctionBox.BorderColour = kColourOfOwner;
    FunctionBox.FaceColour = kColourOfOwner;
    // The first function stays selected until ReadWritePageSettings loads the stored pick.
    FunctionBox.SelectIndex(0);

    SetUpPageButton(PreviewButton, u"预览", 512);
    SetUpPageButton(RenameButton, u"改名", 503);
    SetUpPageButton(UndoButton, u"撤销", 511);
    UndoButton.SetTooltip(CWString::Const(u"撤销刚才的改名操作"));
    // Undo stays disabled until UpdateUndoButton finds a non-empty RenameLog.
    UndoButton.State = rg_QiaolunAnNiu1::StateDisabled;
    OptionsButton.SetCaption(CWString::Const(u"≡"));
    OptionsButton.SetFontText(CWString::Const(u"宋体, 15, 0, 0, 0, 0, 0"));
    OptionsButton.Margin = 0;

    // Editable, so any extension can be typed besides the presets.
    ExtensionBox.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    ExtensionBox.SetLabel(CWString::Const(u"扩展名"));
    ExtensionBox.SetItemsText(CWString::Const(kExtensionItems));
    ExtensionBox.SetItemIcon(513, 0);
    ExtensionBox.SetFontText(CWString::Const(kPageFont));
    ExtensionBox.FaceColour = kColourOfOwner;
    ExtensionBox.SetTooltip(CWString::Const(u"填不改就是不修改扩展名，留空则删除扩展名"));
    ExtensionBox.EditBox.SetTooltip(CWString::Const(u"填不改或no就是不修改扩展名，留空则删除扩展名"));
    ExtensionBox.SelectIndex(0);

    OptionsPopup.SetBackColour(0xFFFFFF);
    OptionsPopup.ModifyStyle(0, WS_BORDER);
    // The pop-up stays hidden until ToggleOptions shows it.
    OptionsPopup.Hide();
    // Live preview starts on; LivePreview limits it to 100 rows through RunRename(1, 100).
    SetUpOption(LivePreviewOption, u"实时预览改名", true, u"实时预览最多100个，如需预览全部请点击预览按钮");
    SetUpOption(SelectedOnlyOption, u"仅操作选择项", false, u"不选中就会操作列表全部");
}

// Copies the layout base, the sizes, the controls' settings, the run state, the undo log and the
// record.
void rg_WenJianGaiMingJieMianLei::CopyFrom(const rg_WenJianGaiMingJieMianLei& other) {
    rg_ZuJianBuJuQi::CopyFrom(other);
    PreferredWidth = other.PreferredWidth;
    PreferredHeight = other.PreferredHeight;
    UndoButton.CopyFrom(other.UndoButton);
    RenameButton.CopyFrom(other.RenameButton);
    LivePreviewOption.CopyFrom(other.LivePreviewOption);
    SelectedOnlyOption.CopyFrom(other.SelectedOnlyOption);
    OptionsButton.CopyFrom(other.OptionsButton);
    PreviewButton.CopyFrom(other.PreviewButton);
    ExtensionBox.CopyFrom(other.ExtensionBox);
    FunctionBox.CopyFrom(other.FunctionBox);
    FileList = other.FileList;
    RenameLog = other.RenameLog;
    UndoStop = other.UndoStop;
    RunState = other.RunState;
    ExtensionOption = other.ExtensionOption;
    ReplaceExtension = other.ReplaceExtension;
    Record.CopyFrom(other.Record);
    PanelReady = other.PanelReady;
}

// Design size 741 x 143: the bar occupies y 101 to 143 (separator at 101, buttons from 103 to 140,
// extension box from 101 to 143).
int rg_WenJianGaiMingJieMianLei::DesignedWidth() const {
    return DesignedPixels(741);
}

int rg_WenJianGaiMingJieMianLei::DesignedHeight() const {
    return DesignedPixels(143);
}

// Every handler checks IsBeingDestroyed before calling into the page. The four buttons share one
// click handler, and UndoRename dispatches on the sender.
void rg_WenJianGaiMingJieMianLei::BindEvents() {
    using Page = rg_WenJianGaiMingJieMianLei;
    BindToMember<&Page::OnCreated>(ContainerCreated, m_receiver);
    BindToMember<&Page::OnPageShown>(CWinContainer::Shown, m_receiver);
    BindToMember<&Page::OnPageHidden>(CWinContainer::Hidden, m_receiver);
    AttachListener();

    const auto clicked = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
        auto* page = static_cast<Page*>(owner);
        if (!page->IsBeingDestroyed()) {
            page->UndoRename(sender);
        }
        return 0;
    };
    for (rg_QiaolunAnNiu1* button : {&UndoButton, &RenameButton, &OptionsButton, &PreviewButton}) {
        button->BindClickEvent(clicked, m_receiver);
    }
    BindToMember<&Page::OnPopupFocusLost>(OptionsPopup.FocusLost, m_receiver);
    OptionsPopup.AttachListener();
    const auto optionClicked = [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
        auto* page = static_cast<Page*>(owner);
        if (!page->IsBeingDestroyed()) {
            page->OnOptionChanged(sender);
        }
        return 0;
    };
    LivePreviewOption.BindClickEvent(optionClicked, m_receiver);
    SelectedOnlyOption.BindClickEvent(optionClicked, m_receiver);

    // Both boxes get the same four handlers; SwitchFunction acts only for FunctionBox and
    // OnExtensionChanged only for ExtensionBox, so the cross events do nothing.
    for (rg_QiaolunZuGeKuang1* box : {&ExtensionBox, &FunctionBox}) {
        box->SelectionChanged.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, const CWString&) {
                auto* page = static_cast<Page*>(owner);
                if (!page->IsBeingDestroyed()) {
                    page->SwitchFunction(sender);
                }
                return 0;
            },
            m_receiver);
        box->TextChanged.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                auto* page = static_cast<Page*>(owner);
                if (!page->IsBeingDestroyed()) {
                    page->OnExtensionChanged(sender);
                }
                return 0;
            },
            m_receiver);
        box->MouseEntered.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                auto* page = static_cast<Page*>(owner);
                if (!page->IsBeingDestroyed()) {
                    page->OnComboHover(sender, true);
                }
                return 0;
            },
            m_receiver);
        box->MouseLeft.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                auto* page = static_cast<Page*>(owner);
                if (!page->IsBeingDestroyed()) {
                    page->OnComboHover(sender, false);
                }
                return 0;
            },
            m_receiver);
    }
}

// Events are bound before the children exist. The options pop-up sits above the bar, near the
// options button, and owns the two check boxes.
void rg_WenJianGaiMingJieMianLei::CreateControls() {
    BindEvents();
    CreateChildAtDesign(SeparatorLine, *this, 0, 101, 800, 2, 101);
    CreateChildAtDesign(FunctionBox, *this, 5, 103, 186, 37, 122);
    CreateChildAtDesign(PreviewButton, *this, 192, 103, 107, 37, 120);
    CreateChildAtDesign(RenameButton, *this, 304, 103, 107, 37, 103);
    CreateChildAtDesign(UndoButton, *this, 416, 103, 107, 37, 102);
    CreateChildAtDesign(OptionsButton, *this, 529, 103, 21, 37, 119);
    CreateChildAtDesign(ExtensionBox, *this, 565, 101, 175, 42, 121);
    CreateChildAtDesign(OptionsPopup, *this, 427, 37, 133, 63, 116);
    CreateChildAtDesign(LivePreviewOption, OptionsPopup, 8, 5, 124, 27, 117);
    CreateChildAtDesign(SelectedOnlyOption, OptionsPopup, 8, 33, 124, 27, 118);
}

// Loading ends with SwitchFunction, which creates and shows the stored function's panel.
void rg_WenJianGaiMingJieMianLei::OnCreated() {
    ReadWritePageSettings(0);
}

void rg_WenJianGaiMingJieMianLei::OnPageHidden() {
    // Only when the page itself was hidden (the panel closed), not when its
    // window went out of sight with the main window.
    if (IsVisible()) {
        return;
    }
    ClearPreview();
    ShowProblemHint(CWString());
}

// A live preview runs only if the page is actually visible.
void rg_WenJianGaiMingJieMianLei::OnPageShown() {
    if (IsVisible()) {
        LivePreview();
    }
}

// Index 0, -1 (no valid pick), an out-of-range index or an empty slot all fall back to
// Panels[RenameNumbering].
rg_QiaolunJieMianDouXieLei& rg_WenJianGaiMingJieMianLei::GetActivePanel() {
    const std::int32_t index = Record.FunctionIndex;
    if (index >= 1 && index < kRenameRuleCount && Panels[index]) {
        return *Panels[index];
    }
    return *Panels[RenameNumbering];
}

void rg_WenJianGaiMingJieMianLei::SwitchFunction(CBaseObject* sender) {
    // Ignored while settings bind, because loading the box raises this event before the page's
    // other keys are read.
    if (sender != &FunctionBox || m_bindingSettings) {
        return;
    }
    const int selected = FunctionBox.GetSelectedIndex();
    // A selection outside the list's rows becomes -1, which GetActivePanel maps to the numbering
    // panel.
    Record.FunctionIndex = selected >= 0 && selected < FunctionBox.GetItemCount() ? selected : -1;
    rg_QiaolunJieMianDouXieLei& panel = GetActivePanel();
    // The panel fills the page above the button bar. Measured from the bar's
    // line, not from the function box: a pick from the box's open list
    // arrives while the box still has the list's height.
    const int panelHeight = SeparatorLine.HasWindow() ? SeparatorLine.GetTop() : 0;
    // PanelReady is 0 while the panel is created and its settings load, so any live preview raised
    // by those loads returns at once; the preview then runs once, at the end.
    if (!panel.HasWindow() && HasWindow()) {
        panel.Page = this;
        PanelReady = 0;
        panel.Create(this, 0, 0, GetClientWidth(), panelHeight, 65535);
        panel.ReadWriteSettings(0, 0);
        PanelReady = 1;
    }
    if (panel.HasWindow()) {
        // The panel moves only when its rectangle differs, e.g. after the page was resized.
        if (panel.GetLeft() != 0 || panel.GetTop() != 0 || panel.GetWidth() != GetClientWidth() ||
            panel.GetHeight() != panelHeight) {
            panel.Move(0, 0, GetClientWidth(), panelHeight);
        }
        panel.Show();
        panel.BringToTop();
        // Raised after the panel so the separator line stays drawn over the panel's bottom edge.
        SeparatorLine.BringToTop();
    }
    LivePreview();
}

void rg_WenJianGaiMingJieMianLei::LivePreview() {
    if (LivePreviewOption.Checked == 0 || PanelReady != 1) {
        return;
    }
    if (RunState != 0 || m_undoRunning) {
        // A run is working (and pumping the messages that brought this
        // request): the preview follows once it ends, or the last edit
        // would never be previewed.
        m_livePreviewPending = true;
        return;
    }
    // RunRename pumps messages, so the page may be destroyed during it; an expired pointer means
    // the loop must not touch any member.
    const std::weak_ptr<int> alive = m_alive;
    // Requests arriving during a pass set m_livePreviewPending, and another pass serves them,
    // unless a user run or undo has started meanwhile.
    do {
        m_livePreviewPending = false;
        m_liveRunning = true;
        RunRename(1, 100);
        if (alive.expired()) {
            return;
        }
        m_liveRunning = false;
    } while (m_livePreviewPending && RunState == 0 && !m_undoRunning);
    // A press queued by OnRunButton during the preview runs now: 0 means rename, 1 means preview,
    // -1 means none.
    if (m_pressAfterLivePreview >= 0 && RunState == 0 && !m_undoRunning) {
        const std::int32_t pressed = std::exchange(m_pressAfterLivePreview, -1);
        OnRunButton(pressed == 0 ? RenameButton : PreviewButton, pressed);
    }
}

// Mode 0 loads: it restores the page keys, then switches to the stored function. Any other mode
// also makes each created panel write its settings with mode 1; uncreated panels have loaded
// nothing to write.
void rg_WenJianGaiMingJieMianLei::ReadWritePageSettings(std::int32_t mode) {
    SettingsStore.CurrentSection = CWString::Const(kPageSection);
    SettingsStore.BindMode = mode;
    // Loading the function box raises its pick event, and switching there
    // would load a panel's section before the page's keys are read.
    m_bindingSettings = true;
    SettingsStore.BindComboBox(FunctionBox, CWString::Const(u"改名功能"), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
    SettingsStore.BindComboBox(ExtensionBox, CWString::Const(u"扩展名"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindCheckBox(LivePreviewOption, CWString::Const(u"实时预览改名"));
    SettingsStore.BindCheckBox(SelectedOnlyOption, CWString::Const(u"仅操作选择项"));
    m_bindingSettings = false;
    if (mode == 0) {
        SwitchFunction(&FunctionBox);
        return;
    }
    for (auto& panel : Panels) {
        if (panel && panel->HasWindow()) {
            panel->ReadWriteSettings(1, 0);
        }
    }
}

// One handler for all four buttons; the argument to OnRunButton is 0 for rename and 1 for preview.
void rg_WenJianGaiMingJieMianLei::UndoRename(CBaseObject* sender) {
    if (sender == &UndoButton) {
        RunUndo();
    } else if (sender == &RenameButton) {
        OnRunButton(RenameButton, 0);
    } else if (sender == &PreviewButton) {
        OnRunButton(PreviewButton, 1);
    } else if (sender == &OptionsButton) {
        ToggleOptions();
    }
}

void rg_WenJianGaiMingJieMianLei::OnRunButton(rg_QiaolunAnNiu1& button, std::int32_t preview) {
    // Checked first, so a press during a live preview neither changes the button's look nor starts
    // a second RunRename inside the running one.
    if (m_liveRunning) {
        // The live preview is no run the user started, and a press is no
        // stop of it: the press waits for its few rows, then does its work.
        m_pressAfterLivePreview = preview;
        return;
    }
    if (MainWindowPointer) {
        SetTitleHint(CWString());
    }
    // When a run is already working, the press still reaches RunRename, but the button keeps its
    // look; only the press that started a run restores it, once RunState is back to 0.
    const bool starting = RunState == 0;
    if (starting) {
        ShowBusy(button);
    }
    const std::weak_ptr<int> alive = m_alive;
    RunRename(preview, 0);
    if (alive.expired()) {
        return;
    }
    if (starting && RunState == 0) {
        ShowIdle(button);
        if (m_livePreviewPending) {
            LivePreview(); // a setting changed while the run worked
        }
    }
}

// The hot colours become the normal ones, so the button stays lit while the run works, even after
// the pointer leaves it.
void rg_WenJianGaiMingJieMianLei::ShowBusy(rg_QiaolunAnNiu1& button) {
    button.NormalFill = button.HotFill;
    button.NormalBorder = button.HotBorder;
    button.Redraw();
}

void rg_WenJianGaiMingJieMianLei::ShowIdle(rg_QiaolunAnNiu1& button) {
    button.NormalFill = kColourOfOwner;
    button.NormalBorder = kColourOfOwner;
    button.Redraw();
}

// The pop-up takes focus when shown, so losing focus hides it through OnPopupFocusLost.
void rg_WenJianGaiMingJieMianLei::ToggleOptions() {
    if (OptionsPopup.IsVisible()) {
        OptionsPopup.Hide();
        return;
    }
    OptionsPopup.Show();
    OptionsPopup.BringToTop();
    OptionsPopup.SetFocus();
}

void rg_WenJianGaiMingJieMianLei::OnPopupFocusLost() {
    OptionsPopup.Hide();
}

void rg_WenJianGaiMingJieMianLei::OnOptionChanged(CBaseObject* sender) {
    if (sender != &LivePreviewOption && sender != &SelectedOnlyOption) {
        return;
    }
    const std::weak_ptr<int> alive = m_alive;
    // Messages are pumped here, so the page may be destroyed before the pop-up is hidden and the
    // preview runs.
    WaitWithMessages(300);
    if (alive.expired()) {
        return;
    }
    OptionsPopup.Hide();
    LivePreview();
}

void rg_WenJianGaiMingJieMianLei::OnExtensionChanged(CBaseObject* sender) {
    if (sender == &ExtensionBox) {
        LivePreview();
    }
}

// Only the two combo boxes react; Hovered changes their drawing on the next Redraw.
void rg_WenJianGaiMingJieMianLei::OnComboHover(CBaseObject* sender, bool entered) {
    for (rg_QiaolunZuGeKuang1* box : {&ExtensionBox, &FunctionBox}) {
        if (sender == box) {
            box->Hovered = entered ? 1 : 0;
            box->Redraw();
        }
    }
}

// Called after RenameLog changes; an empty log disables undo.
void rg_WenJianGaiMingJieMianLei::UpdateUndoButton() {
    UndoButton.State = RenameLog.empty() ? rg_QiaolunAnNiu1::StateDisabled : rg_QiaolunAnNiu1::StateNormal;
    UndoButton.Redraw();
}
