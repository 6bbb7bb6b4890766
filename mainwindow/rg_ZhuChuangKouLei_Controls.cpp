// The child controls of the main window: captions, item lists, looks and
// designed places, created in the order of their child ids.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/ui/WinDefs.h"
#include "controls/IconResources.h"
#include "controls/OwnerDrawnFrame.h"
#include "mainwindow/detail/BannerHooks.h"
#include "mainwindow/detail/MainWindowTexts.h"

namespace {

using Window = rg_ZhuChuangKouLei;
using namespace mainwindow_detail;

// Wraps a view in the CWString that the control setters take; every caption, font text and tooltip
// in this file goes through it.
CWString Text(std::u16string_view text) {
    return CWString(text);
}

// Casts without a check, so the owner must really be a rg_ZhuChuangKouLei; it is called only from
// OnOwnEvent.
Window& Self(CBaseObject* owner) {
    return *static_cast<Window*>(owner);
}

// The window's own events (not its children's), ignored while it goes.
template <int (Window::*Handler)(), typename... Extra>
int OnOwnEvent(CBaseObject* owner, CBaseObject* sender, std::intptr_t, Extra...) {
    // Returns 0 without calling the handler once the window is being destroyed, or when the event
    // was raised by some other object than the window itself.
    if (owner->IsBeingDestroyed() || sender != owner)
        return 0;
    // The int argument and any Extra arguments are dropped here, so a handler such as LayoutPanels
    // takes no parameters even though SizeChanged passes two ints.
    return (Self(owner).*Handler)();
}

// Colours shared by the helpers below; kSwitchFace is the face of every switch and also the fill
// of the strip behind each switch group.
constexpr COLORREF kSwitchFace = 0xDDFFDD;
constexpr COLORREF kListButtonBlue = 0xC06000;
constexpr COLORREF kListButtonPurple = 0x800080;
constexpr COLORREF kListButtonTeal = 0x005555;
constexpr COLORREF kConflictButtonColour = 0x000080;
constexpr COLORREF kGreen = 0x008000;
// Font texts for SetFontText: a face name, a size, then five fields left at zero; kFont11 serves
// the bottom-row combos and conflict labels, kFont15 the three conflict choice buttons.
constexpr char16_t kFont11[] = u"微软雅黑, 11, 0, 0, 0, 0, 0";
constexpr char16_t kFont15[] = u"微软雅黑, 15, 0, 0, 0, 0, 0";

// A member of one of the four switch groups: green face, grey text that
// turns purple under the pointer.
void StyleSwitch(rg_QiaolunXuanZhongKuang1& box, std::u16string_view caption, std::u16string_view tooltip = {},
                 bool checked = false) {
    // Sets a text colour for the normal state and another for the pointer-over state, then one
    // colour for both fill and border.
    box.SetCaption(Text(caption));
    box.NormalTextColour = 0x606060;
    box.HotTextColour = 0x800080;
    box.SetFillAndBorderColour(kSwitchFace);
    // Checked is an integer flag, so the bool is turned into 1 or 0; only the "不" switch of each
    // group passes true.
    box.Checked = checked ? 1 : 0;
    // An empty tooltip, which is the default, leaves the control's tooltip untouched rather than
    // setting an empty one.
    if (!tooltip.empty())
        box.SetTooltip(Text(tooltip));
}

// Like StyleSwitch but keeps the box's default colours; the argument order differs, with checked
// before the tooltip.
void StylePlainCheck(rg_QiaolunXuanZhongKuang1& box, std::u16string_view caption, bool checked,
                     std::u16string_view tooltip = {}) {
    box.SetCaption(Text(caption));
    box.Checked = checked ? 1 : 0;
    if (!tooltip.empty())
        box.SetTooltip(Text(tooltip));
}

void StyleCombo(rg_QiaolunZuGeKuang1& box, std::u16string_view label, std::int32_t mode, std::u16string_view items,
                int selected, std::u16string_view tooltip = {}) {
    // Items come as one string of CR-LF separated entries, e.g. u"B\r\nKB\r\nMB\r\nGB\r\nTB" with
    // selected 1 picks "KB".
    box.Mode = mode;
    box.SetLabel(Text(label));
    // The selection is applied only when items were given, so KeywordsCombo's -1 never reaches
    // SelectIndex.
    if (!items.empty()) {
        box.SetItemsText(Text(items));
        box.SelectIndex(selected);
    }
    if (!tooltip.empty())
        box.SetTooltip(Text(tooltip));
}

// Applied after StyleCombo to the three combos on the bottom row at y 683 (type, filter, walk
// depth), giving them the 11-point font and a shared label colour.
void StyleBottomRowCombo(rg_QiaolunZuGeKuang1& box) {
    box.SetFontText(Text(kFont11));
    box.LabelColour = 0xE03058;
}

// Editable, no arrow, the cursor keys and the wheel step the field at the caret.
void StyleDateTimeCombo(rg_QiaolunZuGeKuang1& box, std::u16string_view label, std::u16string_view items) {
    // Index 0 shows the first sample, the full date and time, and the second and third samples are
    // the date alone and the time alone.
    StyleCombo(box, label, rg_QiaolunZuGeKuang1::ModeEditable, items, 0, u"弹出列表可选示例日期或时间");
    box.NoArrow = 1;
    box.DateTimeEditing = 1;
    box.EditBox.SetTooltip(Text(u"试试光标键或鼠标滚轮"));
}

void StyleButton(rg_QiaolunAnNiu1& button, std::u16string_view caption, COLORREF theme,
                 std::u16string_view tooltip = {}) {
    button.SetCaption(Text(caption));
    button.SetThemeColour(theme);
    if (!tooltip.empty())
        button.SetTooltip(Text(tooltip));
}

// All four filter tabs share head style 6 and the kFilterHeadHeight head, so the switches at y 9
// line up in each head.
void StyleFilterTab(rg_QiaolunXuanZeGa6& tab, std::u16string_view title) {
    tab.SetTabsText(Text(title));
    tab.ShowPageBorder();
    tab.EnablePageArea();
    tab.HeadStyle = 6;
    tab.SetHeadHeight(kFilterHeadHeight);
}

// The green strip behind the switches of a filter head, with a static edge.
void CreateSwitchStrip(Window::NativeLabel& strip, CWinControl& tab, int id) {
    strip.SetBackColour(kSwitchFace);
    // The strip spans 90 to 497 across and 1 to 40 down in the tab, behind the switches placed at
    // y 9 with height 23.
    CreateChildAtDesign(strip, tab, 90, 1, 407, 39, id);
    // The border change and the static edge are made only after CreateChildAtDesign has created
    // the strip.
    strip.ModifyStyle(WS_BORDER, 0);
    strip.ModifyExStyle(0, WS_EX_STATICEDGE);
}

void StyleConflictLabel(Window::NativeLabel& label, std::u16string_view text, COLORREF back, COLORREF fore) {
    label.SetText(Text(text));
    label.SetFontText(Text(kFont11));
    label.SetBackColour(back);
    label.SetTextColour(fore);
}

} // namespace

