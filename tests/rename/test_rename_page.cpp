// The rename page over real files in a temporary folder: live and full
// previews, renames of all or selected rows, the extension option, failures
// that must never touch a file, case-only and undecodable names, and the
// undo with its stop.
#include "base/Clock.h"
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"
#include "base/MessagePump.h"
#include "base/ProgressReporter.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "controls/MainWindowAccess.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "rename/rg_WenJianGaiMingDiQuNeiRongLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "rename/rg_WenJianGaiMingLieBiaoLei.h"
#include "rename/rg_WenJianGaiMingQingChuLei.h"
#include "rename/rg_WenJianGaiMingShiJianLei.h"
#include "rename/rg_WenJianGaiMingZhengZeLei.h"
#include "tests/mainwindow/FailureSummaryChecks.h"
#include "tests/support/PrintFileResult.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "f<i><suffix>". Built by appending: GCC 12 warns about "literal" + a
// temporary string in Release builds (a known false -Wrestrict).
std::string NumberedName(int i, const char* suffix) {
    // For example, NumberedName(12, "_n.txt") gives "f12_n.txt".
    return std::string("f").append(std::to_string(i)).append(suffix);
}

// A rule that runs a function on each row and remembers what it saw.
class ScriptedRule : public rg_QiaolunJieMianDouXieLei {
public:
    // Called once per run, before its rows. It counts the runs and empties seenRows, so seenRows
    // only ever holds the current run's rows.
    std::int32_t PrepareRule(std::int32_t) override {
        ++prepared;
        seenRows.clear();
        return 0;
    }
    // Records the position the page gives each row and the run's RowCount. Then it runs `apply`,
    // if one is set, and only afterwards decides the refusal by OriginalName. That name stays the
    // row's old name whatever `apply` did to the stem.
    std::int32_t ApplyRule(rg_WenJianGaiMingChuanCanLei& record) override {
        seenRows.push_back(record.RowIndex);
        rowCount = record.RowCount;
        if (apply) {
            apply(record);
        }
        const bool cannot = record.OriginalName == cannotName;
        // SetRowProblem is called for every row, with an empty text when the row is fine. This way
        // a reason set for one row never carries over to the next.
        SetRowProblem(cannot ? cannotReason : CWString());
        // Returning kRowCannotBeNamed makes the page fail the row. Its preview is left empty, and
        // the rename leaves the file alone.
        return cannot ? kRowCannotBeNamed : 0;
    }
    CWString cannotName;
    CWString cannotReason; // what the rule says of that row; empty: nothing more
    std::function<void(rg_WenJianGaiMingChuanCanLei&)> apply;
    std::vector<int> seenRows;
    // Stays at -1 until the first ApplyRule, so a run that reached no row can be told apart from
    // one that did.
    int rowCount = -1;
    int prepared = 0;
};

// Maps old names to new ones; other names keep their stem.
std::function<void(rg_WenJianGaiMingChuanCanLei&)>
RenameTo(std::vector<std::pair<std::u16string, std::u16string>> map) {
    // The map is captured by value, so the returned function keeps its own pairs after the
    // caller's vector is gone. Emptying Extension makes `to` the whole new name. For example,
    // a.txt mapped to b.txt gets stem "b.txt" and no extension, not "b.txt.txt".
    return [map](rg_WenJianGaiMingChuanCanLei& record) {
        for (const auto& [from, to] : map) {
            if (record.OriginalName.View() == from) {
                record.NameStem = CWString(to);
                record.Extension.Empty();
            }
        }
    };
}

class RenamePage : public testing::Test {
protected:
    void SetUp() override {
        // SettingsStore is shared, so it is reset to keep one test's saved settings from reaching
        // the next page built here.
        SettingsStore.Reset();
        // Message boxes go to the script with no answers queued, and each one is recorded so
        // TakeMessages can check it.
        rg_ui::seams::ScriptMessageBoxAnswers({});
        // The folder name carries the process id and the test name. Each test, and each concurrent
        // test process, gets its own folder.
        folder = fs::temp_directory_path() / ("rg_rename_page_" + std::to_string(::getpid()) + "_" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        // remove_all first clears anything left from an earlier run that had the same process id
        // and test name.
        fs::remove_all(folder);
        fs::create_directories(folder);
        folderText = NativeToPath(folder.string());
        grid.AutoRepaint = 0;
        grid.MultiSelect = 1;
        // Column 0 holds the file name and column 1 the folder, matching the two texts each AddRow
        // call passes.
        grid.InsertColumn(-1, CWString(u"文件名"));
        grid.InsertColumn(-1, CWString(u"所在文件夹"));
        ASSERT_TRUE(form.Create(nullptr, 0, 0, 1000, 400));
        page.FileList = &grid;
        // The numbering panel is replaced before Create, so the page is built with the scripted
        // rule as its default rule. The page owns it; `rule` is only a pointer to it.
        page.Panels[RenameNumbering] = std::make_unique<ScriptedRule>();
        rule = static_cast<ScriptedRule*>(page.Panels[RenameNumbering].get());
        ASSERT_TRUE(page.Create(&form, 0, 0, page.DesignedWidth() + 1, page.DesignedHeight() + 1, 65535));
        // Discards any boxes that creating the page raised, so each test starts with none
        // recorded.
        rg_ui::seams::TakeRecordedMessageBoxes();
    }
    void TearDown() override {
        // One test points MainWindowPointer at an object local to that test. Clearing it here
        // keeps later tests from reaching that object.
        MainWindowPointer = nullptr;
        SetMessagePumpForTests({});
        rg_ui::seams::StopScriptingMessageBoxes();
        // The error_code overload keeps a failed removal, such as one in a folder whose
        // permissions a test changed, from throwing in TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // A real file whose content is its own name, listed in the grid.
    void AddFile(const std::string& nativeName) {
        // The content is the file's own original name, so ContentOf shows which original file now
        // holds a name after a chain of renames.
        std::ofstream(folder / nativeName) << nativeName;
        grid.AddRow(NativeToPath(nativeName), -1, 0, folderText.View());
    }
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            AddFile(NumberedName(i, ".txt"));
        }
    }
    // Lists the folder's entries as native byte strings, subfolders included, so names that are
    // not valid UTF-8 can still be compared.
    std::set<std::string> FilesOnDisk() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    std::string ContentOf(const std::string& nativeName) const {
        std::ifstream in(folder / nativeName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Press(rg_QiaolunAnNiu1& button) { button.Clicked.Fire(&button); }
    // Every recorded box must carry the expected caption. Its type, masked with 0xF0 to keep only
    // the icon bits, must match `icon`. Failure summaries pass MB_ICONWARNING; the default expects
    // an information box.
    std::vector<CWString> TakeMessages(unsigned icon = MB_ICONINFORMATION) {
        std::vector<CWString> texts;
        for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
            EXPECT_EQ(box.Caption, CWString(u"信息:"));
            EXPECT_EQ(box.Type & 0xF0u, icon) << box.Text.ToUtf8();
            texts.push_back(box.Text);
        }
        return texts;
    }
    void SetExtensionOption(const CWString& text) { page.ExtensionBox.SelectByText(text); }
    // The last line of an undo's report in the fixture's one folder.
    CWString InFolder() const { return u"\r\n所在文件夹：" + folderText; }
    // Picks a function the way a user does: a click on the box's face opens
    // its list, a click on the item's row chooses it.
    void ClickFunctionItem(int index) {
        rg_QiaolunZuGeKuang1& box = page.FunctionBox;
        const auto click = [&box](int x, int y) {
            for (const unsigned message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
                box.FacePainter.SendMessage(message, 0, MakeLParam(x, y));
            }
        };
        // A click at x 20, halfway down the closed face, opens the list.
        click(20, box.ClosedHeight / 2);
        ASSERT_EQ(box.ListOpen, 1);
        const int rowHeight = box.GetRowHeight();
        // The list starts below the face, or at 0 when it opens upward.
        const int listTop = box.DropUp ? 0 : box.ClosedHeight;
        // The wheel over the open list brings the row into view.
        for (int turns = 0; turns < 20 && index >= box.TopIndex + box.GetVisibleRows(); ++turns) {
            // The delta is cast to 16 bits before the shift, so -WHEEL_DELTA keeps its 16-bit
            // pattern in the high word of wParam, where Windows puts the wheel delta.
            box.SendMessage(WM_MOUSEWHEEL, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-WHEEL_DELTA)) << 16,
                            0);
        }
        for (int turns = 0; turns < 20 && index < box.TopIndex; ++turns) {
            box.SendMessage(WM_MOUSEWHEEL, static_cast<std::uintptr_t>(WHEEL_DELTA) << 16, 0);
        }
        ASSERT_GE(index, box.TopIndex);
        ASSERT_LT(index, box.TopIndex + box.GetVisibleRows());
        // The click aims at the middle of the row. For example, with the list below a 30-pixel
        // face, scaled spacing 4, row height 20, TopIndex 2 and index 5, y = 30 + 2 + 3 × 20 + 10
        // = 102.
        click(20, listTop + ScaleByDpi(box.Spacing) / 2 + (index - box.TopIndex) * rowHeight + rowHeight / 2);
        // Choosing an item must also close the list. Otherwise the next click would land on the
        // list instead of the face.
        ASSERT_EQ(box.ListOpen, 0);
    }
    // Pixels of the page's picture, where the panel lies, that differ from
    // the panel's own picture: 0 when the panel is what the page shows.
    int PixelsNotOfPanel(const rg_QiaolunJieMianDouXieLei& panel) {
        const rg_WeiTuDuiXiangLei pageShot = rg_ui::GrabWindowImage(page);
        const rg_WeiTuDuiXiangLei panelShot = rg_ui::GrabWindowImage(panel);
        // An empty panel picture returns -1 rather than 0, so a panel without a window never
        // passes as the one shown.
        if (panelShot.GetWidth() == 0 || panelShot.GetHeight() == 0) {
            return -1;
        }
        // Half the gap between the page's outer and client width is taken as the frame. The
        // panel's left and top are added to it to find the panel inside the page picture.
        const int frame = (page.GetWidth() - page.GetClientWidth()) / 2;
        int differing = 0;
        for (int y = 0; y < panelShot.GetHeight(); ++y) {
            for (int x = 0; x < panelShot.GetWidth(); ++x) {
                differing += pageShot.GetPixelColour(frame + panel.GetLeft() + x, frame + panel.GetTop() + y) !=
                             panelShot.GetPixelColour(x, y);
            }
        }
        return differing;
    }

    fs::path folder;
    CWString folderText;
    CWinForm form;
    rg_QiaolunChaoLieKuang1 grid;
    rg_WenJianGaiMingJieMianLei page;
    ScriptedRule* rule = nullptr;
};

