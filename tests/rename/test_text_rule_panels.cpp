// The replace, list, regex and wildcard panels around their computations:
// titles and sizes, live-preview requests, settings under the designed keys
// (the long texts in files of their own), the regex panel's pop-up lists.
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/rg_WenJianGaiMingLieBiaoLei.h"
#include "rename/rg_WenJianGaiMingTiHuanLei.h"
#include "rename/rg_WenJianGaiMingTongPeiFuLei.h"
#include "rename/rg_WenJianGaiMingZhengZeLei.h"
#include "tests/rename/RulePanelTestSupport.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Builds the UTF-16LE byte image of a text, low byte first and with no byte-order mark, the form
// the panels write their own text files in; u"a" gives the two bytes 'a' and 0.
std::string Utf16LeBytes(const CWString& text) {
    std::string bytes;
    for (const char16_t unit : text.View()) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Path of a setting kept in a file of its own: under the fixture's folder, in ini, named by the
// section in brackets followed by the key; u8path is needed because the names are UTF-8 literals.
class TextRulePanels : public PanelSettingsTest {
protected:
    fs::path OwnFile(const char* name) const { return fs::path(folder) / "ini" / fs::u8path(name); }
};

// DesignedWidth and DesignedHeight read the global DisplayScale when called, so the scale is set
// just before each call.
TEST_F(TextRulePanels, TitlesAndDesignedSizes) {
    rg_WenJianGaiMingTiHuanLei replacePanel;
    rg_WenJianGaiMingLieBiaoLei listPanel;
    rg_WenJianGaiMingZhengZeLei regexPanel;
    rg_WenJianGaiMingTongPeiFuLei wildcardPanel;
    EXPECT_EQ(replacePanel.Title, CWString(u"文件改名·替换"));
    EXPECT_EQ(listPanel.Title, CWString(u"文件改名·列表"));
    EXPECT_EQ(regexPanel.Title, CWString(u"文件改名·正则"));
    EXPECT_EQ(wildcardPanel.Title, CWString(u"文件改名·通配符"));
    DisplayScale = 1.25;
    EXPECT_EQ(regexPanel.DesignedWidth(), 926);
    DisplayScale = 1.5;
    EXPECT_EQ(listPanel.DesignedHeight(), 150);
}

// Each editable text field has no arrow, is editable and shows its hint as the edit box's cue
// banner. The rows hold references to the panels' boxes, so the panels must outlive the loop.
TEST_F(TextRulePanels, FieldsCarryTheirHints) {
    rg_WenJianGaiMingTiHuanLei replacePanel;
    rg_WenJianGaiMingLieBiaoLei listPanel;
    rg_WenJianGaiMingTongPeiFuLei wildcardPanel;
    const struct {
        const char* name;
        const rg_QiaolunZuGeKuang1& box;
        std::u16string_view cue;
    } rows[] = {
        {"find", replacePanel.FindField, u"使用 | 隔开多项文字"},
        {"replacement", replacePanel.ReplacementField, u"使用 | 隔开多项文字"},
        {"list", listPanel.ListField, u"使用新的文件名列表来对应修改到每个文件名"},
        {"template", listPanel.TemplateField,
         u"输入 * 代表列表中的每行文件名，可在 * 左右进行任何文字组合，组合为空则不组合。"},
        {"wildcard", wildcardPanel.WildcardField, u"使用通配符 * ? 来简单匹配文件名"},
        {"recompose", wildcardPanel.RecomposeField, u"$1 代表第一个*通配项、使用 $2 代表第二个*通配项、$3、$4..."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.box.EditBox.GetCueBanner(), CWString(row.cue)) << row.name;
        EXPECT_EQ(row.box.NoArrow, 1) << row.name;
        EXPECT_EQ(row.box.Mode, rg_QiaolunZuGeKuang1::ModeEditable) << row.name;
    }
    // The mode box is list-only, unlike the text fields, which is why picks and edits on it count
    // differently in the preview test below.
    EXPECT_EQ(replacePanel.ModeBox.Mode, rg_QiaolunZuGeKuang1::ModeListOnly);
    EXPECT_EQ(replacePanel.ModeBox.GetDisplayedText(), CWString(u"逐项查找"));
    EXPECT_EQ(replacePanel.CountField.GetDisplayedText(), CWString(u"全部"));
    // Eight count entries, the last of which, index 7, is checked on the wildcard panel.
    EXPECT_EQ(replacePanel.CountField.GetItemCount(), 8);
    EXPECT_EQ(replacePanel.EmptyTakesFirstOption.Checked, 1);
    EXPECT_EQ(replacePanel.CaseOption.Checked, 1);
    EXPECT_EQ(wildcardPanel.CountField.GetItemText(7), CWString(u"其它自填"));

    rg_WenJianGaiMingZhengZeLei regexPanel;
    EXPECT_EQ(regexPanel.SyntaxList.GetSelectedIndex(), 0);
    // Index 0 of the preset list is a heading, so the first expression, item 1, is shown at start;
    // the counts 56 and 54 match the lists parsed in the rule tests.
    EXPECT_EQ(regexPanel.PresetList.GetSelectedIndex(), 1);
    EXPECT_EQ(regexPanel.PresetList.GetDisplayedText().Left(2), CWString(u"网址"));
    EXPECT_EQ(regexPanel.PresetList.LabelColour, 0x008000u);
    EXPECT_EQ(regexPanel.SyntaxButton.NormalTextColour, 0x008000u);
    EXPECT_EQ(regexPanel.SyntaxButton.GetTooltip(), CWString(u"弹出正则语法，点击插入"));
    EXPECT_EQ(regexPanel.PresetList.GetItemCount(), 56);
    EXPECT_EQ(regexPanel.SyntaxList.GetItemCount(), 54);
}

// CountingPage counts preview requests. The six sources here each add one: the list-only mode box
// on a pick, the three editable fields on an edit and the two check boxes on a click.
TEST_F(TextRulePanels, ReplacePanelPreviewsOnEditsButNotOnPicksOfEditableBoxes) {
    CountingPage page;
    rg_WenJianGaiMingTiHuanLei panel;
    panel.BindEvents();
    panel.Page = &page;
    panel.ModeBox.SelectionChanged.Fire(&panel.ModeBox, 1, CWString(u"全部定位"));
    panel.FindField.TextChanged.Fire(&panel.FindField);
    panel.ReplacementField.TextChanged.Fire(&panel.ReplacementField);
    panel.CountField.TextChanged.Fire(&panel.CountField);
    panel.CaseOption.Clicked.Fire(&panel.CaseOption);
    panel.EmptyTakesFirstOption.Clicked.Fire(&panel.EmptyTakesFirstOption);
    EXPECT_EQ(page.requests, 6);
    // A pick on the editable count box and an edit event on the list-only mode box add none.
    panel.CountField.SelectionChanged.Fire(&panel.CountField, 2, CWString(u"替换2次"));
    panel.ModeBox.TextChanged.Fire(&panel.ModeBox);
    EXPECT_EQ(page.requests, 6);
    rg_QiaolunZuGeKuang1 stranger;
    // The handler compares the sender with its own control, so the same event fired with another
    // box is dropped.
    panel.FindField.TextChanged.Fire(&stranger);
    EXPECT_EQ(page.requests, 6) << "a sender that is not the panel's control is ignored";
}

// Saving writes the find and replacement texts to files of their own as UTF-16LE without mark, not
// as keys of the section; the count is kept as its text, the mode as its index
// (ReplaceAllPositions is stored as 1) and each check box as a word.
TEST_F(TextRulePanels, ReplacePanelKeepsItsTextsInFilesOfTheirOwn) {
    rg_WenJianGaiMingTiHuanLei saved;
    saved.FindField.SelectByText(CWString(u"a|b"));
    saved.ReplacementField.SelectByText(CWString(u"b|c"));
    saved.CountField.SelectByText(CWString(u"替换1次"));
    saved.ModeBox.SelectIndex(ReplaceAllPositions);
    saved.EmptyTakesFirstOption.Checked = 0;
    saved.CaseOption.Checked = 0;
    // A first argument of 1 saves to the store and 0 loads from it, as the two halves of this test
    // show.
    saved.ReadWriteSettings(1, 0);

    EXPECT_EQ(store.CurrentSection, CWString(u"文件改名·替换"));
    EXPECT_EQ(ReadBytes(OwnFile("[文件改名·替换]组合框要替换文字.内容")), Utf16LeBytes(CWString(u"a|b")));
    EXPECT_EQ(ReadBytes(OwnFile("[文件改名·替换]组合框替换成文字.内容")), Utf16LeBytes(CWString(u"b|c")));
    EXPECT_EQ(store.GetText(CWString(u"组合框要替换文字.内容"), CWString(u"absent")), CWString(u"absent"))
        << "not in the section itself";
    EXPECT_EQ(store.GetText(CWString(u"组合框次数.内容")), CWString(u"替换1次"));
    EXPECT_EQ(store.GetInt(CWString(u"组合框模式"), -9), 1);
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框空项用首项")), CWString(u"假"));
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框忽略大小写")), CWString(u"假"));

    rg_WenJianGaiMingTiHuanLei loaded;
    loaded.ReadWriteSettings(0, 0);
    EXPECT_EQ(loaded.FindField.GetDisplayedText(), CWString(u"a|b"));
    // PrepareRule turns the loaded count text into Working.ReplaceCount, here 1 from its digit.
    loaded.PrepareRule(0);
    EXPECT_EQ(loaded.Working.ReplaceCount, 1);
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"aAbB.txt"));
    loaded.ApplyRule(record);
    // All positions, case-sensitive, once per item: a -> b and b -> c.
    EXPECT_EQ(record.NameStem, CWString(u"bAcB"));
    EXPECT_EQ(record.Extension, CWString(u"txt"));
}

