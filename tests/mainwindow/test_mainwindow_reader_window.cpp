// Reading through the main window: the read button with the folder chooser,
// the four filters on real files, refused settings, the MD5 and size kinds,
// a stop press during a read, the quick read of the directory mode (and 200
// quick reads asked during a read ending in one final read), drops on the
// list and the read buttons, the filter switches and the sub-folder list.

#include "base/Digest.h"
#include "base/FileNameCodec.h"
#include "base/InputState.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/PrintTo.h"
#include "text/NumberTexts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using reader_test::Choose;
using reader_test::SetText;
using Names = std::set<std::string>;
constexpr int kDeadlineMs = 10000;

// Runs `action` at each pump of a read (with the pump's count), then pumps.
std::function<void(int)> g_pumpAction;
int g_pumps = 0;
void PumpWithAction() {
    SetMessagePumpForTests({});
    if (g_pumpAction) {
        g_pumpAction(g_pumps++);
    }
    PumpMessages();
    SetMessagePumpForTests(PumpWithAction);
}

class ReaderWindow : public testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() /
                 ("rg_reader_window_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "program");
        fs::create_directories(m_root / "data");
        SetProgramFolderForTests(NativeToPath((m_root / "program").string()));
        rg_ui::seams::ScriptMessageBoxAnswers({});
        rg_ui::seams::ScriptFileDialogAnswers({});
        rg_ui::SetKeyStateForTests([this](int key) { return m_keys.count(key) ? 1 : 0; });
        ASSERT_TRUE(w.CreateForm());
        w.Show();
        reader_test::PrepareForReading(w);
        w.FilterPanelShown = 1;
    }
    void TearDown() override {
        SetMessagePumpForTests({});
        g_pumpAction = nullptr;
        g_pumps = 0;
        w.DestroyWnd();
        MainWindowPointer = nullptr;
        rg_ui::SetKeyStateForTests({});
        rg_ui::seams::StopScriptingMessageBoxes();
        rg_ui::seams::StopScriptingFileDialogs();
        SetProgramFolderForTests(CWString());
        fs::remove_all(m_root);
    }

    fs::path Data() const { return m_root / "data"; }
    CWString PathOf(const fs::path& p) const { return NativeToPath(p.string()); }
    void File(const std::string& relative, const std::string& bytes) {
        const fs::path p = Data() / fs::u8path(relative);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A read with the filter panel shown: the chooser answers `folder`.
    void ReadWithPanel(const fs::path& folder) {
        rg_ui::seams::ScriptFileDialogAnswers({{PathOf(folder)}});
        w.StartReadButton.Clicked.Fire(&w.StartReadButton);
    }
    Names ListedNames() {
        Names names;
        for (int r = 0; r < w.FileList.GetRowCount(); ++r) {
            names.insert(w.FileList.GetCellText(r, 0).ToUtf8());
        }
        return names;
    }
    std::vector<std::u16string> Messages() {
        std::vector<std::u16string> texts;
        for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
            texts.push_back(box.Text.ToU16());
        }
        return texts;
    }
    // Through the window layer where the target has a window, else its event.
    void Drop(CWinControl& target, const std::vector<fs::path>& paths) {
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

    fs::path m_root;
    std::set<int> m_keys;
    rg_ZhuChuangKouLei w;
};