TEST_F(RenamePage, LivePreviewCoversTheFirstHundredRowsAndPreviewAll) {
    // Each row's stem is "n" plus the letter 'a' + i % 26. Row 249 gets 'p' (249 % 26 = 15), so
    // its name is "np.txt".
    for (int i = 0; i < 250; ++i) {
        grid.AddRow(CWString(u"n") + CWString(std::u16string(1, static_cast<char16_t>(u'a' + i % 26))) + u".txt", -1, 0,
                    folderText.View());
    }
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_x"; };
    page.LivePreview();
    // The live preview covers only rows 0 to 99, yet every row is given the whole list's count of
    // 250, not 100.
    EXPECT_EQ(rule->rowCount, 250);
    ASSERT_EQ(rule->seenRows.size(), 100u);
    EXPECT_EQ(rule->seenRows.back(), 99);
    // PreviewColumn 0 puts the preview over the name column. When the live preview is turned off,
    // it stays -1.
    EXPECT_EQ(grid.PreviewColumn, 0);
    EXPECT_EQ(grid.PreviewTexts.GetRow(0), CWString(u"na_x.txt"));
    EXPECT_TRUE(grid.HasPreviewText(99));
    EXPECT_FALSE(grid.HasPreviewText(100));

    // The preview button goes through all 250 rows. It returns to its caption with progress 0 and
    // raises no box.
    Press(page.PreviewButton);
    EXPECT_EQ(rule->seenRows.size(), 250u);
    EXPECT_TRUE(grid.HasPreviewText(249));
    EXPECT_EQ(grid.PreviewTexts.GetRow(249), CWString(u"np_x.txt"));
    EXPECT_EQ(page.PreviewButton.GetCaption(), CWString(u"预览"));
    EXPECT_EQ(page.PreviewButton.Progress, 0);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(grid.GetCellText(0, 0), CWString(u"na.txt")) << "a preview renames nothing";
}

TEST_F(RenamePage, LivePreviewFollowsItsOption) {
    AddRows(3);
    // With the option unchecked, a live preview asks the rule nothing and shows no preview column.
    page.LivePreviewOption.Checked = 0;
    page.LivePreview();
    EXPECT_EQ(grid.PreviewColumn, -1);
    page.LivePreviewOption.Checked = 1;
    page.LivePreview();
    EXPECT_EQ(grid.PreviewColumn, 0);
}

TEST_F(RenamePage, SelectedRowsOnlyInTheirListOrder) {
    AddRows(13);
    page.SelectedOnlyOption.Checked = 1;
    // The rows are selected in the order 7, 2, 12.
    grid.SelectedRows.Add(7);
    grid.SelectedRows.Add(2);
    grid.SelectedRows.Add(12);
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_sel"; };
    Press(page.PreviewButton);
    // The rule sees positions within the run (0, 1, 2) and the selection's count (3) as RowCount,
    // not the grid's row numbers.
    EXPECT_EQ(rule->seenRows, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rule->rowCount, 3);
    EXPECT_TRUE(grid.HasPreviewText(7));
    EXPECT_TRUE(grid.HasPreviewText(12));
    EXPECT_FALSE(grid.HasPreviewText(0));

    Press(page.RenameButton);
    EXPECT_EQ(FilesOnDisk().count("f7_sel.txt"), 1u);
    EXPECT_EQ(FilesOnDisk().count("f2_sel.txt"), 1u);
    EXPECT_EQ(FilesOnDisk().count("f12_sel.txt"), 1u);
    EXPECT_EQ(FilesOnDisk().count("f0.txt"), 1u);
    EXPECT_EQ(grid.GetCellText(7, 0), CWString(u"f7_sel.txt"));
    EXPECT_EQ(page.RenameLog.size(), 3u);
    // The first logged row is 7, so the run follows the order the selection holds, not the grid's
    // order.
    EXPECT_EQ(page.RenameLog[0].Row, 7);
    EXPECT_TRUE(TakeMessages().empty()) << "all renamed: the button says 完成 instead";
    // After a full success, no box is raised and the button is back to its idle caption.
    EXPECT_EQ(page.RenameButton.GetCaption(), CWString(u"改名"));
}

TEST_F(RenamePage, NothingToWorkOnIsReported) {
    struct Row {
        const char* name;
        int rows;
        bool selectedOnly;
        const char16_t* message;
        bool goneRowsSelected = false;
    } const table[] = {
        {"empty list", 0, false, u"请先到左侧开始读入或直接拖入文件。"},
        {"empty list, selected only", 0, true, u"请先到左侧开始读入或直接拖入文件。"},
        {"no selection", 2, true, u"你设定的是仅操作选择项，但没有选择一个文件或文件夹！单击“≡”按钮可以改变设定。"},
        // Entries naming rows the list does not hold are no selection.
        {"selection of rows that are gone", 2, true,
         u"你设定的是仅操作选择项，但没有选择一个文件或文件夹！单击“≡”按钮可以改变设定。", true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Each case starts from an empty list, so the rows and selection of one case never reach
        // the next.
        grid.ClearRows();
        AddRows(row.rows);
        if (row.goneRowsSelected) {
            // Row -1 and the row just past the last one are both outside the list.
            grid.SelectedRows.Add(-1);
            grid.SelectedRows.Add(row.rows);
        }
        page.SelectedOnlyOption.Checked = row.selectedOnly ? 1 : 0;
        page.LivePreview();
        EXPECT_TRUE(TakeMessages().empty()) << "a live preview stays silent";
        // Both buttons answer with the same single box and leave RunState at 0, so no run starts.
        for (rg_QiaolunAnNiu1* button : {&page.PreviewButton, &page.RenameButton}) {
            Press(*button);
            const auto texts = TakeMessages();
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0], CWString(row.message));
            EXPECT_EQ(page.RunState, 0);
        }
    }
}

TEST_F(RenamePage, ExtensionOption) {
    struct Row {
        const char16_t* option;
        const char16_t* name;
        bool emptyStem;
        const char16_t* preview;
    } const table[] = {
        {u"不改", u"报告.final.docx", false, u"报告.final.docx"},
        {u"no", u"a.txt", false, u"a.txt"},
        {u"NO", u"a.txt", false, u"a.txt"},
        {u"TXT", u"readme", false, u"readme.TXT"},
        {u"TXT", u"b.", false, u"b.TXT"},
        {u"", u"a.txt", false, u"a"},
        {u".txt", u"a.txt", false, u"a..txt"},
        {u"不改", u"a.txt", true, u""}, // no new name: the row shows as it stays
    };
    for (const Row& row : table) {
        SCOPED_TRACE(CWString(row.option).ToUtf8() + " " + CWString(row.name).ToUtf8());
        grid.ClearRows();
        grid.AddRow(CWString(row.name), -1, 0, folderText.View());
        SetExtensionOption(CWString(row.option));
        // The flag is copied into the lambda, which runs later during the press.
        const bool emptyStem = row.emptyStem;
        rule->apply = [emptyStem](rg_WenJianGaiMingChuanCanLei& record) {
            if (emptyStem) {
                record.NameStem.Empty();
            }
        };
        Press(page.PreviewButton);
        EXPECT_EQ(grid.PreviewTexts.GetRow(0), CWString(row.preview));
        // A row has preview text exactly when its expected preview is not empty. An empty new name
        // marks nothing.
        EXPECT_EQ(grid.HasPreviewText(0), row.preview[0] != 0);
    }
}