// A name list the user wrote with a text editor (UTF-8 of odd length, or
// UTF-16 with its mark) shows as its text; opening and closing the panel
// leaves the file as it was, byte for byte and untouched; a change is
// written in the file's own encoding.
TEST_F(TextRulePanels, ListPanelKeepsANameListFileTheUserWrote) {
    // The last line has no line break; five characters of three bytes each plus two CR LF pairs
    // make 19 bytes in UTF-8, an odd length.
    const CWString text(u"张三\r\n李四\r\n王");
    const CWString changed(u"赵六\r\n钱七");
    struct Row {
        const char* name;
        std::string bytes;
        std::string changedBytes;
    };
    const Row rows[] = {
        // Of even length, its CR LF tells it from UTF-16LE: no mark is needed.
        {"UTF-8 of odd length", text.ToUtf8(), changed.ToUtf8()},
        {"UTF-16LE with mark", "\xFF\xFE" + Utf16LeBytes(text), "\xFF\xFE" + Utf16LeBytes(changed)},
    };
    const fs::path file = OwnFile("[文件改名·列表]组合框文件名列表.内容");
    fs::create_directories(file.parent_path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Binary mode keeps the CR LF pairs and the mark byte for byte, and trunc clears what the
        // previous row wrote.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << row.bytes;
        // The inode and modification time are taken first, so a save that replaced the file, or
        // wrote the same bytes again, would still be seen.
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);

        rg_WenJianGaiMingLieBiaoLei panel;
        panel.ReadWriteSettings(0, 0);
        EXPECT_EQ(panel.ListField.GetDisplayedText(), text);
        // Saving unchanged text must leave the file alone: same bytes, same inode, same
        // modification time down to the nanosecond.
        panel.ReadWriteSettings(1, 0);
        EXPECT_EQ(ReadBytes(file), row.bytes);
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "not rewritten";
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

        // A changed list is written in the file's encoding: UTF-8 with no mark for the first row,
        // UTF-16LE with its mark for the second.
        panel.ListField.SelectByText(changed);
        panel.ReadWriteSettings(1, 0);
        EXPECT_EQ(ReadBytes(file), row.changedBytes);
    }
}

