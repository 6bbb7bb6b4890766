// The main window object: what a first start shows (controls, switch groups,
// list columns), the services other windows call (the list's paths, the
// notepad singleton) and closing, with a modified notepad document and
// Cancel, and with files that cannot be written.
#include "base/ui/Dialogs.h"
#include "lists/rg_QiaolunChaoLieKuangBiaoTouLie.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using mainwindow_test::MainWindowTest;
using mainwindow_test::PathText;
using mainwindow_test::ReadBytes;
namespace fs = std::filesystem;

// Scintilla's message that inserts the given number of bytes at the caret; the close test sends it
// to give the notepad document an unsaved change.
constexpr unsigned SCI_ADDTEXT = 2001;

// The settings file is UTF-16LE.
std::u16string ReadUtf16(const fs::path& path) {
    // Bytes are paired low byte first, so FF FE 41 00 gives U+FEFF then 'A'. A byte order mark
    // stays as the first unit, and an odd trailing byte is dropped because the loop needs i + 1
    // inside the buffer.
    const std::string bytes = ReadBytes(path);
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

// Collects every item's text in index order; a combo with no items gives an empty vector.
std::vector<std::u16string> ItemsOf(const rg_QiaolunZuGeKuang1& combo) {
    std::vector<std::u16string> items;
    for (int i = 0; i < combo.GetItemCount(); ++i)
        items.push_back(combo.GetItemText(i).ToU16());
    return items;
}

TEST_F(MainWindowTest, FirstStartShowsTheDesignedStates) {
    OpenWindow();
    // Opening the window registers it as the global main window pointer.
    EXPECT_EQ(MainWindowPointer, window.get());
    EXPECT_EQ(window->GetCaption(), u"巧纶·易名坊 v3.5.0.0") << "the banner puts the version into the title";
    EXPECT_FALSE(window->PermanentDeleteButton.IsVisible());
    EXPECT_FALSE(window->ConflictPanel.IsVisible());
    EXPECT_FALSE(window->IgnoreCaseCheck.IsVisible()) << "it would switch nothing";
    EXPECT_TRUE(window->SampleDedupCheck.Checked);
    EXPECT_FALSE(window->StripBlanksCheck.Checked);
    EXPECT_FALSE(window->StripHtmlCheck.Checked);
    EXPECT_FALSE(window->DontAskAgainCheck.Checked);

    // Each row binds a reference to one of the window's switch groups, so the loop checks the live
    // groups against the expected captions in order.
    struct GroupRow {
        const char* name;
        rg_QiaolunXuanZhongKuangChanXuanLei1& group;
        std::vector<std::u16string> captions;
    };
    const GroupRow groups[] = {
        {"text", window->TextSwitchGroup, {u"不", u"文件名", u"文本内容", u"文件名和文本内容"}},
        {"length", window->LengthSwitchGroup, {u"不", u"文件大小", u"文本字数", u"文件名字数"}},
        {"time", window->TimeSwitchGroup, {u"不", u"创建时间", u"修改时间", u"访问时间"}},
        {"duplicate", window->DuplicateSwitchGroup, {u"不", u"MD5", u"大小", u"文件名", u"文本内容"}},
    };
    for (const GroupRow& row : groups) {
        SCOPED_TRACE(row.name);
        // Asserting the count first stops this row before the index loop could read past the
        // captions vector.
        ASSERT_EQ(row.group.GetMemberCount(), static_cast<int>(row.captions.size()));
        for (int i = 0; i < row.group.GetMemberCount(); ++i) {
            EXPECT_EQ(row.group.GetMember(i)->GetCaption().ToU16(), row.captions[i]);
            // Each member must point back to its own group, or checking one member would not
            // uncheck its siblings.
            EXPECT_EQ(row.group.GetMember(i)->RadioGroup, &row.group);
        }
        // In every group the first member, the "不" choice, is the one checked at a first start.
        EXPECT_EQ(row.group.GetCheckedIndex(), 0);
        EXPECT_TRUE(row.group.GetMember(0)->Checked);
    }

    struct ComboRow {
        const char* name;
        rg_QiaolunZuGeKuang1& combo;
        int selected;
        std::u16string shown;
    };
    const ComboRow combos[] = {
        {"类型", window->TypeCombo, 0, u"文件"},
        {"缓存", window->CacheCombo, 1, u"内存"},
        {"重复项", window->DuplicateListingCombo, 2, u"列出所有留一个"},
        {"相似度", window->SimilarityCombo, 4, u"90%"},
        {"比较", window->CompareCombo, 0, u"自动"},
        {"结束", window->EndTimeCombo, 0, u"2024/12/21 21:31:10"},
        {"开始", window->StartTimeCombo, 0, u"2012/12/21 15:31:10"},
        {"长度", window->LengthCombo, 2, u"3-10"},
        {"单位", window->UnitCombo, 1, u"KB"},
        {"匹配模式", window->MatchModeCombo, 0, u"一行一个关键字，有一个匹配就行"},
        {"过滤器", window->PatternCombo, 0, u"*.*"},
        {"遍历", window->WalkDepthCombo, 0, u"仅该目录"},
    };
    for (const ComboRow& row : combos) {
        SCOPED_TRACE(row.name);
        // The row's name doubles as the expected label after UTF-8 conversion, so it must match
        // the label exactly.
        EXPECT_EQ(row.combo.GetLabel(), CWString::FromUtf8(row.name));
        EXPECT_EQ(row.combo.GetSelectedIndex(), row.selected);
        EXPECT_EQ(row.combo.GetDisplayedText().ToU16(), row.shown);
    }
    EXPECT_EQ(window->TypeCombo.GetItemCount(), 3);
    // "|" stays inside an item: its field separator is "其它分隔符".
    const auto patterns = ItemsOf(window->PatternCombo);
    // Fourteen items in total; indexes 2 and 3 show that a "|" inside an item did not split it
    // into several items.
    ASSERT_EQ(patterns.size(), 14u);
    EXPECT_EQ(patterns[2], u"*.htm|*.html");
    EXPECT_EQ(patterns[3], u"*.htm|*.html|*.txt");
    const auto modes = ItemsOf(window->MatchModeCombo);
    ASSERT_EQ(modes.size(), 7u);
    EXPECT_EQ(modes[3], u"*代表任意个字符，?代表1个字符，|隔开多段文字");
    // The keyword combo has no items and no selection, yet it shows three CR LF separated keywords
    // as its edit text.
    EXPECT_EQ(window->KeywordsCombo.GetItemCount(), 0);
    EXPECT_EQ(window->KeywordsCombo.GetSelectedIndex(), -1);
    EXPECT_EQ(window->KeywordsCombo.GetDisplayedText(), u"人工智能\r\n外星人\r\n新世纪");

    ASSERT_EQ(window->FileList.GetColumnCount(), 5);
    const char16_t* titles[] = {u"文件名", u"大小", u"时间", u"字数", u"所在文件夹"};
    const int widths[] = {500, 70, 160, 70, 600};
    // Titles and widths are checked pairwise by column index; the folder column is last, at index
    // 4.
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(window->FileList.GetColumnTitle(c), titles[c]);
        EXPECT_EQ(window->FileList.GetColumn(c)->Width, widths[c]);
    }
    EXPECT_EQ(window->FileList.MultiSelect, 1);
    EXPECT_EQ(window->FileList.EditOnSecondClick, 1);
    EXPECT_TRUE(window->FileList.GetAcceptFiles());
    EXPECT_TRUE(window->StartReadButton.GetAcceptFiles());
    EXPECT_EQ(window->ToolSlotCaptions[3], u"改名面板");
    EXPECT_EQ(window->ToolSlotCaptions[4], u"筛选面板");

    // The ten list buttons in child-id order, each at its designed place.
    const char16_t* captions[] = {u"导出", u"复制名称", u"复制路径", u"阅读", u"定位",
                                  u"打开", u"复制到",   u"移动到",   u"删除", u"全选"};
    // Button i must have child id 155 + i, so index 0 is id 155 and index 9 is id 164, all at top
    // 99.
    for (int i = 0; i < rg_ZhuChuangKouLei::kListButtonCount; ++i) {
        ASSERT_NE(window->ListButton(i), nullptr);
        EXPECT_EQ(window->ListButton(i)->GetCaption(), captions[i]);
        EXPECT_EQ(window->ListButton(i)->GetId(), 155 + i);
        EXPECT_EQ(window->ListButton(i)->GetTop(), 99);
    }
    // One past the last button gives nullptr rather than another control.
    EXPECT_EQ(window->ListButton(10), nullptr);
}