TEST_F(RenamePage, RenameAppliesTheExtensionOptionOnDisk) {
    AddFile("a.txt");
    AddFile("b.");
    AddFile("c.txt");
    // An empty extension option turns a.txt into "a" and "b." into "b". c.txt, whose stem the rule
    // empties, keeps its name and counts as not renamed.
    SetExtensionOption(CWString());
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) {
        if (record.OriginalName == u"c.txt") {
            record.NameStem.Empty(); // no new name: left alone
        }
    };
    Press(page.RenameButton);
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"a", "b", "c.txt"}));
    const auto texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], CWString(u"完成，总改名 3 个，成功 2 个，没有改名 1 个（就是新文件名相同或为空）"));
}

TEST_F(RenamePage, ATakenNameFailsTheRowAndKeepsBothFiles) {
    // The subfolder exists, so sub/y.txt names a place that is there. The rename still refuses it.
    fs::create_directory(folder / "sub");
    AddFile("a.txt");
    AddFile("b.txt");
    AddFile("x1");
    AddFile("x2");
    AddFile("keep.txt");
    AddFile("y.txt");
    // Rows run in list order. x1 takes "same" first, so x2 finds it taken. a.txt finds b.txt there
    // from the start. b.txt and keep.txt match no pair, keep their names, and count as not
    // renamed.
    rule->apply = RenameTo({{u"a.txt", u"b.txt"}, {u"x1", u"same"}, {u"x2", u"same"}, {u"y.txt", u"sub/y.txt"}});
    Press(page.RenameButton);

    EXPECT_EQ(ContentOf("a.txt"), "a.txt");
    EXPECT_EQ(ContentOf("b.txt"), "b.txt");
    // "same" holds x1's content, and x2 still exists under its own name.
    EXPECT_EQ(ContentOf("same"), "x1");
    EXPECT_EQ(ContentOf("x2"), "x2");
    EXPECT_EQ(ContentOf("y.txt"), "y.txt") << "a new name never leaves the folder";
    EXPECT_FALSE(fs::exists(folder / "sub" / "y.txt"));
    const auto texts = TakeMessages(MB_ICONWARNING);
    ASSERT_EQ(texts.size(), 1u);
    // a.txt, x2 and y.txt fail; b.txt and keep.txt keep their names.
    EXPECT_EQ(
        texts[0],
        CWString(
            u"完成，总改名 6 个，成功 1 个，失败 3 个，没有改名 2 个（就是新文件名相同或为空）\r\n\r\n"
            u"失败的文件及原因：\r\na.txt → b.txt：同名的文件或文件夹已存在\r\nx2 → same：同名的文件或文件夹已存在\r\n"
            u"y.txt → sub/y.txt：名称无效"));
    // A failed row keeps its old text in the grid. A renamed row (row 2) shows its new name.
    EXPECT_EQ(grid.GetCellText(0, 0), CWString(u"a.txt"));
    EXPECT_EQ(grid.GetCellText(2, 0), CWString(u"same"));
    ASSERT_EQ(page.RenameLog.size(), 1u) << "the log records successful moves only";
    // The log's text gives, on lines ended by CRLF, the list row (2, x1's row), the folder with a
    // trailing slash, the new name, then the old name.
    EXPECT_EQ(page.RenameLogText(), CWString(u"2\r\n") + folderText + u"/\r\nsame\r\nx1\r\n");
    // With one record in the log, the undo button is enabled.
    EXPECT_EQ(page.UndoButton.State, rg_QiaolunAnNiu1::StateNormal);
}

TEST_F(RenamePage, ARowTheRuleCannotNameFails) {
    AddRows(3);
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_n"; };
    rule->cannotName = CWString(u"f1.txt");
    Press(page.PreviewButton);
    // The rule has already added "_n" to f1.txt's stem, but the refused row shows no preview.
    EXPECT_EQ(grid.PreviewTexts.GetRow(0), CWString(u"f0_n.txt"));
    EXPECT_EQ(grid.PreviewTexts.GetRow(1), CWString());
    Press(page.RenameButton);
    const auto texts = TakeMessages(MB_ICONWARNING);
    ASSERT_EQ(texts.size(), 1u);
    // Without a reason from the rule, the row's failure gives a text of the page's own. The other
    // two rows are renamed.
    EXPECT_EQ(
        texts[0],
        CWString(u"完成，总改名 3 个，成功 2 个，失败 1 个\r\n\r\n失败的文件及原因：\r\nf1.txt：无法取得新文件名"));
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"f0_n.txt", "f1.txt", "f2_n.txt"}));
}

// A row whose work runs out of memory fails alone, as too large, in the
// preview and the rename; the rows after it go on. The rule leaves a
// half-made name behind, which never becomes the row's.
TEST_F(RenamePage, ARowThatRunsOutOfMemoryFailsAloneAsTooLarge) {
    AddRows(3);
    // The rule grows the stem before it throws, so row 1 holds "f1_n" when the exception leaves
    // ApplyRule.
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) {
        record.NameStem += u"_n";
        if (record.OriginalName == u"f1.txt") {
            throw std::bad_alloc();
        }
    };
    Press(page.PreviewButton);
    EXPECT_EQ(grid.PreviewTexts.GetRow(0), CWString(u"f0_n.txt"));
    // Row 1's half-made name is not shown, and row 2 is still previewed after the failure.
    EXPECT_EQ(grid.PreviewTexts.GetRow(1), CWString());
    EXPECT_EQ(grid.PreviewTexts.GetRow(2), CWString(u"f2_n.txt"));
    Press(page.RenameButton);
    const auto texts = TakeMessages(MB_ICONWARNING);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              CWString(u"完成，总改名 3 个，成功 2 个，失败 1 个\r\n\r\n失败的文件及原因：\r\nf1.txt：文件太大"));
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"f0_n.txt", "f1.txt", "f2_n.txt"}));
}

// A rule that knows why it cannot name a row (its file too large to hold)
// has the run list that reason; the other rows are renamed.
TEST_F(RenamePage, ARowTheRuleCannotNameFailsWithTheRulesReason) {
    AddRows(3);
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_n"; };
    rule->cannotName = CWString(u"f1.txt");
    // The reason the rule passes to SetRowProblem replaces the page's own text in the failure
    // list.
    rule->cannotReason = CWString(u"文件太大");
    Press(page.RenameButton);
    const auto texts = TakeMessages(MB_ICONWARNING);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              CWString(u"完成，总改名 3 个，成功 2 个，失败 1 个\r\n\r\n失败的文件及原因：\r\nf1.txt：文件太大"));
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"f0_n.txt", "f1.txt", "f2_n.txt"}));
}

TEST_F(RenamePage, CaseOnlyRenameIsARename) {
    AddFile("a.txt");
    // Only the letter case of the stem changes, and the page still carries out and logs it as a
    // rename.
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem = CWString(u"A"); };
    Press(page.RenameButton);
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"A.txt"}));
    // A.txt holds "a.txt", so the same file moved rather than a new one being made.
    EXPECT_EQ(ContentOf("A.txt"), "a.txt");
    EXPECT_TRUE(TakeMessages().empty());
    ASSERT_EQ(page.RenameLog.size(), 1u);

    Press(page.UndoButton);
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"a.txt"}));
    // The undo also puts the old name back in the grid row.
    EXPECT_EQ(grid.GetCellText(0, 0), CWString(u"a.txt"));
}

TEST_F(RenamePage, UndecodableNamesRenameAndComeBackByteForByte) {
    const std::string odd = "caf\xE9\xFF.txt";
    AddFile(odd);
    // The name's bytes are kept as they are on disk. The stem gains "_1" around them, and the undo
    // below has to restore the exact original bytes.
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_1"; };
    Press(page.RenameButton);
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"caf\xE9\xFF_1.txt"}));
    Press(page.UndoButton);
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{odd}));
    EXPECT_EQ(ContentOf(odd), odd);
    const auto texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    // An undo's report ends with the folder it acted in (see InFolder).
    EXPECT_EQ(texts[0], CWString(u"撤销改名全部成功（撤销了 1 个改名）") + InFolder());
    EXPECT_TRUE(page.RenameLog.empty());
    // With its log now empty, the undo button is disabled.
    EXPECT_EQ(page.UndoButton.State, rg_QiaolunAnNiu1::StateDisabled);
}

TEST_F(RenamePage, UndoReplaysTheLogNewestFirst) {
    AddFile("c.txt");
    AddFile("b.txt");
    AddFile("a.txt");
    // c -> d frees c for b -> c, which frees b for a -> b: only the reverse
    // order undoes the chain in one press.
    rule->apply = RenameTo({{u"c.txt", u"d.txt"}, {u"b.txt", u"c.txt"}, {u"a.txt", u"b.txt"}});
    Press(page.RenameButton);
    ASSERT_EQ(page.RenameLog.size(), 3u);
    EXPECT_EQ(ContentOf("d.txt"), "c.txt");
    EXPECT_EQ(ContentOf("c.txt"), "b.txt");
    EXPECT_EQ(ContentOf("b.txt"), "a.txt");

    Press(page.UndoButton);
    const auto texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], CWString(u"撤销改名全部成功（撤销了 3 个改名）") + InFolder());
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        EXPECT_EQ(ContentOf(name), name);
    }
    // The list rows return to their old names too. Row 0 was c.txt and row 2 was a.txt, in the
    // order the files were added.
    EXPECT_EQ(grid.GetCellText(0, 0), CWString(u"c.txt"));
    EXPECT_EQ(grid.GetCellText(2, 0), CWString(u"a.txt"));
    EXPECT_TRUE(page.RenameLog.empty());
    EXPECT_EQ(page.UndoButton.State, rg_QiaolunAnNiu1::StateDisabled);
}