// The list field is multi-line and its own file keeps the blank line; when applying, blank lines
// are skipped, so row 1 takes the second non-blank line and row 2, past both names, gives an empty
// stem. The * in the template is replaced by the line.
TEST_F(TextRulePanels, ListPanelReadsItsListPerRunAndNamesRowsByPosition) {
    rg_WenJianGaiMingLieBiaoLei saved;
    EXPECT_TRUE(saved.ListField.EditBox.IsMultiLine());
    saved.ListField.SelectByText(CWString(u"甲\r\n\r\n乙"));
    saved.TemplateField.SelectByText(CWString(u"2024-*"));
    saved.ReadWriteSettings(1, 0);
    EXPECT_EQ(ReadBytes(OwnFile("[文件改名·列表]组合框文件名列表.内容")), Utf16LeBytes(CWString(u"甲\r\n\r\n乙")));
    EXPECT_EQ(store.GetText(CWString(u"组合框文件名组合.内容")), CWString(u"2024-*"));

    rg_WenJianGaiMingLieBiaoLei loaded;
    loaded.ReadWriteSettings(0, 0);
    loaded.PrepareRule(0);
    const char16_t* const names[] = {u"a.txt", u"b.txt", u"c.txt"};
    const char16_t* const stems[] = {u"2024-甲", u"2024-乙", u""};
    rg_WenJianGaiMingChuanCanLei record;
    // ApplyRule picks the line by the record's RowIndex, so each row sets it before the call.
    record.RowCount = 3;
    for (int row = 0; row < 3; ++row) {
        SetRecordName(record, CWString(names[row]));
        record.RowIndex = row;
        loaded.ApplyRule(record);
        EXPECT_EQ(record.NameStem, CWString(stems[row])) << row;
    }
}

