/*
 * Builds the panel that takes a new name from a file's content in one of five modes, chosen by
 * tab: head and tail marks, web tags, regular expression, line number or position. Each mode owns
 * a set of controls given by ModeControls. UpdateContentControls shows only the current mode's
 * set, and ArrangeContentControls moves the sets onto one shared row. The preset and syntax
 * buttons pop up hidden lists while the pointer is over them, with Tracker reporting when the
 * pointer leaves. Picking an item inserts text into the pattern field. PrepareRule converts the
 * field texts once per run and validates a regex, and ApplyRule reads the ticks and list choices
 * for each row before calling ApplyContentRule. Settings are stored in one section per mode.
 */
#include "rename/rg_WenJianGaiMingDiQuNeiRongLei.h"

#include "controls/IconResources.h"

#include "base/CMemBlock.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Resources.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "rename/RegexLists.h"
#include "rename/RenameRules.h"
#include "rename/RuleLogic_Regex.h"
#include "rename/detail/PanelControls.h"

#include <algorithm>

using namespace rename_detail;

namespace {

// Icon size passed to SetUpListButton for both the preset and the syntax button.
constexpr int kButtonIconSize = 10;
// The pop-up lists end this far (logical pixels) before the panel's right edge.
constexpr int kListRightGap = 8;
// The pattern field sits this far (logical pixels) above the shared row.
constexpr int kPatternRaise = 5;

// The tab titles are separated by "\r\n" in mode index order. kModeSections is indexed by the same
// mode values, so both lists must keep that order.
constexpr std::u16string_view kModeTitles = u"头尾标记\r\n精确标签\r\n正则匹配\r\n指定行号\r\n指定位置";
// Section suffixes, by mode.
constexpr std::u16string_view kModeSections[kContentModeCount] = {u"·头尾标记", u"·精确标签", u"·正则匹配",
                                                                  u"·指定行号", u"·指定位置"};
constexpr std::u16string_view kPanelFont = u"微软雅黑, 11, 0, 0, 0, 0, 0";

constexpr std::u16string_view kPreprocessItems = u"无\r\n删标签\r\n删标签+删空";
// The item lists are separated by "\r\n". The group index list starts with "无" (none), and as the
// hints say, negative indexes count from the end.
constexpr std::u16string_view kGroupIndexItems = u"无\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n-1\r\n-2\r\n-3";
constexpr std::u16string_view kMatchIndexItems = u"0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n-1\r\n-2\r\n-3";
constexpr std::u16string_view kExtractDirectionItems = u"自动\r\n左边\r\n右边";
// The count list offers fixed counts, with "全部" first.
constexpr std::u16string_view kCountItems =
    u"全部\r\n1个字\r\n2个字\r\n3个字\r\n5个字\r\n10个字\r\n100个字\r\n其它自填";
constexpr std::u16string_view kFromItems = u"正向\r\n反向";

constexpr std::u16string_view kLineNumberHint = u"行号从1开始，-1则倒数第一行，-2倒数第二行，超出取出为空";
constexpr std::u16string_view kGroupIndexHint =
    u"在每个匹配项中，还可能存在多个子匹配项，就是匹配表达式中使用 () "
    u"括住的部分，如需取出子匹配项可以填子索引，不需要可以留空或填无。子索引规则同索引。";
constexpr std::u16string_view kMatchIndexHint =
    u"0是第一个匹配项、1是第二个匹配项，-1是倒数第一个匹配项，-2是倒数第二个匹配项";
constexpr std::u16string_view kTagPathExample =
    u"格式如：head|style|object|script|<div class=\"title\" id=\"main\">|div,class=title,id=main|a,href=|img,alt";

// The same hint on the box and on its edit part.
void SetBoxHint(rg_QiaolunZuGeKuang1& box, std::u16string_view hint) {
    // The hint goes on the box and on its edit part, so it shows wherever the pointer rests on the
    // control.
    box.SetTooltip(CWString(hint));
    box.EditBox.SetTooltip(CWString(hint));
}

void MoveToTop(CWinControl& control, int top) {
    // Only the vertical position changes and the left edge is kept.
    control.SetPosition(control.GetLeft(), top);
}

// Appends the mode's suffix to the title, for example Title + "·正则匹配" for the regex mode. The mode
// must lie between 0 and kContentModeCount - 1, because it is used as an unchecked index.
CWString SectionOf(const CWString& title, std::int32_t mode) {
    CWString section = title;
    section += kModeSections[mode];
    return section;
}

} // namespace