TEST_F(RenamePage, UndoLeavesAFileThatTookTheNewNameSinceAndKeepsItsRecord) {
    AddFile("a.txt");
    AddFile("b.txt");
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_n"; };
    Press(page.RenameButton);
    ASSERT_EQ(page.RenameLog.size(), 2u);
    // Someone else's file now holds a_n.txt; the renamed one went elsewhere.
    fs::rename(folder / "a_n.txt", folder / "moved.txt");
    std::ofstream(folder / "a_n.txt") << "foreign";

    Press(page.UndoButton);
    // The undo compares the file now at a_n.txt with the stamp taken at the rename. It leaves the
    // file because the stamps differ.
    ExpectFailureSummary(CWString(u"总共有 2 个文件要撤销改名，成功了 1 个，失败了 1 个") + InFolder(),
                         {{u"a_n.txt → a.txt", u"已不是改名时的那个文件"}});
    EXPECT_EQ(ContentOf("a_n.txt"), "foreign");
    EXPECT_FALSE(fs::exists(folder / "a.txt"));
    EXPECT_EQ(ContentOf("b.txt"), "b.txt");
    ASSERT_EQ(page.RenameLog.size(), 1u) << "the failed record stays for a later undo";
    EXPECT_EQ(page.RenameLog[0].NewName, CWString(u"a_n.txt"));
    // One record is left, so the undo stays enabled.
    EXPECT_EQ(page.UndoButton.State, rg_QiaolunAnNiu1::StateNormal);
}

// Another user moved a renamed file away the moment it got its new name (its
// stamp came back empty) and later put a file under that name: the undo
// cannot tell that file from the renamed one, so it leaves it and says why.
TEST_F(RenamePage, UndoLeavesTheNameOfAFileMovedAwayAsItWasRenamed) {
    // Installs the after-rename hook for as long as it lives, and removes it when destroyed. The
    // hook therefore never reaches the undo or later tests.
    struct Hook {
        explicit Hook(std::function<void(const CWString&)> hook) { SetAfterRenameForTests(std::move(hook)); }
        ~Hook() { SetAfterRenameForTests({}); }
    };
    // Moved away at once, the renamed file leaves its new name empty, or
    // holding another user's file before the rename could stamp it.
    for (const bool replacedAtOnce : {false, true}) {
        SCOPED_TRACE(replacedAtOnce ? "another file put at its name at once" : "its name left empty");
        // The fixture's folder is shared by both cases, so it is emptied before each one.
        for (const auto& entry : fs::directory_iterator(folder)) {
            fs::remove(entry.path());
        }
        grid.ClearRows();
        // The log is emptied as well, so the second case's undo sees only its own two records.
        page.RenameLog.clear();
        AddFile("a.txt");
        AddFile("b.txt");
        rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_n"; };
        {
            // The hook receives each renamed file's new path. Only a_n.txt's rename is acted on;
            // b.txt is renamed and stamped as usual.
            const Hook movesItAway([&](const CWString& path) {
                if (path != NativeToPath((folder / "a_n.txt").string()))
                    return;
                fs::rename(folder / "a_n.txt", folder / "moved.txt");
                if (replacedAtOnce)
                    std::ofstream(folder / "a_n.txt") << "foreign";
            });
            Press(page.RenameButton);
        }
        ASSERT_EQ(page.RenameLog.size(), 2u);
        // Record 0 (a.txt) carries a stamp equal to a default FileStamp, so the undo has nothing
        // to compare the file at a_n.txt with.
        ASSERT_TRUE(page.RenameLog[0].Stamp == FileStamp{}) << "the stamp came back";
        if (!replacedAtOnce)
            std::ofstream(folder / "a_n.txt") << "foreign";
        TakeMessages();

        Press(page.UndoButton);
        ExpectFailureSummary(CWString(u"总共有 2 个文件要撤销改名，成功了 1 个，失败了 1 个") + InFolder(),
                             {{u"a_n.txt → a.txt", u"无法确认是改名时的那个文件"}});
        EXPECT_EQ(ContentOf("a_n.txt"), "foreign");
        EXPECT_FALSE(fs::exists(folder / "a.txt"));
        // The renamed file is untouched at the place it was moved to.
        EXPECT_EQ(ContentOf("moved.txt"), "a.txt");
        EXPECT_EQ(ContentOf("b.txt"), "b.txt");
        ASSERT_EQ(page.RenameLog.size(), 1u) << "the failed record stays, as a changed file's does";
        EXPECT_EQ(page.RenameLog[0].NewName, CWString(u"a_n.txt"));
    }
}

// An undo that cannot give a file its old name back says which file and why,
// in the failure summary the rename itself ends with; the file stays under
// its new name and its record waits for a later undo.
TEST_F(RenamePage, AnUndoThatCannotGoBackListsEachFileWithItsReason) {
    struct Row {
        const char* name;
        std::function<void()> block; // between the rename and the undo
        bool unprivileged;
        const char16_t* reason;
    };
    // `block` runs between the rename and the undo. `unprivileged` makes the undo run inside an
    // Unprivileged scope.
    const Row rows[] = {
        {"the old name is taken again", [&] { std::ofstream(folder / "a.txt") << "new"; }, false,
         u"同名的文件或文件夹已存在"},
        {"the folder is no longer writable",
         [&] {
             // These permissions leave out every write bit for the owner and others.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
         },
         true, u"没有权限"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Write permission is given back first, so the previous row's files can be removed.
        fs::permissions(folder, fs::perms::all);
        for (const auto& entry : fs::directory_iterator(folder)) {
            fs::remove(entry.path());
        }
        grid.ClearRows();
        page.RenameLog.clear();
        AddFile("a.txt");
        AddFile("b.txt");
        rule->apply = RenameTo({{u"a.txt", u"a_n.txt"}, {u"b.txt", u"b_n.txt"}});
        Press(page.RenameButton);
        ASSERT_EQ(page.RenameLog.size(), 2u);
        TakeMessages();
        row.block();
        {
            // Only the permission row creates an Unprivileged. Its scope ends before the
            // permissions are restored below.
            std::optional<Unprivileged> user;
            if (row.unprivileged) {
                user.emplace();
            }
            Press(page.UndoButton);
        }
        fs::permissions(folder, fs::perms::all);
        // A taken old name fails only a.txt, and b.txt is undone. The read-only folder fails both.
        const int undone = row.unprivileged ? 0 : 1;
        CWString counts(u"总共有 2 个文件要撤销改名，成功了 ");
        counts.AppendInt(undone);
        counts += u" 个，失败了 ";
        counts.AppendInt(2 - undone);
        counts += u" 个" + InFolder();
        std::vector<std::pair<CWString, CWString>> failures;
        if (row.unprivileged) {
            // b_n.txt comes first in the list because the undo works newest first, and b.txt's
            // record is the newer one.
            failures.emplace_back(u"b_n.txt → b.txt", row.reason);
        }
        failures.emplace_back(u"a_n.txt → a.txt", row.reason);
        ExpectFailureSummary(counts, failures);
        EXPECT_EQ(ContentOf("a_n.txt"), "a.txt") << "kept under its new name";
        // Each failed record stays, so the log shrinks only by the files that were undone.
        EXPECT_EQ(page.RenameLog.size(), static_cast<std::size_t>(2 - undone)) << "kept for a later undo";
    }
}

TEST_F(RenamePage, UndoDropsRecordsOfVanishedFiles) {
    AddRows(3);
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_r"; };
    Press(page.RenameButton);
    fs::remove(folder / "f1_r.txt");
    Press(page.UndoButton);
    // A vanished file counts as a failure, with its own tally of missing originals in the counts
    // line.
    ExpectFailureSummary(
        CWString(u"总共有 3 个文件要撤销改名，成功了 2 个，失败了 1 个（其中有 1 个失败是因为原文件不存在）") +
            InFolder(),
        {{u"f1_r.txt → f1.txt", u"文件或文件夹不存在"}});
    // Unlike other failures, the vanished file's record is dropped, so nothing is left to undo.
    EXPECT_TRUE(page.RenameLog.empty());
    EXPECT_EQ(page.UndoButton.State, rg_QiaolunAnNiu1::StateDisabled);
}

TEST_F(RenamePage, UndoLeavesARowThatNowShowsAnotherFile) {
    fs::create_directory(folder / "other");
    AddFile("a.txt");
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem = CWString(u"1"); };
    Press(page.RenameButton);
    // The list was read again: row 0 is now another folder's 1.txt.
    std::ofstream(folder / "other" / "1.txt") << "other";
    grid.ClearRows();
    // Row 0 now shows a 1.txt from the "other" subfolder, while the log still names the fixture's
    // folder.
    grid.AddRow(CWString(u"1.txt"), -1, 0, NativeToPath((folder / "other").string()).View());
    TakeMessages();
    Press(page.UndoButton);
    // The undo acts where the log says. The fixture's 1.txt goes back to a.txt, and the grid row,
    // which shows another folder's file, keeps "1.txt".
    EXPECT_EQ(ContentOf("a.txt"), "a.txt");
    EXPECT_EQ(grid.GetCellText(0, 0), CWString(u"1.txt"));
    const auto texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], CWString(u"撤销改名全部成功（撤销了 1 个改名）") + InFolder())
        << "where it acted, not the list's folder";
}