// Children are created in ascending id order: 101, 106, the conflict panel 107 to 115, the filter
// tabs 116 to 154, the list buttons 155 to 164, then 165 to 171; ids are written as literals, so a
// new control needs an unused id.
void rg_ZhuChuangKouLei::CreateControls() {
    CWinForm::CreateControls(); // binds the events first

    StyleButton(PermanentDeleteButton, u"彻底删除", kListButtonTeal, u"直接彻底删除，无法恢复，删除过程再次点击停止");
    // Hidden before it is created, so it starts out invisible like the conflict panel.
    PermanentDeleteButton.Hide();
    CreateChildAtDesign(PermanentDeleteButton, *this, 659, 128, 101, 29, 101);

    StyleCombo(TypeCombo, u"类型", rg_QiaolunZuGeKuang1::ModeListOnly, kTypeItems, 0);
    StyleBottomRowCombo(TypeCombo);
    CreateChildAtDesign(TypeCombo, *this, 6, 683, 88, 27, 106);

    CreateConflictPanel();
    CreateFilterTabs();

    // The ten list buttons above the file list.
    struct ListButtonRow {
        rg_QiaolunAnNiu1* Button;
        const char16_t* Caption;
        COLORREF Theme;
        const char16_t* Tooltip;
        int Left, Width;
    };
    // Each row gives a button, caption, theme colour, tooltip, left edge and width; all ten share
    // top 99 and height 29. An empty tooltip string is skipped by StyleButton.
    const ListButtonRow rows[] = {
        {&ExportButton, u"导出", kListButtonBlue, u"导出路径到txt", 1208, 60},
        {&CopyNamesButton, u"复制名称", kListButtonBlue, u"", 1053, 80},
        {&CopyPathsButton, u"复制路径", kListButtonBlue, u"", 1130, 80},
        {&ReadButton, u"阅读", kListButtonPurple, u"使用内置的记事本程序快速查看和编辑文本内容", 986, 60},
        {&LocateButton, u"定位", kListButtonPurple, u"", 930, 60},
        {&OpenButton, u"打开", kListButtonPurple, u"", 874, 60},
        {&CopyToButton, u"复制到", kListButtonTeal, u"复制过程再次点击可以停止", 799, 67},
        {&MoveToButton, u"移动到", kListButtonTeal, u"移动过程再次点击可以停止", 735, 67},
        {&DeleteButton, u"删除", kListButtonTeal, u"删除到回收站，右击直接删除（无法恢复），删除过程再次点击停止", 678,
         60},
        {&SelectAllButton, u"全选", kListButtonTeal, u"", 622, 60},
    };
    // Ids follow array order, so ExportButton gets 155 and SelectAllButton 164; a row added to the
    // table would take 165, which PatternCombo already uses.
    int id = 155;
    for (const ListButtonRow& row : rows) {
        StyleButton(*row.Button, row.Caption, row.Theme, row.Tooltip);
        CreateChildAtDesign(*row.Button, *this, row.Left, 99, row.Width, 29, id++);
    }

    StyleCombo(PatternCombo, u"过滤器", rg_QiaolunZuGeKuang1::ModeEditable, kPatternItems, 0);
    StyleBottomRowCombo(PatternCombo);
    CreateChildAtDesign(PatternCombo, *this, 103, 683, 273, 27, 165);

    StyleButton(StartReadButton, u"开始读入", kGreen);
    StartReadButton.SetFontText(Text(u"微软雅黑, 18, 0, 0, 0, 0, 0"));
    StartReadButton.Margin = 10;
    // Dropping files is accepted on both this button and the file list.
    StartReadButton.SetAcceptFiles(true);
    CreateChildAtDesign(StartReadButton, *this, 6, 601, 509, 69, 166);

    StyleCombo(WalkDepthCombo, u"遍历", rg_QiaolunZuGeKuang1::ModeListOnly, kDepthItems, 0);
    StyleBottomRowCombo(WalkDepthCombo);
    CreateChildAtDesign(WalkDepthCombo, *this, 385, 683, 130, 27, 167);

    // These two flags are set before creation and MultiSelect after it, with PaintRows called
    // last.
    FileList.EditOnSecondClick = 1;
    FileList.ClearOnEmptyClick = 1;
    FileList.SetAcceptFiles(true);
    CreateChildAtDesign(FileList, *this, 527, 133, 746, 575, 168);
    FileList.MultiSelect = 1;
    FileList.PaintRows(-1, -1, 0, 0, 0, 0);

    FileListLabel.SetText(Text(u"文件列表"));
    FileListLabel.LineStyle = -1;
    CreateChildAtDesign(FileListLabel, *this, 527, 99, 677, 37, 169);
    FileListLabel.SetFontText(Text(u"微软雅黑, 13, 0, 0, 0, 0, 0"));

    // The tool slots are filled before the banner is created and their tooltips are set after it;
    // the banner spans the window's full width of 1278 at the top, 91 high.
    mainwindow_detail::FillToolSlots(Banner);
    CreateChildAtDesign(Banner, *this, 0, 0, 1278, 91, 170);
    mainwindow_detail::SetToolSlotTooltips(Banner);

    // Shown by the design but read by nothing: kept hidden.
    StylePlainCheck(IgnoreCaseCheck, u"忽略大小写", true);
    IgnoreCaseCheck.Hide();
    CreateChildAtDesign(IgnoreCaseCheck, *this, 70, 210, 112, 30, 171);
}

