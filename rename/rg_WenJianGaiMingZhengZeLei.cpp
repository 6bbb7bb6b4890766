/*
 * A rename panel for regex match and replace, with two hidden pop-up lists that insert syntax
 * snippets or preset patterns into the match field. Moving the pointer over the "预设" or "语法"
 * button, when Tracker accepts the move, places the matching list over that button and shows it.
 * Tracker's PointerLeft or the list's ListClosed event hides it again. Picks from a list go
 * through InsertListItem into MatchField, while field picks and edits and case clicks ask for a
 * live preview. PrepareRule builds Working and checks the pattern; ApplyRule runs each row through
 * ApplyRegexRule with m_replacer.
 */
#include "rename/rg_WenJianGaiMingZhengZeLei.h"

#include "controls/IconResources.h"

#include "base/CMemBlock.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Resources.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RegexLists.h"
#include "rename/RenameRules.h"
#include "rename/detail/PanelControls.h"

using namespace rename_detail;

namespace {

// Icon size passed to SetUpListButton for both list buttons.
constexpr int kButtonIconSize = 16;
// The pop-up lists end this far (logical pixels) before the panel's right edge.
constexpr int kListRightGap = 8;

} // namespace

rg_WenJianGaiMingZhengZeLei::rg_WenJianGaiMingZhengZeLei() {
    Title = CWString(FindRenameRule(RenameRegex)->Title);
    SetUpControls();
    // Bound once in the constructor, unlike the control events bound in BindEvents. Like every
    // handler here, it does nothing once destruction has begun.
    Tracker.PointerLeft.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, CWinControl* component, CWinControl*, std::int32_t) -> int {
            auto* panel = static_cast<rg_WenJianGaiMingZhengZeLei*>(owner);
            if (!panel->IsBeingDestroyed()) {
                panel->OnPointerLeft(component);
            }
            return 0;
        },
        Receiver());
}

rg_WenJianGaiMingZhengZeLei::~rg_WenJianGaiMingZhengZeLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingZhengZeLei::SetUpControls() {
    SetUpPopUpList(SyntaxList, u"正则语法", RegexSyntaxList(), 0);
    SetUpPopUpList(PresetList, u"预设表达式", RegexPresetList(), 1);
    SetUpListButton(PresetButton, u"预设", u"弹出预设表达式，点击插入", kButtonIconSize);
    SetUpListButton(SyntaxButton, u"语法", u"弹出正则语法，点击插入", kButtonIconSize);
    SetUpTextBox(ReplacementField, u"替换表达式");
    SetUpTextBox(MatchField, u"匹配表达式");
    SetUpTextBox(CountField, u"次数", kRegexCountItems, 0);
    CountField.SetTooltip(CWString(u"替换次数，填0替换全部"));
    SetUpCheckBox(CaseOption, u"忽略大小写", true);
    // The pop-up lists are owned like the other controls even though they start hidden.
    AddOwnControls(SyntaxList, PresetList, PresetButton, SyntaxButton, ReplacementField, MatchField, CountField,
                   CaseOption);
}

void rg_WenJianGaiMingZhengZeLei::CopyFrom(const rg_WenJianGaiMingZhengZeLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    SyntaxList.CopyFrom(other.SyntaxList);
    PresetList.CopyFrom(other.PresetList);
    PresetButton.CopyFrom(other.PresetButton);
    SyntaxButton.CopyFrom(other.SyntaxButton);
    ReplacementField.CopyFrom(other.ReplacementField);
    MatchField.CopyFrom(other.MatchField);
    CountField.CopyFrom(other.CountField);
    CaseOption.CopyFrom(other.CaseOption);
    Working = other.Working;
    // Unlike the other panels' copies, Tracker is copied as well; m_replacer and LastStatus are
    // not.
    Tracker.CopyFrom(other.Tracker);
}

bool rg_WenJianGaiMingZhengZeLei::Equals(const CBaseObject* other) const {
    // The controls compare by identity: a panel equals only itself.
    return other == this;
}

int rg_WenJianGaiMingZhengZeLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameRegex)->DesignedWidth);
}

int rg_WenJianGaiMingZhengZeLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameRegex)->DesignedHeight);
}

void rg_WenJianGaiMingZhengZeLei::CreateControls() {
    BindEvents();
    // Each list is hidden right after creation. Its place here only holds until PopUpList moves it
    // over a button. Ids run from 101 to 108 in creation order.
    CreateChildAtDesign(SyntaxList, *this, 128, 69, 533, 26, 101);
    SyntaxList.Hide();
    CreateChildAtDesign(PresetList, *this, 128, 97, 533, 26, 102);
    PresetList.Hide();
    CreateChildAtDesign(PresetButton, *this, 5, 15, 64, 26, 103);
    CreateChildAtDesign(SyntaxButton, *this, 5, 56, 64, 26, 104);
    CreateChildAtDesign(ReplacementField, *this, 75, 56, 533, 26, 105);
    CreateChildAtDesign(MatchField, *this, 75, 15, 533, 26, 106);
    CreateChildAtDesign(CountField, *this, 619, 15, 107, 26, 107);
    CreateChildAtDesign(CaseOption, *this, 619, 56, 112, 26, 108);
}

void rg_WenJianGaiMingZhengZeLei::BindEvents() {
    BindLivePreview(MatchField.TextChanged);
    BindLivePreview(ReplacementField.TextChanged);
    BindLivePreview(CountField.TextChanged);
    BindLivePreview(CaseOption.Clicked);
    // Item picks of every box: a pop-up list inserts, the fields preview.
    for (rg_QiaolunZuGeKuang1* box : {&MatchField, &ReplacementField, &CountField, &SyntaxList, &PresetList}) {
        box->SelectionChanged.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, const CWString&) -> int {
                return static_cast<rg_WenJianGaiMingZhengZeLei*>(owner)->InsertListItem(sender);
            },
            Receiver());
    }
    for (rg_QiaolunZuGeKuang1* list : {&SyntaxList, &PresetList}) {
        // Mouse moves over either list reach Tracker with the list as the control, so the tracker
        // follows the pointer over the lists as well as the buttons.
        list->MouseMoved.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int x, int y, int) -> int {
                auto* panel = static_cast<rg_WenJianGaiMingZhengZeLei*>(owner);
                if (!panel->IsBeingDestroyed() && (sender == &panel->SyntaxList || sender == &panel->PresetList)) {
                    panel->Tracker.TrackMouseMove(static_cast<CWinControl*>(sender), x, y);
                }
                return 0;
            },
            Receiver());
        // A closed drop-down hides its whole pop-up list. This covers the case OnPointerLeft skips
        // while the drop-down is open.
        list->ListClosed.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) -> int {
                static_cast<rg_WenJianGaiMingZhengZeLei*>(owner)->OnListClosed(sender);
                return 0;
            },
            Receiver());
    }
    for (rg_QiaolunAnNiu1* button : {&PresetButton, &SyntaxButton}) {
        // Moving over a button is what opens its list; PopUpList decides whether this move does.
        button->MouseMoved.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int x, int y, int) -> int {
                auto* panel = static_cast<rg_WenJianGaiMingZhengZeLei*>(owner);
                if (!panel->IsBeingDestroyed() && (sender == &panel->PresetButton || sender == &panel->SyntaxButton)) {
                    panel->PopUpList(*static_cast<rg_QiaolunAnNiu1*>(sender), x, y);
                }
                return 0;
            },
            Receiver());
    }
}