TEST_F(RenamePage, FailuresInAReadOnlyFolderGiveTheirReason) {
    AddRows(12);
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_n"; };
    const auto before = FilesOnDisk();
    // The folder keeps read and exec for everyone but loses every write bit, so each rename in it
    // is denied.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    {
        Unprivileged nobody;
        Press(page.RenameButton);
    }
    // Adding the owner's bits back lets TearDown remove the folder.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(FilesOnDisk(), before);
    const auto texts = TakeMessages(MB_ICONWARNING);
    ASSERT_EQ(texts.size(), 1u);
    CWString expected(u"完成，总改名 12 个，失败 12 个\r\n\r\n失败的文件及原因：");
    // Only the first 10 failures are listed. The last line counts the other 2 out of 12.
    for (int i = 0; i < 10; ++i) {
        expected += u"\r\n" + NativeToPath(NumberedName(i, ".txt")) + u" → " + NativeToPath(NumberedName(i, "_n.txt")) +
                    u"：没有权限";
    }
    expected += u"\r\n……另有 2 个失败未列出";
    EXPECT_EQ(texts[0], expected);
    // Nothing was renamed, so nothing was logged.
    EXPECT_TRUE(page.RenameLog.empty());
}

// A name no user can type or see (a control character in it) fails its row
// as a name with "/" does: the preview marks it and shows what it holds, the
// rename leaves the file and says why.
TEST_F(RenamePage, ANewNameWithAControlCharacterIsRefused) {
    AddFile("tab.txt");
    AddFile("del.txt");
    AddFile("nul.txt");
    AddFile("lf.txt");
    AddFile("slash.txt");
    AddFile("ok.txt");
    // The literal is split after "\x7F" because 'b' is a hex digit and would otherwise join the
    // escape. The NUL name is built with an explicit length of 7, so it is not cut short at the
    // zero.
    rule->apply = RenameTo({{u"tab.txt", u"a\tb.txt"},
                            {u"del.txt", u"a\x7F"
                                         u"b.txt"},
                            {u"nul.txt", std::u16string(u"a\0b.txt", 7)},
                            {u"lf.txt", u"a\r\nb.txt"},
                            {u"slash.txt", u"a/b.txt"},
                            {u"ok.txt", u"a b.txt"}});
    Press(page.PreviewButton);
    // The preview prefixes each refused name and shows each control character as 〈U+XXXX〉 with
    // four hex digits. CR LF becomes two marks, and "/" is shown as itself. The name with a space
    // is accepted.
    const std::vector<std::u16string_view> previews = {
        u"名称无效：a〈U+0009〉b.txt",           u"名称无效：a〈U+007F〉b.txt", u"名称无效：a〈U+0000〉b.txt",
        u"名称无效：a〈U+000D〉〈U+000A〉b.txt", u"名称无效：a/b.txt",          u"a b.txt"};
    for (int r = 0; r < static_cast<int>(previews.size()); ++r) {
        EXPECT_EQ(grid.PreviewTexts.GetRow(r), CWString(previews[static_cast<std::size_t>(r)])) << r;
    }
    const auto before = FilesOnDisk();
    Press(page.RenameButton);
    // Only ok.txt changes on disk, to "a b.txt". The five refused files stay.
    auto expected = before;
    expected.erase("ok.txt");
    expected.insert("a b.txt");
    EXPECT_EQ(FilesOnDisk(), expected);
    EXPECT_EQ(ContentOf("tab.txt"), "tab.txt");
    const auto texts = TakeMessages(MB_ICONWARNING);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              CWString(u"完成，总改名 6 个，成功 1 个，失败 5 个\r\n\r\n失败的文件及原因：\r\n"
                       u"tab.txt → a〈U+0009〉b.txt：名称无效\r\ndel.txt → a〈U+007F〉b.txt：名称无效\r\n"
                       u"nul.txt → a〈U+0000〉b.txt：名称无效\r\nlf.txt → a〈U+000D〉〈U+000A〉b.txt：名称无效\r\n"
                       u"slash.txt → a/b.txt：名称无效"));
    ASSERT_EQ(page.RenameLog.size(), 1u);
}

// Names already on disk that hold a control character are the user's: they
// rename to a clean name, come back on undo, and a rule that leaves them as
// they are marks nothing.
TEST_F(RenamePage, AnExistingNameWithAControlCharacterRenamesAndComesBack) {
    AddFile("a\tb.txt");
    // The literal is split after "\x7F" because 'd' is a hex digit.
    AddFile("c\x7F"
            "d.txt");
    rule->apply = RenameTo({{u"a\tb.txt", u"ab.txt"}});
    Press(page.PreviewButton);
    // Only the tab name gets a new name. The DEL name is unchanged and is shown raw, with no mark.
    EXPECT_EQ(grid.PreviewTexts.GetRow(0), CWString(u"ab.txt"));
    EXPECT_EQ(grid.PreviewTexts.GetRow(1), CWString(u"c\x7F"
                                                    u"d.txt"))
        << "unchanged: no mark";
    Press(page.RenameButton);
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"ab.txt", "c\x7F"
                                                              "d.txt"}));
    EXPECT_EQ(ContentOf("ab.txt"), "a\tb.txt");
    TakeMessages();
    Press(page.UndoButton);
    // The undo gives the file back its old name, tab included, both on disk and in the grid.
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"a\tb.txt", "c\x7F"
                                                                "d.txt"}));
    EXPECT_EQ(grid.GetCellText(0, 0), CWString(u"a\tb.txt"));
}

// The content rule over binary files: a first line with control characters
// (a JPEG's header, a tab, a DEL) is no name; text files and a line whose
// undecodable bytes became U+FFFD (visible, no control character) rename.
TEST_F(RenamePage, TheContentRuleRefusesLinesWithControlCharactersAndRenamesTheRest) {
    // These settings are parsed before the content panel is first chosen in ClickFunctionItem, so
    // the panel is built with them.
    SettingsStore.Parse(CWString(u"[文件改名·提取内容]\r\n巧纶选择夹提取方式=3\r\n"
                                 u"[文件改名·提取内容·指定行号]\r\n组合框行号.内容=1\r\n"));
    const auto addBytes = [this](const std::string& name, const std::string& bytes) {
        // The file is written in binary mode, so CR LF and the raw bytes reach the file unchanged.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        grid.AddRow(NativeToPath(name), -1, 0, folderText.View());
    };
    static const char kJpegStart[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01\x00H\x00H\x00\x00\xFF\xDB\x00"
                                     "C\x00\x08\x06\x06\x07\x06\x05\x08\x07\x07\x07\x09\x09\x08\x0A\x0C\x14\x0D\x0C";
    // The length comes from sizeof minus the terminator. Constructing from the pointer alone would
    // stop at the first zero byte in the table.
    const std::string jpeg(kJpegStart, sizeof kJpegStart - 1);
    addBytes("photo.jpg", jpeg);
    addBytes("tab.txt", "a\tb\r\nsecond");
    addBytes("del.txt", "x\x7Fy\n");
    addBytes("title.txt", "标题\r\nbody");
    addBytes("odd.txt", "abc\xFF\n");
    ASSERT_NO_FATAL_FAILURE(ClickFunctionItem(RenameContent));
    Press(page.PreviewButton);
    // The first three files (photo, tab, del) are refused, and what they show holds no control
    // character.
    for (int r = 0; r < 3; ++r) {
        const CWString shown = grid.PreviewTexts.GetRow(r);
        EXPECT_TRUE(shown.StartsWith(u"名称无效：")) << r << " " << shown.ToUtf8();
        EXPECT_FALSE(HoldsControlCharacter(shown.View())) << r << " shown as it can be seen";
    }
    EXPECT_EQ(grid.PreviewTexts.GetRow(1), CWString(u"名称无效：a〈U+0009〉b.txt"));
    EXPECT_EQ(grid.PreviewTexts.GetRow(3), CWString(u"标题.txt"));
    // Row 4's last byte shows as U+FFFD, which is not a control character, so the name is
    // accepted.
    EXPECT_EQ(grid.PreviewTexts.GetRow(4), CWString(u"abc\uFFFD.txt"));

    Press(page.RenameButton);
    // photo.jpg, tab.txt and del.txt keep their names. title.txt and odd.txt are renamed from
    // their first lines.
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"photo.jpg", "tab.txt", "del.txt", "标题.txt", "abc\uFFFD.txt"}));
    EXPECT_EQ(ContentOf("photo.jpg"), jpeg);
    const auto texts = TakeMessages(MB_ICONWARNING);
    ASSERT_EQ(texts.size(), 1u);
    // photo.jpg's entry is checked only by its start. The text after its arrow is not compared,
    // only kept free of control characters on the first line.
    EXPECT_TRUE(
        texts[0].StartsWith(u"完成，总改名 5 个，成功 2 个，失败 3 个\r\n\r\n失败的文件及原因：\r\nphoto.jpg → "))
        << texts[0].ToUtf8();
    EXPECT_TRUE(texts[0].EndsWith(u"\r\ntab.txt → a〈U+0009〉b.txt：名称无效\r\ndel.txt → x〈U+007F〉y.txt：名称无效"))
        << texts[0].ToUtf8();
    EXPECT_FALSE(HoldsControlCharacter(texts[0].View().substr(0, texts[0].View().find(u'\r'))));
    ASSERT_EQ(page.RenameLog.size(), 2u);
}