// Built on the first call and returned by reference afterwards. ShowTagFormatHelp displays it.
const CWString& ContentTagFormatHelp() {
    static const CWString help(
        u"网页标签代码的格式说明\r\n"
        u"\r\n"
        u"可以填写多个标签路径，用 | 分隔，以下三种写法可以混合使用：\r\n"
        u"\r\n"
        u"1. 只写标签名，例如：head|style|object|script\r\n"
        u"\r\n"
        u"2. 写出网页中完整的开始标签（带属性），例如：<div class=\"title\" id=\"main\">\r\n"
        u"\r\n"
        u"3. 标签名后跟逗号分隔的属性条件，例如：div,class=title,id=main\r\n"
        u"   属性名=值：该属性等于这个值；\r\n"
        u"   属性名=（不写值）或只写属性名，例如 a,href= 或 img,alt：只要元素带有该属性即可。\r\n"
        u"   有多个属性条件时，满足其中一个即可；勾选“匹配所有”则必须全部满足。\r\n"
        u"   勾选“包含匹配”时，网页中的属性值只要包含所填的值也算匹配，\r\n"
        u"   例如 div,class=title 也能匹配 class=\"title main\"。\r\n"
        u"\r\n"
        u"取出的是第一个匹配元素的文字（标签会被去掉），文字为空时依次尝试下一个匹配元素。");
    return help;
}

rg_WenJianGaiMingDiQuNeiRongLei::rg_WenJianGaiMingDiQuNeiRongLei() {
    Title = CWString(FindRenameRule(RenameContent)->Title);
    SetUpControls();
    // The tracker's pointer-left event is bound here, in the constructor, rather than in
    // BindEvents. The destruction check stops events that arrive while the panel is being torn
    // down from reaching its controls.
    Tracker.PointerLeft.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, CWinControl* component, CWinControl*, std::int32_t) -> int {
            auto* panel = static_cast<rg_WenJianGaiMingDiQuNeiRongLei*>(owner);
            if (!panel->IsBeingDestroyed()) {
                panel->OnPointerLeft(component);
            }
            return 0;
        },
        Receiver());
}

rg_WenJianGaiMingDiQuNeiRongLei::~rg_WenJianGaiMingDiQuNeiRongLei() {
    BeginPanelDestruction();
}

