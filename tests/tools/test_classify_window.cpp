// The file classification window over temporary folders: batches and the
// report, simulation, batch names, the total limit, keywords, shuffling, the
// variable buttons, the enabling rules, dropping, the settings round trip,
// and the faults a run must never commit (replacing a file, classifying a
// file twice, running twice at once, escaping the template's folders).
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/NumberText.h"
#include "base/ObjectStream.h"
#include "base/Random.h"
#include "base/ui/Dialogs.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "tests/lists/DirectoryTreeTestSupport.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"
#include "tests/tools/ToolWindowTestSupport.h"
#include "text/PathText.h"
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <sys/inotify.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Window = rg_WenJianGuiLeiChuangKouLei;

// One summary box caught while a run's message pump spins. Message holds the box's message line,
// which carries the read and classified counts. Report holds the editor text that Entries splits
// into source and target pairs.
struct Summary {
    CWString Message;
    CWString Report;
};

// Each test gets a freshly created window. MainWindowPointer is pointed at a ListAccess over that
// window, and a test sets its Paths field to choose the main list the run buttons take up. Runs
// finish inside the button click, pumping messages through the hook that SetMessagePumpForTests
// installs. The tests read the window's counters and captions, the files on disk and the boxes the
// seams recorded.
class ClassifyWindow : public ToolWindowTest {
protected:
    // The access wraps the window, so the window is built first. MainWindowPointer is set before
    // CreateForm runs.
    void SetUp() override {
        SetUpEnvironment("rg_classify_");
        window = std::make_unique<Window>();
        access = std::make_unique<ListAccess>(*window);
        MainWindowPointer = access.get();
        ASSERT_TRUE(window->CreateForm());
        // CreateForm may record message boxes of its own. Draining them here lets later tests
        // expect exactly one box from their own action.
        rg_ui::seams::TakeRecordedMessageBoxes();
    }
    void TearDown() override {
        // The pump hook is cleared first, so no lambda that captured a finished test's locals can
        // run while the window is torn down. The window goes before the access it is reached
        // through, and the access is released only after MainWindowPointer no longer points at it.
        SetMessagePumpForTests({});
        window.reset();
        MainWindowPointer = nullptr;
        access.reset();
        TearDownEnvironment();
    }

    static void Touch(const fs::path& file, const std::string& bytes = "x") {
        // The parent folders are made first, so a file can go into a folder that does not exist
        // yet. The stream truncates, so touching an existing file replaces its content, as the
        // keyword test does to give 年报.txt its text.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << bytes;
    }
    // n files "f001.txt" ... in `folder`, listed in the main list in order.
    std::vector<CWString> MakeFiles(const fs::path& folder, int n, const std::string& prefix = "f") {
        // Each file's content is its own name, so a moved file can be told apart by what it holds.
        // The three-digit padding keeps names in list order when sorted: prefix "f" and i = 7 give
        // "f007.txt". The new list replaces access->Paths, so a second call drops the first list.
        std::vector<CWString> paths;
        for (int i = 1; i <= n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%03d.txt", prefix.c_str(), i);
            Touch(folder / name, name);
            paths.push_back(P(folder / name));
        }
        access->Paths = paths;
        return paths;
    }
    static std::multiset<std::string> FilesBelow(const fs::path& folder) {
        // Each path is relative to the folder and uses the platform's "/" separator, so tests
        // compare plain strings such as "zz/a001.txt". Only regular files count, so empty folders
        // the run made are not counted.
        std::multiset<std::string> names;
        // A folder the run never made yields an empty set rather than an iterator error.
        if (!fs::exists(folder))
            return names;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file())
                names.insert(fs::relative(entry.path(), folder).string());
        }
        return names;
    }
    static int CountFiles(const fs::path& folder) { return static_cast<int>(FilesBelow(folder).size()); }

    // The combos are set by their text, and the simulate tick is written directly without firing
    // Clicked, so no enabling rule reruns. A new window starts with simulation on, so Set turns it
    // off unless asked.
    void Set(const char16_t* pathTemplate, const char16_t* batchSize = u"100", bool simulate = false) {
        window->TemplateCombo.SelectByText(CWString(pathTemplate));
        window->BatchSizeCombo.SelectByText(CWString(batchSize));
        window->SimulateCheck.Checked = simulate ? 1 : 0;
    }
    void Set(const CWString& pathTemplate, const char16_t* batchSize = u"100", bool simulate = false) {
        Set(pathTemplate.ToU16().c_str(), batchSize, simulate);
    }
    // The events are fired straight on the control, so no window needs to be shown or to have
    // focus.
    static void Click(rg_QiaolunAnNiu1& button) { button.Clicked.Fire(&button); }
    static void Tick(rg_QiaolunAnNiu1& check) {
        // The state is flipped before Clicked fires, the way a real click does, because the
        // handler reads the new Checked value.
        check.Checked = check.Checked ? 0 : 1;
        check.Clicked.Fire(&check);
    }

    // Presses the button and answers every summary; `during` runs at each
    // pump of the run with the number of pumps so far.
    std::vector<Summary> Run(rg_QiaolunAnNiu1& button, std::function<void(int)> during = {}) {
        // A pump that finds the summary box open records it and destroys the box, which lets the
        // run go on. That pump is not counted or passed to `during`, so `pumps` counts only the
        // run's own pumps.
        std::vector<Summary> summaries;
        int pumps = 0;
        SetMessagePumpForTests([&] {
            rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
            if (box.HasWindow()) {
                summaries.push_back({box.MessageEdit.GetText(), box.TextEditor.GetText()});
                box.DestroyWnd();
                return;
            }
            if (during)
                during(++pumps);
        });
        // The whole run, summary included, happens inside this call. That is why the hook can be
        // cleared right after it.
        Click(button);
        // The hook holds references to locals of this call, so it must be gone before they go out
        // of scope.
        SetMessagePumpForTests({});
        return summaries;
    }

    // The report's entries as (source, new path or failure) pairs.
    static std::vector<std::pair<std::u16string, std::u16string>> Entries(const CWString& report) {
        // Entries are separated by a blank line. The first line of an entry is the source and
        // everything after it is the target, which keeps a failure line attached to it. For
        // example, "S1\r\nT1\r\n\r\nS2\r\nT2" gives (S1,T1) and (S2,T2).
        std::vector<std::pair<std::u16string, std::u16string>> entries;
        std::u16string text = report.ToU16();
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find(u"\r\n\r\n", at);
            if (end == std::u16string::npos)
                end = text.size();
            const std::u16string entry = text.substr(at, end - at);
            const std::size_t split = entry.find(u"\r\n");
            entries.emplace_back(entry.substr(0, split), entry.substr(split + 2));
            // The four characters of the separator are skipped. On the last entry `end` is the
            // text's length, so `at` goes past it and the loop ends.
            at = end + 4;
        }
        return entries;
    }
    // Each report line starts with one of these labels, so a test builds the expected line from a
    // plain path.
    static std::u16string Source(const CWString& path) { return u"【原文件路径】" + path.ToU16(); }
    static std::u16string Target(const CWString& path) { return u"【新文件路径】" + path.ToU16(); }

    CWString StoredText(const char16_t* key) {
        // A separate file object is loaded from disk each time, so the test sees what was actually
        // saved, not the window's in-memory settings.
        rg_QiaolunPeiZhiLei file;
        file.Load(settingsPath, 0);
        file.CurrentSection = CWString(u"文件归类");
        // The "<missing>" default tells an absent key apart from one saved as empty text.
        return file.GetText(CWString(key), CWString(u"<missing>"));
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<ListAccess> access;
};

TEST_F(ClassifyWindow, BatchesOfAHundredOverTwoHundredFiftyFiles) {
    // 250 files with a batch size of 100 give batches 1, 2 and 3 holding 100, 100 and 50 files.
    // The number is (index − 1) / 100 + 1, so f201 goes to batch 3.
    const std::vector<CWString> files = MakeFiles(base / "src", 250);
    Set(P(base / "out") + u"/[批次]/[文件名]");
    const std::vector<Summary> summaries = Run(window->MoveRunButton);

    EXPECT_EQ(CountFiles(base / "out" / "1"), 100);
    EXPECT_EQ(CountFiles(base / "out" / "2"), 100);
    EXPECT_EQ(CountFiles(base / "out" / "3"), 50);
    // f100 is the last file of batch 1 and f201 the first of batch 3, which pins both batch edges.
    EXPECT_TRUE(fs::exists(base / "out" / "1" / "f100.txt"));
    EXPECT_TRUE(fs::exists(base / "out" / "3" / "f201.txt"));
    EXPECT_EQ(CountFiles(base / "src"), 0) << "moved, not copied";
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].Message,
              CWString(u"读取 250 个文件，成功归类了 250 个文件。下面是归类后的新文件路径的部分列表："));
    // The report is a partial list. Here it holds files 1, 100 and 200, at list indices 0, 99 and
    // 199.
    const auto entries = Entries(summaries[0].Report);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], std::make_pair(Source(files[0]), Target(P(base / "out/1/f001.txt"))));
    EXPECT_EQ(entries[1], std::make_pair(Source(files[99]), Target(P(base / "out/1/f100.txt"))));
    EXPECT_EQ(entries[2], std::make_pair(Source(files[199]), Target(P(base / "out/2/f200.txt"))));
    // Once the run ends, the button's caption and progress and the window's title are all back to
    // their idle values.
    EXPECT_EQ(window->MoveRunButton.GetCaption(), CWString(u"开始移动归类"));
    EXPECT_EQ(window->MoveRunButton.Progress, 0);
    EXPECT_EQ(window->GetCaption(), CWString(u"文件归类 - 使用变量构建动态归类路径（新文件路径） - 可快速拖入文件夹"));
}

