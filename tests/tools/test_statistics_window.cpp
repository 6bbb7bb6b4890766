// The file statistics window over a temporary folder tree: own-level and
// rolled-up counts at each depth, thresholds, hidden entries and a link loop,
// sorting, copying, stopping, closing and the settings round trip.
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/NumberText.h"
#include "base/ui/Dialogs.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "controls/IconResources.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "tests/support/ImageChecks.h"
#include "tests/support/PrintTo.h"
#include "tests/tools/ToolWindowTestSupport.h"
#include "tools/rg_WenJianTongJiChuangKouLei.h"

#include "base/ui/detail/WindowBridge.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Window = rg_WenJianTongJiChuangKouLei;

// The five cells of a row; absent cells read as empty.
struct RowCells {
    // Columns 1 to 4 of a row, in order: the folder's own files and folders, then the same two
    // counts summed over the folders counted below it. Column 0, the path, is the key in Rows().
    // An empty string is a blank cell, as the sums are at the last level counted or when depth 0
    // counts only the folder.
    std::u16string Files, Folders, SubFiles, SubFolders;
    friend bool operator==(const RowCells&, const RowCells&) = default;
    // Lets gtest print a mismatching row as UTF-8 text instead of raw 16-bit units.
    friend std::ostream& operator<<(std::ostream& out, const RowCells& r) {
        const auto u8 = [](const std::u16string& s) { return CWString(s).ToUtf8(); };
        return out << "{" << u8(r.Files) << "," << u8(r.Folders) << "," << u8(r.SubFiles) << "," << u8(r.SubFolders)
                   << "}";
    }
};

// Each test gets a fresh temporary environment, the tree below, and a window already created but
// not shown.
class StatisticsWindow : public ToolWindowTest {
protected:
    void SetUp() override {
        SetUpEnvironment("rg_statistics_");
        MakeTree();
        window = std::make_unique<Window>();
        ASSERT_TRUE(window->CreateForm());
        // Drains message boxes recorded while the window was created, so each test's
        // TakeRecordedMessageBoxes sees only the boxes of its own actions.
        rg_ui::seams::TakeRecordedMessageBoxes();
    }
    void TearDown() override {
        // Removes any pump seam a test left installed, since those lambdas capture this fixture's
        // window and would otherwise run against it while it is torn down.
        SetMessagePumpForTests({});
        // Puts back the global scale, so a test that changes it does not carry over into the next
        // one.
        DisplayScale = 1.0;
        // The window goes before the environment it was created in is torn down.
        window.reset();
        TearDownEnvironment();
    }

    // Writes one byte, so every test file exists and is not empty.
    static void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

    // tree/            a.txt b.txt .hidden.txt c.log  loop -> tree
    //   sub1/          x.txt y.txt
    //     deep/        z.txt
    //     deep2/       (empty: never reported)
    //   sub2/          w.txt
    //   .hiddendir/    h.txt (hidden: neither counted nor walked)
    void MakeTree() {
        tree = base / "tree";
        fs::create_directories(tree / "sub1" / "deep");
        fs::create_directories(tree / "sub1" / "deep2");
        fs::create_directories(tree / "sub2");
        fs::create_directories(tree / ".hiddendir");
        for (const char* name : {"a.txt", "b.txt", ".hidden.txt", "c.log"})
            Touch(tree / name);
        Touch(tree / "sub1" / "x.txt");
        Touch(tree / "sub1" / "y.txt");
        Touch(tree / "sub1" / "deep" / "z.txt");
        Touch(tree / "sub2" / "w.txt");
        Touch(tree / ".hiddendir" / "h.txt");
        // The link points at the tree itself, so a walk that followed links would never end; the
        // tests expect it to be counted as a name at the root's level and never entered.
        fs::create_directory_symlink(tree, tree / "loop");
    }

    CWString P(const fs::path& path) const { return NativeToPath(path.string()); }
    // Path("") is the chosen folder itself. The result matches column 0's text, so it serves as
    // the key when comparing with Rows().
    std::u16string Path(const std::string& relative) const {
        return P(relative.empty() ? tree : tree / relative).ToU16();
    }

    // Fires the click event directly, without going through the window system.
    void Press(rg_QiaolunAnNiu1& button) { button.Clicked.Fire(&button); }