// Edits of the two fields request a preview; a pick in the editable list field does not.
TEST_F(TextRulePanels, ListPanelPreviewsOnEditsOnly) {
    CountingPage page;
    rg_WenJianGaiMingLieBiaoLei panel;
    panel.BindEvents();
    panel.Page = &page;
    panel.ListField.TextChanged.Fire(&panel.ListField);
    panel.TemplateField.TextChanged.Fire(&panel.TemplateField);
    panel.ListField.SelectionChanged.Fire(&panel.ListField, 0, CWString());
    EXPECT_EQ(page.requests, 2);
}

// The count text is saved as typed, and only PrepareRule turns "2替换0" into 20 by dropping the
// non-digits between its digits.
TEST_F(TextRulePanels, RegexPanelSettingsAndCaseOptionPerRow) {
    rg_WenJianGaiMingZhengZeLei saved;
    saved.MatchField.SelectByText(CWString(u"(\\d+)-(\\d+)"));
    saved.ReplacementField.SelectByText(CWString(u"$2-$1"));
    saved.CountField.SelectByText(CWString(u"2替换0"));
    saved.CaseOption.Checked = 0;
    saved.ReadWriteSettings(1, 0);
    EXPECT_EQ(store.CurrentSection, CWString(u"文件改名·正则"));
    EXPECT_EQ(store.GetText(CWString(u"组合框匹配表达式.内容")), CWString(u"(\\d+)-(\\d+)"));
    EXPECT_EQ(store.GetText(CWString(u"组合框替换表达式.内容")), CWString(u"$2-$1"));
    EXPECT_EQ(store.GetText(CWString(u"组合框次数.内容")), CWString(u"2替换0"));
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框忽略大小写")), CWString(u"假"));

    rg_WenJianGaiMingZhengZeLei loaded;
    // The case option starts checked, and loading restores the saved unchecked state.
    EXPECT_EQ(loaded.CaseOption.Checked, 1);
    loaded.ReadWriteSettings(0, 0);
    EXPECT_EQ(loaded.CaseOption.Checked, 0);
    loaded.PrepareRule(0);
    EXPECT_EQ(loaded.Working.ReplaceCount, 20);
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"12-34.jpg"));
    loaded.ApplyRule(record);
    EXPECT_EQ(record.NameStem, CWString(u"34-12"));

    loaded.MatchField.SelectByText(CWString(u"A"));
    loaded.ReplacementField.SelectByText(CWString(u"_"));
    loaded.PrepareRule(0);
    SetRecordName(record, CWString(u"aA"));
    loaded.ApplyRule(record);
    EXPECT_EQ(record.NameStem, CWString(u"a_"));
    // ApplyRule reads CaseOption at every row, so a change takes effect without PrepareRule: "aA"
    // gives "a_" case-sensitive, then "__" with case folded.
    loaded.CaseOption.Checked = 1; // a click between two rows
    SetRecordName(record, CWString(u"aA"));
    loaded.ApplyRule(record);
    EXPECT_EQ(record.NameStem, CWString(u"__"));

    // An unclosed group fails to compile; the stem stays as it was and the status is kept in
    // LastStatus.
    loaded.MatchField.SelectByText(CWString(u"(a"));
    loaded.PrepareRule(0);
    SetRecordName(record, CWString(u"abc.txt"));
    loaded.ApplyRule(record);
    EXPECT_EQ(record.NameStem, CWString(u"abc")) << "an invalid pattern leaves the name as it is";
    EXPECT_EQ(loaded.LastStatus, RegexStatus::CompileError);
}