void rg_WenJianGaiMingDiQuNeiRongLei::SetUpControls() {
    // Preprocessing defaults to stripping tags and blank lines.
    SetUpListBox(PreprocessBox, u"先行处理", kPreprocessItems, ContentStripTagsAndBlankLines);
    PreprocessBox.SetTooltip(CWString(u"在取出内容前是否先对内容进行处理。删空就是删除空行以及每行的前后空格。"));
    SetUpCheckBox(SkipEmptyLinesOption, u"空行不计行号", true,
                  u"空白的没有内容的行，或只有HTML标签没有文字的行，是否跳过他的行号计数");
    SetUpTextBox(LineNumberField, u"行号");
    SetBoxHint(LineNumberField, kLineNumberHint);
    LineNumberField.EditBox.SetCueBanner(CWString(kLineNumberHint));
    // The group index box starts from index -1, while the match index box starts from 0.
    SetUpTextBox(GroupIndexBox, u"提取子索引", kGroupIndexItems, -1);
    SetBoxHint(GroupIndexBox, kGroupIndexHint);
    SetUpCheckBox(PatternCaseOption, u"忽略大小写", true);
    SetUpCheckBox(MultiLineOption, u"匹配多行", false);
    // The syntax and preset lists are filled from RegexSyntaxList and RegexPresetList. They act as
    // pop-ups for the two buttons.
    SetUpPopUpList(SyntaxList, u"正则语法", RegexSyntaxList(), 0);
    SetUpPopUpList(PresetList, u"预设表达式", RegexPresetList(), 1);
    SetUpListButton(PresetButton, u"预设", u"弹出预设表达式，点击插入", kButtonIconSize);
    SetUpListButton(SyntaxButton, u"语法", u"弹出正则语法，点击插入", kButtonIconSize);
    SetUpTextBox(PatternField, u"匹配表达式");
    SetUpTextBox(MatchIndexBox, u"匹配项的提取索引", kMatchIndexItems, 0);
    SetBoxHint(MatchIndexBox, kMatchIndexHint);
    SetUpCheckBox(MatchAllOption, u"匹配所有", false,
                  u"标签后有多个属性条件时，是否要全部满足才算匹配，不勾选则满足其中一个即可。"
                  u"例如 div,class=title,id=main 勾选后须同时有 class=title 和 id=main");
    SetUpCheckBox(
        ContainsMatchOption, u"包含匹配", false,
        u"勾选后，网页中的属性值只要包含所填的值就算匹配。例如 div,class=title 也能匹配 class=\"title main\"");
    SetUpTextBox(TagPathField, u"网页标签代码");
    TagPathField.SetTooltip(CWString(u"单击查看输入格式的详细说明"));
    TagPathField.EditBox.SetTooltip(CWString(kTagPathExample));
    TagPathField.EditBox.SetCueBanner(CWString(kTagPathExample));
    SetUpCheckBox(MarksCaseOption, u"忽略大小写", true);
    SetUpTextBox(TailMarkField, u"尾标记文本");
    // By default the head and tail marks select "<title>" and "</title>", so the text between them
    // is taken.
    TailMarkField.SelectByText(CWString(u"</title>"));
    SetUpTextBox(HeadMarkField, u"头标记文本");
    HeadMarkField.SelectByText(CWString(u"<title>"));
    SetUpListBox(DirectionBox, u"提取方向", kExtractDirectionItems, ContentDirectionAuto);
    DirectionBox.SetTooltip(CWString(u"自动就是根据定位方向来决定左右"));
    SetUpTextBox(CountBox, u"提取字数", kCountItems, 0);
    SetBoxHint(CountBox, u"提取字数，填0提取全部");
    SetUpTextBox(PositionField, u"位置");
    SetUpListBox(FromBox, u"从", kFromItems, ContentFromStart);
    ModeTabs.SetTabsText(CWString(kModeTitles));
    ModeTabs.HeadHeight = 25;
    ModeTabs.HeadStyle = 5;
    ModeTabs.SetFontText(CWString(kPanelFont));
    // The marks mode is the tab shown first.
    ModeTabs.CurrentIndex = ContentByMarks;
    SetUpCheckBox(EndMarkFirstOption, u"先找尾", false);

    AddOwnControls(PreprocessBox, SkipEmptyLinesOption, LineNumberField, GroupIndexBox, PatternCaseOption,
                   MultiLineOption, SyntaxList, PresetList, PresetButton, SyntaxButton, PatternField, MatchIndexBox,
                   MatchAllOption, ContainsMatchOption, TagPathField, MarksCaseOption, TailMarkField, HeadMarkField,
                   DirectionBox, CountBox, PositionField, FromBox, ModeTabs, EndMarkFirstOption);
}