// The folders a classification makes show in the directory tree under their
// parent at once: no restart, no refresh.
TEST_F(ClassifyWindow, TheFoldersItMakesShowInTheDirectoryTree) {
    // The tree is built over the same disk and filled before the run. Its "out" node is expanded
    // to show that only "old" is listed there at first.
    MakeFiles(base / "src", 3);
    fs::create_directories(base / "out" / "old");
    directory_tree_test::HostForm host;
    ASSERT_TRUE(host.CreateForm());
    host.Show();
    rg_QiaolunMuLuShuKuang1 tree;
    // The tree is created inside a shown host form, and the wait until IsFilled holds keeps
    // FindPath from searching a half-built tree.
    tree.TreeBox.NoIndexJobs = 1;
    ASSERT_TRUE(tree.Create(&host, 0, 0, 400, 540));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return tree.IsFilled == 1; }, directory_tree_test::kDeadlineMs));
    const int out = tree.FindPath(P(base / "out"));
    ASSERT_GE(out, 0);
    tree.ExpandFolderNode(out);
    ASSERT_EQ(directory_tree_test::ChildTexts(tree.TreeBox, out), std::vector<std::string>{"old"});

    // Three files with a batch size of 2 make folders 1 and 2 under out.
    Set(P(base / "out") + u"/[批次]/[文件名]", u"2");
    Run(window->CopyRunButton);
    ASSERT_EQ(CountFiles(base / "out"), 3);
    // Children are sorted because the test does not rely on the order in which the tree inserts
    // new nodes.
    const auto children = [&] {
        std::vector<std::string> names = directory_tree_test::ChildTexts(tree.TreeBox, out);
        std::sort(names.begin(), names.end());
        return names;
    };
    // New nodes may arrive through later messages, so the test waits until three children show
    // before comparing names.
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return children().size() == 3; }, directory_tree_test::kDeadlineMs));
    EXPECT_EQ(children(), (std::vector<std::string>{"1", "2", "old"}));
    tree.DestroyWnd();
    host.DestroyWnd();
}

TEST_F(ClassifyWindow, SimulationLeavesTheDiskAsItWasAndSaysSo) {
    MakeFiles(base / "src", 250);
    // A snapshot of every file under base is taken, so any file made, moved or removed by the
    // simulation would show.
    const auto before = FilesBelow(base);
    Set(P(base / "out") + u"/[批次]/[文件名]", u"100", true);
    std::vector<CWString> titles;
    const std::vector<Summary> summaries =
        Run(window->CopyRunButton, [&](int) { titles.push_back(window->GetCaption()); });
    EXPECT_EQ(FilesBelow(base), before);
    EXPECT_FALSE(fs::exists(base / "out"));
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(
        summaries[0].Message,
        CWString(u"读取 250 个文件，成功模拟归类了 250 个文件。\r\n（注意：当前只是模拟归类，没有实际改动文件路径，"
                 u"需要实操时请取消选中【模拟】）\r\n\r\n下面是归类后的新文件路径的部分列表："));
    EXPECT_EQ(Entries(summaries[0].Report).size(), 3u);
    EXPECT_NE(std::find(titles.begin(), titles.end(), CWString(u"正在模拟归类 (250:1) f001.txt")), titles.end())
        << "the first file is always shown";
}

TEST_F(ClassifyWindow, BatchNamesRunOutIntoTheirOwnFolder) {
    MakeFiles(base / "src", 5);
    // Checked is set directly here. The tick only takes effect because the template below uses
    // [批次].
    window->UseBatchNamesCheck.Checked = 1;
    // The text has padding spaces, a blank line and a lone "\n". The expected folders show that it
    // yields just the two trimmed names, 甲组 and 乙组.
    window->BatchNamesButton.TagText = CWString(u"  甲组 \r\n\r\n乙组\n");
    // Five files in batches of 2 make batches 1, 2 and 3. The list has only two names, so batch 3
    // goes to the 批次名不足 folder.
    Set(P(base / "out") + u"/[批次]/[文件名]", u"2");
    Run(window->CopyRunButton);
    EXPECT_EQ(FilesBelow(base / "out"), (std::multiset<std::string>{"甲组/f001.txt", "甲组/f002.txt", "乙组/f003.txt",
                                                                    "乙组/f004.txt", "批次名不足/f005.txt"}));
    EXPECT_EQ(CountFiles(base / "src"), 5) << "copied";

    // Ticked, but the template has no "[批次]": the list is not read.
    Set(P(base / "out2") + u"/[序号]_[文件名]", u"2");
    Run(window->CopyRunButton);
    // The list is not parsed at all when [批次] is absent, so BatchNames stays at zero entries.
    EXPECT_EQ(window->BatchNames.GetCount(), 0);
    EXPECT_EQ(FilesBelow(base / "out2"),
              (std::multiset<std::string>{"1_f001.txt", "2_f002.txt", "3_f003.txt", "4_f004.txt", "5_f005.txt"}));
}

TEST_F(ClassifyWindow, TheTotalLimitStopsAFolderWalk) {
    // Five folders of 1000 files each make 5000 files in all.
    for (int folder = 0; folder < 5; ++folder)
        MakeFiles(base / "tree" / ("d" + std::to_string(folder)), 1000);
    window->UseFolderCheck.Checked = 1;
    window->FolderCombo.SelectByText(P(base / "tree"));
    // Depth index 1 makes the walk enter the subfolders d0 to d4.
    window->DepthCombo.SelectIndex(1);
    // Simulation is on, so every run here sees all 5000 files still in place.
    Set(P(base / "out") + u"/[批次]/[文件名]", u"1000", true);
    window->TotalLimitCombo.SelectByText(CWString(u"1000"));
    const std::vector<Summary> summaries = Run(window->CopyRunButton);
    // The limit of 1000 stops the walk itself, which Walker.Stopped shows, not just the
    // classifying.
    EXPECT_EQ(window->ClassifiedCount, 1000);
    EXPECT_EQ(window->ReadCount, 1000);
    EXPECT_EQ(window->Walker.Stopped, 1);
    ASSERT_EQ(summaries.size(), 1u);

    // Both "不限" and "0" mean no limit, so each run takes all 5000 files.
    for (const char16_t* none : {u"不限", u"0"}) {
        window->TotalLimitCombo.SelectByText(CWString(none));
        Run(window->CopyRunButton);
        EXPECT_EQ(window->ClassifiedCount, 5000) << CWString(none).ToUtf8();
    }
}

TEST_F(ClassifyWindow, TheLongestKeywordWinsAndNoneGivesItsText) {
    access->Paths = {P(base / "src/报告_年度报告.txt"), P(base / "src/其他.txt"), P(base / "src/年报.txt")};
    // Every listed file is made empty first. Then 年报.txt alone is given content that holds the
    // longer keyword.
    for (const CWString& path : access->Paths)
        Touch(PathToNative(path.View()));
    Touch(base / "src/年报.txt", "内容里有年度报告");
    window->KeywordsButton.TagText = CWString(u"报告\r\n年度报告");
    window->SearchCombo.SelectIndex(1); // 文件名
    // Simulation keeps the sources in src, so the three runs below see the same files.
    Set(P(base / "out") + u"/[关键字]/[文件名]", u"1", true);
    auto summaries = Run(window->CopyRunButton);
    ASSERT_EQ(summaries.size(), 1u);
    auto entries = Entries(summaries[0].Report);
    ASSERT_EQ(entries.size(), 3u);
    // 报告_年度报告 contains both keywords, and the longer one, 年度报告, names the folder.
    EXPECT_EQ(entries[0].second, Target(P(base / "out/年度报告/报告_年度报告.txt")));
    EXPECT_EQ(entries[1].second, Target(P(base / "out/没有关键字匹配/其他.txt")));
    // With the name-only search, 年报.txt matches neither keyword, even though its content holds
    // one.
    EXPECT_EQ(entries[2].second, Target(P(base / "out/没有关键字匹配/年报.txt")));

    window->SearchCombo.SelectIndex(3); // 文件名和内容
    entries = Entries(Run(window->CopyRunButton).at(0).Report);
    // The name-and-content search now finds 年度报告 in 年报.txt's content.
    EXPECT_EQ(entries[2].second, Target(P(base / "out/年度报告/年报.txt")));

    window->SearchCombo.SelectIndex(0); // 不操作: the variable is empty
    Set(P(base / "out") + u"/k[关键字]/[文件名]", u"1", true);
    entries = Entries(Run(window->CopyRunButton).at(0).Report);
    // With searching off, the variable expands to empty text, so "k[关键字]" becomes just "k".
    EXPECT_EQ(entries[0].second, Target(P(base / "out/k/报告_年度报告.txt")));
}