TEST_F(ReaderWindow, StartButtonReadsTheChosenFolderIntoTheList) {
    File("a.txt", "abc");
    File("b.dat", std::string(2048, 'x'));
    File("sub/c.txt", "c");
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.dat"}));
    EXPECT_EQ(w.FileList.GetColumnTitle(0), u"文件名 (2)");
    EXPECT_EQ(w.FileList.GetColumnTitle(2), u"文件时间");
    EXPECT_EQ(w.StartReadButton.GetCaption(), u"开始读入");
    EXPECT_EQ(w.PathReadButton.GetCaption(), u"读入");
    EXPECT_EQ(w.StartReadButton.TagText, PathOf(Data()));
    EXPECT_NE(w.GetCaption().Find(u"读入结束。耗时 "), -1) << w.GetCaption().ToUtf8();
    for (int r = 0; r < w.FileList.GetRowCount(); ++r) {
        const bool big = w.FileList.GetCellText(r, 0) == u"b.dat";
        EXPECT_EQ(w.FileList.GetCellText(r, 1), FormatByteSize(big ? 2048 : 3));
        EXPECT_EQ(w.FileList.GetRowUserValue(r), big ? 2048 : 3);
        EXPECT_EQ(w.FileList.GetCellText(r, 2).GetLength(), 19) << "[年]-[月]-[日] [时]:[分]:[秒]";
        EXPECT_EQ(w.FileList.GetCellText(r, 3), u"");
        EXPECT_EQ(w.FileList.GetCellText(r, 4), PathOf(Data()));
    }
    // "所有子目录" reads the sub-folder too; a cancelled chooser reads nothing.
    w.WalkDepthCombo.SelectIndex(1);
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.dat", "c.txt"}));
    rg_ui::seams::ScriptFileDialogAnswers({{}});
    w.StartReadButton.Clicked.Fire(&w.StartReadButton);
    EXPECT_EQ(w.FileList.GetRowCount(), 3);
    EXPECT_EQ(w.StartReadButton.GetCaption(), u"开始读入");
}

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
    for (const Case& c : cases) {
        Choose(w.TextSwitchGroup, c.kind);
        w.MatchModeCombo.SelectIndex(c.mode);
        SetText(w.KeywordsCombo, CWString(c.text));
        ReadWithPanel(Data());
        EXPECT_EQ(ListedNames(), c.listed) << c.name;
        EXPECT_TRUE(Messages().empty()) << c.name;
    }
    // A content read fills the 字数 column with the text's length.
    Choose(w.TextSwitchGroup, 2);
    w.MatchModeCombo.SelectIndex(0);
    SetText(w.KeywordsCombo, CWString(u"hello"));
    ReadWithPanel(Data());
    ASSERT_EQ(w.FileList.GetRowCount(), 1);
    EXPECT_EQ(w.FileList.GetCellText(0, 3), u"5");
}

TEST_F(ReaderWindow, InvalidPatternRefusesTheReadAndMatchLimitFailsOnlyThatFile) {
    File("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", "x");
    File("b.txt", "x");
    ReadWithPanel(Data());
    ASSERT_EQ(w.FileList.GetRowCount(), 2);
    const int readsBefore = w.ReadsStarted;
    Choose(w.TextSwitchGroup, 1);
    w.MatchModeCombo.SelectIndex(6);
    SetText(w.KeywordsCombo, CWString(u"(unclosed"));
    ReadWithPanel(Data());
    const std::vector<std::u16string> boxes = Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(u"文字筛选的表达式有误：", 0), 0u);
    EXPECT_GT(boxes[0].size(), std::u16string(u"文字筛选的表达式有误：").size()) << "the engine's error follows";
    EXPECT_EQ(w.ReadsStarted, readsBefore);
    EXPECT_EQ(w.FileList.GetRowCount(), 2) << "the list stays as it was";
    EXPECT_EQ(w.StartReadButton.GetCaption(), u"开始读入");

    // Reverse mode with a runaway pattern: the file it cannot decide is not listed.
    SetText(w.KeywordsCombo, CWString(u"(a+)+$"));
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"b.txt"}));
    EXPECT_NE(w.GetCaption().Find(u"1 个文件超出正则匹配上限"), -1) << w.GetCaption().ToUtf8();
}

TEST_F(ReaderWindow, LengthAndTimeFiltersAndTheirMessages) {
    File("small.bin", std::string(500, 's'));
    File("middle.bin", std::string(2048, 'm'));
    File("large.bin", std::string(4000, 'l'));
    Choose(w.LengthSwitchGroup, 1);
    SetText(w.LengthCombo, CWString(u"1-3"));
    w.UnitCombo.SelectIndex(1);
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"middle.bin"}));

    // Refused rules: the list stays, the captions come back.
    SetText(w.LengthCombo, CWString(u"1-2-3"));
    ReadWithPanel(Data());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"长度筛选的范围设置错误，出现多个-符号：1-2-3"}));
    EXPECT_EQ(ListedNames(), (Names{"middle.bin"}));
    SetText(w.LengthCombo, CWString(u"0%5"));
    ReadWithPanel(Data());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"长度筛选的约等百分比设置有误，百分之为%1到%100：0%5"}));

    // 文本字数 without the tags counts "ab"; its 字数 cell shows 2.
    fs::remove_all(Data());
    File("tags.htm", "<b>ab</b>");
    File("abc.txt", "abc");
    File("abcd.txt", "abcd");
    Choose(w.LengthSwitchGroup, 2);
    w.StripHtmlCheck.Checked = 1;
    SetText(w.LengthCombo, CWString(u"=2"));
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"tags.htm"}));
    EXPECT_EQ(w.FileList.GetCellText(0, 3), u"2");
    // 文件名字数: the name without its extension.
    Choose(w.LengthSwitchGroup, 3);
    SetText(w.LengthCombo, CWString(u"=3"));
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"abc.txt"}));
    Choose(w.LengthSwitchGroup, 0);

    // 修改时间 from 2010 to now: the file of 2001 is left out.
    const fs::path old = Data() / "abcd.txt";
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 25));
    Choose(w.TimeSwitchGroup, 2);
    SetText(w.StartTimeCombo, CWString(u"2010-01-01"));
    SetText(w.EndTimeCombo, CWString());
    ReadWithPanel(Data());
    EXPECT_EQ(ListedNames(), (Names{"tags.htm", "abc.txt"}));
    EXPECT_EQ(w.FileList.GetColumnTitle(2), u"修改时间");
    SetText(w.StartTimeCombo, CWString(u"2030-01-01"));
    SetText(w.EndTimeCombo, CWString(u"2020-01-01"));
    ReadWithPanel(Data());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"开始时间不能大于结束时间！"}));
    w.CompareCombo.SelectIndex(-1);
    ReadWithPanel(Data());
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"时间筛选的比较选项必须设置！"}));
    EXPECT_EQ(ListedNames(), (Names{"tags.htm", "abc.txt"}));
}