void rg_WenJianGaiMingDiQuNeiRongLei::CopyFrom(const rg_WenJianGaiMingDiQuNeiRongLei& other) {
    rg_QiaolunJieMianDouXieLei::CopyFrom(other);
    PreprocessBox.CopyFrom(other.PreprocessBox);
    SkipEmptyLinesOption.CopyFrom(other.SkipEmptyLinesOption);
    LineNumberField.CopyFrom(other.LineNumberField);
    GroupIndexBox.CopyFrom(other.GroupIndexBox);
    PatternCaseOption.CopyFrom(other.PatternCaseOption);
    MultiLineOption.CopyFrom(other.MultiLineOption);
    SyntaxList.CopyFrom(other.SyntaxList);
    PresetList.CopyFrom(other.PresetList);
    PresetButton.CopyFrom(other.PresetButton);
    SyntaxButton.CopyFrom(other.SyntaxButton);
    PatternField.CopyFrom(other.PatternField);
    MatchIndexBox.CopyFrom(other.MatchIndexBox);
    MatchAllOption.CopyFrom(other.MatchAllOption);
    ContainsMatchOption.CopyFrom(other.ContainsMatchOption);
    TagPathField.CopyFrom(other.TagPathField);
    MarksCaseOption.CopyFrom(other.MarksCaseOption);
    TailMarkField.CopyFrom(other.TailMarkField);
    HeadMarkField.CopyFrom(other.HeadMarkField);
    DirectionBox.CopyFrom(other.DirectionBox);
    CountBox.CopyFrom(other.CountBox);
    PositionField.CopyFrom(other.PositionField);
    FromBox.CopyFrom(other.FromBox);
    ModeTabs.CopyFrom(other.ModeTabs);
    EndMarkFirstOption.CopyFrom(other.EndMarkFirstOption);
    Working = other.Working;
    // Tracker is copied along with the controls and Working.
    Tracker.CopyFrom(other.Tracker);
}

bool rg_WenJianGaiMingDiQuNeiRongLei::Equals(const CBaseObject* other) const {
    // The controls compare by identity: a panel equals only itself.
    return other == this;
}

int rg_WenJianGaiMingDiQuNeiRongLei::DesignedWidth() const {
    return DesignedPixels(FindRenameRule(RenameContent)->DesignedWidth);
}

int rg_WenJianGaiMingDiQuNeiRongLei::DesignedHeight() const {
    return DesignedPixels(FindRenameRule(RenameContent)->DesignedHeight);
}

void rg_WenJianGaiMingDiQuNeiRongLei::CreateControls() {
    // Events are bound before any child is created, and the children get 101 to 124 in this order.
    BindEvents();
    CreateChildAtDesign(PreprocessBox, *this, 535, 42, 195, 26, 101);
    CreateChildAtDesign(SkipEmptyLinesOption, *this, 615, 304, 128, 26, 102);
    CreateChildAtDesign(LineNumberField, *this, 11, 304, 591, 26, 103);
    CreateChildAtDesign(GroupIndexBox, *this, 379, 197, 143, 26, 104);
    CreateChildAtDesign(PatternCaseOption, *this, 630, 197, 112, 26, 105);
    CreateChildAtDesign(MultiLineOption, *this, 534, 197, 101, 26, 106);
    // Both pop-up lists are created and then hidden at once. They appear only through PopUpList.
    CreateChildAtDesign(SyntaxList, *this, 11, 240, 533, 26, 107);
    SyntaxList.Hide();
    CreateChildAtDesign(PresetList, *this, 11, 268, 533, 26, 108);
    PresetList.Hide();
    CreateChildAtDesign(PresetButton, *this, 5, 197, 64, 26, 109);
    CreateChildAtDesign(SyntaxButton, *this, 69, 197, 64, 26, 110);
    CreateChildAtDesign(PatternField, *this, 11, 165, 719, 26, 111);
    CreateChildAtDesign(MatchIndexBox, *this, 187, 197, 182, 26, 112);
    CreateChildAtDesign(MatchAllOption, *this, 630, 128, 102, 26, 113);
    CreateChildAtDesign(ContainsMatchOption, *this, 534, 128, 101, 26, 114);
    CreateChildAtDesign(TagPathField, *this, 11, 128, 509, 26, 115);
    CreateChildAtDesign(MarksCaseOption, *this, 630, 91, 117, 27, 116);
    CreateChildAtDesign(TailMarkField, *this, 271, 91, 250, 26, 117);
    CreateChildAtDesign(HeadMarkField, *this, 11, 91, 250, 26, 118);
    CreateChildAtDesign(DirectionBox, *this, 409, 42, 117, 26, 119);
    CreateChildAtDesign(CountBox, *this, 271, 42, 129, 26, 120);
    CreateChildAtDesign(PositionField, *this, 129, 42, 132, 26, 121);
    CreateChildAtDesign(FromBox, *this, 11, 42, 109, 26, 122);
    // The tab strip spans the top of the panel, and each mode's controls sit below it.
    CreateChildAtDesign(ModeTabs, *this, 0, 6, 736, 37, 123);
    CreateChildAtDesign(EndMarkFirstOption, *this, 534, 91, 85, 27, 124);
}