TEST_F(ClassifyWindow, ShuffledFilesAreEachMovedOnceEvenWhenTheTickChangesMidway) {
    const std::vector<CWString> files = MakeFiles(base / "src", 40);
    // A fixed seed makes the shuffled order the same on every run of the test.
    rg_srand(7);
    window->ShuffleCheck.Checked = 1;
    Set(P(base / "out") + u"/[序号]-[文件名]");
    // The tick is read again for each file, so unticking it at pump 20 sends the files left over
    // through in list order.
    Run(window->MoveRunButton, [&](int pumps) {
        if (pumps == 20)
            window->ShuffleCheck.Checked = 0; // read for every file
    });
    std::set<std::string> sources;
    std::vector<std::string> serialOrder(40);
    // Each output name is "serial-source". Element serial − 1 of serialOrder records which source
    // took that serial, so it lists the sources in the order they were taken.
    for (const std::string& name : FilesBelow(base / "out")) {
        const std::size_t dash = name.find('-');
        const int serial = std::stoi(name.substr(0, dash));
        ASSERT_GE(serial, 1);
        ASSERT_LE(serial, 40);
        serialOrder[static_cast<std::size_t>(serial - 1)] = name.substr(dash + 1);
        sources.insert(name.substr(dash + 1));
    }
    // The files were moved, so 40 distinct names in out and 40 files in all mean no file was taken
    // twice or lost.
    EXPECT_EQ(sources.size(), 40u) << "every file exactly once";
    EXPECT_EQ(CountFiles(base / "out"), 40);
    // Entries 0 to 18 must be out of list order, and entries 20 to 39 in it. Entry 19 is left out
    // of both checks.
    EXPECT_FALSE(std::is_sorted(serialOrder.begin(), serialOrder.begin() + 19)) << "taken in a random order";
    EXPECT_TRUE(std::is_sorted(serialOrder.begin() + 20, serialOrder.end())) << "then in list order, skipping none";
}

TEST_F(ClassifyWindow, VariableButtonsInsertAtTheCaretOrReplaceTheSelection) {
    rg_edit_box& edit = window->TemplateCombo.EditBox;
    // Caret and focus only behave in a visible window, so the test waits until it shows.
    window->Show(); // focus needs a shown window
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return window->IsVisible(); }, 5000));
    window->TemplateCombo.SelectByText(CWString(u"/归类文件夹/"));
    // "/归类文件夹/" is seven characters, so 7 puts the caret at the end.
    edit.SetSelection(7, 7);
    // Focus is moved to another edit first, to show that the button inserts at the template's
    // remembered caret and not at the focused control.
    window->BatchSizeCombo.EditBox.SetFocus();
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return window->BatchSizeCombo.EditBox.HasFocus(); }, 5000));
    Click(window->ParentPathVarButton);
    EXPECT_EQ(window->TemplateCombo.GetDisplayedText(), CWString(u"/归类文件夹/[父路径]"));
    int start = 0, end = 0;
    edit.GetSelection(start, end);
    // "[父路径]" is five characters, so the caret moves from 7 to 12, just after the inserted text.
    EXPECT_EQ(start, 12);
    EXPECT_EQ(end, 12);
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return edit.HasFocus(); }, 5000)) << "typing goes on in the template";
    Click(window->BackslashButton);
    Click(window->UnderscoreButton);
    Click(window->SerialVarButton);
    // The separator button inserts "/" here, which is also its caption on this platform.
    EXPECT_EQ(window->TemplateCombo.GetDisplayedText(), CWString(u"/归类文件夹/[父路径]/_[序号]"));
    // Indices 1 to 6 select the five characters between the two slashes. The variable then
    // replaces the selection instead of being inserted at a caret.
    edit.SetSelection(1, 6); // "归类文件夹"
    Click(window->YearVarButton);
    EXPECT_EQ(window->TemplateCombo.GetDisplayedText(), CWString(u"/[年]/[父路径]/_[序号]"));
    EXPECT_EQ(window->BackslashButton.GetCaption(), CWString(u"/"));

    // A right click on a variable button does nothing; on a run button it runs.
    window->ParentPathVarButton.RightClicked.Fire(&window->ParentPathVarButton);
    EXPECT_EQ(window->TemplateCombo.GetDisplayedText(), CWString(u"/[年]/[父路径]/_[序号]"));
    MakeFiles(base / "src", 2);
    Set(P(base / "out") + u"/[文件名]", u"100", true);
    int summaries = 0;
    // This hook only counts and closes summary boxes, showing that the right click started one
    // complete simulated run.
    SetMessagePumpForTests([&] {
        if (GetProgramInputBox().HasWindow()) {
            ++summaries;
            GetProgramInputBox().DestroyWnd();
        }
    });
    window->CopyRunButton.RightClicked.Fire(&window->CopyRunButton);
    SetMessagePumpForTests({});
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(window->ReadCount, 2);
}

TEST_F(ClassifyWindow, EnablingRulesBeforeAndAfterLoadingSettings) {
    // A button counts as disabled when its State is StateDisabled. The combos have a Disabled flag
    // of their own.
    const auto disabled = [](const rg_QiaolunAnNiu1& b) { return b.State == rg_QiaolunAnNiu1::StateDisabled; };
    // A first use without settings: the load applied the rules once.
    EXPECT_TRUE(window->DepthCombo.Disabled && window->FilterCombo.Disabled && window->FolderCombo.Disabled);
    EXPECT_FALSE(window->FolderCombo.EditBox.IsEnabled());
    EXPECT_TRUE(disabled(window->ChooseButton));
    EXPECT_TRUE(disabled(window->BatchNamesButton));
    EXPECT_TRUE(disabled(window->KeywordsButton));
    // SetUp created the window with no saved settings, so these are the states first use applies.
    EXPECT_EQ(window->SimulateCheck.Checked, 1) << "simulation is on at first";

    Tick(window->UseFolderCheck);
    EXPECT_FALSE(window->DepthCombo.Disabled || window->FilterCombo.Disabled || window->FolderCombo.Disabled);
    EXPECT_FALSE(disabled(window->ChooseButton));
    Tick(window->UseFolderCheck);
    EXPECT_TRUE(window->FolderCombo.Disabled);
    Tick(window->UseBatchNamesCheck);
    EXPECT_FALSE(disabled(window->BatchNamesButton));
    // Only the search combo's own ItemChosen event reruns the keyword rule. Index 1 enables the
    // keywords button and index 0 disables it again.
    window->SearchCombo.SelectIndex(1);
    window->SearchCombo.ItemChosen.Fire(&window->SearchCombo);
    EXPECT_FALSE(disabled(window->KeywordsButton));
    window->SearchCombo.SelectIndex(0);
    window->SearchCombo.ItemChosen.Fire(&window->SearchCombo);
    EXPECT_TRUE(disabled(window->KeywordsButton));
    window->SearchCombo.SelectIndex(2);
    // The filter combo fires here while the search index is 2. The keywords button stays disabled,
    // so the handler checks which combo sent the event.
    window->FilterCombo.ItemChosen.Fire(&window->FilterCombo); // another combo: nothing
    EXPECT_TRUE(disabled(window->KeywordsButton));

    // Saved ticked and picked, the next window starts enabled.
    window->UseFolderCheck.Checked = 1;
    window->Close();
    ASSERT_FALSE(window->HasWindow());
    ASSERT_TRUE(window->CreateForm());
    EXPECT_FALSE(window->FolderCombo.Disabled);
    EXPECT_FALSE(disabled(window->ChooseButton));
    EXPECT_FALSE(disabled(window->BatchNamesButton));
    EXPECT_FALSE(disabled(window->KeywordsButton));
}

TEST_F(ClassifyWindow, DroppingAFolderOrAFile) {
    Touch(base / "drop" / "inner" / "a.txt");
    // When several paths are dropped, only the first is used, and a folder is taken as it is.
    window->FilesDropped.Fire(window.get(), std::vector<CWString>{P(base / "drop" / "inner"), P(base)});
    EXPECT_EQ(window->FolderCombo.GetDisplayedText(), P(base / "drop" / "inner"));
    // A dropped file sets its parent folder.
    window->FilesDropped.Fire(window.get(), std::vector<CWString>{P(base / "drop" / "inner" / "a.txt")});
    EXPECT_EQ(window->FolderCombo.GetDisplayedText(), P(base / "drop" / "inner"));
    // The dropped path need not exist: the parent of a missing file is still taken from its text.
    window->FilesDropped.Fire(window.get(), std::vector<CWString>{P(base / "drop" / "gone" / "b.txt")});
    EXPECT_EQ(window->FolderCombo.GetDisplayedText(), P(base / "drop" / "gone"));
    EXPECT_EQ(window->UseFolderCheck.Checked, 0) << "dropping does not tick 指定";
}