TEST_F(RenamePage, SettingsThatFormNoRuleAreShownAndRenameNothing) {
    rg_FormMainWindowAccess mainWindow(form);
    // `mainWindow` wraps the form and MainWindowPointer points at it, so the page's hints reach
    // the form's caption. TearDown clears the pointer.
    MainWindowPointer = &mainWindow;
    ui_utilities_detail::ForgetSavedTitle();
    form.SetCaption(CWString(u"易名坊"));
    AddRows(3);
    const auto before = FilesOnDisk();
    struct Row {
        const char* name;
        int function;
        const char16_t* typed;
        const char16_t* problem; // the engine's own words follow a regex's
    } const table[] = {
        {"regex", RenameRegex, u"([a-z", u"正则表达式有误：([a-z（"},
        {"time template", RenameTime, u"", u"时间组合为空，请填写或选择时间组合"},
        {"code range", RenameClear, u"abc", u"自定义字码范围有误：abc（应为 最小整数-最大整数）"},
        {"name list", RenameList, u"", u"文件名列表为空，请每行填写一个新文件名"},
    };
    // Returns the one input box each rule in the table needs. The cast follows the function index,
    // and the default covers RenameList.
    const auto field = [this](int function) -> rg_QiaolunZuGeKuang1& {
        rg_QiaolunJieMianDouXieLei* panel = page.Panels[function].get();
        switch (function) {
        case RenameRegex:
            return static_cast<rg_WenJianGaiMingZhengZeLei*>(panel)->MatchField;
        case RenameTime:
            return static_cast<rg_WenJianGaiMingShiJianLei*>(panel)->TimeTemplateCombo;
        case RenameClear:
            return static_cast<rg_WenJianGaiMingQingChuLei*>(panel)->RangeField;
        default:
            return static_cast<rg_WenJianGaiMingLieBiaoLei*>(panel)->ListField;
        }
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(ClickFunctionItem(row.function));
        field(row.function).EditBox.SetText(CWString(row.typed));
        Press(page.PreviewButton);
        const CWString title = form.GetCaption();
        // The caption is the form's own title, then " - ", then the hint. The hint starts with the
        // problem text, and for the regex the engine's own words follow.
        EXPECT_EQ(title.Left(static_cast<int>(std::u16string_view(u"易名坊 - ").size())), CWString(u"易名坊 - "));
        const CWString hint = title.Mid(static_cast<int>(std::u16string_view(u"易名坊 - ").size()));
        EXPECT_EQ(hint.Left(CWString(row.problem).GetLength()), CWString(row.problem)) << hint.ToUtf8();
        // Settings that form no rule leave the list with no preview names and raise no box.
        EXPECT_FALSE(grid.HasPreviewText(0)) << "a preview without a rule shows no names";
        EXPECT_TRUE(TakeMessages().empty());

        Press(page.RenameButton);
        const auto texts = TakeMessages(MB_ICONWARNING);
        ASSERT_EQ(texts.size(), 1u);
        // The rename shows the same hint followed by one more line, and touches no file.
        EXPECT_EQ(texts[0], hint + u"\r\n没有改名任何文件。");
        EXPECT_EQ(FilesOnDisk(), before);
    }
    // A pattern that compiles takes the hint back and previews again.
    ASSERT_NO_FATAL_FAILURE(ClickFunctionItem(RenameRegex));
    // Once "f" compiles, the hint leaves the caption. With the panel's other fields as the table
    // left them, f0.txt previews as "0.txt".
    field(RenameRegex).EditBox.SetText(CWString(u"f"));
    Press(page.PreviewButton);
    EXPECT_EQ(form.GetCaption(), CWString(u"易名坊"));
    EXPECT_EQ(grid.PreviewTexts.GetRow(0), CWString(u"0.txt"));
}

TEST_F(RenamePage, AStoppedUndoKeepsTheRestForTheNextUndo) {
    AddRows(250);
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_u"; };
    Press(page.RenameButton);
    ASSERT_EQ(page.RenameLog.size(), 250u);
    TakeMessages();

    // The stop press arrives with the messages processed before record 200.
    int pumps = 0;
    SetMessagePumpForTests([&] {
        if (++pumps == 3) {
            EXPECT_EQ(page.UndoButton.GetCaption(), CWString(u"停止"));
            Press(page.UndoButton);
            EXPECT_EQ(page.UndoButton.GetCaption(), CWString(u"停止中"));
        }
    });
    Press(page.UndoButton);
    SetMessagePumpForTests({});
    auto texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    // 200 records undone plus 50 not reached make the 250 records, and none failed.
    EXPECT_EQ(texts[0], CWString(u"总共有 250 个文件要撤销改名，成功了 200 个，失败了 0 个，还有 50 个文件未参与撤销"
                                 u"（因为你停止了撤销），可继续撤销。") +
                            InFolder());
    // Newest first: records 249 to 50 went back, the oldest 50 wait in log order.
    ASSERT_EQ(page.RenameLog.size(), 50u);
    // The 50 oldest records stay in their original order, f0 to f49, for the next undo.
    EXPECT_EQ(page.RenameLog[0].OldName, CWString(u"f0.txt"));
    EXPECT_EQ(page.RenameLog[49].OldName, CWString(u"f49.txt"));
    EXPECT_EQ(page.UndoButton.GetCaption(), CWString(u"撤销"));
    // UndoStop is back to 0, so the next undo runs through instead of stopping at once.
    EXPECT_EQ(page.UndoStop, 0);
    // f50.txt is back, while f49 still has its "_u" name.
    EXPECT_EQ(FilesOnDisk().count("f50.txt"), 1u);
    EXPECT_EQ(FilesOnDisk().count("f49_u.txt"), 1u);

    // The second undo finishes the 50 records that were left.
    Press(page.UndoButton);
    texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], CWString(u"撤销改名全部成功（撤销了 50 个改名）") + InFolder());
    EXPECT_EQ(FilesOnDisk().count("f0.txt"), 1u);
    EXPECT_EQ(FilesOnDisk().size(), 250u);
}

TEST_F(RenamePage, AnUndoPressDuringARenameNeverInterleaves) {
    AddRows(30);
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_1"; };
    Press(page.RenameButton);
    TakeMessages();
    ASSERT_EQ(page.RenameLog.size(), 30u);
    // A second run, pressed "撤销" while its log is half written.
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_2"; };
    int pumps = 0;
    // At the second run's third pump, an undo press starts nothing, and the button keeps its
    // caption.
    SetMessagePumpForTests([&] {
        if (++pumps == 3) {
            Press(page.UndoButton);
            EXPECT_EQ(page.UndoButton.GetCaption(), CWString(u"撤销")) << "no undo started";
        }
    });
    Press(page.RenameButton);
    SetMessagePumpForTests({});
    TakeMessages();
    // The log now holds the second run's 30 records. The first run's records are no longer there.
    EXPECT_EQ(page.RenameLog.size(), 30u) << "every rename of the run is logged";
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(FilesOnDisk().count(NumberedName(i, "_1_2.txt")), 1u) << i;
    }
    Press(page.UndoButton);
    TakeMessages();
    // The undo takes back only the second run: f29_1_2.txt becomes f29_1.txt, and the first run's
    // "_1" stays.
    EXPECT_EQ(FilesOnDisk().count("f29_1.txt"), 1u);
    EXPECT_EQ(FilesOnDisk().size(), 30u);
}

TEST_F(RenamePage, ARenamePressDuringAnUndoNeverInterleaves) {
    AddRows(250);
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_u"; };
    Press(page.RenameButton);
    TakeMessages();
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_again"; };
    int pumps = 0;
    // The second pump presses rename and preview while the undo works.
    SetMessagePumpForTests([&] {
        if (++pumps == 2) {
            Press(page.RenameButton);
            Press(page.PreviewButton);
            EXPECT_EQ(page.RunState, 0) << "no run started";
        }
    });
    Press(page.UndoButton);
    SetMessagePumpForTests({});
    const auto texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    // Every one of the 250 records is undone, and no "_again" name appears on disk.
    EXPECT_EQ(texts[0], CWString(u"撤销改名全部成功（撤销了 250 个改名）") + InFolder());
    const auto names = FilesOnDisk();
    EXPECT_EQ(names.size(), 250u);
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(names.count(NumberedName(i, ".txt")), 1u) << i;
    }
}

