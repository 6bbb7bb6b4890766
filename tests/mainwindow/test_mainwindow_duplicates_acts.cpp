// Acts on the rows of a duplicate read that walked the sub-folders: every
// kind of duplicate and every listing gives rows in the sub-folders that can
// be deleted, trashed, copied, moved, exported and opened as the entries the
// read listed, while a row whose entry or folder was swapped after the read
// is still refused with the reason and nothing else is touched.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/MessagePump.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "tests/mainwindow/DuplicateTestSupport.h"
#include "tests/mainwindow/FileOpsWindowTest.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using duplicate_test::Words;
using rg_ui::seams::RecordedMessageBox;

constexpr const char16_t* kNameChanged = u"这个名称已不是原来的文件";
constexpr const char16_t* kFolderChanged = u"列表读入后这个文件夹有了变化";

enum class Act { DeleteForGood, Trash, CopyTo, MoveTo, Export, Open };

struct ActCase {
    const char* name;
    Act act;
    const char16_t* op; // as the run's counts say it
    // The act holds the entry itself: one swapped at the row's name is refused.
    // Export and open hand on the row's path, once its folder is the one read.
    bool holdsEntry;
};

const ActCase kActs[] = {
    {"delete for good", Act::DeleteForGood, u"删除", true},
    {"delete to the trash", Act::Trash, u"删除", true},
    {"copy to", Act::CopyTo, u"复制", true},
    {"move to", Act::MoveTo, u"移动", true},
    {"export", Act::Export, u"导出", false},
    {"open", Act::Open, u"打开", false},
};

struct KindCase {
    const char* name;
    int member;     // of the duplicate switches
    int similarity; // "100%" first, "90%" fifth
};

const KindCase kKinds[] = {
    {"MD5", 1, 0},
    {"size", 2, 0},
    {"name", 3, 0},
    {"text", 4, 4},
};

struct ListingCase {
    const char* name;
    int index;
    int rows; // two groups of four files
};

const ListingCase kListings[] = {
    {"one of each", 0, 2},
    {"all", 1, 8},
    {"all but one", 2, 6},
};

class DuplicateActs : public FileOpsWindowTest {
protected:
    void SetUp() override {
        FileOpsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        reader_test::PrepareForReading(window);
        window.FilterPanelShown = 1;
        window.TypeCombo.SelectIndex(0);      // files
        window.WalkDepthCombo.SelectIndex(1); // every level below
    }
    void TearDown() override {
        SetMessagePumpForTests({});
        FileOpsWindowTest::TearDown();
    }

    // Under `at`: two originals in 查重/ and a copy of each in 备份1/ to 备份3/;
    // beside the tree a file and a folder to swap in after the read.
    void MakeTree(const std::string& at) const {
        const std::string alpha = Words(100, 1);
        const std::string zeta = Words(60, 2);
        for (const char* folder : {"", "/备份1", "/备份2", "/备份3"}) {
            MakeFile(at + "/查重" + folder + "/alpha.txt", alpha);
            MakeFile(at + "/查重" + folder + "/zeta.md", zeta);
        }
        MakeFile(at + "/spare.txt", "spare");
        MakeFile(at + "/elsewhere/alpha.txt", "elsewhere");
        MakeFile(at + "/elsewhere/zeta.md", "elsewhere");
        MakeFolder(at + "/out");
    }
    void ReadTree(const std::string& folder) {
        rg_ui::seams::ScriptFileDialogAnswers({{Path(folder)}});
        window.StartReadButton.Clicked.Fire(&window.StartReadButton);
    }
    void SelectAll() {
        std::vector<std::int32_t> rows;
        for (int i = 0; i < window.FileList.GetRowCount(); ++i) {
            rows.push_back(i);
        }
        window.FileList.SelectedRows.Items() = rows;
    }
    CWString RowPath(int row) const {
        return window.FileList.GetCellText(row, window.FileList.GetColumnCount() - 1) + u"/" +
               window.FileList.GetCellText(row, 0);
    }
    // Answers each conflict of a copy or a move with "自动改名" for the rest of the run.
    void RenameAtPrompts() {
        SetMessagePumpForTests([this] {
            if (window.ConflictChoice == -1 && window.TransferStopRequested == 0 &&
                !window.TargetLabel.TagText.IsEmpty()) {
                window.DontAskAgainCheck.Checked = 1;
                window.OnListButton(&window.AutoRenameButton, 0);
            }
        });
    }
    void Press(Act act) {
        switch (act) {
        case Act::DeleteForGood:
            window.OnListButtonRightClick(&window.DeleteButton);
            break;
        case Act::Trash:
            window.OnListButton(&window.DeleteButton, 0);
            break;
        case Act::CopyTo:
            window.OnListButton(&window.CopyToButton, 0);
            break;
        case Act::MoveTo:
            window.OnListButton(&window.MoveToButton, 0);
            break;
        case Act::Export:
            window.OnListButton(&window.ExportButton, 0);
            break;
        case Act::Open:
            window.OnListButton(&window.OpenButton, 0);
            break;
        }
    }
    std::vector<std::string> Trashed() const {
        const std::string files = std::string(kTrash) + "/files";
        return Exists(files) ? FileTestFolder::Names(files) : std::vector<std::string>{};
    }
};