TEST_F(ClassifyWindow, SettingsRoundTripIncludingTheTwoListFiles) {
    window->UseFolderCheck.Checked = 1;
    window->DepthCombo.SelectIndex(4);
    window->FilterCombo.SelectByText(CWString(u"*.htm|*.html"));
    window->FolderCombo.SelectByText(P(base / "tree"));
    window->BatchSizeCombo.SelectByText(CWString(u"250"));
    window->TotalLimitCombo.SelectByText(CWString(u"3000"));
    window->UseBatchNamesCheck.Checked = 1;
    window->BatchNamesButton.TagText = CWString(u"甲\r\n乙");
    window->SearchCombo.SelectIndex(3);
    window->KeywordsButton.TagText = CWString(u"年度报告\r\n报告");
    window->ShuffleCheck.Checked = 1;
    window->SimulateCheck.Checked = 0;
    window->TemplateCombo.SelectByText(CWString(u"/数据/[年]/[文件名]"));
    window->Close();

    // Ticks are saved as 真 or 假, and the depth is saved as the combo's index.
    EXPECT_EQ(StoredText(u"巧纶选中框指定"), CWString(u"真"));
    EXPECT_EQ(StoredText(u"组合框遍历"), CWString(u"4"));
    EXPECT_EQ(StoredText(u"组合框每批数量.内容"), CWString(u"250"));
    EXPECT_EQ(StoredText(u"组合框新文件路径.内容"), CWString(u"/数据/[年]/[文件名]"));
    EXPECT_EQ(StoredText(u"巧纶选中框模拟归类"), CWString(u"假"));
    // The two list texts are not kept in the main settings file. Each is written to its own file
    // in the program's ini folder.
    const fs::path ini = base / "program" / "ini";
    EXPECT_TRUE(fs::exists(ini / "[文件归类]巧纶按钮输入批次名..")) << "its own value file";
    EXPECT_TRUE(fs::exists(ini / "[文件归类]巧纶按钮输入关键字.."));

    // The store is reset and reloaded from disk, so the reopened window can only get its values
    // from what Close wrote.
    SettingsStore.Reset();
    SettingsStore.Load(settingsPath, 0);
    Window reopened;
    ASSERT_TRUE(reopened.CreateForm());
    EXPECT_EQ(reopened.UseFolderCheck.Checked, 1);
    EXPECT_EQ(reopened.DepthCombo.GetSelectedIndex(), 4);
    EXPECT_EQ(reopened.FilterCombo.GetDisplayedText(), CWString(u"*.htm|*.html"));
    EXPECT_EQ(reopened.FolderCombo.GetDisplayedText(), P(base / "tree"));
    EXPECT_EQ(reopened.BatchSizeCombo.GetDisplayedText(), CWString(u"250"));
    // The saved limit "3000" comes back as the combo's index 2.
    EXPECT_EQ(reopened.TotalLimitCombo.GetSelectedIndex(), 2);
    EXPECT_EQ(reopened.UseBatchNamesCheck.Checked, 1);
    EXPECT_EQ(reopened.BatchNamesButton.TagText, CWString(u"甲\r\n乙"));
    EXPECT_EQ(reopened.SearchCombo.GetSelectedIndex(), 3);
    EXPECT_EQ(reopened.KeywordsButton.TagText, CWString(u"年度报告\r\n报告"));
    EXPECT_EQ(reopened.ShuffleCheck.Checked, 1);
    EXPECT_EQ(reopened.SimulateCheck.Checked, 0);
    EXPECT_EQ(reopened.TemplateCombo.GetDisplayedText(), CWString(u"/数据/[年]/[文件名]"));
}

TEST_F(ClassifyWindow, AStreamCarriesTheMembersAndTheLastRunInOrder) {
    // Neither window is created with CreateForm, so only member state goes through the stream.
    Window saved;
    saved.UseFolderCheck.Checked = 1;
    saved.SimulateCheck.Checked = 0;
    saved.ShuffleCheck.Checked = 1;
    saved.Walker.MaxDepth = 3;
    saved.PathTemplate = CWString(u"/out/[文件名]");
    saved.Report = CWString(u"【原文件路径】/a");
    saved.TotalLimit = 42;
    CMemBlock bytes;
    ObjectStream writer = ObjectStream::Writer(bytes);
    saved.SaveToStream(writer);
    // IsGood after the write, and again after the read, shows that neither side ran short. The
    // loader must read the members in the same sequence the saver wrote them.
    ASSERT_TRUE(writer.IsGood());

    Window loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_EQ(loaded.UseFolderCheck.Checked, 1);
    EXPECT_EQ(loaded.SimulateCheck.Checked, 0);
    EXPECT_EQ(loaded.ShuffleCheck.Checked, 1);
    // This field was never set on the saved window, so its default comes through unchanged.
    EXPECT_EQ(loaded.UseBatchNamesCheck.Checked, 0);
    EXPECT_EQ(loaded.Walker.MaxDepth, 3);
    EXPECT_EQ(loaded.PathTemplate, CWString(u"/out/[文件名]"));
    EXPECT_EQ(loaded.Report, CWString(u"【原文件路径】/a"));
    EXPECT_EQ(loaded.TotalLimit, 42);
}

TEST_F(ClassifyWindow, PlacesItsControlsAtTheDesignedRectanglesAtEachScale) {
    // The window's designed size is 949 by 231. Each entry gives a control's designed x, y, width
    // and height, and the helper compares them with the placed controls at each display scale.
    ExpectPlacedAtEachScale<Window>(949, 231, [](Window& scaled) {
        return std::vector<DesignedPlace>{
            {"template", scaled.TemplateCombo, 9, 55, 929, 40},
            {"separator button", scaled.BackslashButton, 323, 95, 27, 23},
            {"move", scaled.MoveRunButton, 345, 135, 320, 40},
            {"shuffle", scaled.ShuffleCheck, 825, 135, 128, 40},
            {"keywords", scaled.KeywordsButton, 793, 189, 144, 27},
            {"folder", scaled.FolderCombo, 73, 10, 462, 30},
        };
    });
}

TEST_F(ClassifyWindow, PresetsLiveInTheHomeFolder) {
    // The environment puts the home folder at base/home, so the presets built from it are
    // predictable.
    const CWString home = P(base / "home");
    EXPECT_EQ(window->TemplateCombo.GetItemCount(), 6);
    EXPECT_EQ(window->TemplateCombo.GetItemText(0), CWString(u"[父路径]/[批次]/[文件名]"));
    EXPECT_EQ(window->TemplateCombo.GetItemText(1), home + u"/归类文件夹/[文件名]");
    EXPECT_EQ(window->TemplateCombo.GetItemText(5), home + u"/归类文件夹/[批次]/【[父名]】[文件名]");
    // Item 0 is relative to each file's parent, and it is the one shown on a new window.
    EXPECT_EQ(window->TemplateCombo.GetDisplayedText(), CWString(u"[父路径]/[批次]/[文件名]"));
}

TEST_F(ClassifyWindow, SameNamedSourcesNeverReplaceEachOther) {
    Touch(base / "a" / "same.txt", "first");
    Touch(base / "b" / "same.txt", "second");
    // "same (1).txt" is already taken at the target, so the second source must skip that number.
    Touch(base / "out" / "same (1).txt", "was here");
    access->Paths = {P(base / "a/same.txt"), P(base / "b/same.txt")};
    Set(P(base / "out") + u"/[文件名]", u"1");
    const auto summaries = Run(window->MoveRunButton);
    // The first source takes same.txt. The second finds both same.txt and same (1).txt taken, so
    // it gets same (2).txt.
    EXPECT_EQ(FilesBelow(base / "out"), (std::multiset<std::string>{"same (1).txt", "same (2).txt", "same.txt"}));
    std::ifstream first(base / "out" / "same.txt"), second(base / "out" / "same (2).txt"),
        kept(base / "out" / "same (1).txt");
    // Each file's content shows that nothing was replaced, including the file that was there
    // before.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "first");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "second");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "was here");
    ASSERT_EQ(summaries.size(), 1u);
    const auto entries = Entries(summaries[0].Report);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].second, Target(P(base / "out/same (2).txt"))) << "the report shows the free name";
}

TEST_F(ClassifyWindow, TheSourcesOwnPathAndAFolderIntoItself) {
    Touch(base / "src" / "a.txt", "a");
    Touch(base / "src" / "dir" / "inner.txt", "i");
    // The list holds a file and a folder, and the folder is classified as one row.
    access->Paths = {P(base / "src/a.txt"), P(base / "src/dir")};
    // This template gives every source its own path. The copies below must not make "(1)"
    // duplicates, and both rows still count as classified.
    Set(u"[父路径]/[文件名]", u"1");
    auto summaries = Run(window->CopyRunButton);
    EXPECT_EQ(FilesBelow(base / "src"), (std::multiset<std::string>{"a.txt", "dir/inner.txt"})) << "no (1) copies";
    EXPECT_EQ(window->ClassifiedCount, 2);

    // [主名] of "dir" makes the folder's target src/dir/dir, which lies inside the folder itself, so
    // that row fails.
    Set(u"[父路径]/[主名]/[文件名]", u"1");
    summaries = Run(window->CopyRunButton);
    EXPECT_EQ(window->ReadCount, 2);
    EXPECT_EQ(window->ClassifiedCount, 1) << "the folder row fails";
    ASSERT_EQ(summaries.size(), 1u);
    const auto entries = Entries(summaries[0].Report);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].first, Source(P(base / "src/dir")));
    // The failure's reason sits on its own line after the target, within the same entry.
    EXPECT_EQ(entries[1].second, Target(P(base / "src/dir/dir")) + u"\r\n【归类失败】不能把文件夹归类到它自己里面");
    EXPECT_EQ(FilesBelow(base / "src/dir"), (std::multiset<std::string>{"inner.txt"}));
}

