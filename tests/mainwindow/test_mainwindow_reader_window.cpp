// Reading through the main window: the read button with the folder chooser,
// the four filters on real files, refused settings, the MD5 and size kinds,
// a stop press during a read, the quick read of the directory mode (and 200
// quick reads asked during a read ending in one final read), drops on the
// list and the read buttons, the filter switches (the date fields disabled
// while the time filter is off) and the sub-folder list.

#include "base/Digest.h"
#include "base/FileNameCodec.h"
#include "base/InputState.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "tests/mainwindow/ClickControl.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSteps.h"
#include "tests/support/ImageChecks.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrintTo.h"
#include "text/NumberTexts.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using reader_test::Choose;
using reader_test::SetText;
using Names = std::set<std::string>;
// Time limit in milliseconds for waits on reads that end asynchronously, such as quick reads and
// reads started from the tree. Reads through ReadWithPanel need no wait.
constexpr int kDeadlineMs = 10000;

// Runs `action` at each pump of a read (with the pump's count), then pumps.
std::function<void(int)> g_pumpAction;
// Counts only the pumps that ran an action, so the first such pump sees 0; TearDown resets it
// together with the action.
int g_pumps = 0;
// Uninstalls itself while the action and the pump run, so any pump they trigger runs plain instead
// of calling the action again nested. It then reinstalls itself for the read's next pump.
void PumpWithAction() {
    SetMessagePumpForTests({});
    if (g_pumpAction) {
        g_pumpAction(g_pumps++);
    }
    PumpMessages();
    SetMessagePumpForTests(PumpWithAction);
}

class ReaderWindow : public mainwindow_test::MainWindowTest {
protected:
    // Key state comes from m_keys, so a test holds Ctrl by putting VK_CONTROL there.
    // FilterPanelShown = 1 sends the read button through the folder chooser and turns quick reads
    // off; tests of the directory mode set it to 0.
    void SetUp() override {
        MainWindowTest::SetUp();
        fs::create_directories(base / "data");
        rg_ui::SetKeyStateForTests([this](int key) { return m_keys.count(key) ? 1 : 0; });
        OpenWindow();
        reader_test::PrepareForReading(*window);
        window->FilterPanelShown = 1;
    }
    // Every seam the tests install is reset before the base teardown, so a failed test leaves no
    // pump action or key state for the next one.
    void TearDown() override {
        SetMessagePumpForTests({});
        g_pumpAction = nullptr;
        g_pumps = 0;
        rg_ui::SetKeyStateForTests({});
        MainWindowTest::TearDown();
    }

    fs::path Data() const { return base / "data"; }
    // Paths given to the window go through NativeToPath, the same conversion used when comparing
    // against list cells.
    CWString PathOf(const fs::path& p) const { return NativeToPath(p.string()); }
    // Names are read as UTF-8, so the Chinese file names are created as written. Parent folders
    // are made first, so one call can create a nested file.
    void File(const std::string& relative, const std::string& bytes) {
        const fs::path p = Data() / fs::u8path(relative);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A read with the filter panel shown: the chooser answers `folder`.
    void ReadWithPanel(const fs::path& folder) {
        // The chooser's answer is scripted before the click. The checks after this call read the
        // list at once, so the read has ended by the time Fire returns.
        rg_ui::seams::ScriptFileDialogAnswers({{PathOf(folder)}});
        window->StartReadButton.Clicked.Fire(&window->StartReadButton);
    }
    Names ListedNames() {
        // Returns a set, which ignores order and repeated names; tests about order or duplicates
        // read the cells directly instead.
        Names names;
        for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
            names.insert(window->FileList.GetCellText(r, 0).ToUtf8());
        }
        return names;
    }
    std::vector<std::u16string> Messages() {
        // Taking the recorded boxes empties the record, so each call returns only the boxes shown
        // since the previous call. Some tests call it once just to clear it.
        std::vector<std::u16string> texts;
        for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
            texts.push_back(box.Text.ToU16());
        }
        return texts;
    }
    // Through the window layer where the target has a window, else its event.
    void Drop(CWinControl& target, const std::vector<fs::path>& paths) {
        // The texts vector is passed by address through WM_DROPFILES. SendMessage runs
        // synchronously, so the vector outlives the handling.
        std::vector<CWString> texts;
        for (const fs::path& p : paths) {
            texts.push_back(PathOf(p));
        }
        if (target.HasWindow()) {
            target.SendMessage(WM_DROPFILES, reinterpret_cast<std::uintptr_t>(&texts));
        } else {
            target.FilesDropped.Fire(&target, texts);
        }
    }

    // The directory tree: made as the path box's mode makes it, then moved
    // to a folder of the test's tree; click-to-read is its menu check.
    void TreeTo(const fs::path& folder) {
        // Creates the tree at a fixed rectangle only once. GoToPath gives a negative value when it
        // cannot reach the folder, and that stops the test.
        if (!window->DirectoryTree.HasWindow()) {
            window->DirectoryTree.Create(window.get(), 6, 140, 509, 500);
        }
        ASSERT_GE(window->DirectoryTree.GoToPath(PathOf(folder)), 0) << folder;
    }
    CWString TreePath() { return window->TreeSelectedPath(); }
    void SetClickToRead(bool on) {
        // The menu command toggles, so it is sent only when the current state differs; the
        // assertion confirms the toggle took effect.
        if ((window->DirectoryTree.IsClickToReadOn() == 1) != on) {
            window->DirectoryTree.OnMenuCommand(rg_QiaolunMuLuShuKuang1::kCmdClickToRead);
        }
        ASSERT_EQ(window->DirectoryTree.IsClickToReadOn(), on ? 1 : 0);
    }

    // Keys that the key-state seam installed in SetUp reports as pressed.
    std::set<int> m_keys;
};

TEST_F(ReaderWindow, StartButtonReadsTheChosenFolderIntoTheList) {
    File("a.txt", "abc");
    File("b.dat", std::string(2048, 'x'));
    File("sub/c.txt", "c");
    ReadWithPanel(Data());
    // Walk depth 0 reads only the chosen folder, so sub/c.txt is absent.
    EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.dat"}));
    EXPECT_EQ(window->FileList.GetColumnTitle(0), u"文件名 (2)");
    EXPECT_EQ(window->FileList.GetColumnTitle(2), u"文件时间");
    EXPECT_EQ(window->StartReadButton.GetCaption(), u"开始读入");
    EXPECT_EQ(window->PathReadButton.GetCaption(), u"读入");
    // TagText keeps the folder of the last read.
    EXPECT_EQ(window->StartReadButton.TagText, PathOf(Data()));
    EXPECT_NE(window->GetCaption().Find(u"读入结束。耗时 "), -1) << window->GetCaption().ToUtf8();
    // Per row: column 1 holds the formatted size and the row's user value the raw byte count;
    // column 2 holds the 19-character time. Column 3, the character count, stays empty without a
    // content filter, and column 4 holds the folder.
    for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
        const bool big = window->FileList.GetCellText(r, 0) == u"b.dat";
        EXPECT_EQ(window->FileList.GetCellText(r, 1), FormatByteSize(big ? 2048 : 3));
        EXPECT_EQ(window->FileList.GetRowUserValue(r), big ? 2048 : 3);
        EXPECT_EQ(window->FileList.GetCellText(r, 2).GetLength(), 19) << "[年]-[月]-[日] [时]:[分]:[秒]";
        EXPECT_EQ(window->FileList.GetCellText(r, 3), u"");
        EXPECT_EQ(window->FileList.GetCellText(r, 4), PathOf(Data()));
    }
    // "所有子目录" reads the sub-folder too; a cancelled chooser reads nothing.
    window->WalkDepthCombo.SelectIndex(1);
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.dat", "c.txt"}));
    // An empty answer stands for a cancelled chooser: the three rows of the previous read stay,
    // and the button returns to its idle caption.
    rg_ui::seams::ScriptFileDialogAnswers({{}});
    window->StartReadButton.Clicked.Fire(&window->StartReadButton);
    EXPECT_EQ(window->FileList.GetRowCount(), 3);
    EXPECT_EQ(window->StartReadButton.GetCaption(), u"开始读入");
}