TEST_F(MainWindowTest, ListPathsTakeTheFolderColumnOfTheListKind) {
    OpenWindow();
    rg_QiaolunWenBenShuZuLei paths;
    // A stale entry shows that GetListFilePaths empties the array first, so an empty list yields a
    // count of 0.
    paths.Append(CWString(u"stale"));
    window->GetListFilePaths(paths);
    EXPECT_EQ(paths.GetCount(), 0);

    rg_QiaolunChaoLieKuang1& list = window->FileList;
    // The folder is the last text of the row; the path is folder + "/" + name, so "/data/x" and
    // "a.txt" give "/data/x/a.txt".
    list.AddRow(CWString(u"a.txt"), 0, 0, u"1", u"t", u"2", u"/data/x");
    // Spaces in the folder and name are kept as they are, with no quoting.
    list.AddRow(CWString(u"b c.txt"), 0, 0, u"1", u"t", u"2", u"/data/y z");
    window->GetListFilePaths(paths);
    ASSERT_EQ(paths.GetCount(), 2);
    EXPECT_EQ(paths.GetItem(0), u"/data/x/a.txt");
    EXPECT_EQ(paths.GetItem(1), u"/data/y z/b c.txt");

    // A duplicate mode inserts "MD5" at index 3: the folder is column 5.
    list.ClearRows();
    // With "MD5" inserted at index 3 the folder moves from column 4 to column 5, and each row
    // takes one more text ("abc") for the digest.
    ASSERT_EQ(list.InsertColumn(3, CWString(u"MD5"), 100, 5), 3);
    list.AddRow(CWString(u"d.txt"), 0, 0, u"1", u"t", u"abc", u"2", u"/dup");
    window->GetListFilePaths(paths);
    ASSERT_EQ(paths.GetCount(), 1);
    EXPECT_EQ(paths.GetItem(0), u"/dup/d.txt");
}