// The report wraps its lines in the box's width. A failure's reason ends
// its own line, so the wrap never breaks it ("没有权\n限"), even in a box
// only just wide enough for that line: a path after the reason would stick
// to its last character ("限：/") and take it onto the next line.
TEST_F(ClassifyWindow, AFailuresReasonIsNeverBrokenByTheReportsWrap) {
    Touch(base / "src" / "dir" / "inner.txt", "i");
    // The only listed item is the folder. Its row fails with the reason this test measures, so no
    // row is classified.
    access->Paths = {P(base / "src/dir")};
    Set(u"[父路径]/[主名]/[文件名]", u"1");
    const QString reason = QStringLiteral("【归类失败】不能把文件夹归类到它自己里面");
    CWString report;
    QFont font;
    QTextOption option;
    SetMessagePumpForTests([&] {
        rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
        if (!box.HasWindow()) {
            return;
        }
        // The font and wrap option are taken from the live editor, so the test lays out the text
        // the way the box showed it.
        if (auto* editor = qobject_cast<QPlainTextEdit*>(rg_ui::detail::ControlAccess::Widget(box.TextEditor))) {
            font = editor->font();
            option = editor->document()->defaultTextOption();
        }
        report = box.TextEditor.GetText();
        box.DestroyWnd();
    });
    Click(window->CopyRunButton);
    SetMessagePumpForTests({});
    ASSERT_EQ(window->ClassifiedCount, 0);
    // Without wrapping, no row could ever break, and the check below would pass on any text.
    ASSERT_NE(option.wrapMode(), QTextOption::NoWrap);
    // Each line of the report as the editor wraps it, in a width that holds
    // the reason and a little more.
    const qreal width = QFontMetricsF(font).horizontalAdvance(reason) + QFontMetricsF(font).averageCharWidth() * 2;
    int reasons = 0;
    for (const QString& line : QString::fromStdU16String(report.ToU16()).split(QStringLiteral("\r\n"))) {
        const int at = line.indexOf(reason);
        if (at < 0) {
            continue;
        }
        ++reasons;
        QTextLayout layout(line, font);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each row is laid out at the test width. A row that starts strictly after the reason's
        // first character and before its end would split the reason.
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLineWidth(width);
            EXPECT_FALSE(row.textStart() > at && row.textStart() < at + reason.size())
                << "broken inside the reason: " << line.toStdString();
        }
        layout.endLayout();
    }
    // Exactly one reason must have been found, so the loop's check really ran.
    EXPECT_EQ(reasons, 1);
}

TEST_F(ClassifyWindow, RefusedStartsChangeNothing) {
    MakeFiles(base / "src", 3);
    struct Case {
        const char* name;
        const char16_t* pathTemplate;
        const char16_t* batchSize;
        const char16_t* message;
    };
    const Case cases[] = {
        {"empty template", u"", u"100", u"新文件路径还没设置呢，注意这是归类后的新文件路径，不是文件夹路径"},
        {"batch size 0", u"/out/[文件名]", u"0", u"每批数量必须是大于 0 的整数"},
        {"batch size not a number", u"/out/[文件名]", u"abc", u"每批数量必须是大于 0 的整数"},
        {"negative batch size", u"/out/[文件名]", u"-5", u"每批数量必须是大于 0 的整数"},
        {"relative literal", u"out/[文件名]", u"100",
         u"新文件路径必须是以“/”开头的完整路径，或者以变量开头（例如 [父路径]/[批次]/[文件名]）"},
        {"empty brackets first", u"[]/[文件名]", u"100",
         u"新文件路径必须是以“/”开头的完整路径，或者以变量开头（例如 [父路径]/[批次]/[文件名]）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -7 can never be a real count. If the value survives, no run began.
        window->ReadCount = -7;
        Set(c.pathTemplate, c.batchSize);
        // A refused start shows a message box and no summary.
        EXPECT_TRUE(Run(window->MoveRunButton).empty());
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, CWString(c.message));
        EXPECT_EQ(boxes[0].Caption, CWString(u"信息:"));
        // The template "out/[文件名]" is refused here before any file is read. The "[]" case is
        // refused too, because empty brackets do not count as a variable at the start.
        EXPECT_EQ(window->ReadCount, -7) << "no run started";
        EXPECT_EQ(window->MoveRunButton.GetCaption(), CWString(u"开始移动归类"));
    }
    EXPECT_EQ(CountFiles(base / "src"), 3);
}

TEST_F(ClassifyWindow, ARelativeTemplateFailsEachFileWithItsReason) {
    const std::vector<CWString> files = MakeFiles(base / "src", 2);
    // The template starts with a variable, so the start check lets it through. The expanded
    // "f001.txt" is not a full path, though, so each file fails on its own.
    Set(u"[文件名]", u"1");
    const auto summaries = Run(window->MoveRunButton);
    EXPECT_EQ(window->ReadCount, 2);
    EXPECT_EQ(window->ClassifiedCount, 0);
    EXPECT_EQ(CountFiles(base / "src"), 2);
    // The relative target was never resolved against the working folder.
    EXPECT_FALSE(fs::exists(fs::current_path() / "f001.txt"));
    ASSERT_EQ(summaries.size(), 1u);
    const auto entries = Entries(summaries[0].Report);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second, Target(CWString(u"f001.txt")) + u"\r\n【归类失败】新文件路径不是以“/”开头的完整路径");
}

// Copies that a root-owned read-only folder refuses (run as "nobody": CI runs
// as root, who passes every permission check) end with the failure summary,
// each file with its new path and "没有权限", before the report.
TEST_F(ClassifyWindow, RefusedCopiesEndWithTheFailureSummary) {
    const std::vector<CWString> files = MakeFiles(base / "src", 2);
    // The owner, group and others may read and enter this folder but not write to it.
    fs::create_directories(base / "ro");
    fs::permissions(base / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    Set(P(base / "ro") + u"/[文件名]", u"100");
    std::vector<Summary> summaries;
    {
        // Inside this scope the run is made as "nobody", which the folder's permission checks
        // refuse.
        Unprivileged nobody;
        summaries = Run(window->CopyRunButton);
    }
    // Write permission is given back to the owner after the run, so the temporary tree can be
    // removed.
    fs::permissions(base / "ro", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(window->ClassifiedCount, 0);
    EXPECT_EQ(CountFiles(base / "ro"), 0);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Type, MB_OK | MB_ICONWARNING);
    // The failure summary lists each file as "source → target：reason", one file per line, after
    // the counts.
    EXPECT_EQ(boxes[0].Text, u"读取 2 个文件，成功归类了 0 个文件。\r\n\r\n失败的文件及原因：\r\n" + files[0] + u" → " +
                                 P(base / "ro/f001.txt") + u"：没有权限\r\n" + files[1] + u" → " +
                                 P(base / "ro/f002.txt") + u"：没有权限");
    // The report box still follows the warning box.
    ASSERT_EQ(summaries.size(), 1u) << "the report still follows";
    EXPECT_EQ(Entries(summaries[0].Report).size(), 2u);
}

TEST_F(ClassifyWindow, NamesFromListsNeverAddLevelsOrClimbOut) {
    MakeFiles(base / "src", 3);
    window->UseBatchNamesCheck.Checked = 1;
    // A failed file takes no number: the next one gets the same batch.
    window->BatchNamesButton.TagText = CWString(u"a/b\r\n../../x\r\n..");
    Set(P(base / "out") + u"/[批次]/[文件名]", u"1");
    const auto summaries = Run(window->CopyRunButton);
    EXPECT_EQ(FilesBelow(base / "out"), (std::multiset<std::string>{"a_b/f001.txt", ".._.._x/f002.txt"}));
    EXPECT_EQ(window->ClassifiedCount, 2);
    ASSERT_EQ(summaries.size(), 1u);
    const auto entries = Entries(summaries[0].Report);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].first, Source(P(base / "src/f003.txt")));
    EXPECT_NE(entries[2].second.find(u"\r\n【归类失败】变量的值是“.”或“..”"), std::u16string::npos);
    // f003 was not placed one level up, as "out/../f003.txt" would have put it.
    EXPECT_FALSE(fs::exists(base / "f003.txt"));
}