TEST_F(ReaderWindow, Md5AndSizeKindsListByTheListingChoice) {
    for (const char* name : {"d1/a.txt", "d1/b.txt", "d2/c.txt", "d2/d.txt"}) {
        File(name, "same bytes");
    }
    File("d1/unique.txt", "other");
    File("d2/empty1.txt", "");
    File("d2/empty2.txt", "");
    w.WalkDepthCombo.SelectIndex(1);
    Choose(w.DuplicateSwitchGroup, 1);
    for (const auto& [listing, rows] : std::vector<std::pair<int, int>>{{0, 1}, {1, 4}, {2, 3}}) {
        w.DuplicateListingCombo.SelectIndex(listing);
        ReadWithPanel(Data());
        ASSERT_EQ(w.FileList.GetColumnCount(), 6);
        EXPECT_EQ(w.FileList.GetColumnTitle(3), u"MD5");
        EXPECT_EQ(w.FileList.GetRowCount(), rows) << "listing " << listing;
        for (int r = 0; r < w.FileList.GetRowCount(); ++r) {
            EXPECT_EQ(w.FileList.GetCellText(r, 3), Md5Hex("same bytes"));
            EXPECT_EQ(w.FileList.GetCellText(r, 5).Find(PathOf(Data())), 0) << "folder in column 5";
            EXPECT_EQ(w.FileList.GetCellText(r, 2).GetLength(), 19);
        }
    }
    // "大小": "unique" (5 bytes) shares no size; empty files never count.
    Choose(w.DuplicateSwitchGroup, 2);
    w.DuplicateListingCombo.SelectIndex(1);
    ReadWithPanel(Data());
    EXPECT_EQ(w.FileList.GetColumnCount(), 5) << "the MD5 column goes";
    EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(w.FileList.GetCellText(0, 4).Find(PathOf(Data())), 0);
}

TEST_F(ReaderWindow, SecondPressStopsTheReadAndKeepsItsRows) {
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < 20; ++i) {
            File("f" + std::to_string(f) + "/x" + std::to_string(i), "x");
        }
    }
    w.WalkDepthCombo.SelectIndex(1);
    CWString captionDuringStop;
    g_pumpAction = [&](int) {
        if (captionDuringStop.IsEmpty() && w.FileList.GetRowCount() > 0) {
            w.StartReadButton.Clicked.Fire(&w.StartReadButton);
            captionDuringStop = w.StartReadButton.GetCaption();
        }
    };
    SetMessagePumpForTests(PumpWithAction);
    ReadWithPanel(Data());
    SetMessagePumpForTests({});
    EXPECT_EQ(captionDuringStop, u"停止中");
    EXPECT_GT(w.FileList.GetRowCount(), 0) << "rows read so far stay";
    EXPECT_LT(w.FileList.GetRowCount(), 80);
    EXPECT_EQ(w.StartReadButton.GetCaption(), u"开始读入");
    EXPECT_NE(w.GetCaption().Find(u"读入结束。耗时 "), -1) << "the end steps still run";
}