void rg_WenJianGaiMingZhengZeLei::PopUpList(rg_QiaolunAnNiu1& button, std::int32_t x, std::int32_t y) {
    // The list pops up only when Tracker answers 1 for this move; any other answer leaves
    // everything as it is.
    if (Tracker.TrackMouseMove(&button, x, y) != 1) {
        return;
    }
    // SyntaxButton opens SyntaxList, and any other button opens PresetList.
    rg_QiaolunZuGeKuang1& list = &button == &SyntaxButton ? SyntaxList : PresetList;
    // The gap scales with the display. At DisplayScale 1.5 it is 12 pixels, so with a client width
    // of 900 and a button at left 8 the list is 900 − 8 − 12 = 880 wide.
    const int gap = static_cast<int>(kListRightGap * DisplayScale);
    // The list's top-left lands on the button's, covering it, and the list keeps its own height.
    list.Move(button.GetLeft(), button.GetTop(), GetClientWidth() - button.GetLeft() - gap, list.GetHeight());
    list.Show();
    list.BringToTop();
}

std::int32_t rg_WenJianGaiMingZhengZeLei::InsertListItem(CBaseObject* sender) {
    if (IsBeingDestroyed()) {
        return 0;
    }
    // Senders other than the two lists are the three text fields, whose picks only ask for a
    // preview.
    if (sender != &SyntaxList && sender != &PresetList) {
        return RequestLivePreview(sender);
    }
    auto* list = static_cast<rg_QiaolunZuGeKuang1*>(sender);
    // ListItemInsertion gets the selected item's text and whether it came from the preset list.
    // When it returns nothing, the match field is left alone.
    const CWString insertion = ListItemInsertion(list->GetItemText(list->GetSelectedIndex()), list == &PresetList);
    if (!insertion.IsEmpty()) {
        // The text goes in at MatchField's caret or over its selection, never into the replacement
        // field.
        MatchField.ReplaceSelection(insertion);
    }
    return 0;
}

void rg_WenJianGaiMingZhengZeLei::OnPointerLeft(CWinControl* component) {
    for (rg_QiaolunZuGeKuang1* list : {&SyntaxList, &PresetList}) {
        // A list is hidden when the pointer leaves it only if its drop-down is not open (ListOpen
        // 0); an open one stays until OnListClosed.
        if (component == list && list->ListOpen == 0) {
            list->Hide();
        }
    }
}

void rg_WenJianGaiMingZhengZeLei::OnListClosed(CBaseObject* sender) {
    if (IsBeingDestroyed()) {
        return;
    }
    if (sender == &SyntaxList || sender == &PresetList) {
        static_cast<rg_QiaolunZuGeKuang1*>(sender)->Hide();
    }
}

std::int32_t rg_WenJianGaiMingZhengZeLei::PrepareRule(std::int32_t) {
    PrepareRegexRule(Working, MatchField.GetDisplayedText(), ReplacementField.GetDisplayedText(),
                     CountField.GetDisplayedText());
    // Letter case and line breaks never decide whether a pattern compiles.
    const CWString error = RegexPatternError(Working.MatchPattern, RegexRuleOptionWord(false));
    // Unlike the wildcard panel, the message quotes Working.MatchPattern, the pattern as prepared,
    // rather than the field text.
    SetSettingsProblem(error.IsEmpty() ? CWString() : u"正则表达式有误：" + Working.MatchPattern + u"（" + error + u"）");
    return 0;
}

std::int32_t rg_WenJianGaiMingZhengZeLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    // The case option is read per row: a click during a run counts from the next row.
    LastStatus = ApplyRegexRule(Working, IsTicked(CaseOption), m_replacer, record);
    return 0;
}

void rg_WenJianGaiMingZhengZeLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    // Base settings come first. Match, replacement and count are stored as text and the case
    // option as a tick, each under its label.
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    SettingsStore.BindComboBox(MatchField, CWString(u"匹配表达式"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(ReplacementField, CWString(u"替换表达式"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindComboBox(CountField, CWString(u"次数"), rg_QiaolunMFCZuJianPeiZhiLei::ComboText);
    SettingsStore.BindCheckBox(CaseOption, CWString(u"忽略大小写"));
}