// A name the run would make with a control character in it (a keyword from
// the list, a file's own name) fails that file as an invalid name, shown
// with the character made visible; the file stays where it was.
TEST_F(ClassifyWindow, ANameWithAControlCharacterFailsItsFile) {
    // The source's name holds a tab, a control character.
    Touch(base / "src/a\tb.txt", "tab");
    Touch(base / "src/plain.txt", "plain");
    access->Paths = {P(base / "src/a\tb.txt"), P(base / "src/plain.txt")};
    Set(P(base / "out") + u"/[文件名]", u"1");
    const auto summaries = Run(window->CopyRunButton);
    EXPECT_EQ(FilesBelow(base / "out"), (std::multiset<std::string>{"plain.txt"}));
    EXPECT_TRUE(fs::exists(base / "src/a\tb.txt"));
    ASSERT_EQ(summaries.size(), 1u);
    const auto entries = Entries(summaries[0].Report);
    ASSERT_EQ(entries.size(), 2u);
    // The tab shows as 〈U+0009〉 in both the source and the target lines.
    EXPECT_EQ(entries[0].first, Source(P(base / "src/a〈U+0009〉b.txt")));
    EXPECT_EQ(entries[0].second, Target(P(base / "out/a〈U+0009〉b.txt")) + u"\r\n【归类失败】名称无效");
}

// A file whose name is taken at its target with no room left for " (1)"
// (84 Chinese characters, 252 bytes) fails with that reason; both files stay.
TEST_F(ClassifyWindow, ATakenNameWithNoRoomForANumberSaysSo) {
    // Each 名 is three bytes in UTF-8, so the name is 252 bytes. Adding " (1)" brings it to 256,
    // past the 255-byte limit that Linux file systems commonly set on a name.
    std::string name;
    for (int i = 0; i < 84; ++i) {
        name += "名";
    }
    Touch(base / "src" / name, "new");
    Touch(base / "out" / name, "old");
    access->Paths = {P(base / "src" / name)};
    Set(P(base / "out") + u"/[文件名]", u"1");
    const auto summaries = Run(window->MoveRunButton);
    // The only file in out is the one that was already there, and the source stays in src.
    EXPECT_EQ(CountFiles(base / "out"), 1);
    EXPECT_TRUE(fs::exists(base / "src" / name));
    ASSERT_EQ(summaries.size(), 1u);
    const auto entries = Entries(summaries[0].Report);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, Target(P(base / "out" / name)) + u"\r\n【归类失败】加上编号后名称太长");
}

TEST_F(ClassifyWindow, AnUnknownVariableWarnsFirst) {
    MakeFiles(base / "src", 2);
    Set(P(base / "out") + u"/x[类别]/[文件名]", u"100");
    // The first run gets IDNO and the second IDYES.
    rg_ui::seams::ScriptMessageBoxAnswers({IDNO, IDYES});
    window->ReadCount = -1;
    // Answered no, the run stops at the question, so ReadCount keeps its -1.
    Run(window->CopyRunButton);
    auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text,
              CWString(u"新文件路径中有不认识的变量：[类别]\r\n\r\n它们会被替换为空文本。要继续归类吗？"));
    EXPECT_EQ(window->ReadCount, -1) << "stopped at the question";
    // Answered yes, the unknown variable becomes empty text, so "x[类别]" turns into "x".
    Run(window->CopyRunButton);
    EXPECT_EQ(FilesBelow(base / "out"), (std::multiset<std::string>{"x/f001.txt", "x/f002.txt"}));
}

TEST_F(ClassifyWindow, TheOtherRunButtonCannotStartASecondRun) {
    MakeFiles(base / "src", 20);
    Set(P(base / "out") + u"/[文件名]", u"100", true);
    std::vector<int> states;
    // The states.empty() guard makes the clicks happen only once, at the pump where the third file
    // has been read.
    Run(window->CopyRunButton, [&](int) {
        if (window->ReadCount == 3 && states.empty()) {
            states.push_back(window->MoveRunButton.State);
            // The move button is disabled during the copy run, so neither the click nor the right
            // click may start a second run.
            Click(window->MoveRunButton);
            window->MoveRunButton.RightClicked.Fire(&window->MoveRunButton);
        }
    });
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], rg_QiaolunAnNiu1::StateDisabled);
    EXPECT_EQ(window->ReadCount, 20) << "one run over the list, nothing nested";
    // MoveMode 0 shows that the one run was the copy the test started.
    EXPECT_EQ(window->MoveMode, 0);
    EXPECT_EQ(window->MoveRunButton.State, rg_QiaolunAnNiu1::StateNormal);
    EXPECT_EQ(window->MoveRunButton.GetCaption(), CWString(u"开始移动归类"));
}

TEST_F(ClassifyWindow, PressingTheRunningButtonStopsBeforeTheNextFile) {
    MakeFiles(base / "src", 30);
    Set(P(base / "out") + u"/[文件名]", u"100");
    std::vector<CWString> captions;
    // The captions are collected at every pump, and show the running button's progress such as
    // (30:1).
    const auto summaries = Run(window->MoveRunButton, [&](int) {
        captions.push_back(window->MoveRunButton.GetCaption());
        // The second click turns the caption to 停止中. The check on that caption keeps later pumps
        // from clicking again.
        if (window->ReadCount == 5 && captions.back() != u"停止中") {
            Click(window->MoveRunButton);
            captions.push_back(window->MoveRunButton.GetCaption());
        }
    });
    // The run stops before the next file, so exactly five files were read and moved.
    EXPECT_EQ(window->ReadCount, 5);
    EXPECT_EQ(CountFiles(base / "out"), 5);
    EXPECT_NE(std::find(captions.begin(), captions.end(), CWString(u"(30:1)")), captions.end());
    EXPECT_EQ(captions.back(), CWString(u"停止中"));
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].Message,
              CWString(u"读取 5 个文件，成功归类了 5 个文件。下面是归类后的新文件路径的部分列表："));
    EXPECT_EQ(window->MoveRunButton.GetCaption(), CWString(u"开始移动归类"));
}

TEST_F(ClassifyWindow, ClosingDuringARunStopsItAndSavesTheSettings) {
    MakeFiles(base / "src", 30);
    const CWString pathTemplate = P(base / "out") + u"/[批次]/[文件名]";
    Set(pathTemplate, u"100");
    bool closed = false;
    const auto summaries = Run(window->MoveRunButton, [&](int) {
        // The closed flag makes the close happen once, after three files were read.
        if (window->ReadCount == 3 && !closed) {
            closed = true;
            window->Close();
        }
    });
    ASSERT_TRUE(closed);
    EXPECT_FALSE(window->HasWindow());
    EXPECT_FALSE(window->IsRunning());
    EXPECT_EQ(window->ReadCount, 3);
    // A closed window shows no summary, but Close still saved the template.
    EXPECT_TRUE(summaries.empty()) << "no summary for a closed window";
    EXPECT_EQ(StoredText(u"组合框新文件路径.内容"), pathTemplate);
    EXPECT_EQ(window->MoveRunButton.GetCaption(), CWString(u"开始移动归类"));
    EXPECT_EQ(window->CopyRunButton.State, rg_QiaolunAnNiu1::StateNormal);

    // Opened again, the window runs from where the files are now.
    ASSERT_TRUE(window->CreateForm());
    EXPECT_EQ(window->TemplateCombo.GetDisplayedText(), pathTemplate);
    // Three files already moved to out/1, so they are dropped from the list. The remaining 27 join
    // them in the same batch folder, making 30.
    access->Paths.erase(access->Paths.begin(), access->Paths.begin() + 3);
    Run(window->MoveRunButton);
    EXPECT_EQ(CountFiles(base / "out" / "1"), 30);
}

TEST_F(ClassifyWindow, AFolderWalkTakesItsFilesBeforeMovingAny) {
    MakeFiles(base / "tree", 3, "a");
    // The second call replaces the main list, but the folder walk does not use it.
    MakeFiles(base / "tree" / "zz", 2, "b");
    window->UseFolderCheck.Checked = 1;
    // The folder text ends with a "/". RootFolder is checked below without it.
    window->FolderCombo.SelectByText(P(base / "tree") + u"/");
    window->DepthCombo.SelectIndex(1);
    // Everything goes into a folder the walk would reach later.
    Set(P(base / "tree" / "zz") + u"/[父段子]/[文件名]", u"100");
    Run(window->MoveRunButton);
    EXPECT_EQ(window->RootFolder, P(base / "tree"));
    EXPECT_EQ(window->ReadCount, 5) << "nothing classified twice";
    EXPECT_EQ(FilesBelow(base / "tree"), (std::multiset<std::string>{"zz/a001.txt", "zz/a002.txt", "zz/a003.txt",
                                                                     "zz/zz/b001.txt", "zz/zz/b002.txt"}));

    // Only the chosen folder; a filter; a missing folder.
    window->DepthCombo.SelectIndex(0);
    // Depth 0 and a filter that matches nothing leave the walk with no files.
    window->FilterCombo.SelectByText(CWString(u"*.none"));
    Set(P(base / "out") + u"/[文件名]", u"100", true);
    // The -1 marker shows that the walk did run and counted zero files.
    window->ReadCount = -1;
    EXPECT_TRUE(Run(window->CopyRunButton).empty()) << "no file taken up, no summary";
    EXPECT_EQ(window->ReadCount, 0);
    window->FolderCombo.SelectByText(P(base / "missing"));
    Run(window->CopyRunButton);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CWString(u"指定文件夹不存在！"));
    // The low icon bits of the box type are clear.
    EXPECT_EQ(boxes[0].Type & 0xF0u, 0u) << "no icon";
}