void rg_ZhuChuangKouLei::CreateConflictPanel() {
    // The panel is white and hidden at first; its children below are placed in the panel's own
    // coordinates, within its 538 by 175 area.
    ConflictPanel.SetBackColour(0xFFFFFF);
    ConflictPanel.Hide();
    CreateChildAtDesign(ConflictPanel, *this, 622, 319, 538, 175, 107);

    ConflictCloseButton.SetCaption(Text(u"×"));
    ConflictCloseButton.SetFontText(Text(u"微软雅黑, 25, 0, 0, 0, 0, 0"));
    // All four text states use one colour, so the "×" does not change on hover, press or disable.
    ConflictCloseButton.NormalTextColour = ConflictCloseButton.HotTextColour = 0x00FFFF;
    ConflictCloseButton.PressedTextColour = ConflictCloseButton.DisabledTextColour = 0x00FFFF;
    ConflictCloseButton.SetFillAndBorderColour(0xC06000);
    ConflictCloseButton.SetTooltip(Text(u"点击后就会退出操作"));
    // Placed at 501 with width 37, so its right edge meets the panel's right edge at 538; the
    // title label below also starts at 0,0 across the full width.
    CreateChildAtDesign(ConflictCloseButton, ConflictPanel, 501, 0, 37, 35, 108);

    StyleConflictLabel(SourceLabel, u"来源文件夹：", 0xFFFFFF, 0x606060);
    SourceLabel.SetWordWrap(false); // one line, cut in the middle when long
    SourceLabel.SetTooltip(Text(u"点击跳到来源文件"));
    CreateChildAtDesign(SourceLabel, ConflictPanel, 15, 110, 507, 27, 109);

    // DontAskAgainCheck shares the 0xFFFFFF panel colour for fill and border, so it shows no face
    // of its own.
    StylePlainCheck(DontAskAgainCheck, u"本次不再询问", false, u"后面相同文件按照左边按钮所选操作");
    DontAskAgainCheck.SetFillAndBorderColour(0xFFFFFF);
    CreateChildAtDesign(DontAskAgainCheck, ConflictPanel, 405, 63, 128, 27, 110);

    StyleConflictLabel(TargetLabel, u"目的文件名：", 0xFFFFFF, 0x606060);
    // Kept to one line like SourceLabel; the two labels sit one above the other at y 110 and 138.
    TargetLabel.SetWordWrap(false);
    TargetLabel.SetTooltip(Text(u"点击定位已存在的文件"));
    CreateChildAtDesign(TargetLabel, ConflictPanel, 15, 138, 507, 27, 111);

    StyleConflictLabel(ConflictTitleLabel, u"  目的文件夹中已存在相同文件，请选择如何操作：", 0xC06000, 0xFFFFFF);
    CreateChildAtDesign(ConflictTitleLabel, ConflictPanel, 0, 0, 538, 37, 112);

    struct Choice {
        rg_QiaolunAnNiu1* Button;
        const char16_t* Caption;
        int Left, Width, Id;
    };
    // Each choice gives a button, caption, left edge, width and id; all three sit at y 57 with
    // height 40 and take ids 113 to 115.
    const Choice choices[] = {{&OverwriteButton, u"覆盖", 17, 107, 113},
                              {&AutoRenameButton, u"自动改名", 122, 129, 114},
                              {&SkipButton, u"跳过", 249, 107, 115}};
    for (const Choice& choice : choices) {
        StyleButton(*choice.Button, choice.Caption, kConflictButtonColour);
        choice.Button->SetFontText(Text(kFont15));
        CreateChildAtDesign(*choice.Button, ConflictPanel, choice.Left, 57, choice.Width, 40, choice.Id);
    }
    // Set after the loop because the loop passes no tooltip to StyleButton; only AutoRenameButton
    // gets one.
    AutoRenameButton.SetTooltip(Text(u"在文件名后加上序号，保留两个文件"));
}