void rg_WenJianGaiMingDiQuNeiRongLei::BindEvents() {
    // Any text edit in these fields asks for a live preview.
    for (rg_QiaolunZuGeKuang1* field : {&PositionField, &CountBox, &HeadMarkField, &TailMarkField, &TagPathField,
                                        &PatternField, &MatchIndexBox, &GroupIndexBox, &LineNumberField}) {
        BindLivePreview(field->TextChanged);
    }
    // Every box gets the same two handlers, and the handlers sort by sender. InsertListItem
    // previews only for the from, direction and preprocess boxes and inserts only from the two
    // pop-up lists. ShowTagFormatHelp acts only for the tag path field, and every other sender
    // does nothing.
    for (rg_QiaolunZuGeKuang1* box :
         {&PreprocessBox, &LineNumberField, &GroupIndexBox, &SyntaxList, &PresetList, &PatternField, &MatchIndexBox,
          &TagPathField, &TailMarkField, &HeadMarkField, &DirectionBox, &CountBox, &PositionField, &FromBox}) {
        box->SelectionChanged.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, const CWString&) -> int {
                return static_cast<rg_WenJianGaiMingDiQuNeiRongLei*>(owner)->InsertListItem(sender);
            },
            Receiver());
        box->TextClicked.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) -> int {
                static_cast<rg_WenJianGaiMingDiQuNeiRongLei*>(owner)->ShowTagFormatHelp(sender);
                return 0;
            },
            Receiver());
    }
    // Pointer moves over an open list are fed to the tracker. Its PointerLeft event then reaches
    // OnPointerLeft, which hides the list.
    for (rg_QiaolunZuGeKuang1* list : {&SyntaxList, &PresetList}) {
        list->MouseMoved.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int x, int y, int) -> int {
                auto* panel = static_cast<rg_WenJianGaiMingDiQuNeiRongLei*>(owner);
                if (!panel->IsBeingDestroyed() && (sender == &panel->SyntaxList || sender == &panel->PresetList)) {
                    panel->Tracker.TrackMouseMove(static_cast<CWinControl*>(sender), x, y);
                }
                return 0;
            },
            Receiver());
    }
    for (rg_QiaolunXuanZhongKuang1* option :
         {&SkipEmptyLinesOption, &PatternCaseOption, &MultiLineOption, &MatchAllOption, &ContainsMatchOption,
          &MarksCaseOption, &EndMarkFirstOption}) {
        BindLivePreview(option->Clicked);
    }
    // The element type is named because the list mixes check boxes and buttons, so a braced list
    // of them cannot be deduced. PopUpList ignores every sender except the two buttons.
    for (rg_QiaolunAnNiu1* control : std::initializer_list<rg_QiaolunAnNiu1*>{
             &SkipEmptyLinesOption, &PatternCaseOption, &MultiLineOption, &MatchAllOption, &ContainsMatchOption,
             &MarksCaseOption, &EndMarkFirstOption, &PresetButton, &SyntaxButton}) {
        control->MouseMoved.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int x, int y, int) -> int {
                static_cast<rg_WenJianGaiMingDiQuNeiRongLei*>(owner)->PopUpList(sender, x, y);
                return 0;
            },
            Receiver());
    }
    // Switching tabs first shows the new mode's controls and then asks for a preview.
    ModeTabs.HeadSelected.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int) -> int {
            auto* panel = static_cast<rg_WenJianGaiMingDiQuNeiRongLei*>(owner);
            if (panel->IsBeingDestroyed() || sender != &panel->ModeTabs) {
                return 0;
            }
            panel->UpdateContentControls();
            return panel->RequestLivePreview(sender);
        },
        Receiver());
}