    // Sets the folder, the depth item and the two thresholds, then counts.
    void Count(const CWString& folder, int depthIndex = 1, const char16_t* fileLimit = u"不限",
               const char16_t* folderLimit = u"不限", const char16_t* filter = u"*.*") {
        window->FolderCombo.SelectByText(folder);
        window->DepthCombo.SelectIndex(depthIndex);
        window->FileLimitCombo.SelectByText(CWString(fileLimit));
        window->FolderLimitCombo.SelectByText(CWString(folderLimit));
        window->FilterCombo.SelectByText(CWString(filter));
        // Tests read the list as soon as this returns, and their pump seams act in the middle of
        // it, so the whole count happens inside this press while messages are pumped.
        Press(window->StartButton);
    }

    // Keyed by path, so list order is lost here. Tests that check order read FolderList directly.
    std::map<std::u16string, RowCells> Rows() const {
        std::map<std::u16string, RowCells> rows;
        const auto& list = window->FolderList;
        for (int row = 0; row < list.GetRowCount(); ++row) {
            rows[list.GetCellText(row, 0).ToU16()] = {
                list.GetCellText(row, 1).ToU16(), list.GetCellText(row, 2).ToU16(), list.GetCellText(row, 3).ToU16(),
                list.GetCellText(row, 4).ToU16()};
        }
        return rows;
    }

    // Reads the settings file freshly from disk, not the in-memory store, so it shows what was
    // actually saved. "<missing>" tells an absent key apart from an empty value.
    CWString StoredText(const char16_t* key) {
        rg_QiaolunPeiZhiLei file;
        file.Load(settingsPath, 0);
        file.CurrentSection = CWString(u"文件统计");
        return file.GetText(CWString(key), CWString(u"<missing>"));
    }

    fs::path tree;
    std::unique_ptr<Window> window;
};

// The link "loop" is a name like a file's: counted at its level by "*.*",
// never walked into, so no path below it is ever reported.
constexpr char16_t kRootFiles[] = u"5";

// Rows come in the walk's order: sub-folders in name order after
// upper-casing, depth first. Made with the first name last (neither sorted
// nor reversed), so neither ext4's hash order nor tmpfs's reverse creation
// order passes.
TEST_F(StatisticsWindow, FoldersAreRowedInNameOrderDepthFirst) {
    const fs::path order = base / "order";
    const std::vector<std::string> names = {"A10", "a2", "b", "_x", "中文"};
    // i runs from 1 to 5 and i % 5 picks a2, b, _x, 中文 and then A10, so the first name is made
    // last.
    for (std::size_t i = 1; i <= names.size(); ++i) {
        fs::create_directories(order / fs::u8path(names[i % names.size()]));
        Touch(order / fs::u8path(names[i % names.size()]) / "f.txt");
    }
    // Made out of order. After upper-casing they sort as X, Y, Z, which the expected rows show as
    // a2/X, a2/y, a2/Z.
    for (const char* inner : {"y", "Z", "X"}) {
        fs::create_directories(order / "a2" / inner);
        Touch(order / "a2" / inner / "f.txt");
    }
    Count(P(order));
    std::vector<std::string> rows;
    for (int row = 0; row < window->FolderList.GetRowCount(); ++row) {
        const std::string path = window->FolderList.GetCellText(row, 0).ToUtf8();
        // The root row becomes "". Other rows drop the root's path and the separator after it.
        rows.push_back(path == order.string() ? "" : path.substr(order.string().size() + 1));
    }
    // Upper-cased, "A10" comes before "A2" because '1' is less than '2', and "B" (0x42) comes
    // before "_X" (0x5F). 中文 sorts after all of them.
    EXPECT_EQ(rows, (std::vector<std::string>{"", "A10", "a2", "a2/X", "a2/y", "a2/Z", "b", "_x", "中文"}));
}