// Unlike the replace panel, a pick in the count box also requests a preview here, giving five.
TEST_F(TextRulePanels, RegexPanelPreviewsOnFieldsAndInsertsFromItsLists) {
    CountingPage page;
    rg_WenJianGaiMingZhengZeLei panel;
    panel.BindEvents();
    panel.Page = &page;
    panel.MatchField.TextChanged.Fire(&panel.MatchField);
    panel.ReplacementField.TextChanged.Fire(&panel.ReplacementField);
    panel.CountField.TextChanged.Fire(&panel.CountField);
    panel.CountField.SelectionChanged.Fire(&panel.CountField, 1, CWString(u"替换1次"));
    panel.CaseOption.Clicked.Fire(&panel.CaseOption);
    EXPECT_EQ(page.requests, 5);
    // A pick from a pop-up list inserts instead.
    panel.PresetList.SelectIndex(0);
    // Item 0 is a heading, which inserts nothing and requests no preview either.
    EXPECT_EQ(page.requests, 5);
}

// The wildcard panel saves under its own section; its case option is left checked, so it is saved
// as the other word than the regex panel's unchecked one.
TEST_F(TextRulePanels, WildcardPanelSettingsAndGroups) {
    rg_WenJianGaiMingTongPeiFuLei saved;
    saved.WildcardField.SelectByText(CWString(u"* - *"));
    saved.RecomposeField.SelectByText(CWString(u"$2 - $1"));
    saved.CountField.SelectByText(CWString(u"替换1次"));
    saved.ReadWriteSettings(1, 0);
    EXPECT_EQ(store.CurrentSection, CWString(u"文件改名·通配符"));
    EXPECT_EQ(store.GetText(CWString(u"组合框通配表达式.内容")), CWString(u"* - *"));
    EXPECT_EQ(store.GetText(CWString(u"组合框重组表达式.内容")), CWString(u"$2 - $1"));
    EXPECT_EQ(store.GetText(CWString(u"组合框次数.内容")), CWString(u"替换1次"));
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框忽略大小写")), CWString(u"真"));

    rg_WenJianGaiMingTongPeiFuLei loaded;
    loaded.ReadWriteSettings(0, 0);
    loaded.PrepareRule(0);
    // Each * becomes a capturing group of any characters, line breaks included, and the '-' is
    // escaped, so $1 and $2 in the recompose text name the stars in order.
    EXPECT_EQ(loaded.Working.MatchPattern, CWString(u"([\\s\\S]*) \\- ([\\s\\S]*)"));
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"我是谁 - 不知道.mp3"));
    loaded.ApplyRule(record);
    EXPECT_EQ(record.NameStem, CWString(u"不知道 - 我是谁"));

    // Four sources request a preview: the three fields on an edit and the case option on a click.
    CountingPage page;
    loaded.BindEvents();
    loaded.Page = &page;
    loaded.WildcardField.TextChanged.Fire(&loaded.WildcardField);
    loaded.RecomposeField.TextChanged.Fire(&loaded.RecomposeField);
    loaded.CountField.TextChanged.Fire(&loaded.CountField);
    loaded.CaseOption.Clicked.Fire(&loaded.CaseOption);
    EXPECT_EQ(page.requests, 4);
}

// ---- The regex panel with windows ---------------------------------------------------

class RegexPanelWindow : public TextRulePanels, public testing::WithParamInterface<double> {};