// Rows come in the walk's order: each folder's files in name order after
// upper-casing, then its sub-folders in that order, depth first. Made with
// the first name last (neither sorted nor reversed), so neither ext4's hash
// order nor tmpfs's reverse creation order passes.
TEST_F(ReaderWindow, RowsComeInNameOrderFolderByFolder) {
    // After upper-casing, the expected order follows. "A10.TXT" comes before "A2.TXT" since '1' <
    // '2', "B.TXT" before "B1.TXT" since '.' < '1', and "IMG_1" before "_X" since 'I' < '_'. The
    // Chinese name comes last. Without upper-casing, '_' would sort before the lower-case names.
    const std::vector<std::string> names = {"a10.txt", "A2.txt", "b.txt", "B1.txt", "IMG_1.jpg", "_x.txt", "中文.txt"};
    // Sub-folders follow the same rule, SUB10 < SUB2 < _Z, and inside each one Y10.txt comes
    // before y2.txt.
    const std::vector<std::string> folders = {"Sub10", "sub2", "_z"};
    // Starting at 1 and wrapping around makes the first name the last one created.
    for (std::size_t i = 1; i <= names.size(); ++i) {
        File(names[i % names.size()], "x");
    }
    for (std::size_t i = 1; i <= folders.size(); ++i) {
        File(folders[i % folders.size()] + "/y2.txt", "y");
        File(folders[i % folders.size()] + "/Y10.txt", "y");
    }
    window->WalkDepthCombo.SelectIndex(1); // 所有子目录
    ReadWithPanel(Data());
    std::vector<std::string> rows;
    for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
        const std::string folder = window->FileList.GetCellText(r, 4).ToUtf8();
        const std::string top = Data().string();
        // Rows of the top folder give the bare name. Other rows are prefixed with their folder
        // relative to the data folder, to match the expected strings.
        rows.push_back((folder == top ? "" : folder.substr(top.size() + 1) + "/") +
                       window->FileList.GetCellText(r, 0).ToUtf8());
    }
    // The expected list: the top folder's files, then each sub-folder's files, depth first.
    std::vector<std::string> expected = names;
    for (const std::string& folder : folders) {
        expected.push_back(folder + "/Y10.txt");
        expected.push_back(folder + "/y2.txt");
    }
    EXPECT_EQ(rows, expected);
}

TEST_F(ReaderWindow, ANewReadRefreshesTheRenamePreview) {
    // Showing the rename panel and laying out the panels creates RenamePage, which previews one
    // text per row.
    window->RenamePanelShown = 1;
    window->LayoutPanels();
    ASSERT_NE(window->RenamePage, nullptr);
    const auto previewed = [this] {
        int rows = 0;
        for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
            rows += window->FileList.HasPreviewText(r) ? 1 : 0;
        }
        return rows;
    };
    File("one/a.txt", "a");
    ReadWithPanel(Data() / "one");
    EXPECT_EQ(previewed(), 1);
    File("two/b.txt", "b");
    File("two/c.txt", "c");
    ReadWithPanel(Data() / "two");
    ASSERT_EQ(window->FileList.GetRowCount(), 2);
    EXPECT_EQ(previewed(), 2) << "the preview follows the rows of the new read";
    EXPECT_EQ(window->FileList.PreviewColumn, 0);
}

// Kind picks what the text filter reads: 1 the name, 2 the contents, 3 both. With kind 3 a match
// in the name alone is enough, since "外星人.txt" holds only "hello". Keywords are split at line
// breaks, so "外星\r\n人" needs both pieces and leaves out "外星.txt".
TEST_F(ReaderWindow, TextFilterModesOnNamesContentsAndBoth) {
    File("外星人.txt", "hello");
    File("外星.txt", "人工智能 is here");
    File("ABC.txt", "abc");
    File("page.html", "<p>x</p>");
    struct Case {
        const char* name;
        int kind;
        int mode;
        std::u16string text;
        Names listed;
    };
    const Names all = {"外星人.txt", "外星.txt", "ABC.txt", "page.html"};
    const std::vector<Case> cases = {
        {"name, any", 1, 0, u"人工智能\r\n外星人", {"外星人.txt"}},
        {"name, none", 1, 2, u"人工智能\r\n外星人", {"外星.txt", "ABC.txt", "page.html"}},
        {"name, all", 1, 1, u"外星\r\n人", {"外星人.txt"}},
        {"case-sensitive", 1, 0, u"abc", {}},
        {"empty list, any", 1, 0, u" \r\n", {}},
        {"empty list, all", 1, 1, u"", {}},
        {"empty list, none", 1, 2, u"", all},
        {"content", 2, 0, u"人工智能\r\n外星人", {"外星.txt"}},
        {"name and content: in the name only", 3, 0, u"外星人", {"外星人.txt"}},
        {"wildcards", 1, 3, u"*.htm|*.html", {"page.html"}},
        {"wildcards reverse", 1, 4, u"*.htm|*.html", {"外星人.txt", "外星.txt", "ABC.txt"}},
        {"regex", 1, 5, u"^[A-Z]+\\.", {"ABC.txt"}},
        {"regex reverse", 1, 6, u"^[A-Z]+\\.", {"外星人.txt", "外星.txt", "page.html"}},
    };
    // Each case reads the folder afresh and must raise no message box.
    for (const Case& c : cases) {
        Choose(window->TextSwitchGroup, c.kind);
        window->MatchModeCombo.SelectIndex(c.mode);
        SetText(window->KeywordsCombo, CWString(c.text));
        ReadWithPanel(Data());
        EXPECT_EQ(ListedNames(), c.listed) << c.name;
        EXPECT_TRUE(Messages().empty()) << c.name;
    }
    // A content read fills the 字数 column with the text's length.
    Choose(window->TextSwitchGroup, 2);
    window->MatchModeCombo.SelectIndex(0);
    SetText(window->KeywordsCombo, CWString(u"hello"));
    ReadWithPanel(Data());
    ASSERT_EQ(window->FileList.GetRowCount(), 1);
    EXPECT_EQ(window->FileList.GetCellText(0, 3), u"5");
}

TEST_F(ReaderWindow, InvalidPatternRefusesTheReadAndMatchLimitFailsOnlyThatFile) {
    // A name of 40 'a's and a '!' is the subject that makes (a+)+$ hit the match limit in the
    // filter tests.
    File("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", "x");
    File("b.txt", "x");
    ReadWithPanel(Data());
    ASSERT_EQ(window->FileList.GetRowCount(), 2);
    // ReadsStarted shows whether a refused setting still started a read.
    const int readsBefore = window->ReadsStarted;
    Choose(window->TextSwitchGroup, 1);
    // Mode 6 is the reversed regular expression. Its refused pattern stops the read before it
    // starts, and the engine's text follows the fixed prefix of the box.
    window->MatchModeCombo.SelectIndex(6);
    SetText(window->KeywordsCombo, CWString(u"(unclosed"));
    ReadWithPanel(Data());
    const std::vector<std::u16string> boxes = Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(u"文字筛选的表达式有误：", 0), 0u);
    EXPECT_GT(boxes[0].size(), std::u16string(u"文字筛选的表达式有误：").size()) << "the engine's error follows";
    EXPECT_EQ(window->ReadsStarted, readsBefore);
    EXPECT_EQ(window->FileList.GetRowCount(), 2) << "the list stays as it was";
    EXPECT_EQ(window->StartReadButton.GetCaption(), u"开始读入");

    // Reverse mode with a runaway pattern: the file it cannot decide is not listed.
    SetText(window->KeywordsCombo, CWString(u"(a+)+$"));
    // The reversed mode lists files that do not match. b.txt does not match, while the long name
    // cannot be decided, so it is left out and counted in the caption.
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"b.txt"}));
    EXPECT_NE(window->GetCaption().Find(u"1 个文件超出正则匹配上限"), -1) << window->GetCaption().ToUtf8();
}