TEST_F(ClassifyWindow, AnEmptyMainListSaysSo) {
    access->Paths.clear();
    Set(P(base / "out") + u"/[文件名]");
    EXPECT_TRUE(Run(window->CopyRunButton).empty());
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CWString(u"文件列表是空的，请先在主界面读入文件列表，或者本界面指定归类文件夹"));
    // This box does carry the information icon.
    EXPECT_EQ(boxes[0].Type & 0xF0u, MB_ICONINFORMATION);
}

TEST_F(ClassifyWindow, FolderChoicesFallBackToTheTextOnCancel) {
    window->UseFolderCheck.Checked = 1;
    // The four answers are, in order, a folder, a cancel, a folder and a cancel.
    rg_ui::seams::ScriptFileDialogAnswers({{P(base / "chosen")}, {}, {P(base / "parent")}, {}});
    Click(window->ChooseButton);
    EXPECT_EQ(window->FolderCombo.GetDisplayedText(), P(base / "chosen"));
    // A canceled choice leaves the folder text as it was.
    Click(window->ChooseButton);
    EXPECT_EQ(window->FolderCombo.GetDisplayedText(), P(base / "chosen"));
    window->TemplateCombo.SelectByText(CWString(u"/old/[文件名]"));
    // The chosen parent folder replaces the whole template.
    Click(window->PickFolderButton);
    EXPECT_EQ(window->TemplateCombo.GetDisplayedText(), P(base / "parent"));
    window->TemplateCombo.SelectByText(CWString(u"/old/[文件名]"));
    Click(window->PickFolderButton);
    EXPECT_EQ(window->TemplateCombo.GetDisplayedText(), CWString(u"/old/[文件名]"));
    const auto dialogs = rg_ui::seams::TakeRecordedFileDialogs();
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[0].Title, CWString(u"选择要进行归类的文件所在文件夹："));
    EXPECT_EQ(dialogs[2].Title, CWString(u"先选一个父文件夹，再接着补充完整的新文件路径："));

    // A right click on the choose button opens the folder in its text.
    window->ChooseButton.RightClicked.Fire(&window->ChooseButton);
    const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].File, P(base / "chosen"));
}

TEST_F(ClassifyWindow, TheListEditorsKeepTheTextOnlyWhenConfirmed) {
    window->KeywordsButton.TagText = CWString(u"旧");
    CWString shownMessage;
    bool confirm = false;
    SetMessagePumpForTests([&] {
        rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
        if (!box.HasWindow())
            return;
        shownMessage = box.MessageEdit.GetText();
        // The hook edits the text every time. The box's OK button decides whether the change is
        // kept, and destroying the box discards it.
        box.TextEditor.SetText(CWString(u"新\r\n词"));
        if (confirm)
            box.OkButton.Clicked.Fire(&box.OkButton);
        else
            box.DestroyWnd();
    });
    Click(window->KeywordsButton);
    EXPECT_EQ(window->KeywordsButton.TagText, CWString(u"旧"));
    confirm = true;
    Click(window->KeywordsButton);
    EXPECT_EQ(window->KeywordsButton.TagText, CWString(u"新\r\n词"));
    // The box's message shows which list is being edited.
    EXPECT_EQ(shownMessage.Left(8), CWString(u"输入关键字，一行"));
    // `confirm` is still true here, so the batch-names list also takes the new text.
    Click(window->BatchNamesButton);
    SetMessagePumpForTests({});
    EXPECT_EQ(window->BatchNamesButton.TagText, CWString(u"新\r\n词"));
    EXPECT_EQ(shownMessage.Left(6), CWString(u"输入批次名称"));
}

} // namespace

// Another user of a shared team folder swaps the listed folder for a link to
// the user's private folder after the listing (or after a folder run's walk
// took its files): each row fails with the reason, and none of the private
// files is moved or copied, neither beside themselves nor into the team folder.
TEST_F(ClassifyWindow, RowsOfAFolderSwappedForALinkFailAndTouchNothingElse) {
    // When the tests run as root, the private and listed trees are handed to "nobody", the user
    // the runs take place as. Otherwise they already belong to the runner.
    constexpr uid_t kUser = 65534; // "nobody": the user of the program
    const auto own = [](const fs::path& tree) {
        if (geteuid() != 0)
            return;
        ASSERT_EQ(lchown(tree.c_str(), kUser, kUser), 0);
        for (const auto& entry : fs::recursive_directory_iterator(tree))
            ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUser), 0);
    };
    struct Case {
        bool fromFolder;
        bool move;
        bool intoTeam; // a template into the team folder, else the default one
    };
    // The cases cover all eight combinations of list or folder source, move or copy, and the team
    // target or the default template.
    std::vector<Case> cases;
    for (const bool fromFolder : {false, true})
        for (const bool move : {true, false})
            for (const bool intoTeam : {false, true})
                cases.push_back({fromFolder, move, intoTeam});
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fromFolder ? "指定 " : "list ") + (c.move ? "move " : "copy ") +
                     (c.intoTeam ? "into the team folder" : "default template"));
        const fs::path at = base / ("swap" + std::to_string(index++));
        const fs::path team = at / "team";
        Touch(team / "sub" / "report.txt", "listed");
        Touch(team / "sub" / "plan.txt", "listed plan");
        Touch(at / "victim" / "docs" / "report.txt", "private");
        Touch(at / "victim" / "docs" / "plan.txt", "private plan");
        own(team / "sub");
        own(at / "victim");
        // Only the owner may enter the private folder. The team folder is open to every user, so
        // the other user can rename folders in it.
        fs::permissions(at / "victim", fs::perms::owner_all);
        fs::permissions(team, fs::perms::all);
        // The expected files below show that after Swap, team holds the listed files in sub.old.
        test_support::OtherUser other(team.string());
        const std::vector<CWString> listed = {P(team / "sub/report.txt"), P(team / "sub/plan.txt")};
        window->UseFolderCheck.Checked = c.fromFolder ? 1 : 0;
        std::function<void(int)> during;
        int watch = -1;
        bool swapped = false;
        if (c.fromFolder) {
            // The main list is emptied, so only the walk of team/sub can supply files.
            access->List({});
            window->FolderCombo.SelectByText(P(team / "sub"));
            window->DepthCombo.SelectIndex(0);
            // Once the walk has read the folder (its close is seen, as the
            // other user could watch for it), the next pump swaps it.
            watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, (team / "sub").c_str(), IN_CLOSE_NOWRITE), 0);
            during = [&](int) {
                char events[4096];
                if (!swapped && read(watch, events, sizeof events) > 0) {
                    swapped = true;
                    other.Swap();
                }
            };
        } else {
            {
                // The list is read as "nobody", then swapped before the run starts.
                Unprivileged nobody;
                access->List(listed);
            }
            other.Swap();
        }
        // The default template puts each file in a folder named 1 beside the listed path.
        Set(c.intoTeam ? P(team) + u"/归类/[文件名]" : CWString(u"[父路径]/1/[文件名]"), u"1");
        rg_ui::seams::TakeRecordedMessageBoxes();
        std::vector<Summary> summaries;
        {
            Unprivileged nobody;
            summaries = Run(c.move ? window->MoveRunButton : window->CopyRunButton, during);
        }
        if (watch >= 0) {
            close(watch);
            EXPECT_TRUE(swapped) << "the walk never read the folder";
        }
        EXPECT_EQ(FilesBelow(at / "victim"), (std::multiset<std::string>{"docs/plan.txt", "docs/report.txt"}));
        std::ifstream report(at / "victim/docs/report.txt"), plan(at / "victim/docs/plan.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(report), {}), "private");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plan), {}), "private plan");
        // Whatever the run did, nothing is left in team but the two listed files in sub.old.
        EXPECT_EQ(FilesBelow(team), (std::multiset<std::string>{"sub.old/plan.txt", "sub.old/report.txt"}));
        EXPECT_EQ(window->ReadCount, 2);
        EXPECT_EQ(window->ClassifiedCount, 0);
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u) << "the failures are summed up";
        EXPECT_EQ(summaries.size(), 1u);
        // If the counts are already wrong, the entry checks are skipped, so the remaining cases
        // still run and report.
        if (boxes.size() != 1 || summaries.size() != 1)
            continue; // the next case still runs
        const auto entries = Entries(summaries[0].Report);
        EXPECT_EQ(entries.size(), 2u);
        for (const CWString& file : listed) {
            // Each expected target is built from the listed path, not from where the link now
            // points.
            const CWString target =
                c.intoTeam ? P(team / "归类") + u"/" + GetFileName(file) : P(team / "sub/1") + u"/" + GetFileName(file);
            EXPECT_TRUE(boxes[0].Text.Contains((file + u" → " + target + u"：列表读入后这个文件夹有了变化").View()))
                << boxes[0].Text.ToUtf8();
            const auto entry =
                std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == Source(file); });
            if (entry == entries.end()) {
                ADD_FAILURE() << "the report names the listed path";
                continue;
            }
            EXPECT_EQ(entry->second, Target(target) + u"\r\n【归类失败】列表读入后这个文件夹有了变化");
        }
    }
}