// The four tabs stand in one column at x 6, width 509: text at y 98 (height 171), then length at
// 280, time at 387 and duplicate at 493, each 96 high; they are created bottom to top to keep ids
// ascending. In each tab the "不" switch starts checked and the green strip comes last.
void rg_ZhuChuangKouLei::CreateFilterTabs() {
    // "重复筛选", ids 116-126.
    StyleFilterTab(DuplicateFilterTab, u"重复筛选");
    CreateChildAtDesign(DuplicateFilterTab, *this, 6, 493, 509, 96, 116);
    StylePlainCheck(SampleDedupCheck, u"采样去重", true, kSampleDedupTooltip);
    CreateChildAtDesign(SampleDedupCheck, DuplicateFilterTab, 408, 53, 95, 30, 117);
    // Selected index 1 picks "内存", the second of the two cache choices.
    StyleCombo(CacheCombo, u"缓存", rg_QiaolunZuGeKuang1::ModeListOnly, u"文件\r\n内存", 1, kCacheTooltip);
    CreateChildAtDesign(CacheCombo, DuplicateFilterTab, 311, 53, 88, 30, 118);
    // Index 2 picks the third entry, "列出所有留一个".
    StyleCombo(DuplicateListingCombo, u"重复项", rg_QiaolunZuGeKuang1::ModeListOnly,
               u"仅列出一个\r\n列出所有\r\n列出所有留一个", 2, u"如果有5个文件重复，列出所有留一个就意味着列出4个文件");
    CreateChildAtDesign(DuplicateListingCombo, DuplicateFilterTab, 11, 53, 178, 30, 119);
    StyleCombo(SimilarityCombo, u"相似度", rg_QiaolunZuGeKuang1::ModeListOnly, kSimilarityItems, 4);
    CreateChildAtDesign(SimilarityCombo, DuplicateFilterTab, 198, 53, 103, 30, 120);
    StyleSwitch(DuplicateTextSwitch, u"文本内容", u"就是txt、html文件的文本内容");
    CreateChildAtDesign(DuplicateTextSwitch, DuplicateFilterTab, 396, 9, 95, 23, 121);
    StyleSwitch(DuplicateNameSwitch, u"文件名");
    CreateChildAtDesign(DuplicateNameSwitch, DuplicateFilterTab, 304, 9, 86, 23, 122);
    StyleSwitch(DuplicateSizeSwitch, u"大小");
    CreateChildAtDesign(DuplicateSizeSwitch, DuplicateFilterTab, 234, 9, 73, 23, 123);
    StyleSwitch(DuplicateMd5Switch, u"MD5", u"文件的MD5");
    CreateChildAtDesign(DuplicateMd5Switch, DuplicateFilterTab, 160, 9, 77, 23, 124);
    StyleSwitch(DuplicateOffSwitch, u"不", {}, true);
    CreateChildAtDesign(DuplicateOffSwitch, DuplicateFilterTab, 106, 9, 70, 23, 125);
    CreateSwitchStrip(DuplicateSwitchStrip, DuplicateFilterTab, 126);

    // "时间筛选", ids 127-135.
    StyleFilterTab(TimeFilterTab, u"时间筛选");
    CreateChildAtDesign(TimeFilterTab, *this, 6, 387, 509, 96, 127);
    StyleCombo(CompareCombo, u"比较", rg_QiaolunZuGeKuang1::ModeListOnly, u"自动\r\n日期\r\n时间", 0, kCompareTooltip);
    CreateChildAtDesign(CompareCombo, TimeFilterTab, 410, 53, 85, 30, 128);
    // The end combo gets the lower id and the start combo sits left of it at x 10; both use the
    // editable date and time style.
    StyleDateTimeCombo(EndTimeCombo, u"结束", u"2024/12/21 21:31:10\r\n2024/12/21\r\n21:31:10");
    CreateChildAtDesign(EndTimeCombo, TimeFilterTab, 210, 53, 193, 30, 129);
    StyleDateTimeCombo(StartTimeCombo, u"开始", u"2012/12/21 15:31:10\r\n2012/12/21\r\n15:31:10");
    CreateChildAtDesign(StartTimeCombo, TimeFilterTab, 10, 53, 193, 30, 130);
    StyleSwitch(AccessTimeSwitch, u"访问时间", kAccessTimeTooltip);
    CreateChildAtDesign(AccessTimeSwitch, TimeFilterTab, 390, 9, 103, 23, 131);
    StyleSwitch(ModifiedTimeSwitch, u"修改时间", u"文件被最后写入新内容的时间");
    CreateChildAtDesign(ModifiedTimeSwitch, TimeFilterTab, 281, 9, 165, 23, 132);
    StyleSwitch(CreatedTimeSwitch, u"创建时间", u"文件第一次出现在硬盘的时间");
    CreateChildAtDesign(CreatedTimeSwitch, TimeFilterTab, 170, 9, 133, 23, 133);
    StyleSwitch(TimeOffSwitch, u"不", {}, true);
    CreateChildAtDesign(TimeOffSwitch, TimeFilterTab, 106, 9, 70, 23, 134);
    CreateSwitchStrip(TimeSwitchStrip, TimeFilterTab, 135);

    // "长度筛选", ids 136-145.
    StyleFilterTab(LengthFilterTab, u"长度筛选");
    CreateChildAtDesign(LengthFilterTab, *this, 6, 280, 509, 96, 136);
    StylePlainCheck(StripBlanksCheck, u"去掉空白字符", false);
    CreateChildAtDesign(StripBlanksCheck, LengthFilterTab, 381, 53, 126, 30, 137);
    StylePlainCheck(StripHtmlCheck, u"去掉HTML标签", false);
    CreateChildAtDesign(StripHtmlCheck, LengthFilterTab, 239, 53, 160, 30, 138);
    // LengthCombo is editable, so a typed length can replace the listed items; the unit comes from
    // UnitCombo beside it.
    StyleCombo(LengthCombo, u"长度", rg_QiaolunZuGeKuang1::ModeEditable, kLengthItems, 2);
    CreateChildAtDesign(LengthCombo, LengthFilterTab, 11, 53, 125, 30, 139);
    StyleCombo(UnitCombo, u"单位", rg_QiaolunZuGeKuang1::ModeListOnly, u"B\r\nKB\r\nMB\r\nGB\r\nTB", 1);
    CreateChildAtDesign(UnitCombo, LengthFilterTab, 146, 53, 79, 30, 140);
    StyleSwitch(NameLengthSwitch, u"文件名字数");
    CreateChildAtDesign(NameLengthSwitch, LengthFilterTab, 379, 9, 115, 23, 141);
    StyleSwitch(TextLengthSwitch, u"文本字数", u"就是txt、html文件的文本字数");
    CreateChildAtDesign(TextLengthSwitch, LengthFilterTab, 273, 9, 121, 23, 142);
    StyleSwitch(FileSizeSwitch, u"文件大小");
    CreateChildAtDesign(FileSizeSwitch, LengthFilterTab, 169, 9, 115, 23, 143);
    StyleSwitch(LengthOffSwitch, u"不", {}, true);
    CreateChildAtDesign(LengthOffSwitch, LengthFilterTab, 106, 9, 70, 23, 144);
    CreateSwitchStrip(LengthSwitchStrip, LengthFilterTab, 145);

    // "文字筛选", ids 146-154.
    StyleFilterTab(TextFilterTab, u"文字筛选");
    CreateChildAtDesign(TextFilterTab, *this, 6, 98, 509, 171, 146);
    StyleSwitch(NameAndTextSwitch, u"文件名和文本内容");
    CreateChildAtDesign(NameAndTextSwitch, TextFilterTab, 345, 9, 151, 23, 147);
    StyleSwitch(TextContentSwitch, u"文本内容");
    CreateChildAtDesign(TextContentSwitch, TextFilterTab, 247, 9, 144, 23, 148);
    StyleSwitch(FileNameSwitch, u"文件名");
    CreateChildAtDesign(FileNameSwitch, TextFilterTab, 161, 9, 112, 23, 149);
    StyleCombo(MatchModeCombo, u"匹配模式", rg_QiaolunZuGeKuang1::ModeListOnly, kMatchModeItems, 0);
    CreateChildAtDesign(MatchModeCombo, TextFilterTab, 11, 128, 487, 30, 150);
    // Picture bytes come from icon resource 501, drawn 15 wide; fill and border are both white so
    // only the icon shows.
    PasteButton.NormalPictureSource = IconResourceBytes(501);
    PasteButton.IconWidth = 15;
    PasteButton.NormalFill = 0xFFFFFF;
    PasteButton.NormalBorder = 0xFFFFFF;
    PasteButton.SetTooltip(Text(u"粘贴"));
    CreateChildAtDesign(PasteButton, TextFilterTab, 457, 97, 24, 24, 151);
    // No items and index -1, so StyleCombo sets only the mode and label; the combo serves as a
    // text box.
    StyleCombo(KeywordsCombo, u"关键文字", rg_QiaolunZuGeKuang1::ModeEditable, {}, -1);
    KeywordsCombo.NoArrow = 1;
    // Multi-line is set before creation and the sample text after it, three keywords one per line
    // split by CR-LF.
    KeywordsCombo.EditBox.SetMultiLine(true);
    CreateChildAtDesign(KeywordsCombo, TextFilterTab, 11, 54, 487, 68, 152);
    KeywordsCombo.EditBox.SetText(Text(u"人工智能\r\n外星人\r\n新世纪"));
    StyleSwitch(TextOffSwitch, u"不", {}, true);
    CreateChildAtDesign(TextOffSwitch, TextFilterTab, 106, 9, 70, 23, 153);
    CreateSwitchStrip(TextSwitchStrip, TextFilterTab, 154);
}

void rg_ZhuChuangKouLei::BindEvents() {
    // Only the window's own size, create and close events go through OnOwnEvent, which checks the
    // sender and the destroying state; the two size ints are not passed to LayoutPanels.
    SizeChanged.Bind(OnOwnEvent<&Window::LayoutPanels, int, int>, Receiver);
    ContainerCreated.Bind(OnOwnEvent<&Window::OnCreated>, Receiver);
    Closing.Bind(OnOwnEvent<&Window::OnClosing>, Receiver);
    AttachListener();

    // The reader, file operation and duplicate events are bound after the window's own events and
    // AttachListener.
    BindReaderEvents();
    BindFileOperationEvents();
    BindDuplicateEvents();
}