// A tree with copies in three sub-folders, read through each kind and each
// listing; after the read 备份2/alpha.txt is swapped for another file and
// 备份3 for another folder. Every act on all rows lands on each other row,
// and refuses the swapped ones with the reason, touching nothing of them.
TEST_F(DuplicateActs, RowsInSubFoldersAreActedOnAsListedAndSwappedOnesAreRefused) {
    int index = 0;
    for (const KindCase& kind : kKinds) {
        for (const ListingCase& listing : kListings) {
            for (const ActCase& act : kActs) {
                SCOPED_TRACE(std::string(kind.name) + ", " + listing.name + ", " + act.name);
                const std::string at = "c" + std::to_string(index++);
                MakeTree(at);
                const std::string top = at + "/查重";
                reader_test::Choose(window.DuplicateSwitchGroup, kind.member);
                window.DuplicateListingCombo.SelectIndex(listing.index);
                window.SimilarityCombo.SelectIndex(kind.similarity);
                ReadTree(top);
                ASSERT_EQ(window.FileList.GetRowCount(), listing.rows);

                // The swaps, after the read: another file renamed to a listed
                // name, another folder to a listed folder's name.
                const CWString swappedEntry = Path(top + "/备份2/alpha.txt");
                if (act.holdsEntry) {
                    fs::rename(Native(top + "/备份2/alpha.txt"), Native(at + "/aside.txt"));
                    fs::rename(Native(at + "/spare.txt"), Native(top + "/备份2/alpha.txt"));
                }
                fs::rename(Native(top + "/备份3"), Native(at + "/备份3.aside"));
                fs::rename(Native(at + "/elsewhere"), Native(top + "/备份3"));

                // What each row should come to.
                std::vector<CWString> landed;
                std::vector<CWString> refused;
                std::vector<const char16_t*> reasons;
                bool subFolderLanded = false;
                for (int row = 0; row < window.FileList.GetRowCount(); ++row) {
                    const CWString path = RowPath(row);
                    if (path.StartsWith(Path(top + "/备份3/").View())) {
                        refused.push_back(path);
                        reasons.push_back(kFolderChanged);
                    } else if (act.holdsEntry && path == swappedEntry) {
                        refused.push_back(path);
                        reasons.push_back(kNameChanged);
                    } else {
                        landed.push_back(path);
                        subFolderLanded = subFolderLanded || path.StartsWith(Path(top + "/备份").View());
                    }
                }
                // Each listing but "one of each" lists copies in the sub-folders.
                EXPECT_TRUE(subFolderLanded || listing.index == 0);

                SelectAll();
                const std::size_t trashedBefore = Trashed().size();
                rg_ui::seams::TakeRecordedMessageBoxes();
                rg_ui::seams::TakeRecordedOpenerCalls();
                shownItems.clear();
                rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
                rg_ui::seams::ScriptFileDialogAnswers({{Path(at + "/out")}});
                RenameAtPrompts();
                Press(act.act);
                SetMessagePumpForTests({});

                CWString counts = u"共 " + CWString().AppendInt(listing.rows) + u" 个文件，" + act.op + u"成功了 " +
                                  CWString().AppendInt(static_cast<int>(landed.size())) + u" 个。";
                EXPECT_TRUE(window.GetCaption().Contains(counts.View())) << window.GetCaption().ToUtf8();
                const std::vector<RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
                const CWString summary = boxes.empty() ? CWString() : boxes.back().Text;
                for (std::size_t k = 0; k < refused.size(); ++k) {
                    const CWString line = refused[k] + u"：" + reasons[k];
                    EXPECT_TRUE(summary.Contains(line.View())) << summary.ToUtf8();
                }
                for (const CWString& path : landed) {
                    EXPECT_FALSE(summary.Contains(path.View())) << summary.ToUtf8();
                }

                // Each landed row's entry went where its act takes it.
                const bool gone = act.act == Act::DeleteForGood || act.act == Act::Trash || act.act == Act::MoveTo;
                for (const CWString& path : landed) {
                    EXPECT_EQ(PathExists(path), !gone) << path.ToUtf8();
                }
                const std::size_t taken = act.act == Act::Trash ? Trashed().size() - trashedBefore
                                          : act.act == Act::CopyTo || act.act == Act::MoveTo
                                              ? FileTestFolder::Names(at + "/out").size()
                                              : landed.size();
                EXPECT_EQ(taken, landed.size());
                if (act.act == Act::Export) {
                    ASSERT_EQ(shownItems.size(), 1u);
                    std::string expected = "\xEF\xBB\xBF";
                    for (const CWString& path : landed) {
                        expected += (expected.size() > 3 ? "\r\n" : "") + path.ToUtf8();
                    }
                    std::ifstream in(PathToNative(shownItems[0].at(0)), std::ios::binary);
                    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
                }
                if (act.act == Act::Open) {
                    std::vector<CWString> opened;
                    for (const rg_ui::seams::RecordedOpen& call : rg_ui::seams::TakeRecordedOpenerCalls()) {
                        opened.push_back(call.File);
                    }
                    EXPECT_EQ(opened, landed);
                }
                if (act.act == Act::Trash) {
                    for (const std::string& name : Trashed()) {
                        EXPECT_NE(ReadTrashed(name), "spare") << name;
                        EXPECT_NE(ReadTrashed(name), "elsewhere") << name;
                    }
                }

                // The swapped-in entries and the entries swapped aside are as they were.
                if (act.holdsEntry) {
                    EXPECT_EQ(Read(top + "/备份2/alpha.txt"), "spare");
                    EXPECT_EQ(Read(at + "/aside.txt"), Words(100, 1));
                }
                EXPECT_EQ(Read(top + "/备份3/alpha.txt"), "elsewhere");
                EXPECT_EQ(Read(top + "/备份3/zeta.md"), "elsewhere");
                EXPECT_EQ(Read(at + "/备份3.aside/alpha.txt"), Words(100, 1));
                EXPECT_EQ(Read(at + "/备份3.aside/zeta.md"), Words(60, 2));
                if (act.act != Act::CopyTo && act.act != Act::MoveTo) {
                    EXPECT_EQ(FileTestFolder::Names(at + "/out"), std::vector<std::string>{});
                }
            }
        }
    }
}

} // namespace