TEST_F(ReaderWindow, LengthAndTimeFiltersAndTheirMessages) {
    File("small.bin", std::string(500, 's'));
    File("middle.bin", std::string(2048, 'm'));
    File("large.bin", std::string(4000, 'l'));
    // Length kind 1 with unit 1 turns "1-3" into 1024..3072 bytes: 500 and 4000 bytes fall
    // outside, and 2048 stays.
    Choose(window->LengthSwitchGroup, 1);
    SetText(window->LengthCombo, CWString(u"1-3"));
    window->UnitCombo.SelectIndex(1);
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"middle.bin"}));

    // Refused rules: the list stays, the captions come back.
    SetText(window->LengthCombo, CWString(u"1-2-3"));
    // Each refusal shows one box with the prefix and the rule's text, and the list of the last
    // accepted read stays.
    ReadWithPanel(Data());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"长度筛选的范围设置错误，出现多个-符号：1-2-3"}));
    EXPECT_EQ(ListedNames(), (Names{"middle.bin"}));
    SetText(window->LengthCombo, CWString(u"0%5"));
    ReadWithPanel(Data());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"长度筛选的约等百分比设置有误，百分之为%1到%100：0%5"}));

    // 文本字数 without the tags counts "ab"; its 字数 cell shows 2.
    fs::remove_all(Data());
    // Text length with HTML stripped counts "ab" in "<b>ab</b>", which is 2. Since "=2" is exact,
    // abc.txt (3) and abcd.txt (4) are left out.
    File("tags.htm", "<b>ab</b>");
    File("abc.txt", "abc");
    File("abcd.txt", "abcd");
    Choose(window->LengthSwitchGroup, 2);
    window->StripHtmlCheck.Checked = 1;
    SetText(window->LengthCombo, CWString(u"=2"));
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"tags.htm"}));
    EXPECT_EQ(window->FileList.GetCellText(0, 3), u"2");
    // 文件名字数: the name without its extension.
    Choose(window->LengthSwitchGroup, 3);
    SetText(window->LengthCombo, CWString(u"=3"));
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"abc.txt"}));
    // The length filter is switched off again so that the last length rule does not narrow the
    // time cases below.
    Choose(window->LengthSwitchGroup, 0);

    // 修改时间 from 2010 to now: the file of 2001 is left out.
    const fs::path old = Data() / "abcd.txt";
    // Moves the modification time back by 25 × 365 days, well before the 2010 start.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 25));
    Choose(window->TimeSwitchGroup, 2);
    SetText(window->StartTimeCombo, CWString(u"2010-01-01"));
    // An empty end box leaves the range open upwards, so the two recent files stay.
    SetText(window->EndTimeCombo, CWString());
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"tags.htm", "abc.txt"}));
    EXPECT_EQ(window->FileList.GetColumnTitle(2), u"修改时间");
    SetText(window->StartTimeCombo, CWString(u"2030-01-01"));
    SetText(window->EndTimeCombo, CWString(u"2020-01-01"));
    ReadWithPanel(Data());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"开始时间不能大于结束时间！"}));
    // Index -1 leaves no comparison chosen, so the read is refused and the list keeps the last
    // accepted read.
    window->CompareCombo.SelectIndex(-1);
    ReadWithPanel(Data());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"时间筛选的比较选项必须设置！"}));
    EXPECT_EQ(ListedNames(), (Names{"tags.htm", "abc.txt"}));
}

// A month's files and nothing else, as find -newermt gives them: the 31st
// and the next 1st are a day apart whatever their hours.
TEST_F(ReaderWindow, TimeFilterKeepsTheMonthByTheCalendar) {
    const struct {
        const char* name;
        int month, day, hour, minute, second;
    } files[] = {
        {"0331-0159.txt", 3, 31, 1, 59, 0}, {"0331-1450.txt", 3, 31, 14, 50, 0},  {"0401-0000.txt", 4, 1, 0, 0, 0},
        {"0415-1200.txt", 4, 15, 12, 0, 0}, {"0430-2359.txt", 4, 30, 23, 59, 59}, {"0501-0000.txt", 5, 1, 0, 0, 0},
        {"0531-2300.txt", 5, 31, 23, 0, 0}, {"0601-0914.txt", 6, 1, 9, 14, 0},
    };
    for (const auto& f : files) {
        File(f.name, "x");
        // The times are given in local time. tm_isdst -1 lets mktime decide daylight saving, so
        // each file gets the wall-clock time of its name.
        std::tm local{};
        local.tm_year = 2024 - 1900;
        local.tm_mon = f.month - 1;
        local.tm_mday = f.day;
        local.tm_hour = f.hour;
        local.tm_min = f.minute;
        local.tm_sec = f.second;
        local.tm_isdst = -1;
        // Both the access and the modification time are set; switch 2 makes the filter read the
        // modification time.
        const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (Data() / f.name).c_str(), times, 0), 0) << f.name;
    }
    Choose(window->TimeSwitchGroup, 2); // 修改时间
    const struct {
        const char16_t* from;
        const char16_t* to;
        int compare;
        Names listed;
    } reads[] = {
        {u"2024/04/01 00:00:00", u"2024/04/30 23:59:59", 0, {"0401-0000.txt", "0415-1200.txt", "0430-2359.txt"}},
        {u"2024/05/01 00:00:00", u"2024/05/31 23:59:59", 0, {"0501-0000.txt", "0531-2300.txt"}},
        {u"2024/04/01", u"2024/04/30", 1, {"0401-0000.txt", "0415-1200.txt", "0430-2359.txt"}},
    };
    // Bounds ending at 23:59:59 keep 30 April 23:59:59 and drop 1 May 00:00:00. The date-only
    // April read in mode 1 keeps the same three files as the full-time bounds.
    for (const auto& r : reads) {
        window->CompareCombo.SelectIndex(r.compare);
        SetText(window->StartTimeCombo, CWString(r.from));
        SetText(window->EndTimeCombo, CWString(r.to));
        ReadWithPanel(Data());
        EXPECT_EQ(Messages(), std::vector<std::u16string>{});
        EXPECT_EQ(ListedNames(), r.listed) << CWString(r.from).ToUtf8();
    }
}