// 指定 over the shared team/: the other user swaps team/sub for a link to the
// user's private folder once the walk has read team/sub/aaa. team/sub/docs is
// still read from the team/sub the walk holds, so none of the private files
// is taken: each listed file fails with the reason, moved or copied into the
// team folder. Then the other user swaps team/sub once the walk has read
// team/ alone: team/sub is not entered, and the summary says why.
TEST_F(ClassifyWindow, AFolderWalkWhoseFolderAboveIsSwappedTakesNothingElse) {
    constexpr uid_t kUser = 65534; // "nobody": the user of the program
    const auto own = [](const fs::path& tree) {
        if (geteuid() != 0)
            return;
        ASSERT_EQ(lchown(tree.c_str(), kUser, kUser), 0);
        for (const auto& entry : fs::recursive_directory_iterator(tree))
            ASSERT_EQ(lchown(entry.path().c_str(), kUser, kUser), 0);
    };
    struct Case {
        const char* name;
        bool move;
        // An empty `watched` watches team itself, so the swap happens before sub is entered.
        const char* watched; // swapped once the walk has read this folder
        std::vector<std::string> failed;
    } const cases[] = {
        {"move, swapped below", true, "sub/aaa", {"sub/aaa/a1.txt", "sub/docs/plan.txt", "sub/docs/report.txt"}},
        {"copy, swapped below", false, "sub/aaa", {"sub/aaa/a1.txt", "sub/docs/plan.txt", "sub/docs/report.txt"}},
        {"move, swapped at the top", true, "", {"sub"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path at = base / ("above" + std::to_string(index++));
        const fs::path team = at / "team";
        Touch(team / "sub" / "aaa" / "a1.txt", "shared a1");
        Touch(team / "sub" / "docs" / "report.txt", "listed");
        Touch(team / "sub" / "docs" / "plan.txt", "listed plan");
        Touch(at / "victim" / "aaa" / "a1.txt", "private a1");
        Touch(at / "victim" / "docs" / "report.txt", "private");
        Touch(at / "victim" / "docs" / "plan.txt", "private plan");
        own(team / "sub");
        own(at / "victim");
        fs::permissions(at / "victim", fs::perms::owner_all);
        fs::permissions(team, fs::perms::all);
        // Swap makes sub point at the private folder through "../victim", and the old sub stays as
        // sub.old.
        test_support::OtherUser other(team.string(), "sub", "../victim");
        access->List({});
        window->UseFolderCheck.Checked = 1;
        window->FolderCombo.SelectByText(P(team));
        // Depth index 1 makes the walk enter sub and its folders.
        window->DepthCombo.SelectIndex(1);
        // Once the walk has read the folder (its close is seen, as the other
        // user could watch for it), the next pump swaps team/sub.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, (team / c.watched).c_str(), IN_CLOSE_NOWRITE), 0);
        bool swapped = false;
        Set(P(team) + u"/归类/[文件名]", u"1");
        rg_ui::seams::TakeRecordedMessageBoxes();
        {
            Unprivileged nobody;
            Run(c.move ? window->MoveRunButton : window->CopyRunButton, [&](int) {
                char events[4096];
                if (!swapped && read(watch, events, sizeof events) > 0) {
                    swapped = true;
                    other.Swap();
                }
            });
        }
        close(watch);
        EXPECT_TRUE(swapped) << "the walk never read " << c.watched;
        EXPECT_EQ(FilesBelow(at / "victim"),
                  (std::multiset<std::string>{"aaa/a1.txt", "docs/plan.txt", "docs/report.txt"}));
        std::ifstream report(at / "victim/docs/report.txt"), plan(at / "victim/docs/plan.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(report), {}), "private");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plan), {}), "private plan");
        // No row got as far as making the target folder.
        EXPECT_FALSE(fs::exists(team / "归类"));
        EXPECT_EQ(FilesBelow(team / "sub.old"),
                  (std::multiset<std::string>{"aaa/a1.txt", "docs/plan.txt", "docs/report.txt"}));
        EXPECT_EQ(window->ClassifiedCount, 0);
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "the failures are summed up";
        for (const std::string& failed : c.failed) {
            const CWString path = P(team / failed);
            // A failed entry containing a "." is a file, written as "source → target". The bare
            // "sub" is a folder that was never entered, so no target is shown for it.
            const CWString what = failed.find('.') == std::string::npos
                                      ? path
                                      : path + u" → " + P(team / "归类") + u"/" + GetFileName(path);
            EXPECT_TRUE(boxes[0].Text.Contains((what + u"：列表读入后这个文件夹有了变化").View()))
                << boxes[0].Text.ToUtf8();
        }
    }
}

// A link put in the listed folder where the template's folder goes is never
// followed: the file fails with the reason and stays where it was listed.
TEST_F(ClassifyWindow, ALinkWhereATargetFolderGoesIsNotFollowed) {
    Touch(base / "team" / "a.txt", "listed");
    Touch(base / "victim" / "docs" / "keep.txt", "private");
    // Another user's link: the user's own would be followed (below).
    fs::create_directory_symlink("../victim/docs", base / "team" / "1");
    // The link must belong to another user for the run to refuse to follow it.
    ASSERT_EQ(lchown((base / "team" / "1").c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        access->List({P(base / "team/a.txt")});
        Set(u"[父路径]/1/[文件名]", u"1");
        rg_ui::seams::TakeRecordedMessageBoxes();
        Run(move ? window->MoveRunButton : window->CopyRunButton);
        EXPECT_EQ(window->ClassifiedCount, 0);
        EXPECT_EQ(FilesBelow(base / "victim"), (std::multiset<std::string>{"docs/keep.txt"}));
        EXPECT_TRUE(fs::exists(base / "team" / "a.txt"));
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The failure says that a level of the target path is not a folder.
        EXPECT_TRUE(boxes[0].Text.EndsWith(u"：路径中的某一级不是文件夹")) << boxes[0].Text.ToUtf8();
    }
    // A link the user made there (an archive on another disk, say) is the user's way.
    fs::create_directories(base / "archive");
    // This link is made by the runner, so its owner is the user running the program.
    fs::create_directory_symlink("../archive", base / "team" / "2");
    access->List({P(base / "team/a.txt")});
    Set(u"[父路径]/2/[文件名]", u"1");
    rg_ui::seams::TakeRecordedMessageBoxes();
    Run(window->MoveRunButton);
    EXPECT_EQ(window->ClassifiedCount, 1);
    EXPECT_TRUE(fs::exists(base / "archive" / "a.txt"));
    // No box may show when every file succeeds, so any recorded box fails the test.
    for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
        ADD_FAILURE() << box.Text.ToUtf8();
    }
}

// The folder swapped once its first file is taken (while that file is read,
// or before the second): both files are taken from the folder held since the
// first, and their content and time are read there too, never from what the
// link now names.
TEST_F(ClassifyWindow, AFolderSwappedMidRunIsStillTheOneReadAndActedOn) {
    const fs::path team = base / "team";
    // Both listed files contain "alpha". The private b.txt contains "beta" and has an old
    // modification time, so reading it would change both its keyword folder and its year.
    Touch(team / "sub" / "a.txt", "alpha");
    Touch(team / "sub" / "b.txt", "alpha");
    Touch(base / "victim" / "docs" / "b.txt", "beta");
    const fs::path victimFile = base / "victim" / "docs" / "b.txt";
    const timeval old[2] = {{946684800, 0}, {946684800, 0}}; // 2000-01-01
    ASSERT_EQ(utimes(victimFile.c_str(), old), 0);
    fs::permissions(team, fs::perms::all);
    test_support::OtherUser other(team.string());
    access->List({P(team / "sub/a.txt"), P(team / "sub/b.txt")});
    window->KeywordsButton.TagText = CWString(u"alpha\r\nbeta");
    // Index 2 searches the content alone, so the keyword comes from what is read.
    window->SearchCombo.SelectIndex(2); // 内容
    Set(P(base / "out") + u"/[关键字]/[年]/[文件名]", u"1");
    // At the first pump once the first file is taken.
    bool swapped = false;
    Run(window->MoveRunButton, [&](int) {
        // The swap happens at the first pump after the first file has been read.
        if (window->ReadCount == 1 && !swapped) {
            swapped = true;
            other.Swap();
        }
    });
    EXPECT_TRUE(swapped);
    EXPECT_EQ(window->ClassifiedCount, 2);
    // The year is taken from the local time now, since the listed files were just made.
    const std::string year = std::to_string(1900 + [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_year;
    }());
    // Both files land under alpha and this year, so b.txt's content and time came from the folder
    // held since the first file.
    EXPECT_EQ(FilesBelow(base / "out"),
              (std::multiset<std::string>{"alpha/" + year + "/a.txt", "alpha/" + year + "/b.txt"}));
    EXPECT_EQ(FilesBelow(base / "victim"), (std::multiset<std::string>{"docs/b.txt"}));
}