TEST_F(RenamePage, ASecondPressStopsTheRenameAndLivePreviewsWaitTheirTurn) {
    AddRows(30); // a progress step of 3 rows
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_s"; };
    int pumps = 0;
    SetMessagePumpForTests([&] {
        ++pumps;
        if (pumps == 2) {
            // A live preview asked for while the run works does not start; RunState stays 1.
            page.LivePreview(); // a rule edit meanwhile: ignored while the run works
            EXPECT_EQ(page.RunState, 1);
            EXPECT_EQ(page.RenameButton.GetCaption(), CWString(u"改名")) << "the caption follows the pump";
        }
        if (pumps == 4) {
            EXPECT_EQ(page.RenameButton.GetCaption(), CWString(u"4"));
            // Pressing the preview button stops a rename just as a second press of the rename
            // button would.
            Press(page.PreviewButton); // either button stops the run
        }
    });
    Press(page.RenameButton);
    SetMessagePumpForTests({});
    // f0 to f5 were renamed before the stop took effect. f6 onward are untouched: 30 total, 6
    // renamed, 24 not reached.
    EXPECT_EQ(page.RenameLog.size(), 6u);
    const auto texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], CWString(u"已停止，总改名 30 个，成功 6 个，还有 24 个文件未参与改名（因为你停止了改名）"));
    EXPECT_EQ(FilesOnDisk().count("f5_s.txt"), 1u);
    EXPECT_EQ(FilesOnDisk().count("f6.txt"), 1u);
    EXPECT_EQ(page.RenameButton.GetCaption(), CWString(u"改名"));
    EXPECT_EQ(page.RenameButton.NormalFill, 0xFF000000u);
    EXPECT_EQ(page.RunState, 0);
    // The live preview asked for at pump 2 runs once the run ends, over the renamed list. Row 0,
    // now f0_s.txt, previews as f0_s_s.txt.
    EXPECT_EQ(grid.PreviewColumn, 0) << "the preview asked for during the run follows it";
    EXPECT_EQ(grid.PreviewTexts.GetRow(0), CWString(u"f0_s_s.txt"));
}

// The content rule works long on one file (a page of deeply nested
// elements): a stop pressed while it works, from a message the rule lets
// through, leaves that file as it is, though it was the last row.
TEST_F(RenamePage, AStopPressedWhileTheContentRuleWorksLeavesTheRow) {
    std::string html;
    // 5000 nested b elements, closed again, come before one <b>标题</b>. The parser has a long pass
    // to make before it reaches that title.
    for (int i = 0; i < 5000; ++i) {
        html += "<b>";
    }
    for (int i = 0; i < 5000; ++i) {
        html += "</b>";
    }
    html += "<b>标题</b>";
    std::ofstream(folder / "nested.html") << html;
    grid.AddRow(NativeToPath("nested.html"), -1, 0, folderText.View());
    SettingsStore.Parse(CWString(u"[文件改名·提取内容]\r\n巧纶选择夹提取方式=1\r\n\r\n"
                                 u"[文件改名·提取内容·精确标签]\r\n组合框网页标签代码.内容=b\r\n"));
    ASSERT_NO_FATAL_FAILURE(ClickFunctionItem(RenameContent));
    auto* panel = static_cast<rg_WenJianGaiMingDiQuNeiRongLei*>(page.Panels[RenameContent].get());
    // The parsed settings put the panel in ContentByTag mode.
    ASSERT_EQ(panel->CurrentMode(), ContentByTag);
    Press(page.PreviewButton);
    ASSERT_EQ(grid.PreviewTexts.GetRow(0), CWString(u"标题.html")) << "unstopped, the rule names the file";

    // The run pumps before its first row; the rule's own work (the parser's
    // pass) pumps after, once per start tag, and sees the stop where it is
    // pressed.
    int pumps = 0;
    SetMessagePumpForTests([&] {
        // The hundredth pump presses rename again, which stops the run. RunState reads 2 straight
        // after the press.
        if (++pumps == 100) {
            Press(page.RenameButton);
            EXPECT_EQ(page.RunState, 2);
        }
    });
    Press(page.RenameButton);
    SetMessagePumpForTests({});
    // Exactly 100 pumps: nothing after the stop pumps again.
    EXPECT_EQ(pumps, 100) << "the rule ends at the stop: nothing runs after it";
    EXPECT_EQ(FilesOnDisk(), std::set<std::string>{"nested.html"});
    EXPECT_TRUE(page.RenameLog.empty());
    const auto texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    // The one row counts as not reached, not as renamed or failed.
    EXPECT_EQ(texts[0], CWString(u"已停止，总改名 1 个，还有 1 个文件未参与改名（因为你停止了改名）"));
    EXPECT_EQ(page.RunState, 0);
}

// Pixels that differ between two pictures of one size.
int DifferingPixels(const rg_WeiTuDuiXiangLei& a, const rg_WeiTuDuiXiangLei& b) {
    int differing = 0;
    for (int y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y) {
        for (int x = 0; x < std::min(a.GetWidth(), b.GetWidth()); ++x) {
            differing += a.GetPixelColour(x, y) != b.GetPixelColour(x, y);
        }
    }
    return differing;
}