TEST_F(ReaderWindow, QuickReadFromThePathButtonAndManyRequestsDuringAReadEndInOneRead) {
    File("one/a.txt", "a");
    File("two/b.txt", "b");
    File("two/c.txt", "c");
    w.FilterPanelShown = 0;
    w.TreeStandInPath = PathOf(Data() / "one");
    w.PathReadButton.Clicked.Fire(&w.PathReadButton);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return w.FileList.GetRowCount() == 1; }, kDeadlineMs));
    EXPECT_EQ(ListedNames(), (Names{"a.txt"}));

    // 200 requests while a read runs; the tree moves on meanwhile.
    const int readsBefore = w.ReadsStarted;
    CWString pathCaption;
    g_pumpAction = [&](int n) {
        if (n == 0) {
            pathCaption = w.PathReadButton.GetCaption();
            w.TreeStandInPath = PathOf(Data() / "two");
            for (int i = 0; i < 200; ++i) {
                w.RequestQuickRead(0);
            }
        }
    };
    SetMessagePumpForTests(PumpWithAction);
    w.TreeStandInPath = PathOf(Data() / "one");
    w.StartReading(rg_WenBenShuZuLei());
    SetMessagePumpForTests({});
    EXPECT_EQ(pathCaption, u"停止");
    EXPECT_EQ(w.ReadsStarted, readsBefore + 1) << "the re-read never runs inside the read it stopped";
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return w.ReadsStarted == readsBefore + 2; }, kDeadlineMs));
    WaitWithMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(w.ReadsStarted, readsBefore + 2) << "one final read";
    EXPECT_EQ(ListedNames(), (Names{"b.txt", "c.txt"}));
    EXPECT_EQ(w.PathReadButton.GetCaption(), u"读入");

    // With the filter panel shown the quick read does nothing.
    w.FilterPanelShown = 1;
    w.RequestQuickRead(0);
    WaitWithMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(w.ReadsStarted, readsBefore + 2);
}

TEST_F(ReaderWindow, DropsOnTheListReplaceOrAppendAndKeepTheFolderColumn) {
    File("one.txt", "1");
    File("two.txt", "22");
    fs::create_directories(Data() / "folder");
    Drop(w.FileList, {Data() / "one.txt", Data() / "folder"});
    EXPECT_EQ(ListedNames(), (Names{"one.txt", "folder"}));
    EXPECT_EQ(w.FileList.GetColumnTitle(0), u"文件名 (2)");
    EXPECT_EQ(w.FileList.GetCellText(1, 1), u"") << "a folder has no size";
    EXPECT_EQ(w.FileList.GetRowIcon(1), 1);
    EXPECT_EQ(w.FileList.GetRowIcon(0), 0);
    Drop(w.FileList, {Data() / "two.txt"});
    EXPECT_EQ(ListedNames(), (Names{"two.txt"})) << "without Ctrl the rows are replaced";
    m_keys = {VK_CONTROL};
    Drop(w.FileList, {Data() / "one.txt", fs::path("/")});
    m_keys.clear();
    EXPECT_EQ(ListedNames(), (Names{"two.txt", "one.txt"})) << "Ctrl appends; a path without folder is refused";

    // A list that kept the MD5 column of a duplicate read.
    File("dup/x", "same");
    File("dup/y", "same");
    Choose(w.DuplicateSwitchGroup, 1);
    w.DuplicateListingCombo.SelectIndex(1);
    ReadWithPanel(Data() / "dup");
    ASSERT_EQ(w.FileList.GetColumnCount(), 6);
    Drop(w.FileList, {Data() / "one.txt"});
    ASSERT_EQ(w.FileList.GetRowCount(), 1);
    EXPECT_EQ(w.FileList.GetCellText(0, 3), u"");
    EXPECT_EQ(w.FileList.GetCellText(0, 5), PathOf(Data()));
    rg_QiaolunWenBenShuZuLei paths;
    w.GetListFilePaths(paths);
    EXPECT_EQ(paths.GetItem(0), PathOf(Data() / "one.txt"));
}