// Creates real windows at each scale. A list pops up over its button, aligned to the button's left
// and top, and reaches the panel's right edge less a gap of 8 pixels times the scale.
TEST_P(RegexPanelWindow, HoveringAButtonShowsItsListOverIt) {
    DisplayScale = GetParam();
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1300, 300));
    rg_WenJianGaiMingZhengZeLei panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, panel.DesignedWidth(), panel.DesignedHeight(), 65535));
    form.Show();
    panel.Show();
    EXPECT_FALSE(panel.SyntaxList.IsVisible());
    EXPECT_FALSE(panel.PresetList.IsVisible());
    EXPECT_EQ(panel.CaseOption.GetId(), 108);
    EXPECT_EQ(panel.MatchField.GetLeft(), DesignedPixels(75));

    panel.PopUpList(panel.SyntaxButton, 3, 3);
    ASSERT_TRUE(panel.SyntaxList.IsVisible());
    EXPECT_FALSE(panel.PresetList.IsVisible());
    EXPECT_EQ(panel.SyntaxList.GetLeft(), panel.SyntaxButton.GetLeft());
    EXPECT_EQ(panel.SyntaxList.GetTop(), panel.SyntaxButton.GetTop());
    // 8 at scale 1.0 and 12 at 1.5.
    const int gap = static_cast<int>(8 * GetParam());
    EXPECT_EQ(panel.SyntaxList.GetWidth(), panel.GetClientWidth() - panel.SyntaxButton.GetLeft() - gap);
    EXPECT_EQ(panel.SyntaxList.GetHeight(), DesignedPixels(26));

    // Leaving the list with its drop-down closed hides it.
    panel.Tracker.TrackMouseMove(&panel.SyntaxList, 2, 2);
    // The move into the list comes first, so that the move onto the match field is a leave of the
    // list.
    panel.Tracker.TrackMouseMove(&panel.MatchField, 2, 2);
    EXPECT_FALSE(panel.SyntaxList.IsVisible());

    panel.PopUpList(panel.PresetButton, 3, 3);
    EXPECT_TRUE(panel.PresetList.IsVisible());
    EXPECT_EQ(panel.PresetList.GetTop(), panel.PresetButton.GetTop());
    panel.PresetList.ListClosed.Fire(&panel.PresetList);
    EXPECT_FALSE(panel.PresetList.IsVisible()) << "closing its drop-down hides the list";
}

// A pick from either list inserts at the match field's caret: with the caret between a and b the
// IP expression goes in between them.
TEST_P(RegexPanelWindow, PickedItemsGoInAtTheCaret) {
    DisplayScale = GetParam();
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1300, 300));
    rg_WenJianGaiMingZhengZeLei panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, panel.DesignedWidth(), panel.DesignedHeight(), 65535));
    CountingPage page;
    panel.Page = &page;
    panel.MatchField.SelectByText(CWString(u"ab"));
    panel.MatchField.EditBox.SetSelection(1, 1);

    // The IP preset is found by its leading text rather than a fixed index, taking the last item
    // that matches.
    int ip = -1;
    for (int i = 0; i < panel.PresetList.GetItemCount(); ++i) {
        if (panel.PresetList.GetItemText(i).StartsWith(u"匹配IP地址")) {
            ip = i;
        }
    }
    ASSERT_GE(ip, 0);
    panel.PresetList.SelectIndex(ip);
    EXPECT_EQ(panel.MatchField.GetDisplayedText(), CWString(u"a\\d+\\.\\d+\\.\\d+\\.\\d+b"));

    panel.MatchField.SelectByText(CWString(u"x"));
    // SetSelection(0, -1) selects the whole text, so the inserted token replaces "x".
    panel.MatchField.EditBox.SetSelection(0, -1);
    panel.SyntaxList.SelectIndex(7);
    EXPECT_EQ(panel.MatchField.GetDisplayedText(), CWString(u"(?<=exp)"));

    panel.MatchField.SelectByText(CWString(u"keep"));
    panel.PresetList.SelectIndex(0); // a heading
    EXPECT_EQ(panel.MatchField.GetDisplayedText(), CWString(u"keep"));
}

// A double's '.' cannot appear in a test name, so each scale gets a fixed name.
INSTANTIATE_TEST_SUITE_P(Scales, RegexPanelWindow, testing::Values(1.0, 1.5),
                         [](const testing::TestParamInfo<double>& scale) {
                             return scale.param == 1.0 ? std::string("scale_1_0") : std::string("scale_1_5");
                         });

} // namespace