std::int32_t rg_WenJianGaiMingDiQuNeiRongLei::CurrentMode() const {
    // A tab index outside the modes gives -1. ModeControls(-1) is empty, so all mode controls are
    // then hidden.
    const std::int32_t mode = ModeTabs.CurrentIndex;
    return IsContentMode(mode) ? mode : -1;
}

// Each mode lists the controls that belong only to it. The same lists drive showing, hiding and
// arranging.
std::vector<CWinControl*> rg_WenJianGaiMingDiQuNeiRongLei::ModeControls(std::int32_t mode) {
    switch (mode) {
    case ContentByMarks:
        return {&HeadMarkField, &TailMarkField, &EndMarkFirstOption, &MarksCaseOption};
    case ContentByTag:
        return {&TagPathField, &ContainsMatchOption, &MatchAllOption};
    case ContentByRegex:
        return {&PatternField,  &PresetButton,    &SyntaxButton,     &MatchIndexBox,
                &GroupIndexBox, &MultiLineOption, &PatternCaseOption};
    case ContentByLine:
        return {&LineNumberField, &SkipEmptyLinesOption};
    case ContentByPosition:
        return {&FromBox, &PositionField, &CountBox, &DirectionBox, &PreprocessBox};
    default:
        return {};
    }
}

void rg_WenJianGaiMingDiQuNeiRongLei::UpdateContentControls() {
    const std::int32_t current = CurrentMode();
    // Every mode's controls are visited, so those of other modes are hidden and the current mode's
    // are shown.
    for (std::int32_t mode = 0; mode < kContentModeCount; ++mode) {
        for (CWinControl* control : ModeControls(mode)) {
            control->Show(mode == current);
        }
    }
}

void rg_WenJianGaiMingDiQuNeiRongLei::ArrangeContentControls() {
    // The marks, tag and line sets all share FromBox's row. Before FromBox has a window the row
    // height counts as 0.
    const int rowTop = FromBox.GetTop();
    const int rowHeight = FromBox.HasWindow() ? FromBox.GetHeight() : 0;
    for (CWinControl* control : ModeControls(ContentByMarks)) {
        MoveToTop(*control, rowTop);
    }
    // The pattern field is raised by kPatternRaise scaled by the display, never less than 1x: at a
    // scale of 1.5 it moves up int(7.5) = 7 pixels. The other regex controls sit one row lower,
    // and the position mode's controls keep their design places.
    MoveToTop(PatternField, rowTop - static_cast<int>(kPatternRaise * std::max(1.0, DisplayScale)));
    for (CWinControl* control : ModeControls(ContentByRegex)) {
        if (control != &PatternField) {
            MoveToTop(*control, rowTop + rowHeight);
        }
    }
    for (CWinControl* control : ModeControls(ContentByLine)) {
        MoveToTop(*control, rowTop);
    }
    for (CWinControl* control : ModeControls(ContentByTag)) {
        MoveToTop(*control, rowTop);
    }
}

// Three kinds of sender: the position mode's lists preview, the two pop-up lists insert, and
// anything else returns 0.
std::int32_t rg_WenJianGaiMingDiQuNeiRongLei::InsertListItem(CBaseObject* sender) {
    if (IsBeingDestroyed()) {
        return 0;
    }
    if (sender == &FromBox || sender == &DirectionBox || sender == &PreprocessBox) {
        return RequestLivePreview(sender);
    }
    if (sender != &SyntaxList && sender != &PresetList) {
        return 0;
    }
    auto* list = static_cast<rg_QiaolunZuGeKuang1*>(sender);
    // ListItemInsertion gets the chosen item's text and whether it came from the preset list. An
    // empty result inserts nothing.
    const CWString insertion = ListItemInsertion(list->GetItemText(list->GetSelectedIndex()), list == &PresetList);
    if (!insertion.IsEmpty()) {
        // The field's own change then asks for the live preview.
        PatternField.ReplaceSelection(insertion);
    }
    return 0;
}