TEST_F(MainWindowTest, NotepadIsOneObjectShownAgainWhenHidden) {
    OpenWindow();
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window->GetNotepadWindow();
    ASSERT_NE(notepad, nullptr);
    // The notepad is created embedded, at the 1100 by 650 size checked below.
    EXPECT_EQ(notepad->Embedded, 1);
    ASSERT_TRUE(notepad->HasWindow());
    // The handle is kept so a second call can be shown to reuse the same native window.
    const int handle = notepad->GetHandle();
    EXPECT_EQ(notepad->GetWidth(), 1100);
    EXPECT_EQ(notepad->GetHeight(), 650);
    EXPECT_EQ(window->GetNotepadWindow(), notepad);
    EXPECT_EQ(notepad->GetHandle(), handle) << "its window is made once";
    notepad->Hide();
    // GetNotepadForm shows the hidden notepad again and returns the same object.
    EXPECT_EQ(window->GetNotepadForm(), notepad);
    EXPECT_TRUE(notepad->IsVisible());
    // Closed by the user: the same object makes its window again.
    notepad->Close();
    // A user close destroys only the native window; the object stays, and the next
    // GetNotepadWindow builds a new window for it.
    ASSERT_FALSE(notepad->HasWindow());
    EXPECT_EQ(window->GetNotepadWindow(), notepad);
    EXPECT_TRUE(notepad->HasWindow());
}