// Each case counts the same tree at one depth item, with or without a trailing separator, and
// lists the rows it expects by path relative to the tree.
TEST_F(StatisticsWindow, CountsOwnLevelAndRollsUpDescendantsAtEachDepth) {
    struct Case {
        const char* name;
        int depthIndex;
        bool trailingSlash;
        std::map<std::string, RowCells> expected;
    };
    // The empty deep2 never gets a row. At depth item 2 the root's sums take x, y and w but not z,
    // so 3 files. Its 2 sub-folders are sub1's deep and deep2, and sub1's own sum cells stay
    // blank.
    const std::vector<Case> cases = {
        {"only the folder", 0, false, {{"", {kRootFiles, u"2", u"", u""}}}},
        {"all sub-folders",
         1,
         false,
         {{"", {kRootFiles, u"2", u"4", u"2"}},
          {"sub1", {u"2", u"2", u"1", u"0"}},
          {"sub1/deep", {u"1", u"0", u"", u""}},
          {"sub2", {u"1", u"0", u"", u""}}}},
        {"one level: the last level keeps its folder count, sums nothing",
         2,
         false,
         {{"", {kRootFiles, u"2", u"3", u"2"}}, {"sub1", {u"2", u"2", u"", u""}}, {"sub2", {u"1", u"0", u"", u""}}}},
        {"a trailing separator is dropped",
         1,
         true,
         {{"", {kRootFiles, u"2", u"4", u"2"}},
          {"sub1", {u"2", u"2", u"1", u"0"}},
          {"sub1/deep", {u"1", u"0", u"", u""}},
          {"sub2", {u"1", u"0", u"", u""}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWString folder = P(tree);
        // The separator added here must not change any row's path, so the expected rows equal
        // those of the "all sub-folders" case.
        if (c.trailingSlash)
            folder += u"/";
        Count(folder, c.depthIndex);
        std::map<std::u16string, RowCells> expected;
        for (const auto& [relative, cells] : c.expected)
            expected[Path(relative)] = cells;
        EXPECT_EQ(Rows(), expected);
        EXPECT_EQ(window->FolderList.GetCellText(0, 0).ToU16(), Path("")) << "the chosen folder comes first";
        EXPECT_EQ(window->StartButton.GetCaption(), CWString(u"开始统计"));
        // The first column's title counts the rows listed, for example 4 for "all sub-folders" and
        // 1 for "only the folder".
        CWString title = CWString(u"文件夹 (双击打开) ") + IntToText(static_cast<int>(expected.size())) + u" 个文件夹";
        EXPECT_EQ(window->FolderList.GetColumnTitle(0), title);
        EXPECT_EQ(window->RowOfPath.GetCount(), 0) << "the path index lives only during a count";
    }
}

// Each case changes only the two thresholds. The root's sums stay 4 and 2 throughout, so folders
// left out of the list still add to the rows above them.
TEST_F(StatisticsWindow, ThresholdsAreAtLeastAndUnlistedFoldersStillRollUp) {
    struct Case {
        const char* name;
        const char16_t* fileLimit;
        const char16_t* folderLimit;
        std::map<std::string, RowCells> expected;
    };
    // With file threshold 2, the root (5) and sub1 (2) are listed, while deep and sub2 (1 each)
    // are not. With folder threshold 2, only sub1 has as many as 2 folders. Threshold texts "-1"
    // and "abc" list every folder.
    const std::vector<Case> cases = {
        {"exactly the file threshold is listed, one fewer is not",
         u"2",
         u"不限",
         {{"", {kRootFiles, u"2", u"4", u"2"}}, {"sub1", {u"2", u"2", u"1", u"0"}}}},
        {"deep below an unlisted folder still adds to the root", u"3", u"不限", {{"", {kRootFiles, u"2", u"4", u"2"}}}},
        {"sub-folder threshold",
         u"不限",
         u"2",
         {{"", {kRootFiles, u"2", u"4", u"2"}}, {"sub1", {u"2", u"2", u"1", u"0"}}}},
        {"both thresholds", u"5", u"2", {{"", {kRootFiles, u"2", u"4", u"2"}}}},
        {"a negative threshold lets every folder pass",
         u"-1",
         u"abc",
         {{"", {kRootFiles, u"2", u"4", u"2"}},
          {"sub1", {u"2", u"2", u"1", u"0"}},
          {"sub1/deep", {u"1", u"0", u"", u""}},
          {"sub2", {u"1", u"0", u"", u""}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Count(P(tree), 1, c.fileLimit, c.folderLimit);
        std::map<std::u16string, RowCells> expected;
        for (const auto& [relative, cells] : c.expected)
            expected[Path(relative)] = cells;
        EXPECT_EQ(Rows(), expected);
    }
}

TEST_F(StatisticsWindow, FilterPatternsCountOnlyMatchingFiles) {
    // Only c.log matches, so the root counts 1 file and nothing below it. sub1 keeps a row for its
    // 2 folders. deep and sub2 have neither a match nor a sub-folder, so they get no row.
    Count(P(tree), 1, u"不限", u"不限", u"*.log|*.nothing");
    // Folders without a matching file still report their sub-folders.
    std::map<std::u16string, RowCells> expected = {{Path(""), {u"1", u"2", u"0", u"2"}},
                                                   {Path("sub1"), {u"0", u"2", u"", u""}}};
    EXPECT_EQ(Rows(), expected);
}

// sub2, swapped for a link to a folder outside once the count has listed the
// tree, is not entered: the link's target is never counted as sub2, and the
// folder column says a folder was left out. The next count, with nothing
// swapped, says nothing of it.
TEST_F(StatisticsWindow, ASubfolderSwappedOnceListedIsLeftOutAndSaidSo) {
    fs::create_directories(base / "outside");
    Touch(base / "outside" / "secret.txt");
    bool swapped = false;
    // Runs while the count pumps messages. Once the root row is up, sub2 has been listed but not
    // yet entered, so the swap takes place between listing it and walking into it.
    SetMessagePumpForTests([&] {
        if (!swapped && window->FolderList.GetRowCount() >= 1) {
            swapped = true;
            fs::rename(tree / "sub2", tree / "sub2.old");
            fs::create_directory_symlink(base / "outside", tree / "sub2");
        }
    });
    Count(P(tree));
    SetMessagePumpForTests({});
    ASSERT_TRUE(swapped);
    for (int row = 0; row < window->FolderList.GetRowCount(); ++row)
        EXPECT_NE(window->FolderList.GetCellText(row, 0).ToU16(), Path("sub2"));
    // deep2 is empty and gets no row, which leaves the tree, sub1 and sub1/deep.
    EXPECT_EQ(window->FolderList.GetRowCount(), 3); // tree, sub1, sub1/deep
    EXPECT_EQ(window->FolderList.GetColumnTitle(0),
              CWString(u"文件夹 (双击打开) 3 个文件夹（1 个文件夹无法进入，未统计）"));

    // Removing the link leaves sub2.old as an ordinary folder for the next count.
    fs::remove(tree / "sub2");
    Count(P(tree));
    EXPECT_EQ(window->FolderList.GetColumnTitle(0), CWString(u"文件夹 (双击打开) 4 个文件夹")); // sub2.old too
}

TEST_F(StatisticsWindow, NothingToCountShowsTheNoticeOrAnEmptyList) {
    // An empty folder text and a path that does not exist each give exactly one information box
    // and leave the button ready.
    for (const CWString& folder : {CWString(), P(base / "missing")}) {
        Count(folder);
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, CWString(u"先选择一个要统计的文件夹"));
        EXPECT_EQ(boxes[0].Caption, CWString(u"信息:"));
        // 0xF0 keeps only the icon bits of the box's type flags.
        EXPECT_EQ(boxes[0].Type & 0xF0u, MB_ICONINFORMATION);
        EXPECT_EQ(window->StartButton.GetCaption(), CWString(u"开始统计"));
    }
    // A path to a file passes the check that shows the box, but the count finds no folder to list.
    Count(P(tree / "a.txt"));
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty()) << "a file passes the check";
    EXPECT_EQ(window->FolderList.GetRowCount(), 0);
    EXPECT_EQ(window->FolderList.GetColumnTitle(0), CWString(u"文件夹 (双击打开) 0 个文件夹"));
}

TEST_F(StatisticsWindow, SortsByEveryColumnAndFlipsOnEachClick) {
    Count(P(tree));
    const auto& list = window->FolderList;
    // Every column is clicked twice, so both directions are checked. SortAscending is read after
    // each click rather than assumed.
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        for (int click = 0; click < 2; ++click) {
            // The list is held by const reference here, and the event needs a mutable sender.
            list.HeaderClicked.Fire(const_cast<rg_QiaolunChaoLieKuang1*>(&list), column);
            std::vector<std::u16string> texts;
            std::vector<int> numbers;
            for (int row = 0; row < list.GetRowCount(); ++row) {
                texts.push_back(list.GetCellText(row, column).ToU16());
                numbers.push_back(TextToInt(texts.back()));
            }
            const bool ascending = list.SortAscending != 0;
            for (std::size_t i = 1; i < texts.size(); ++i) {
                // The path column is compared as text. The count columns are compared as numbers,
                // so that 10 sorts after 9.
                if (column == 0)
                    EXPECT_TRUE(ascending ? texts[i - 1] <= texts[i] : texts[i - 1] >= texts[i]);
                else
                    EXPECT_TRUE(ascending ? numbers[i - 1] <= numbers[i] : numbers[i - 1] >= numbers[i]);
            }
        }
    }
}

TEST_F(StatisticsWindow, SortingDuringACountKeepsTheRollUpOnTheRightRows) {
    // A sort after the first folders were listed moves the rows; the sums
    // that arrive later must still reach their own folders.
    bool sorted = false;
    SetMessagePumpForTests([&] {
        if (!sorted && window->FolderList.GetRowCount() >= 2) {
            sorted = true;
            // The first click may sort ascending and leave the root on row 0. A second click then
            // reverses it, so rows really move before the sums arrive.
            window->FolderList.HeaderClicked.Fire(&window->FolderList, 0);
            if (window->FolderList.GetCellText(0, 0).ToU16() == Path(""))
                window->FolderList.HeaderClicked.Fire(&window->FolderList, 0);
        }
    });
    Count(P(tree));
    SetMessagePumpForTests({});
    ASSERT_TRUE(sorted);
    // operator[] would insert blank cells for a missing path, which also fails the comparison.
    EXPECT_EQ(Rows()[Path("")], (RowCells{kRootFiles, u"2", u"4", u"2"}));
    EXPECT_EQ(Rows()[Path("sub1")], (RowCells{u"2", u"2", u"1", u"0"}));
}

TEST_F(StatisticsWindow, CopiesRowsInListOrderWithOrWithoutCounts) {
    Count(P(tree));
    // Sorts by path until the root is first, so the clipboard text below follows that order.
    window->FolderList.HeaderClicked.Fire(&window->FolderList, 0);
    if (window->FolderList.GetCellText(0, 0).ToU16() != Path(""))
        window->FolderList.HeaderClicked.Fire(&window->FolderList, 0);

    std::vector<CWString> captionsDuringWait;
    // Records the caption at each pumped message while the press pauses. The first one shows the
    // temporary "已复制".
    SetMessagePumpForTests([&] { captionsDuringWait.push_back(window->CopyCountsButton.GetCaption()); });
    Press(window->CopyCountsButton);
    SetMessagePumpForTests({});
    const std::u16string root = Path("");
    // Blank cells stay empty between commas. Rows are joined by CRLF, with none after the last.
    EXPECT_EQ(rg_ui::GetClipboardText().ToU16(), root + u"," + kRootFiles + u",2,4,2\r\n" + root +
                                                     u"/sub1,2,2,1,0\r\n" + root + u"/sub1/deep,1,0,,\r\n" + root +
                                                     u"/sub2,1,0,,");
    ASSERT_FALSE(captionsDuringWait.empty());
    EXPECT_EQ(captionsDuringWait.front(), CWString(u"已复制"));
    EXPECT_EQ(window->CopyCountsButton.GetCaption(), CWString(u"复制统计结果文件夹及数量"));

    Press(window->CopyFoldersButton);
    EXPECT_EQ(rg_ui::GetClipboardText().ToU16(),
              root + u"\r\n" + root + u"/sub1\r\n" + root + u"/sub1/deep\r\n" + root + u"/sub2");
    EXPECT_EQ(window->CopyFoldersButton.GetCaption(), CWString(u"复制统计结果文件夹"));

    // A second press during the pause must not leave "已复制" behind for good.
    bool pressedAgain = false;
    // Presses the same button again from inside the first press's pause. After both return, the
    // caption must be the original one.
    SetMessagePumpForTests([&] {
        if (!pressedAgain) {
            pressedAgain = true;
            Press(window->CopyFoldersButton);
        }
    });
    Press(window->CopyFoldersButton);
    SetMessagePumpForTests({});
    EXPECT_EQ(window->CopyFoldersButton.GetCaption(), CWString(u"复制统计结果文件夹"));

    // With no rows, the copy clears the clipboard instead of leaving the earlier text.
    window->FolderList.ClearRows();
    Press(window->CopyFoldersButton);
    EXPECT_FALSE(rg_ui::ClipboardHasText()) << "an empty list empties the clipboard";
}

TEST_F(StatisticsWindow, PressingTheRunningButtonStopsAfterTheCurrentFolder) {
    // Thirty more folders make the walk long enough that it can still be running when the first
    // row appears.
    for (int i = 0; i < 30; ++i) {
        // Appended, not "d" + temporary: GCC 12 warns about that in Release (-Wrestrict).
        const std::string name = std::string("d").append(std::to_string(i));
        fs::create_directories(tree / "many" / name);
        Touch(tree / "many" / name / "f.txt");
    }
    std::vector<CWString> captions;
    SetMessagePumpForTests([&] {
        captions.push_back(window->StartButton.GetCaption());
        // Stopped stays 0 until the first stop is asked for, so the button is pressed only once
        // during the count.
        if (window->FolderList.GetRowCount() >= 1 && window->Walker.Stopped == 0)
            Press(window->StartButton);
    });
    Count(P(tree));
    SetMessagePumpForTests({});
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.front(), CWString(u"正在统计"));
    EXPECT_EQ(window->FolderList.GetRowCount(), 1) << "only the root was listed before the stop";
    EXPECT_EQ(window->StartButton.GetCaption(), CWString(u"开始统计"));
    EXPECT_EQ(window->FolderList.GetColumnTitle(0), CWString(u"文件夹 (双击打开) 1 个文件夹"));

    // The next start counts everything again.
    Count(P(tree));
    // tree, sub1, sub1/deep, sub2 and many are 5 rows, plus d0 to d29, which makes 35.
    EXPECT_EQ(window->FolderList.GetRowCount(), 35);
}

TEST_F(StatisticsWindow, ClosingDuringACountStopsItSavesAndReopeningLoads) {
    window->FolderCombo.SelectByText(P(tree));
    window->DepthCombo.SelectIndex(4); // "3层子文件夹"
    window->FileLimitCombo.SelectByText(CWString(u"100"));
    window->FolderLimitCombo.SelectByText(CWString(u"7"));
    window->FilterCombo.SelectByText(CWString(u"*.htm|*.html"));
    bool closed = false;
    SetMessagePumpForTests([&] {
        // Closes only while the count is running, and only once, so saving happens on the path
        // that has to stop the walk.
        if (!closed && window->IsCounting()) {
            closed = true;
            window->Close();
        }
    });
    Press(window->StartButton);
    SetMessagePumpForTests({});
    ASSERT_TRUE(closed);
    EXPECT_FALSE(window->HasWindow());
    EXPECT_FALSE(window->IsCounting());
    EXPECT_EQ(window->StartButton.GetCaption(), CWString(u"开始统计"));

    // The depth combo is stored by its index, and the other four combos by their text.
    EXPECT_EQ(StoredText(u"组合框读取"), CWString(u"4"));
    EXPECT_EQ(StoredText(u"组合框过滤器.内容"), CWString(u"*.htm|*.html"));
    EXPECT_EQ(StoredText(u"组合框统计文件夹.内容"), P(tree));
    EXPECT_EQ(StoredText(u"组合框本层文件数大于.内容"), CWString(u"100"));
    EXPECT_EQ(StoredText(u"组合框本层目录数大于.内容"), CWString(u"7"));

    // A fresh object on the saved file shows the same five values; the
    // closed one, created again, keeps its columns.
    SettingsStore.Reset();
    SettingsStore.Load(settingsPath, 0);
    Window reopened;
    ASSERT_TRUE(reopened.CreateForm());
    EXPECT_EQ(reopened.DepthCombo.GetSelectedIndex(), 4);
    EXPECT_EQ(reopened.FilterCombo.GetDisplayedText(), CWString(u"*.htm|*.html"));
    // The saved filter text matches the list item at index 2, so it is selected. "7" matches no
    // item: the text is shown but the index stays -1.
    EXPECT_EQ(reopened.FilterCombo.GetSelectedIndex(), 2);
    EXPECT_EQ(reopened.FolderCombo.GetDisplayedText(), P(tree));
    EXPECT_EQ(reopened.FileLimitCombo.GetSelectedIndex(), 1);
    EXPECT_EQ(reopened.FolderLimitCombo.GetDisplayedText(), CWString(u"7"));
    EXPECT_EQ(reopened.FolderLimitCombo.GetSelectedIndex(), -1);
    EXPECT_EQ(reopened.FolderList.GetColumnCount(), 5);

    // Creating the closed window again must not add a second set of columns.
    ASSERT_TRUE(window->CreateForm());
    EXPECT_EQ(window->FolderList.GetColumnCount(), 5);
}

TEST_F(StatisticsWindow, DoubleClickOpensTheFolderAndChooseFallsBackToTheTypedFolder) {
    Count(P(tree), 0);
    rg_ui::seams::TakeRecordedOpenerCalls();
    // Row 0 is the only row at depth 0. The column passed does not change the folder that is
    // opened.
    window->FolderList.DoubleClicked.Fire(&window->FolderList, 0, 2);
    const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].File, P(tree));

    // The first answer picks sub2. The empty second answer is a cancelled dialog.
    rg_ui::seams::ScriptFileDialogAnswers({{P(tree / "sub2")}, {}});
    Press(window->ChooseButton);
    EXPECT_EQ(window->FolderCombo.GetDisplayedText(), P(tree / "sub2"));
    Press(window->ChooseButton);
    EXPECT_EQ(window->FolderCombo.GetDisplayedText(), P(tree / "sub2")) << "cancel keeps the folder";
}