TEST_F(ReaderWindow, Md5AndSizeKindsListByTheListingChoice) {
    // Four files of equal content in two folders, plus one file with content of its own and two
    // empty files.
    for (const char* name : {"d1/a.txt", "d1/b.txt", "d2/c.txt", "d2/d.txt"}) {
        File(name, "same bytes");
    }
    File("d1/unique.txt", "other");
    File("d2/empty1.txt", "");
    File("d2/empty2.txt", "");
    // Depth 1 walks both d1 and d2, and duplicate kind 1 groups by MD5.
    window->WalkDepthCombo.SelectIndex(1);
    Choose(window->DuplicateSwitchGroup, 1);
    // Listing 0 lists one of the four copies, listing 1 all four, and listing 2 all but one, which
    // is 3. The empty files are in none of them.
    for (const auto& [listing, rows] : std::vector<std::pair<int, int>>{{0, 1}, {1, 4}, {2, 3}}) {
        window->DuplicateListingCombo.SelectIndex(listing);
        ReadWithPanel(Data());
        ASSERT_EQ(window->FileList.GetColumnCount(), 6);
        EXPECT_EQ(window->FileList.GetColumnTitle(3), u"MD5");
        EXPECT_EQ(window->FileList.GetRowCount(), rows) << "listing " << listing;
        // Rows of batches hashed after their folder was walked are counted too.
        CWString title(u"文件名 (");
        title.AppendInt(rows);
        title += u")";
        EXPECT_EQ(window->FileList.GetColumnTitle(0), title) << "listing " << listing;
        for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
            EXPECT_EQ(window->FileList.GetCellText(r, 3), Md5Hex("same bytes"));
            // With the MD5 column inserted at index 3, the folder moves to column 5.
            EXPECT_EQ(window->FileList.GetCellText(r, 5).Find(PathOf(Data())), 0) << "folder in column 5";
            EXPECT_EQ(window->FileList.GetCellText(r, 2).GetLength(), 19);
        }
    }
    // "文件名" and "文本内容" collect candidates for the comparison: no rows
    // during the walk, the read button counts them.
    Choose(window->DuplicateSwitchGroup, 3);
    int candidates = -1;
    CWString captionAtComparison;
    window->RunDuplicateComparisonHook = [&] {
        candidates = window->DuplicateCandidates.GetCount();
        captionAtComparison = window->StartReadButton.GetCaption();
    };
    ReadWithPanel(Data());
    EXPECT_EQ(candidates, 7);
    EXPECT_EQ(captionAtComparison, u"文件列举中 (7)");
    EXPECT_EQ(window->FileList.GetColumnTitle(3), u"特征值");
    EXPECT_EQ(window->FileList.GetRowCount(), 0);
    EXPECT_EQ(window->DuplicateCandidates.GetCount(), 0) << "emptied at the end of the read";
    window->RunDuplicateComparisonHook = nullptr;

    // "大小": "unique" (5 bytes) shares no size; empty files never count.
    Choose(window->DuplicateSwitchGroup, 2);
    window->DuplicateListingCombo.SelectIndex(1);
    ReadWithPanel(Data());
    EXPECT_EQ(window->FileList.GetColumnCount(), 5) << "the MD5 column goes";
    EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.txt", "c.txt", "d.txt"}));
    // Without the MD5 column, the folder is back in column 4.
    EXPECT_EQ(window->FileList.GetCellText(0, 4).Find(PathOf(Data())), 0);
}

TEST_F(ReaderWindow, Md5KindTellsNearCopiesFromCopiesInEveryListingChoice) {
    // Three copies of one content, two alike near copies of it (the last 8
    // bytes changed: same size, same first and middle bytes), another
    // content of the same size and a file of its own size.
    std::string original(40 * 1024, '\0');
    // A fixed seed and xorshift steps fill 40 KiB the same way on every run. The near copies
    // differ only in their last 8 bytes and e.bin only in its first byte, so only the full content
    // can separate the groups.
    std::uint32_t x = 88172645u;
    for (char& c : original) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    std::string nearCopy = original, other = original;
    for (std::size_t i = nearCopy.size() - 8; i < nearCopy.size(); ++i) {
        nearCopy[i] = static_cast<char>(nearCopy[i] ^ 0x5A);
    }
    other[0] = static_cast<char>(other[0] ^ 1);
    const std::map<std::string, std::string> files = {
        {"d1/a.bin", original}, {"d1/b.bin", nearCopy}, {"d2/c.bin", original}, {"d2/d.bin", nearCopy},
        {"d2/e.bin", other},    {"d1/f.bin", "alone"},  {"d3/g.bin", original},
    };
    for (const auto& [name, bytes] : files) {
        File(name, bytes);
    }
    // Groups are named by content. f.bin and e.bin have no copy, so any row for them adds a key of
    // its own and fails the map comparison.
    const std::set<std::string> copies = {"a.bin", "c.bin", "g.bin"}, nears = {"b.bin", "d.bin"};
    window->WalkDepthCombo.SelectIndex(1);
    Choose(window->DuplicateSwitchGroup, 1);
    // Rows per group: "仅列出一个" one, "列出所有" all, "列出所有留一个" all but one.
    for (const auto& [listing, perCopies, perNears] :
         std::vector<std::tuple<int, std::size_t, std::size_t>>{{0, 1, 1}, {1, 3, 2}, {2, 2, 1}}) {
        window->DuplicateListingCombo.SelectIndex(listing);
        ReadWithPanel(Data());
        std::map<std::string, std::size_t> rowsOf;
        for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
            const std::string name = window->FileList.GetCellText(r, 0).ToUtf8();
            const std::string& bytes =
                files.at(fs::relative(fs::path(window->FileList.GetCellText(r, 5).ToUtf8()) / name, Data()).string());
            EXPECT_EQ(window->FileList.GetCellText(r, 3), Md5Hex(bytes)) << name;
            ++rowsOf[copies.count(name) ? "copies" : nears.count(name) ? "nears" : name];
        }
        EXPECT_EQ(rowsOf, (std::map<std::string, std::size_t>{{"copies", perCopies}, {"nears", perNears}}))
            << "listing " << listing;
        // The set of names must be as large as the number of counted rows, so no file can appear
        // in two rows.
        EXPECT_EQ(ListedNames().size(), perCopies + perNears) << "no file twice, listing " << listing;
    }
}

TEST_F(ReaderWindow, SecondPressStopsTheReadAndKeepsItsRows) {
    // 80 files in four folders give the read many pumps, so a stop can arrive while it is still
    // running.
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < 20; ++i) {
            File("f" + std::to_string(f) + "/x" + std::to_string(i), "x");
        }
    }
    window->WalkDepthCombo.SelectIndex(1);
    CWString captionDuringStop;
    // On the first pump after a row exists, a second click asks for a stop, and the caption is
    // read right after it. captionDuringStop also serves as a flag, so only one click is made.
    g_pumpAction = [&](int) {
        if (captionDuringStop.IsEmpty() && window->FileList.GetRowCount() > 0) {
            window->StartReadButton.Clicked.Fire(&window->StartReadButton);
            captionDuringStop = window->StartReadButton.GetCaption();
        }
    };
    SetMessagePumpForTests(PumpWithAction);
    ReadWithPanel(Data());
    SetMessagePumpForTests({});
    EXPECT_EQ(captionDuringStop, u"停止中");
    EXPECT_GT(window->FileList.GetRowCount(), 0) << "rows read so far stay";
    // Fewer than all 80 rows shows that the walk ended early.
    EXPECT_LT(window->FileList.GetRowCount(), 80);
    EXPECT_EQ(window->StartReadButton.GetCaption(), u"开始读入");
    EXPECT_NE(window->GetCaption().Find(u"读入已停止，列表不完整：已列出 "), -1) << "the end steps still run";
}

// A limit of open files (soft and hard) that leaves `spare` descriptors free
// for what this process opens next: the lowest numbers are taken first.
rlim_t LimitLeaving(int spare) {
    // Collects the descriptor numbers open now, from /proc/self/fd. The directory's own descriptor
    // is listed too, even though it is closed before the limit is used.
    std::set<int> open;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(fds)) {
            if (entry->d_name[0] != '.') {
                open.insert(std::atoi(entry->d_name));
            }
        }
        closedir(fds);
    }
    // Counts upwards until spare unused numbers have been passed. With 0, 1, 2 and 5 open and
    // spare 3: 3 and 4 are free, 5 is not, and 6 is the third free one. The loop leaves limit at
    // 7, which allows descriptors 0 to 6.
    int limit = 0;
    for (int free = 0; free < spare; ++limit) {
        free += open.count(limit) == 0 ? 1 : 0;
    }
    return static_cast<rlim_t>(limit);
}