TEST_F(MainWindowTest, CloseWithModifiedNotepadDocumentAndCancelKeepsBothOpen) {
    OpenWindow();
    // A first close writes width 333, which gives the file a known value to compare against after
    // the cancelled close.
    window->FileList.SetColumnWidth(0, 333, 0);
    ASSERT_TRUE(window->Close());
    const std::string savedBefore = ReadBytes(SettingsPath());
    ASSERT_FALSE(savedBefore.empty());

    // Reloading the settings and reopening starts the second session from the saved file.
    LoadSettings();
    OpenWindow();
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window->GetNotepadWindow();
    rg_JiShiBenWenDang* document = notepad->CurrentDocument();
    ASSERT_NE(document, nullptr);
    document->Editor.SendEditor(SCI_ADDTEXT, 3, "abc");
    // Pumping lets the editor's change notification reach the notepad before the close asks about
    // modified documents.
    PumpMessages();
    window->FileList.SetColumnWidth(0, 222, 0); // a change the section would keep

    // The next message box is answered Cancel, which must make Close return false and keep both
    // windows.
    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    EXPECT_FALSE(window->Close());
    auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "the save prompt";
    EXPECT_TRUE(window->HasWindow());
    EXPECT_TRUE(notepad->HasWindow());
    EXPECT_EQ(window->NotepadWindow, notepad);
    // Nothing of "主界面" was written; the notepad saved its own section.
    LoadSettings();
    SettingsStore.CurrentSection = CWString(u"主界面");
    // The width is still 333 from the first close, not 222, so the cancelled close wrote nothing
    // of "主界面".
    EXPECT_EQ(SettingsStore.GetInt(CWString(u"首列宽度"), -1), 333);
    EXPECT_NE(ReadUtf16(SettingsPath()).find(u"[主界面_多标签记事本]"), std::u16string::npos);

    // A later close asks again; "No" lets both go and saves the section.
    rg_ui::seams::ScriptMessageBoxAnswers({IDNO});
    EXPECT_TRUE(window->Close());
    EXPECT_EQ(rg_ui::seams::TakeRecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(window->NotepadWindow, nullptr);
    LoadSettings();
    SettingsStore.CurrentSection = CWString(u"主界面");
    EXPECT_EQ(SettingsStore.GetInt(CWString(u"首列宽度"), -1), 222);
}

// A notepad object without a native window has nothing to save, so closing shows no box and still
// clears the pointer.
TEST_F(MainWindowTest, CloseWithANotepadObjectWithoutWindowAsksNothing) {
    OpenWindow();
    window->GetNotepadWindow()->Close();
    ASSERT_FALSE(window->NotepadWindow->HasWindow());
    EXPECT_TRUE(window->Close());
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
    EXPECT_EQ(window->NotepadWindow, nullptr);
}

TEST_F(MainWindowTest, AFailedSaveAtCloseIsReported) {
    // A folder where the settings file should be: no user, root included, can
    // replace it with a file.
    fs::create_directory(SettingsPath());
    LoadSettings();
    OpenWindow();
    window->FileList.SetColumnWidth(0, 321, 0);
    // A failed save does not block the close; it is reported in one box and recorded in
    // LastSettingsSave.
    EXPECT_TRUE(window->Close());
    auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Text.StartsWith(u"以下文件保存失败"));
    EXPECT_NE(boxes[0].Text.View().find(u"软件配置.ini"), std::u16string_view::npos);
    EXPECT_EQ(boxes[0].Caption, u"信息:");
    EXPECT_FALSE(window->LastSettingsSave.Ok());
}