TEST_F(ReaderWindow, DropsOnTheReadButtons) {
    File("a/one.txt", "1");
    File("a/two.txt", "2");
    File("b/three.txt", "3");
    // "开始读入" reads the dropped paths through the filters.
    Choose(w.TextSwitchGroup, 1);
    SetText(w.KeywordsCombo, CWString(u"tw\r\nth"));
    Drop(w.StartReadButton, {Data() / "a" / "one.txt", Data() / "a" / "two.txt", Data() / "b"});
    EXPECT_EQ(ListedNames(), (Names{"two.txt", "three.txt"}));
    EXPECT_EQ(w.StartReadButton.TagText, u"") << "an items read keeps no folder";
    // "读入" takes the tree to the folder (of a file: its parent) and reads it.
    w.FilterPanelShown = 0;
    Drop(w.PathReadButton, {Data() / "b" / "three.txt"});
    EXPECT_EQ(w.TreeStandInPath, PathOf(Data() / "b"));
    EXPECT_EQ(w.PathBox.GetPath(), PathOf(Data() / "b"));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"three.txt"}; }, kDeadlineMs));
    w.TreeStandInClickToRead = 0;
    Drop(w.PathBox, {Data() / "a"});
    EXPECT_EQ(w.TreeStandInPath, PathOf(Data() / "a"));
    WaitWithMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(ListedNames(), (Names{"three.txt"})) << "click-to-read off: no read";
}

TEST_F(ReaderWindow, FilterSwitchesEnableTheirControls) {
    struct Case {
        const char* name;
        rg_QiaolunXuanZhongKuangChanXuanLei1* group;
        int index;
        std::vector<std::pair<rg_QiaolunZuGeKuang1*, bool>> combos;
        std::vector<std::pair<rg_QiaolunAnNiu1*, bool>> checks;
        std::u16string lengthLabel;
    };
    const std::vector<Case> cases = {
        {"text off", &w.TextSwitchGroup, 0, {{&w.KeywordsCombo, false}, {&w.MatchModeCombo, false}}, {}, u""},
        {"text on", &w.TextSwitchGroup, 2, {{&w.KeywordsCombo, true}, {&w.MatchModeCombo, true}}, {}, u""},
        {"length off",
         &w.LengthSwitchGroup,
         0,
         {{&w.LengthCombo, false}, {&w.UnitCombo, false}},
         {{&w.StripHtmlCheck, false}, {&w.StripBlanksCheck, false}},
         u"长度"},
        {"file size",
         &w.LengthSwitchGroup,
         1,
         {{&w.LengthCombo, true}, {&w.UnitCombo, true}},
         {{&w.StripHtmlCheck, false}, {&w.StripBlanksCheck, false}},
         u"大小"},
        {"text length",
         &w.LengthSwitchGroup,
         2,
         {{&w.LengthCombo, true}, {&w.UnitCombo, false}},
         {{&w.StripHtmlCheck, true}, {&w.StripBlanksCheck, true}},
         u"字数"},
        {"name length",
         &w.LengthSwitchGroup,
         3,
         {{&w.LengthCombo, true}, {&w.UnitCombo, false}},
         {{&w.StripHtmlCheck, false}, {&w.StripBlanksCheck, false}},
         u"字数"},
        {"time off",
         &w.TimeSwitchGroup,
         0,
         {{&w.StartTimeCombo, false}, {&w.EndTimeCombo, false}, {&w.CompareCombo, true}},
         {},
         u""},
        {"time on", &w.TimeSwitchGroup, 3, {{&w.StartTimeCombo, true}, {&w.EndTimeCombo, true}}, {}, u""},
        {"dups off",
         &w.DuplicateSwitchGroup,
         0,
         {{&w.SimilarityCombo, false}, {&w.CacheCombo, false}, {&w.DuplicateListingCombo, false}},
         {{&w.SampleDedupCheck, false}},
         u""},
        {"md5",
         &w.DuplicateSwitchGroup,
         1,
         {{&w.SimilarityCombo, false}, {&w.CacheCombo, false}, {&w.DuplicateListingCombo, true}},
         {{&w.SampleDedupCheck, false}},
         u""},
        {"names",
         &w.DuplicateSwitchGroup,
         3,
         {{&w.SimilarityCombo, true}, {&w.CacheCombo, false}, {&w.DuplicateListingCombo, true}},
         {{&w.SampleDedupCheck, false}},
         u""},
        {"contents",
         &w.DuplicateSwitchGroup,
         4,
         {{&w.SimilarityCombo, true}, {&w.CacheCombo, true}, {&w.DuplicateListingCombo, true}},
         {{&w.SampleDedupCheck, true}},
         u""},
    };
    for (const Case& c : cases) {
        Choose(*c.group, c.index);
        for (const auto& [combo, usable] : c.combos) {
            EXPECT_EQ(combo->Disabled == 0, usable) << c.name << " " << combo->GetLabel().ToUtf8();
        }
        for (const auto& [check, usable] : c.checks) {
            EXPECT_EQ(check->State, usable ? 0 : 3) << c.name;
        }
        if (!c.lengthLabel.empty()) {
            EXPECT_EQ(w.LengthCombo.GetLabel().ToU16(), c.lengthLabel) << c.name;
        }
    }
    EXPECT_EQ(w.PasteButton.State, 0) << "never disabled";
}