// A double-click on a row, through the window system as the user's hand
// gives it, opens that row's folder with the opener; a failing opener says
// so in its "打开失败" box, as the main list's "打开" does.
TEST_F(StatisticsWindow, ADoubleClickOnARowOpensItsFolderOrSaysWhyNot) {
    Count(P(tree), 0);
    ASSERT_EQ(window->FolderList.GetRowCount(), 1);
    window->Show();
    PumpMessages();
    // Mouse events go to the widget that draws the rows, so the point is taken in its coordinates.
    QWidget* rows = rg_ui::detail::ControlAccess::Widget(window->FolderList.RowsEventSurface);
    ASSERT_NE(rows, nullptr);
    // 40 pixels in and half a row pitch down is inside the first row. It is mapped to the
    // top-level window's coordinates because the click below is sent to that window.
    const QPoint onRow = rows->mapTo(rows->window(), QPoint(40, window->FolderList.RowPitch() / 2));
    rg_ui::seams::TakeRecordedOpenerCalls();
    rg_ui::seams::TakeRecordedMessageBoxes();

    struct Case {
        const char* name;
        int openerResult;
        const char16_t* notice; // nullptr: none
    };
    // 42 stands for any result other than kOpenerFailed. Only the failing result must show the
    // box, with the failing folder's path after the prefix.
    for (const Case& c : {Case{"opened", 42, nullptr}, Case{"opener failed", rg_ui::kOpenerFailed, u"打开失败："}}) {
        SCOPED_TRACE(c.name);
        rg_ui::seams::SetRecordedOpenerResult(c.openerResult);
        QTest::mouseDClick(rows->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, onRow);
        PumpMessages();
        const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
        ASSERT_EQ(opened.size(), 1u) << "the double-click never reached the opener";
        EXPECT_EQ(opened[0].File, P(tree));
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        if (c.notice) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].Text.StartsWith(CWString(c.notice) + P(tree))) << boxes[0].Text.ToUtf8();
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(StatisticsWindow, PlacesItsControlsAtTheDesignedRectanglesAtEachScale) {
    // The rectangles are given at the design size of 945 by 599 and are checked at each scale the
    // helper tries.
    ExpectPlacedAtEachScale<Window>(945, 599, [](Window& scaled) {
        return std::vector<DesignedPlace>{
            {"start", scaled.StartButton, 9, 55, 922, 53},
            {"list", scaled.FolderList, 9, 120, 922, 431},
            {"copy counts", scaled.CopyCountsButton, 713, 561, 219, 27},
            {"choose", scaled.ChooseButton, 491, 13, 48, 27},
        };
    });
}

TEST_F(StatisticsWindow, Screenshot) {
    Count(P(tree));
    PumpMessages();
    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(*window);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_TRUE(fs::exists(WritePngArtifact(image, RG_ARTIFACT_DIR, "statistics.png")));
    // Over 300 dark pixels means the captions and counts were drawn. Over 1000 pixels of 0xF0F0F0
    // means the window face was painted, so an empty grab fails.
    EXPECT_GT(CountDarkPixels(image), 300) << "captions and counts are drawn";
    EXPECT_GT(CountPixelsOfColour(image, 0xF0F0F0), 1000) << "the window face";
}

} // namespace