void rg_WenJianGaiMingDiQuNeiRongLei::PopUpList(CBaseObject* sender, std::int32_t x, std::int32_t y) {
    if (IsBeingDestroyed() || (sender != &SyntaxButton && sender != &PresetButton)) {
        return;
    }
    auto& button = *static_cast<rg_QiaolunAnNiu1*>(sender);
    // The list opens only when the tracker returns 1 for this move.
    if (Tracker.TrackMouseMove(&button, x, y) != 1) {
        return;
    }
    rg_QiaolunZuGeKuang1& list = &button == &SyntaxButton ? SyntaxList : PresetList;
    // The list is laid over the button and stretched to the gap before the right edge, keeping its
    // own height. For example, a client width of 740, a button left of 69 and a scale of 1 give a
    // width of 740 - 8 - 69 = 663.
    const int gap = static_cast<int>(kListRightGap * std::max(1.0, DisplayScale));
    list.Move(button.GetLeft(), button.GetTop(), GetClientWidth() - gap - button.GetLeft(), list.GetHeight());
    list.Show();
    // Brought to the top so that it draws above the controls it overlaps.
    list.BringToTop();
}

void rg_WenJianGaiMingDiQuNeiRongLei::ShowTagFormatHelp(CBaseObject* sender) {
    if (IsBeingDestroyed() || sender != &TagPathField) {
        return;
    }
    // The help is shown in an input box, with empty texts for the other two arguments.
    ShowInputBox(ContentTagFormatHelp(), CWString(), CWString());
}

void rg_WenJianGaiMingDiQuNeiRongLei::OnPointerLeft(CWinControl* component) {
    // Leaving a button does nothing; a list goes unless its drop-down is open.
    for (rg_QiaolunZuGeKuang1* list : {&SyntaxList, &PresetList}) {
        if (component == list && list->ListOpen == 0) {
            list->Hide();
        }
    }
}

// Called for every row by ApplyRule, so a tick or list choice changed during a run counts from the
// next row.
ContentRowOptions rg_WenJianGaiMingDiQuNeiRongLei::ReadRowOptions() const {
    ContentRowOptions options;
    options.Mode = CurrentMode();
    options.EndMarkFirst = IsTicked(EndMarkFirstOption);
    options.MarksIgnoreCase = IsTicked(MarksCaseOption);
    options.ContainsMatch = IsTicked(ContainsMatchOption);
    options.MatchAll = IsTicked(MatchAllOption);
    options.SkipEmptyLines = IsTicked(SkipEmptyLinesOption);
    options.From = SelectedItem(FromBox);
    options.Direction = SelectedItem(DirectionBox);
    options.Preprocessing = SelectedItem(PreprocessBox);
    return options;
}

std::int32_t rg_WenJianGaiMingDiQuNeiRongLei::PrepareRule(std::int32_t) {
    ContentFieldTexts texts;
    texts.HeadMark = HeadMarkField.GetDisplayedText();
    texts.TailMark = TailMarkField.GetDisplayedText();
    texts.TagPaths = TagPathField.GetDisplayedText();
    texts.Pattern = PatternField.GetDisplayedText();
    texts.MatchIndex = MatchIndexBox.GetDisplayedText();
    texts.GroupIndex = GroupIndexBox.GetDisplayedText();
    texts.LineNumber = LineNumberField.GetDisplayedText();
    texts.Position = PositionField.GetDisplayedText();
    texts.Count = CountBox.GetDisplayedText();
    texts.PatternIgnoreCase = IsTicked(PatternCaseOption);
    texts.PatternMultiLine = IsTicked(MultiLineOption);
    // Converts the field texts into Working for the current mode.
    PrepareContentRule(Working, CurrentMode(), texts);
    CWString problem;
    // Only the regex mode is validated here. An empty pattern reports its own message even though
    // the error text is computed first.
    if (CurrentMode() == ContentByRegex) {
        const CWString error = RegexPatternError(Working.ContentPattern, Working.PatternOptions);
        if (Working.ContentPattern.IsEmpty()) {
            problem = CWString(u"正则表达式为空，请填写要提取内容的正则表达式");
        } else if (!error.IsEmpty()) {
            // The message quotes the pattern and the error, the error in full-width parentheses.
            problem = u"正则表达式有误：" + Working.ContentPattern + u"（" + error + u"）";
        }
    }
    // An empty problem is passed as well when the settings are fine.
    SetSettingsProblem(problem);
    return 0;
}