// A read holds a folder open for each level it is in. Where even the hard
// limit of open files is too low for a chain of folders, the read lists the
// levels it reached, goes on with the folders after the chain, and its end
// says which folder it could not enter and why, the count in its hint kept.
TEST_F(ReaderWindow, AFolderTheReadCouldNotEnterIsListedWithWhy) {
    ASSERT_TRUE(fs::create_directories(Data() / "deep"));
    // A chain of 300 nested folders under deep, far more than 100 spare descriptors can hold open
    // at once.
    ASSERT_TRUE(reader_test::MakeFolderChain((Data() / "deep").string(), 300));
    File("later/e.txt", "e");
    window->WalkDepthCombo.SelectIndex(1);
    // Clears boxes recorded earlier, so the report holds only the boxes of this read.
    rg_ui::seams::TakeRecordedMessageBoxes();
    // The limit is set inside the bounded run, which must end within two minutes. The run returns
    // one string: the count of f.txt rows and the other names on its first line, one line per
    // message box, and the window caption last.
    const std::optional<std::string> said = test_support::RunBounded(
        [&] {
            // Leaves 100 spare descriptors and sets the soft and hard limits alike, so the read
            // cannot raise its own limit.
            const rlim_t low = LimitLeaving(100);
            const struct rlimit limit { low, low };
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                return std::string("the limit could not be set");
            }
            ReadWithPanel(Data());
            // The levels' files counted, the others named.
            int levels = 0;
            std::string others;
            for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
                const std::string name = window->FileList.GetCellText(r, 0).ToUtf8();
                if (name == "f.txt") {
                    ++levels;
                } else {
                    others += name + " ";
                }
            }
            std::string report = std::to_string(levels) + " " + others + "\n";
            for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
                report += std::to_string(box.Type) + " " + box.Caption.ToUtf8() + " " + box.Text.ToUtf8() + "\n";
            }
            return report + window->GetCaption().ToUtf8();
        },
        std::chrono::minutes(2));
    ASSERT_TRUE(said.has_value());
    // atoi reads only the count at the start of the report.
    const int levels = std::atoi(said->c_str());
    ASSERT_GT(levels, 1) << *said;
    ASSERT_LT(levels, 100) << "the limit was not reached: " << *said;
    EXPECT_TRUE(said->starts_with(std::to_string(levels) + " e.txt \n")) << "the folder after the chain: " << *said;
    // The first level whose file is not listed.
    std::string notEntered = (Data() / "deep").string();
    for (int level = 0; level <= levels; ++level) {
        notEntered += "/d";
    }
    const std::string hintEnd = "（1 个文件夹无法进入，未列出）";
    // The first box begins after the first newline, and its head ends at the blank line before the
    // list of failures.
    const std::size_t boxAt = said->find('\n') + 1;
    const std::size_t headEnd = said->find("\r\n\r\n", boxAt);
    ASSERT_NE(headEnd, std::string::npos) << *said;
    const std::string head = said->substr(boxAt, headEnd - boxAt);
    // MB_OK | MB_ICONWARNING is compared as a number, because the report writes box.Type that way.
    EXPECT_TRUE(head.starts_with(std::to_string(MB_OK | MB_ICONWARNING) + " 信息: 读入结束。耗时 ")) << head;
    EXPECT_TRUE(head.ends_with(hintEnd)) << head;
    // After the head come only the failure line and the newline before the caption, so exactly one
    // box was shown and exactly one folder failed.
    EXPECT_EQ(said->substr(headEnd), "\r\n\r\n失败的文件及原因：\r\n" + notEntered + "：同时打开的文件太多\n" +
                                         said->substr(said->rfind('\n') + 1));
    EXPECT_TRUE(said->ends_with(hintEnd)) << "the title's hint: " << *said;
}

TEST_F(ReaderWindow, QuickReadFromThePathButtonAndManyRequestsDuringAReadEndInOneRead) {
    File("one/a.txt", "a");
    File("two/b.txt", "b");
    File("two/c.txt", "c");
    // Hiding the filter panel enables the quick read of the directory mode, which ends
    // asynchronously, hence the waits.
    window->FilterPanelShown = 0;
    TreeTo(Data() / "one");
    window->PathReadButton.Clicked.Fire(&window->PathReadButton);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return window->FileList.GetRowCount() == 1; }, kDeadlineMs));
    EXPECT_EQ(ListedNames(), (Names{"a.txt"}));

    // 200 requests while a read runs; the tree moves on meanwhile.
    const int readsBefore = window->ReadsStarted;
    CWString pathCaption;
    // On the read's first pump the path button already shows 停止. The tree then moves to two, and
    // 200 quick reads are requested while the read of one is still running.
    g_pumpAction = [&](int n) {
        if (n == 0) {
            pathCaption = window->PathReadButton.GetCaption();
            TreeTo(Data() / "two");
            for (int i = 0; i < 200; ++i) {
                window->RequestQuickRead(0);
            }
        }
    };
    SetMessagePumpForTests(PumpWithAction);
    TreeTo(Data() / "one");
    // StartReading with an empty list reads the tree's folder, one. All the requests made during
    // it must collapse into a single later read of two.
    window->StartReading(rg_WenBenShuZuLei());
    SetMessagePumpForTests({});
    EXPECT_EQ(pathCaption, u"停止");
    EXPECT_EQ(window->ReadsStarted, readsBefore + 1) << "the re-read never runs inside the read it stopped";
    // The final read starts asynchronously after the first one returns. Waiting a further 200 ms
    // then shows that no third read follows.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return window->ReadsStarted == readsBefore + 2; }, kDeadlineMs));
    WaitWithMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(window->ReadsStarted, readsBefore + 2) << "one final read";
    EXPECT_EQ(ListedNames(), (Names{"b.txt", "c.txt"}));
    EXPECT_EQ(window->PathReadButton.GetCaption(), u"读入");

    // A path typed into the path box takes the tree there and reads it.
    window->PathBox.SetPath(PathOf(Data() / "one"));
    // SetPath alone only changes the text. Firing PathChanged makes the window react by moving the
    // tree and reading, the third read of this test.
    window->PathBox.PathChanged.Fire(&window->PathBox);
    EXPECT_EQ(TreePath(), PathOf(Data() / "one"));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"a.txt"}; }, kDeadlineMs));

    // With the filter panel shown the quick read does nothing.
    window->FilterPanelShown = 1;
    // The request is ignored while the panel is shown, so ReadsStarted stays three reads past its
    // starting value.
    window->RequestQuickRead(0);
    WaitWithMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(window->ReadsStarted, readsBefore + 3);
}