TEST_F(RenamePage, TheRunCountsEveryStepAndPaintsItsButtonByTime) {
    AddRows(30); // a progress step of 3 rows
    rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_p"; };
    // The test clock starts at 1000. The sleeper moves it forward by at least 1 ms per call, so
    // waits advance time without real sleeping.
    std::uint64_t now = 1000;
    SetClockForTests([&] { return now; });
    SetSleeperForTests([&](int ms) { now += static_cast<std::uint64_t>(std::max(ms, 1)); });
    rg_QiaolunAnNiu1& button = page.RenameButton;
    // What the button says and shows at each pump, by its caption then.
    std::map<std::u16string, rg_WeiTuDuiXiangLei> shown;
    SetMessagePumpForTests([&] {
        const CWString caption = button.GetCaption();
        shown.emplace(caption.ToU16(), rg_ui::GrabWindowImage(button));
        if (caption == u"4") {
            // After the picture at "4", the clock jumps one progress interval, so the step to "7"
            // comes a full interval later.
            now += kProgressIntervalMs; // the next step comes an interval later
        }
    });
    // A mouse move, press and release sent to the button's painter go through the button's own
    // click handling, instead of firing Clicked directly.
    const std::intptr_t at = MakeLParam(button.GetClientWidth() / 2, button.GetClientHeight() / 2);
    button.DisplayPainter.SendMessage(WM_MOUSEMOVE, 0, at);
    button.DisplayPainter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    button.DisplayPainter.SendMessage(WM_LBUTTONUP, 0, at);
    // The hooks are removed before any check, so they do not stay active past the click.
    SetMessagePumpForTests({});
    ResetClockAndSleeperForTests();
    EXPECT_EQ(page.RenameLog.size(), 30u);
    EXPECT_EQ(FilesOnDisk().count("f29_p.txt"), 1u);

    // Rows 1, 4 and 7 were counted at their steps; the step of row 4 came
    // within an interval of the first picture and was not painted, the one of row 7 was.
    ASSERT_EQ(shown.count(u"1"), 1u);
    ASSERT_EQ(shown.count(u"4"), 1u);
    ASSERT_EQ(shown.count(u"7"), 1u);
#ifdef RG_ARTIFACT_DIR
    fs::create_directories(RG_ARTIFACT_DIR);
    for (const char16_t* count : {u"1", u"4", u"7"}) {
        const std::vector<std::uint8_t> png = shown.at(count).ToPng();
        std::ofstream(std::string(RG_ARTIFACT_DIR) + "/rename_progress_" + CWString(count).ToUtf8() + ".png",
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
#endif
    EXPECT_EQ(DifferingPixels(shown.at(u"4"), shown.at(u"1")), 0) << "painted again within an interval";
    EXPECT_GT(DifferingPixels(shown.at(u"7"), shown.at(u"1")), 0) << "not painted after an interval";
    EXPECT_EQ(button.GetCaption(), CWString(u"改名"));
    EXPECT_EQ(button.Progress, 0);
}

TEST_F(RenamePage, AnEditDuringALivePreviewIsPreviewedToo) {
    AddRows(3);
    // The extension typed arrives with the messages the live preview
    // processes after it read the settings, before its rows.
    bool edited = false;
    // Only the first pump types "md" into the extension box.
    SetMessagePumpForTests([&] {
        if (!edited) {
            edited = true;
            page.ExtensionBox.EditBox.SetText(CWString(u"md"));
        }
    });
    page.LivePreview();
    SetMessagePumpForTests({});
    ASSERT_TRUE(edited);
    // Row 0 shows "f0.md", so the edit made during the preview is in the preview that stands at
    // the end.
    EXPECT_EQ(grid.PreviewTexts.GetRow(0), CWString(u"f0.md"));
    EXPECT_EQ(page.RunState, 0);
}

TEST_F(RenamePage, ARunPressedDuringALivePreviewRunsOnceThePreviewEnds) {
    // A press of "改名" or "预览" that arrives with the messages a live
    // preview processes (just after a read, say) is done when it ends.
    for (const int pressed : {0, 1}) {
        // Case 0 presses rename and case 1 presses preview, each during a live preview.
        SCOPED_TRACE(pressed);
        grid.ClearRows();
        for (const auto& entry : fs::directory_iterator(folder)) {
            fs::remove(entry.path());
        }
        AddRows(3);
        rule->apply = [](rg_WenJianGaiMingChuanCanLei& record) { record.NameStem += u"_p"; };
        bool pressedOnce = false;
        SetMessagePumpForTests([&] {
            // The press happens once, and only while RunState is 1, that is, while the live
            // preview is working.
            if (!pressedOnce && page.RunState == 1) {
                pressedOnce = true;
                Press(pressed == 0 ? page.RenameButton : page.PreviewButton);
            }
        });
        page.LivePreview();
        SetMessagePumpForTests({});
        ASSERT_TRUE(pressedOnce);
        // The pressed run has finished too, leaving RunState at 0.
        EXPECT_EQ(page.RunState, 0);
        TakeMessages();
        if (pressed == 0) {
            // All three files were renamed by the press that came during the preview.
            EXPECT_EQ(page.RenameLog.size(), 3u) << "the rename was dropped";
            EXPECT_EQ(FilesOnDisk().count("f2_p.txt"), 1u);
        } else {
            EXPECT_EQ(FilesOnDisk().count("f2.txt"), 1u) << "a preview renames nothing";
            EXPECT_EQ(grid.PreviewTexts.GetRow(2), CWString(u"f2_p.txt"));
            EXPECT_EQ(page.PreviewButton.NormalFill, 0xFF000000u) << "the button shows idle again";
        }
    }
}

TEST_F(RenamePage, FunctionChoiceAndFallbackToNumbering) {
    struct Row {
        const char* name;
        int index;
        int functionIndex;
        bool numberingPanel;
    } const table[] = {
        {"delete", RenameDelete, RenameDelete, false},
        {"no item", 12, -1, true},
        {"content", RenameContent, RenameContent, false},
        {"numbering", RenameNumbering, RenameNumbering, true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Choosing an index directly and calling SwitchFunction with the box as sender takes the
        // same path as a user's choice.
        page.FunctionBox.SelectIndex(row.index);
        page.SwitchFunction(&page.FunctionBox);
        EXPECT_EQ(page.Record.FunctionIndex, row.functionIndex);
        // Index 12 is not in the box. FunctionIndex becomes -1, and the numbering panel, here the
        // scripted rule, is shown.
        EXPECT_EQ(&page.GetActivePanel() == rule, row.numberingPanel);
        EXPECT_TRUE(page.GetActivePanel().HasWindow());
        EXPECT_EQ(page.PanelReady, 1);
    }
    rg_QiaolunJieMianDouXieLei* deletePanel = page.Panels[RenameDelete].get();
    ASSERT_NE(deletePanel, nullptr);
    // Each panel's Page is the page itself, seen as its RulePanelHost.
    EXPECT_EQ(deletePanel->Page, static_cast<RulePanelHost*>(&page));
    // A chosen panel is as wide as the page's client area.
    EXPECT_EQ(deletePanel->GetWidth(), page.GetClientWidth());
    EXPECT_EQ(page.Panels[RenameInsert]->HasWindow(), false) << "panels never chosen get no window";
}

TEST_F(RenamePage, AClickedFunctionIsTheOneShownAndRun) {
    AddRows(2);
    struct Row {
        const char* name;
        int first;
        int second;
    } const table[] = {
        {"插入 over 编号", RenameNumbering, RenameInsert},
        {"正则 over 替换", RenameReplace, RenameRegex},
        {"提取 over 清除", RenameClear, RenameExtract},
        {"back to 替换", RenameRegex, RenameReplace},
    };
    // A chosen panel fills the page's height above the separator line.
    const int panelHeight = page.SeparatorLine.GetTop();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        for (const int index : {row.first, row.second}) {
            ASSERT_NO_FATAL_FAILURE(ClickFunctionItem(index));
            rg_QiaolunJieMianDouXieLei& chosen = *page.Panels[index];
            EXPECT_EQ(page.FunctionBox.GetDisplayedText(), page.FunctionBox.GetItemText(index));
            EXPECT_EQ(page.Record.FunctionIndex, index);
            EXPECT_EQ(&page.GetActivePanel(), &chosen);
            EXPECT_EQ(chosen.GetHeight(), panelHeight);
            EXPECT_EQ(chosen.GetWidth(), page.GetClientWidth());
            // 0 means the picture is of the chosen panel, not of an earlier panel left showing.
            EXPECT_EQ(PixelsNotOfPanel(chosen), 0) << "the page shows another panel than " << index;
        }
    }
    // The wheel over the closed box reaches a panel first made by a click.
    page.FunctionBox.Hovered = 1;
    page.FunctionBox.SendMessage(WM_MOUSEWHEEL,
                                 static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-WHEEL_DELTA)) << 16, 0);
    EXPECT_EQ(page.Record.FunctionIndex, RenameRegex);
    EXPECT_EQ(PixelsNotOfPanel(*page.Panels[RenameRegex]), 0);
}

TEST_F(RenamePage, TheListRuleNamesOnlyTheRowsItHasAndShowsItsBoxesWhole) {
    AddRows(3);
    ASSERT_NO_FATAL_FAILURE(ClickFunctionItem(RenameList));
    auto& list = static_cast<rg_WenJianGaiMingLieBiaoLei&>(*page.Panels[RenameList]);
    // Typing into the list box alone starts a live preview. Two names cover rows 0 and 1.
    list.ListField.EditBox.SetText(CWString(u"甲\r\n乙"));
    EXPECT_EQ(grid.PreviewTexts.GetRow(0), CWString(u"甲.txt"));
    EXPECT_EQ(grid.PreviewTexts.GetRow(1), CWString(u"乙.txt"));
    EXPECT_FALSE(grid.HasPreviewText(2)) << "beyond the list the row keeps its name";

    const rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(page);
#ifdef RG_ARTIFACT_DIR
    fs::create_directories(RG_ARTIFACT_DIR);
    const std::vector<std::uint8_t> png = shot.ToPng();
    std::ofstream(std::string(RG_ARTIFACT_DIR) + "/rename_list_panel.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
#endif
    EXPECT_EQ(PixelsNotOfPanel(list), 0);
    // Both boxes end within the panel's height.
    for (const rg_QiaolunZuGeKuang1* box : {&list.ListField, &list.TemplateField}) {
        EXPECT_LE(box->GetTop() + box->GetHeight(), list.GetHeight()) << "the box ends above the button bar";
    }

    Press(page.RenameButton);
    // f2.txt gets no name from the list and is counted as not renamed.
    EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{"甲.txt", "乙.txt", "f2.txt"}));
    const auto texts = TakeMessages();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], CWString(u"完成，总改名 3 个，成功 2 个，没有改名 1 个（就是新文件名相同或为空）"));
}

TEST_F(RenamePage, PageSettingsRoundTrip) {
    page.FunctionBox.SelectIndex(RenameDelete);
    page.SwitchFunction(&page.FunctionBox);
    SetExtensionOption(CWString(u"jpg"));
    page.SelectedOnlyOption.Checked = 1;
    page.LivePreviewOption.Checked = 0;
    // With 1, the page's choices go into the store, and so do those of the panel it shows.
    page.ReadWritePageSettings(1);
    // The section is set by hand so the page's own keys can be read back.
    SettingsStore.CurrentSection = CWString(u"文件改名界面");
    // A default of -9 would show that the key is missing.
    EXPECT_EQ(SettingsStore.GetInt(CWString(u"组合框改名功能"), -9), RenameDelete);
    EXPECT_EQ(SettingsStore.GetText(CWString(u"组合框扩展名.内容")), CWString(u"jpg"));
    // Both checkboxes are stored as text values.
    EXPECT_EQ(SettingsStore.GetText(CWString(u"巧纶选中框实时预览改名")), CWString(u"假"));
    EXPECT_EQ(SettingsStore.GetText(CWString(u"巧纶选中框仅操作选择项")), CWString(u"真"));
    SettingsStore.CurrentSection = CWString(u"文件改名·删除");
    EXPECT_NE(SettingsStore.GetText(CWString(u"组合框删除"), CWString(u"missing")), CWString(u"missing"))
        << "the shown panel saved its own section";

    // A second page built on the same grid reads the saved settings when it is created.
    rg_WenJianGaiMingJieMianLei second;
    second.FileList = &grid;
    ASSERT_TRUE(second.Create(&form, 0, 150, second.DesignedWidth(), second.DesignedHeight(), 65535));
    EXPECT_EQ(second.Record.FunctionIndex, RenameDelete);
    EXPECT_EQ(second.ExtensionBox.GetDisplayedText(), CWString(u"jpg"));
    EXPECT_EQ(second.SelectedOnlyOption.Checked, 1);
    EXPECT_EQ(second.LivePreviewOption.Checked, 0);
    // The saved function's panel is given a window at creation.
    EXPECT_TRUE(second.Panels[RenameDelete]->HasWindow());
}

} // namespace