std::int32_t rg_WenJianGaiMingDiQuNeiRongLei::ApplyRule(rg_WenJianGaiMingChuanCanLei& record) {
    // Mode, ticks and list choices are read per row: a change during a run
    // counts from the next row.
    CWString problem;
    // The stop check tests Page for null first. A panel without a page never reports a stop.
    const std::int32_t result = ApplyContentRule(
        Working, ReadRowOptions(), m_matcher, record, [this] { return Page != nullptr && Page->StopRequested(); },
        &problem);
    // Set for every row, even when the problem is empty.
    SetRowProblem(problem);
    return result;
}

void rg_WenJianGaiMingDiQuNeiRongLei::ReadWriteSettings(std::int32_t mode, std::int32_t unused) {
    rg_QiaolunJieMianDouXieLei::ReadWriteSettings(mode, unused);
    // The tab choice is bound in whatever section the base call left current, before the per-mode
    // sections below.
    SettingsStore.BindTabControl(ModeTabs, CWString(u"提取方式"));
    constexpr auto kText = rg_QiaolunMFCZuJianPeiZhiLei::ComboText;
    constexpr auto kIndex = rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection;

    // Each mode writes to its own section, so keys that repeat across modes, such as "忽略大小写" for
    // the marks and regex modes, do not collide.
    SettingsStore.CurrentSection = SectionOf(Title, ContentByMarks);
    SettingsStore.BindComboBox(HeadMarkField, CWString(u"头标记文本"), kText);
    SettingsStore.BindComboBox(TailMarkField, CWString(u"尾标记文本"), kText);
    SettingsStore.BindCheckBox(EndMarkFirstOption, CWString(u"先找尾"));
    SettingsStore.BindCheckBox(MarksCaseOption, CWString(u"忽略大小写"));

    SettingsStore.CurrentSection = SectionOf(Title, ContentByTag);
    SettingsStore.BindComboBox(TagPathField, CWString(u"网页标签代码"), kText);
    SettingsStore.BindCheckBox(ContainsMatchOption, CWString(u"包含匹配"));
    SettingsStore.BindCheckBox(MatchAllOption, CWString(u"匹配所有"));

    SettingsStore.CurrentSection = SectionOf(Title, ContentByRegex);
    SettingsStore.BindComboBox(PatternField, CWString(u"匹配表达式"), kText);
    SettingsStore.BindComboBox(MatchIndexBox, CWString(u"匹配项的提取索引"), kText);
    SettingsStore.BindComboBox(GroupIndexBox, CWString(u"提取子索引"), kText);
    SettingsStore.BindCheckBox(MultiLineOption, CWString(u"匹配多行"));
    SettingsStore.BindCheckBox(PatternCaseOption, CWString(u"忽略大小写"));

    SettingsStore.CurrentSection = SectionOf(Title, ContentByLine);
    SettingsStore.BindComboBox(LineNumberField, CWString(u"行号"), kText);
    SettingsStore.BindCheckBox(SkipEmptyLinesOption, CWString(u"空行不计行号"));

    SettingsStore.CurrentSection = SectionOf(Title, ContentByPosition);
    SettingsStore.BindComboBox(FromBox, CWString(u"从"), kIndex);
    SettingsStore.BindComboBox(PositionField, CWString(u"位置"), kText);
    SettingsStore.BindComboBox(CountBox, CWString(u"提取字数"), kText);
    SettingsStore.BindComboBox(DirectionBox, CWString(u"提取方向"), kIndex);
    SettingsStore.BindComboBox(PreprocessBox, CWString(u"先行处理"), kIndex);

    // Only after a load can the tab index or the fields have changed, so the visible set and the
    // layout are refreshed then.
    if (mode == rg_QiaolunMFCZuJianPeiZhiLei::ModeLoad) {
        UpdateContentControls();
        ArrangeContentControls();
    }
}