TEST_F(ReaderWindow, DropsOnTheListReplaceOrAppendAndKeepTheFolderColumn) {
    File("one.txt", "1");
    File("two.txt", "22");
    fs::create_directories(Data() / "folder");
    // Dropped rows: the file gets icon 0 and its size, and the folder gets icon 1 and an empty
    // size cell. The title counts both rows.
    Drop(window->FileList, {Data() / "one.txt", Data() / "folder"});
    EXPECT_EQ(ListedNames(), (Names{"one.txt", "folder"}));
    EXPECT_EQ(window->FileList.GetColumnTitle(0), u"文件名 (2)");
    EXPECT_EQ(window->FileList.GetCellText(1, 1), u"") << "a folder has no size";
    EXPECT_EQ(window->FileList.GetRowIcon(1), 1);
    EXPECT_EQ(window->FileList.GetRowIcon(0), 0);
    Drop(window->FileList, {Data() / "two.txt"});
    EXPECT_EQ(ListedNames(), (Names{"two.txt"})) << "without Ctrl the rows are replaced";
    // Ctrl, held through the key seam, makes the drop append. "/" has no folder part, so its row
    // is refused while one.txt is added.
    m_keys = {VK_CONTROL};
    Drop(window->FileList, {Data() / "one.txt", fs::path("/")});
    m_keys.clear();
    EXPECT_EQ(ListedNames(), (Names{"two.txt", "one.txt"})) << "Ctrl appends; a path without folder is refused";

    // A list that kept the MD5 column of a duplicate read.
    File("dup/x", "same");
    File("dup/y", "same");
    Choose(window->DuplicateSwitchGroup, 1);
    window->DuplicateListingCombo.SelectIndex(1);
    // A duplicate read leaves the six-column layout. A later drop fills that same layout, with the
    // MD5 cell empty and the folder in column 5, and GetListFilePaths joins that folder with the
    // name.
    ReadWithPanel(Data() / "dup");
    ASSERT_EQ(window->FileList.GetColumnCount(), 6);
    Drop(window->FileList, {Data() / "one.txt"});
    ASSERT_EQ(window->FileList.GetRowCount(), 1);
    EXPECT_EQ(window->FileList.GetCellText(0, 3), u"");
    EXPECT_EQ(window->FileList.GetCellText(0, 5), PathOf(Data()));
    rg_QiaolunWenBenShuZuLei paths;
    window->GetListFilePaths(paths);
    EXPECT_EQ(paths.GetItem(0), PathOf(Data() / "one.txt"));
}

TEST_F(ReaderWindow, DropsOnTheReadButtons) {
    File("a/one.txt", "1");
    File("a/two.txt", "2");
    File("b/three.txt", "3");
    // "开始读入" reads the dropped paths through the filters.
    Choose(window->TextSwitchGroup, 1);
    SetText(window->KeywordsCombo, CWString(u"tw\r\nth"));
    Drop(window->StartReadButton, {Data() / "a" / "one.txt", Data() / "a" / "two.txt", Data() / "b"});
    EXPECT_EQ(ListedNames(), (Names{"two.txt", "three.txt"}));
    EXPECT_EQ(window->StartReadButton.TagText, u"") << "an items read keeps no folder";
    // "读入" takes the tree to the folder (of a file: its parent) and reads it.
    window->FilterPanelShown = 0;
    Drop(window->PathReadButton, {Data() / "b" / "three.txt"});
    EXPECT_EQ(TreePath(), PathOf(Data() / "b"));
    EXPECT_EQ(window->PathBox.GetPath(), PathOf(Data() / "b"));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"three.txt"}; }, kDeadlineMs));
    // With click-to-read off, a drop on the path box still moves the tree but starts no read, so
    // the list stays as it was.
    SetClickToRead(false);
    Drop(window->PathBox, {Data() / "a"});
    EXPECT_EQ(TreePath(), PathOf(Data() / "a"));
    WaitWithMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(ListedNames(), (Names{"three.txt"})) << "click-to-read off: no read";
}

// The tree's folder is read from the folder its parent listed, held: the
// other user swapping it for a link to the user's private folder at any step
// of the read gets nothing of that folder into the list.
TEST_F(ReaderWindow, ATreeFolderSwappedAtAnyStepOfItsReadListsNothingBehindTheLink) {
    const fs::path team = Data() / "team";
    const fs::path sub = team / "sub";
    File("team/sub/mine.txt", "mine");
    File("team/sub/aaa/deep.txt", "deep");
    File("private/secret.txt", "secret");
    // The other user reaches team/, which both may write (not sticky).
    for (fs::path up = Data(); up != up.parent_path() && up != base.parent_path(); up = up.parent_path()) {
        fs::permissions(up, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    }
    // team/ is writable by everyone, so the other user can rename sub and put a link in its place,
    // while private/ stays owner-only.
    fs::permissions(team, fs::perms::all);
    fs::permissions(Data() / "private", fs::perms::owner_all);
    window->FilterPanelShown = 0;
    window->WalkDepthCombo.SelectIndex(1); // every level below
    // Restores walk depth 0 when the test's scope ends, also after a failed assertion has returned
    // early.
    struct DepthBack {
        rg_ZhuChuangKouLei& window;
        ~DepthBack() { window.WalkDepthCombo.SelectIndex(0); }
    } depthBack{*window};
    test_support::OtherUsersLinks other(test_support::kOtherUser);
    int shown = 0; // runs that listed less than the folder, the link put in its place
    // RunAtEveryStep repeats the read, swapping sub at a different step in each run, and returns
    // the number of runs. The callbacks in order: one restores sub and points the tree at it, one
    // starts the read, one swaps, and the last checks the list.
    const int runs = test_support::RunAtEveryStep(
        team.string(),
        [&] {
            // A link left by the previous run is removed and the folder renamed back, so each run
            // starts from the real sub.
            if (fs::is_symlink(sub)) {
                fs::remove(sub);
                fs::rename(fs::path(sub.string() + ".old"), sub);
            }
            window->FileList.ClearRows();
            if (!window->DirectoryTree.HasWindow()) {
                window->DirectoryTree.Create(window.get(), 6, 140, 509, 500);
            }
            ASSERT_GE(window->DirectoryTree.GoToPath(PathOf(sub)), 0);
        },
        [&] { window->StartReadButton.Clicked.Fire(&window->StartReadButton); },
        [&] {
            ASSERT_TRUE(other.Swap(sub.string(), "../private"));
            // Seen at the name, not taken on the other user's word.
            ASSERT_TRUE(test_support::LinkSeenAt(sub.string(), "../private"));
        },
        [&](int step, bool swapped) {
            const Names listed = ListedNames();
            // secret.txt must never be listed, whatever step the swap hit, and runs without a swap
            // must list the folder's two files.
            EXPECT_EQ(listed.count("secret.txt"), 0u) << "step " << step;
            if (!swapped) {
                EXPECT_EQ(listed, (Names{"mine.txt", "deep.txt"}));
            }
            // Counts runs whose list differs from the full folder, which shows that some swaps
            // landed during a read.
            shown += listed != Names{"mine.txt", "deep.txt"} ? 1 : 0;
            // Clears boxes raised by a disturbed read, so the next run starts with none.
            rg_ui::seams::TakeRecordedMessageBoxes();
        });
    EXPECT_GT(runs, 2);
    EXPECT_GT(shown, 0) << "no run listed less with the link in the folder's place";
}

TEST_F(ReaderWindow, TreeSelectionShowsTheFolderAndAClickOrATickReadsIt) {
    File("one/a.txt", "a");
    File("two/b.txt", "b");
    window->FilterPanelShown = 0;
    SetClickToRead(true);
    rg_QiaolunShuXingKuang& box = window->DirectoryTree.TreeBox;
    // Fires a selection change on the current node as a click; sameNode tells whether the click
    // hit the node that was already selected.
    const auto click = [&](int sameNode) { box.FireSelectionChanged(box.GetCurrentNode(), 1, sameNode); };
    // Waits 100 ms while pumping messages, so a read queued by the last action has started, then
    // returns the count of reads.
    const auto settled = [&] {
        WaitWithMessagesUntil([] { return false; }, 100);
        return window->ReadsStarted;
    };

    // Moving the tree shows the folder, without the tree's "/", and reads nothing.
    const int before = window->ReadsStarted;
    TreeTo(Data() / "one");
    // The tree's selected path ends in "/", and the path box shows the same path without it.
    EXPECT_EQ(window->DirectoryTree.GetSelectedPath(), PathOf(Data() / "one") + u"/");
    EXPECT_EQ(window->PathBox.GetPath(), PathOf(Data() / "one"));
    EXPECT_EQ(settled(), before);

    // A click reads the ticked folder; a keyboard move too.
    click(0);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"a.txt"}; }, kDeadlineMs));
    TreeTo(Data() / "two");
    box.FireSelectionChanged(box.GetCurrentNode(), 2, 0);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"b.txt"}; }, kDeadlineMs));
    EXPECT_EQ(window->PathBox.GetPath(), PathOf(Data() / "two"));
    const int afterClicks = settled();
    EXPECT_EQ(afterClicks, before + 2);

    // The second press of a double click reads nothing; the path box still follows.
    TreeTo(Data() / "one");
    window->PathBox.SetPath(CWString(u"/elsewhere"));
    // Fired on the tree itself with sameNode 1: the path box is set back to the selection, yet no
    // read is counted.
    window->DirectoryTree.SelectionChanged.Fire(&window->DirectoryTree, 3, 1, 1);
    EXPECT_EQ(window->PathBox.GetPath(), PathOf(Data() / "one"));
    EXPECT_EQ(settled(), afterClicks);

    // Ticking a node reads, unless click-to-read is off; so does a click.
    box.CheckChanged.Fire(&box, box.GetCurrentNode());
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"a.txt"}; }, kDeadlineMs));
    SetClickToRead(false);
    TreeTo(Data() / "two");
    // With click-to-read off, neither a tick nor a click reads. That leaves one read more than
    // after the clicks, the one from the earlier tick.
    box.CheckChanged.Fire(&box, box.GetCurrentNode());
    click(0);
    EXPECT_EQ(settled(), afterClicks + 1);
    EXPECT_EQ(ListedNames(), (Names{"a.txt"}));
}