TEST_F(ReaderWindow, SubfolderListOpensClosesAndChooses) {
    fs::create_directories(Data() / "alpha");
    fs::create_directories(Data() / "beta");
    fs::create_directories(Data() / ".hidden");
    fs::create_directories(Data() / "alpha" / ".only_hidden");
    if (!w.DirectoryTree.HasWindow()) {
        w.DirectoryTree.Create(&w, 6, 140, 509, 500);
    }
    w.TreeStandInClickToRead = 0;
    w.ShowSubfolderList(&w.PathBox, PathOf(Data()), 1);
    ASSERT_TRUE(w.SubfolderPopup.IsVisible());
    EXPECT_EQ(w.PathBox.ListOpen, 1);
    ASSERT_EQ(w.SubfolderPopup.GetNodeCount(), 2) << "hidden folders are not listed";
    std::set<std::u16string> nodes = {w.SubfolderPopup.GetNodeText(0).ToU16(), w.SubfolderPopup.GetNodeText(1).ToU16()};
    EXPECT_EQ(nodes, (std::set<std::u16string>{u"alpha", u"beta"}));
    EXPECT_EQ(w.SubfolderPopup.GetLeft(), w.DirectoryTree.GetLeft());
    // Esc closes it.
    w.SubfolderPopup.KeyDown.Fire(&w.SubfolderPopup, 27, 0);
    EXPECT_FALSE(w.SubfolderPopup.IsVisible());
    EXPECT_EQ(w.PathBox.ListOpen, 0);
    // A choice moves the tree (and the path box) there and closes the list.
    w.ShowSubfolderList(&w.PathBox, PathOf(Data()), 1);
    ASSERT_TRUE(w.SubfolderPopup.IsVisible());
    const int beta = w.SubfolderPopup.GetNodeText(0) == u"beta" ? 0 : 1;
    w.SubfolderPopup.SelectionChanged.Fire(&w.SubfolderPopup, beta, 1, 0);
    EXPECT_FALSE(w.SubfolderPopup.IsVisible());
    EXPECT_EQ(w.TreeStandInPath, PathOf(Data() / "beta"));
    EXPECT_EQ(w.PathBox.GetPath(), PathOf(Data() / "beta"));
    // Losing the focus closes it.
    w.ShowSubfolderList(&w.PathBox, PathOf(Data()), 1);
    w.SubfolderPopup.FocusLost.Fire(&w.SubfolderPopup);
    EXPECT_FALSE(w.SubfolderPopup.IsVisible());
    // Only hidden sub-folders: the message, no list.
    Messages();
    w.ShowSubfolderList(&w.PathBox, PathOf(Data() / "alpha"), 1);
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"这个目录下没有子目录！"}));
    EXPECT_FALSE(w.SubfolderPopup.IsVisible());
    // A segment click goes to the path.
    w.ShowSubfolderList(&w.PathBox, PathOf(Data() / "alpha"), 0);
    EXPECT_EQ(w.TreeStandInPath, PathOf(Data() / "alpha"));
}

TEST_F(ReaderWindow, PathBoxTipsAndEdits) {
    w.GetPathBoxTip(&w.PathBox, CWString(u"/home/user"), 0);
    EXPECT_EQ(w.PathBox.ViewPainter.GetTooltip(), u"单击跳转到该路径：/home/user");
    w.GetPathBoxTip(&w.PathBox, CWString(u"/home"), 1);
    EXPECT_EQ(w.PathBox.ViewPainter.GetTooltip(), u"单击显示子目录列表");
    w.GetPathBoxTip(&w.PathBox, CWString(u"-1"), 0);
    EXPECT_EQ(w.PathBox.ViewPainter.GetTooltip(), u"单击编辑路径");
    EXPECT_EQ(w.OnPathEditCommitting(&w.PathBox, CWString(u"/a"), CWString()), 1);
    EXPECT_EQ(w.OnPathEditCommitting(&w.PathBox, CWString(u"/a"), CWString(u"/a")), 1);
    EXPECT_EQ(w.OnPathEditCommitting(&w.PathBox, CWString(u"/a"), CWString(u"/b")), 0);
}

} // namespace