// A settings file the user edited by hand, through a start, a change of a
// column width and the close: every line of the user's is still there, in
// its order, byte for byte (the lines before the first section still at the
// top), and only the changed value's line differs; the file keeps its
// encoding and line ends, and the next start reads the user's section too.
TEST_F(MainWindowTest, AHandEditedSettingsFileKeepsItsLinesThroughAStartAndAClose) {
    // The lines include comments before any section, blank lines, a section name with a trailing
    // space, a key and value padded with spaces, and a line with no "=".
    const std::u16string lines[] = {
        u"; 我的设置，请勿删除", u"# 第二种注释", u"", u"[主界面]",  u"; 列宽按像素",
        u"首列宽度=210",         u"未知键=保留",  u"", u"[我的节] ", u" 甲 = 一 ",
        u"这一行没有等号",
    };
    struct Row {
        const char* name;
        std::u16string separator;
        bool utf16;
    };
    const Row rows[] = {{"UTF-16LE, CR LF", u"\r\n", true}, {"UTF-8, LF", u"\n", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string text;
        for (const std::u16string& line : lines) {
            // Every line, the last one included, gets a separator, so the file ends with a line
            // end.
            text += line + row.separator;
        }
        if (row.utf16) {
            // The byte order mark is written first and the text is appended after it, low byte
            // then high byte per unit.
            std::ofstream(SettingsPath(), std::ios::binary) << "\xFF\xFE";
            std::ofstream out(SettingsPath(), std::ios::binary | std::ios::app);
            for (char16_t unit : text) {
                out.put(static_cast<char>(unit & 0xFF));
                out.put(static_cast<char>(unit >> 8));
            }
        } else {
            // The UTF-8 variant has no byte order mark, and the check below ensures the save does
            // not add one.
            std::ofstream(SettingsPath(), std::ios::binary) << CWString(text).ToUtf8();
        }

        LoadSettings();
        OpenWindow();
        window->FileList.SetColumnWidth(0, 333, 0);
        ASSERT_TRUE(window->Close());
        // The window is destroyed before the file is read, so nothing is still pending when it is
        // checked.
        window.reset();

        const std::string bytes = ReadBytes(SettingsPath());
        std::u16string saved;
        if (row.utf16) {
            ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
            // substr(1) drops the byte order mark unit that ReadUtf16 keeps.
            saved = ReadUtf16(SettingsPath()).substr(1);
        } else {
            ASSERT_NE(bytes.substr(0, 2), "\xFF\xFE");
            saved = CWString::FromUtf8(bytes).ToU16();
        }
        if (row.separator == u"\n") {
            EXPECT_EQ(saved.find(u'\r'), std::u16string::npos) << "the line ends stay LF";
        }
        std::vector<std::u16string> savedLines;
        for (std::size_t at = 0;;) {
            // Splitting on the separator leaves an empty last element after a trailing line end,
            // so "a\r\nb\r\n" gives {"a", "b", ""}.
            const std::size_t end = saved.find(row.separator, at);
            if (end == std::u16string::npos) {
                savedLines.push_back(saved.substr(at));
                break;
            }
            savedLines.push_back(saved.substr(at, end - at));
            at = end + row.separator.size();
        }
        EXPECT_EQ(savedLines.back(), u"") << "the file still ends with a line end";
        // The user's lines in order; the program's new keys may come between.
        std::size_t next = 0;
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            // The width line is the only user line expected to change, now holding the value set
            // at 333.
            const std::u16string wanted = lines[i] == u"首列宽度=210" ? u"首列宽度=333" : lines[i];
            // The first four lines (two comments, a blank line and "[主界面]") must keep their exact
            // indexes 0 to 3.
            if (i < 4) {
                ASSERT_GT(savedLines.size(), i);
                EXPECT_EQ(savedLines[i], wanted) << "the lines before the first section stay at the top";
            }
            // Scanning only moves forward from the last match. This keeps the user's lines in
            // order while allowing new keys to sit between them; if a line is missing, next
            // reaches the end and the check below fails.
            while (next < savedLines.size() && savedLines[next] != wanted) {
                ++next;
            }
            EXPECT_LT(next, savedLines.size()) << CWString(wanted).ToUtf8() << " is kept in its place";
            ++next;
        }

        LoadSettings();
        SettingsStore.CurrentSection = CWString(u"主界面");
        // The reloaded store finds the trimmed section and key of " 甲 = 一 " under "[我的节] ", and it
        // still reads the key it does not know.
        EXPECT_EQ(SettingsStore.GetInt(CWString(u"首列宽度"), -1), 333);
        EXPECT_EQ(SettingsStore.GetValue(u"我的节", u"甲", u"?"), u"一");
        EXPECT_EQ(SettingsStore.GetValue(u"主界面", u"未知键", u"?"), u"保留");
    }
}

} // namespace