TEST_F(ReaderWindow, FilterSwitchesEnableTheirControls) {
    struct Case {
        const char* name;
        // group is the radio group and index the choice to make. combos and checks pair each
        // control with whether it must be usable, and lengthLabel, when set, is the length box's
        // expected label.
        rg_QiaolunXuanZhongKuangChanXuanLei1* group;
        int index;
        std::vector<std::pair<rg_QiaolunZuGeKuang1*, bool>> combos;
        std::vector<std::pair<rg_QiaolunAnNiu1*, bool>> checks;
        std::u16string lengthLabel;
    };
    const std::vector<Case> cases = {
        {"text off",
         &window->TextSwitchGroup,
         0,
         {{&window->KeywordsCombo, false}, {&window->MatchModeCombo, false}},
         {},
         u""},
        {"text on",
         &window->TextSwitchGroup,
         2,
         {{&window->KeywordsCombo, true}, {&window->MatchModeCombo, true}},
         {},
         u""},
        {"length off",
         &window->LengthSwitchGroup,
         0,
         {{&window->LengthCombo, false}, {&window->UnitCombo, false}},
         {{&window->StripHtmlCheck, false}, {&window->StripBlanksCheck, false}},
         u"长度"},
        {"file size",
         &window->LengthSwitchGroup,
         1,
         {{&window->LengthCombo, true}, {&window->UnitCombo, true}},
         {{&window->StripHtmlCheck, false}, {&window->StripBlanksCheck, false}},
         u"大小"},
        {"text length",
         &window->LengthSwitchGroup,
         2,
         {{&window->LengthCombo, true}, {&window->UnitCombo, false}},
         {{&window->StripHtmlCheck, true}, {&window->StripBlanksCheck, true}},
         u"字数"},
        {"name length",
         &window->LengthSwitchGroup,
         3,
         {{&window->LengthCombo, true}, {&window->UnitCombo, false}},
         {{&window->StripHtmlCheck, false}, {&window->StripBlanksCheck, false}},
         u"字数"},
        {"time off",
         &window->TimeSwitchGroup,
         0,
         {{&window->StartTimeCombo, false}, {&window->EndTimeCombo, false}, {&window->CompareCombo, true}},
         {},
         u""},
        {"time on",
         &window->TimeSwitchGroup,
         3,
         {{&window->StartTimeCombo, true}, {&window->EndTimeCombo, true}},
         {},
         u""},
        {"dups off",
         &window->DuplicateSwitchGroup,
         0,
         {{&window->SimilarityCombo, false}, {&window->CacheCombo, false}, {&window->DuplicateListingCombo, false}},
         {{&window->SampleDedupCheck, false}},
         u""},
        {"md5",
         &window->DuplicateSwitchGroup,
         1,
         {{&window->SimilarityCombo, false}, {&window->CacheCombo, false}, {&window->DuplicateListingCombo, true}},
         {{&window->SampleDedupCheck, false}},
         u""},
        {"names",
         &window->DuplicateSwitchGroup,
         3,
         {{&window->SimilarityCombo, true}, {&window->CacheCombo, false}, {&window->DuplicateListingCombo, true}},
         {{&window->SampleDedupCheck, false}},
         u""},
        {"contents",
         &window->DuplicateSwitchGroup,
         4,
         {{&window->SimilarityCombo, true}, {&window->CacheCombo, true}, {&window->DuplicateListingCombo, true}},
         {{&window->SampleDedupCheck, true}},
         u""},
    };
    // Choices are applied in table order on one window, so each row also shows that the controls
    // react to a change from the previous choice.
    for (const Case& c : cases) {
        Choose(*c.group, c.index);
        for (const auto& [combo, usable] : c.combos) {
            EXPECT_EQ(combo->Disabled == 0, usable) << c.name << " " << combo->GetLabel().ToUtf8();
        }
        for (const auto& [check, usable] : c.checks) {
            // Check buttons report State 0 when usable and 3 when disabled.
            EXPECT_EQ(check->State, usable ? 0 : 3) << c.name;
        }
        if (!c.lengthLabel.empty()) {
            EXPECT_EQ(window->LengthCombo.GetLabel().ToU16(), c.lengthLabel) << c.name;
        }
    }
    EXPECT_EQ(window->PasteButton.State, 0) << "never disabled";
}

// The date fields with 时间筛选 "不": disabled as controls and as the widgets
// the user meets, drawn grey, and a click or typed keys change nothing;
// another choice makes them usable again. The time filter's box goes to the
// artifacts in both states.
TEST_F(ReaderWindow, TimeFieldsAreDisabledWhileTheTimeFilterIsOff) {
    const CWString sample(u"2024/03/31 14:50:00");
    // The order off, on, off, on checks each state after the other one, so both disabling and
    // enabling again are exercised.
    for (const int kind : {0, 2, 0, 1}) {
        Choose(window->TimeSwitchGroup, kind);
        // Pumping lets the widgets take on the enabled state before they are inspected and
        // grabbed.
        PumpMessages();
        const bool usable = kind != 0;
        for (rg_QiaolunZuGeKuang1* combo : {&window->StartTimeCombo, &window->EndTimeCombo}) {
            const std::string name = combo->GetLabel().ToUtf8() + " with switch " + std::to_string(kind);
            EXPECT_EQ(combo->Disabled == 0, usable) << name;
            // Takes the Qt widget behind the edit box, so the checks reach what the user meets and
            // not only the control's flag.
            QWidget* edit = rg_ui::detail::ControlAccess::Widget(combo->EditBox);
            ASSERT_NE(edit, nullptr) << name;
            EXPECT_EQ(edit->isEnabled(), usable) << name;
            EXPECT_TRUE(edit->isVisible()) << name;
            combo->EditBox.SetText(sample);
            // The selection is cleared first, so any selection after the click comes from the
            // click itself.
            combo->EditBox.SetSelection(0, 0);
            PumpMessages();
            // Glyphs of the date in dark text only while the field is usable.
            EXPECT_EQ(CountDarkPixels(rg_ui::GrabWindowImage(combo->EditBox)) > 0, usable) << name;
            mainwindow_test::ClickCentre(combo->EditBox);
            int start = 0;
            int end = 0;
            combo->EditBox.GetSelection(start, end);
            EXPECT_EQ(end > start, usable) << name << ": a click selects a field";
            // An Up key and a typed "1" would change a usable date field; a disabled one must keep
            // the sample text.
            QTest::keyClick(edit, Qt::Key_Up);
            QTest::keyClicks(edit, QStringLiteral("1"));
            EXPECT_EQ(combo->EditBox.GetText() != sample, usable) << name << ": " << combo->EditBox.GetText().ToUtf8();
        }
        // Artifacts are written for kinds 0 and 2 only; the second off pass writes the off image
        // again.
        if (kind <= 2) {
            SaveArtifactPng(rg_ui::GrabWindowImage(window->TimeFilterTab),
                            kind == 0 ? "reader_time_filter_off" : "reader_time_filter_on");
        }
    }
}

TEST_F(ReaderWindow, SubfolderListOpensClosesAndChooses) {
    fs::create_directories(Data() / "alpha");
    fs::create_directories(Data() / "beta");
    // .hidden is skipped in the data folder's list. alpha holds only a hidden folder, which later
    // brings up the no-sub-folder message.
    fs::create_directories(Data() / ".hidden");
    fs::create_directories(Data() / "alpha" / ".only_hidden");
    if (!window->DirectoryTree.HasWindow()) {
        window->DirectoryTree.Create(window.get(), 6, 140, 509, 500);
    }
    SetClickToRead(false);
    // A last argument of 1 opens the list of sub-folders; 0, used at the end, goes to the path
    // instead.
    window->ShowSubfolderList(&window->PathBox, PathOf(Data()), 1);
    ASSERT_TRUE(window->SubfolderPopup.IsVisible());
    EXPECT_EQ(window->PathBox.ListOpen, 1);
    ASSERT_EQ(window->SubfolderPopup.GetNodeCount(), 2) << "hidden folders are not listed";
    std::set<std::u16string> nodes = {window->SubfolderPopup.GetNodeText(0).ToU16(),
                                      window->SubfolderPopup.GetNodeText(1).ToU16()};
    EXPECT_EQ(nodes, (std::set<std::u16string>{u"alpha", u"beta"}));
    // The popup is placed at the tree's left edge.
    EXPECT_EQ(window->SubfolderPopup.GetLeft(), window->DirectoryTree.GetLeft());
    // Esc closes it.
    window->SubfolderPopup.KeyDown.Fire(&window->SubfolderPopup, 27, 0);
    EXPECT_FALSE(window->SubfolderPopup.IsVisible());
    EXPECT_EQ(window->PathBox.ListOpen, 0);
    // A choice moves the tree (and the path box) there and closes the list.
    window->ShowSubfolderList(&window->PathBox, PathOf(Data()), 1);
    ASSERT_TRUE(window->SubfolderPopup.IsVisible());
    // The popup's order is not assumed, so beta's node index is found first.
    const int beta = window->SubfolderPopup.GetNodeText(0) == u"beta" ? 0 : 1;
    window->SubfolderPopup.SelectionChanged.Fire(&window->SubfolderPopup, beta, 1, 0);
    EXPECT_FALSE(window->SubfolderPopup.IsVisible());
    EXPECT_EQ(TreePath(), PathOf(Data() / "beta"));
    EXPECT_EQ(window->PathBox.GetPath(), PathOf(Data() / "beta"));
    // Losing the focus closes it.
    window->ShowSubfolderList(&window->PathBox, PathOf(Data()), 1);
    window->SubfolderPopup.FocusLost.Fire(&window->SubfolderPopup);
    EXPECT_FALSE(window->SubfolderPopup.IsVisible());
    // Only hidden sub-folders: the message, no list.
    Messages();
    window->ShowSubfolderList(&window->PathBox, PathOf(Data() / "alpha"), 1);
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"这个目录下没有子目录！"}));
    EXPECT_FALSE(window->SubfolderPopup.IsVisible());
    // A segment click goes to the path.
    window->ShowSubfolderList(&window->PathBox, PathOf(Data() / "alpha"), 0);
    EXPECT_EQ(TreePath(), PathOf(Data() / "alpha"));
}

TEST_F(ReaderWindow, PathBoxTipsAndEdits) {
    // Segment index 0 with a path gives the jump tip, index 1 the sub-folder tip, and the text
    // "-1" the edit tip.
    window->GetPathBoxTip(&window->PathBox, CWString(u"/home/user"), 0);
    EXPECT_EQ(window->PathBox.ViewPainter.GetTooltip(), u"单击跳转到该路径：/home/user");
    window->GetPathBoxTip(&window->PathBox, CWString(u"/home"), 1);
    EXPECT_EQ(window->PathBox.ViewPainter.GetTooltip(), u"单击显示子目录列表");
    window->GetPathBoxTip(&window->PathBox, CWString(u"-1"), 0);
    EXPECT_EQ(window->PathBox.ViewPainter.GetTooltip(), u"单击编辑路径");
    // Returns 1 for an empty text and for "/a", and 0 for the data folder, which exists.
    EXPECT_EQ(window->OnPathEditCommitting(&window->PathBox, CWString(u"/a"), CWString()), 1);
    EXPECT_EQ(window->OnPathEditCommitting(&window->PathBox, CWString(u"/a"), CWString(u"/a")), 1);
    EXPECT_EQ(window->OnPathEditCommitting(&window->PathBox, CWString(u"/a"), PathOf(Data())), 0);
}

} // namespace

namespace {

TEST_F(ReaderWindow, SizeHeaderSortsByTheFullSizeAndOnlyNamesAreEdited) {
    File("small.bin", std::string(1024, 's'));
    // Sparse files: their low 32 bits would order them 5 GiB < 1 KiB < 3 GiB.
    for (const auto& [name, size] : {std::pair{"five.bin", 5ULL << 30}, std::pair{"three.bin", 3ULL << 30}}) {
        // Each file is created empty and then resized, which gives the large sizes without writing
        // their data.
        std::ofstream(Data() / name).close();
        fs::resize_file(Data() / name, size);
    }
    ReadWithPanel(Data());
    ASSERT_EQ(window->FileList.GetRowCount(), 3);
    // Clicking the size header sorts by the whole byte count in ascending order: 1 KiB, 3 GiB, 5
    // GiB.
    window->OnListHeaderClicked(1);
    std::vector<std::string> order;
    for (int r = 0; r < 3; ++r) {
        order.push_back(window->FileList.GetCellText(r, 0).ToUtf8());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"small.bin", "three.bin", "five.bin"}));
    window->OnListHeaderClicked(1);
    EXPECT_EQ(window->FileList.GetCellText(0, 0), u"five.bin") << "the second click reverses";
    // Past the last column counts as the last (the folder, by text).
    window->OnListHeaderClicked(9);
    // OnListEditStarting returns 0 only for the name column, letting names be edited, while the
    // size and folder columns give 1.
    EXPECT_EQ(window->OnListEditStarting(0), 0);
    EXPECT_EQ(window->OnListEditStarting(1), 1);
    EXPECT_EQ(window->OnListEditStarting(4), 1);
}

} // namespace
