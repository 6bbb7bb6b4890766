// What the main window shows matches what happened, driven the way a user
// drives it (presses and releases at the controls, keys into their boxes):
// in-place renames say their outcome, a missing folder typed into the path
// box changes nothing while a link to a folder typed there is read as that
// folder, a date that does not exist refuses the read, the
// paste button fills "关键文字", a stopped read says so, the path box
// follows a rename of its folder in the tree, and rows follow files that
// classification, gathering and moves moved, as the files moved, whatever
// road led to the folder they went to, the list shows no new names once the
// rename panel is closed, and a row shows the size and time a notepad save
// gave its file; the folder browser's choice is read whatever the path box
// holds, a typed folder is held from the box's check to its read and not
// after, another folder put at its path after the check is not read, and a
// row saved by the notepad is still its entry for a delete.

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/MessagePump.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/FileHelpers.h"
#include "mainwindow/detail/ReaderRowTexts.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "notepad/rg_JiShiBenWenDang.h"
#include "notepad/rg_QiaolunHuoHuaBianJiKuang1.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/support/ImageChecks.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;
constexpr int kDeadlineMs = 10000;

std::function<void()> g_pumpAction;
void PumpWithAction() {
    SetMessagePumpForTests({});
    if (g_pumpAction) {
        g_pumpAction();
    }
    PumpMessages();
    SetMessagePumpForTests(PumpWithAction);
}

class ShownOutcomes : public mainwindow_test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        fs::create_directories(Data());
        OpenWindow();
        MainWindowPointer = window.get();
        reader_test::PrepareForReading(*window);
        rg_ui::seams::TakeRecordedMessageBoxes();
    }
    void TearDown() override {
        SetMessagePumpForTests({});
        g_pumpAction = nullptr;
        MainWindowTest::TearDown();
    }

    fs::path Data() const { return base / "data"; }
    CWString PathOf(const fs::path& p) const { return NativeToPath(p.string()); }
    void File(const std::string& relative, const std::string& bytes = "x") {
        const fs::path p = Data() / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    Names ListedNames() {
        Names names;
        for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
            names.insert(window->FileList.GetCellText(r, 0).ToUtf8());
        }
        return names;
    }
    std::vector<CWString> Messages() {
        std::vector<CWString> texts;
        for (const auto& box : rg_ui::seams::TakeRecordedMessageBoxes()) {
            texts.push_back(box.Text);
        }
        return texts;
    }
    CWString Title() { return window->GetCaption(); }

    // A press and release in the middle of a button, as the mouse gives them.
    static void Click(rg_QiaolunAnNiu1& button) {
        const std::intptr_t at = MakeLParam(button.GetWidth() / 2, button.GetHeight() / 2);
        button.DisplayPainter.SendMessage(WM_MOUSEMOVE, 0, at);
        button.DisplayPainter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        button.DisplayPainter.SendMessage(WM_LBUTTONUP, 0, at);
    }
    // The same with the right button.
    static void RightClick(rg_QiaolunAnNiu1& button) {
        const std::intptr_t at = MakeLParam(button.GetWidth() / 2, button.GetHeight() / 2);
        button.DisplayPainter.SendMessage(WM_MOUSEMOVE, 0, at);
        button.DisplayPainter.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
        button.DisplayPainter.SendMessage(WM_RBUTTONUP, 0, at);
    }
    static void Key(CWinControl& target, int key) {
        target.SendMessage(WM_KEYDOWN, static_cast<std::uintptr_t>(key), 0);
    }
    // The read button with the filter panel shown; the chooser answers `folder`.
    void ReadWithPanel(const fs::path& folder) {
        window->FilterPanelShown = 1;
        rg_ui::seams::ScriptFileDialogAnswers({{PathOf(folder)}});
        Click(window->StartReadButton);
    }
    // Directory mode: the tree at `folder`, read with "读入".
    void ReadInTree(const fs::path& folder) {
        window->FilterPanelShown = 0;
        ASSERT_TRUE(window->DirectoryTree.HasWindow());
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return window->DirectoryTree.IsFilled == 1; }, kDeadlineMs));
        ASSERT_GE(window->DirectoryTree.GoToPath(PathOf(folder)), 0);
        Click(window->PathReadButton);
        ASSERT_TRUE(WaitWithMessagesUntil(
            [&] { return window->ReadsStarted > 0 && window->StartReadButton.GetCaption() == u"开始读入"; },
            kDeadlineMs));
    }
    // Types the text into the path box's editor and presses Enter.
    void TypeIntoPathBox(const CWString& text) {
        rg_QiaolunLuJingKuang& box = window->PathBox;
        // A right press at the box's right end opens the editor, on the
        // last segment as past it: a long path fills the box to its end.
        const int x = box.ViewPainter.GetWidth() - 5;
        const int y = box.ViewPainter.GetHeight() / 2;
        box.ViewPainter.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y));
        box.ViewPainter.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(x, y));
        box.ViewPainter.SendMessage(WM_RBUTTONUP, 0, MakeLParam(x, y));
        ASSERT_TRUE(box.IsEditing());
        box.Editor.SetText(text);
        Key(box.Editor, VK_RETURN);
    }
    // The folder column of every row.
    std::set<CWString> RowFolders() {
        std::set<CWString> folders;
        for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
            folders.insert(window->FileList.GetCellText(r, 4));
        }
        return folders;
    }
    void SaveShot(const std::string& name) {
        const rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(*window);
        ASSERT_GT(shot.GetWidth(), 0);
        SaveArtifactPng(shot, name);
    }
};

TEST_F(ShownOutcomes, InPlaceRenameSaysWhyItFailedAndTheNextOutcomeReplacesTheHint) {
    File("d/a.txt", "A");
    File("d/b.txt", "B");
    rg_QiaolunChaoLieKuang1& list = window->FileList;
    list.AddRow(CWString(u"a.txt"), 0, 1, u"1 B", u"", u"", PathOf(Data() / "d").View());
    // Select the row's name cell, then F2 and the new name with Enter.
    const auto renameTo = [&](const CWString& name) {
        const int y = list.RowPitch() / 2;
        list.RowsEventSurface.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(40, y));
        list.RowsEventSurface.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(40, y));
        list.RowsEventSurface.SendMessage(WM_LBUTTONUP, 0, MakeLParam(40, y));
        Key(list.RowsEventSurface, 0x71);
        ASSERT_TRUE(list.IsEditing());
        list.EditBox.SetText(name);
        Key(list.EditBox, VK_RETURN);
    };
    const CWString longName = CWString(std::u16string(296, u'长')) + u".txt";
    struct Row {
        const char* name;
        CWString typed;
        const char16_t* reason;
    };
    const Row refused[] = {
        {"taken name", CWString(u"b.txt"), u"同名的文件或文件夹已存在"},
        {"300 characters", longName, u"名称无效"},
        {"a tab", CWString(u"a\tb.txt"), u"名称无效"},
        {"a DEL", CWString(u"a\x7F" u"b.txt"), u"名称无效"},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        renameTo(row.typed);
        const CWString what = u"a.txt → " + VisibleName(row.typed);
        EXPECT_EQ(Messages(), (std::vector<CWString>{u"改名失败：" + what + u"\r\n" + row.reason}));
        EXPECT_NE(Title().Find(u"改名失败：" + what + u"（" + row.reason + u"）"), -1) << Title().ToUtf8();
        EXPECT_EQ(list.GetCellText(0, 0), u"a.txt");
        EXPECT_EQ(mainwindow_test::ReadBytes(Data() / "d/a.txt"), "A");
        EXPECT_EQ(mainwindow_test::ReadBytes(Data() / "d/b.txt"), "B");
    }
    // A rename that works replaces the old failure in the title.
    renameTo(CWString(u"c.txt"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(list.GetCellText(0, 0), u"c.txt");
    EXPECT_EQ(mainwindow_test::ReadBytes(Data() / "d/c.txt"), "A");
    EXPECT_EQ(Title().Find(u"改名失败"), -1) << Title().ToUtf8();
    EXPECT_NE(Title().Find(u"改名成功：a.txt → c.txt"), -1) << Title().ToUtf8();

    // A name that already holds a control character renames to a clean one.
    File("d/x\ty.txt", "X");
    list.SetCellText(0, 0, CWString(u"x\ty.txt"));
    renameTo(CWString(u"xy.txt"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(list.GetCellText(0, 0), u"xy.txt");
    EXPECT_EQ(mainwindow_test::ReadBytes(Data() / "d/xy.txt"), "X");
    EXPECT_NE(Title().Find(u"改名成功：x〈U+0009〉y.txt → xy.txt"), -1) << Title().ToUtf8();
}

TEST_F(ShownOutcomes, AMissingFolderTypedIntoThePathBoxChangesNothing) {
    File("one/a.txt");
    File("one/b.txt");
    File("two/c.txt");
    ReadInTree(Data() / "one");
    ASSERT_EQ(ListedNames(), (Names{"a.txt", "b.txt"}));
    const CWString shownPath = window->PathBox.GetPath();
    ASSERT_EQ(shownPath, PathOf(Data() / "one"));
    const int readsBefore = window->ReadsStarted;

    rg_QiaolunLuJingKuang& box = window->PathBox;
    struct Row {
        const char* name;
        CWString typed;
        const char16_t* hint;
    };
    const Row refused[] = {
        {"missing folder", PathOf(Data() / "gone"), u"文件夹不存在："},
        {"a file", PathOf(Data() / "two/c.txt"), u"请选择文件夹，而不是文件："},
        {"relative path", CWString(u"two"), u"文件夹不存在："},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        TypeIntoPathBox(row.typed);
        WaitWithMessagesUntil([] { return false; }, 100);
        EXPECT_NE(Title().Find(row.hint + row.typed), -1) << Title().ToUtf8();
        EXPECT_EQ(box.GetPath(), shownPath);
        EXPECT_EQ(window->TreeSelectedPath(), shownPath);
        EXPECT_EQ(window->ReadsStarted, readsBefore) << "nothing is read";
        EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.txt"}));
    }
    SaveShot("mainwindow_path_box_missing_folder");
    // A folder that is there is gone to and read.
    TypeIntoPathBox(PathOf(Data() / "two") + u"/");
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"c.txt"}; }, kDeadlineMs));
    EXPECT_EQ(box.GetPath(), PathOf(Data() / "two"));
}

// A link of the user's own typed as the chosen folder is the user's choice:
// the folder it names is read, under the name typed; so is a hidden folder,
// which the tree does not list either. Another user's link may lead to any
// of the user's folders: it is refused. A typed path that cannot be read
// says why, and the box and the list stay with the folder they showed.
TEST_F(ShownOutcomes, AFolderTypedIntoThePathBoxIsReadThroughALinkOrSaysWhyNot) {
    File("one/a.txt");
    File("one/b.txt");
    File("相机卡/c.jpg");
    File("locked/d.txt");
    fs::create_symlink(Data() / "相机卡", Data() / "卡链接");
    fs::create_symlink(Data() / "相机卡", Data() / "他的链接");
    fs::create_symlink(Data() / "one/a.txt", Data() / "文件链接");
    fs::create_symlink(Data() / "gone", Data() / "断链接");
    if (geteuid() == 0) {
        ASSERT_EQ(lchown((Data() / "他的链接").c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
    }
    // An ordinary user passes through to the data; locked/ lets nobody in.
    for (const fs::path& folder : {base, Data()}) {
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }
    ASSERT_EQ(chmod((Data() / "locked").c_str(), 0), 0);
    ReadInTree(Data() / "one");
    ASSERT_EQ(ListedNames(), (Names{"a.txt", "b.txt"}));
    const CWString shownPath = window->PathBox.GetPath();

    struct Refused {
        const char* name;
        const char* typed;
        CWString hint;
    };
    std::vector<Refused> refused = {
        {"a link to a file", "文件链接", u"请选择文件夹，而不是文件："},
        {"a missing path", "gone", u"文件夹不存在："},
        {"a link to nothing", "断链接", u"文件夹不存在："},
        {"a folder without permission", "locked", u"无法读入文件夹："},
    };
    // Run as root the test could give the link to the other user.
    const bool othersLink = geteuid() == 0;
    if (othersLink) {
        refused.push_back({"another user's link", "他的链接", u"无法读入文件夹："});
    }
    for (const Refused& row : refused) {
        SCOPED_TRACE(row.name);
        const int readsBefore = window->ReadsStarted;
        const CWString typed = PathOf(Data() / row.typed);
        {
            Unprivileged user;
            TypeIntoPathBox(typed);
            WaitWithMessagesUntil([] { return false; }, 100);
        }
        EXPECT_NE(Title().Find(row.hint + typed), -1) << Title().ToUtf8();
        EXPECT_EQ(window->PathBox.GetPath(), shownPath);
        EXPECT_EQ(window->ReadsStarted, readsBefore) << "nothing is read";
        EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.txt"}));
        EXPECT_EQ(RowFolders(), std::set<CWString>{shownPath});
    }
    EXPECT_NE(Title().Find(othersLink ? u"（路径中的符号链接属于其他用户：" + PathOf(Data() / "他的链接") + u"）"
                                      : FileFailureReason({FileStatus::AccessDenied, EACCES})),
              -1)
        << Title().ToUtf8();
    ASSERT_EQ(chmod((Data() / "locked").c_str(), 0755), 0);

    // Folders the tree has no node for, read as typed; the tree stays where it was.
    struct Read {
        const char* typed;
        const char* folder; // the folder it names
    };
    std::vector<Read> read = {{"卡链接", "相机卡"}, {".隐藏", ".隐藏"}};
    if (!othersLink) {
        read.insert(read.begin() + 1, {"他的链接", "相机卡"}); // the user's own after all
    }
    File(".隐藏/c.jpg");
    fs::path inTree = Data() / "one";
    Names inTreeNames = {"a.txt", "b.txt"};
    int chosenCount = 0;
    for (const Read& row : read) {
        SCOPED_TRACE(row.typed);
        const CWString typed = PathOf(Data() / row.typed);
        TypeIntoPathBox(typed);
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"c.jpg"}; }, kDeadlineMs))
            << Title().ToUtf8();
        EXPECT_EQ(window->PathBox.GetPath(), typed);
        EXPECT_EQ(RowFolders(), std::set<CWString>{typed});
        // "读入" reads the folder the box shows again.
        File(std::string(row.folder) + "/e.jpg");
        Click(window->PathReadButton);
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"c.jpg", "e.jpg"}; }, kDeadlineMs));
        EXPECT_EQ(RowFolders(), std::set<CWString>{typed});
        fs::remove(Data() / row.folder / "e.jpg");
        // A tick in the tree reads the tree's folder, and the box shows it.
        rg_QiaolunShuXingKuang& tree = window->DirectoryTree.TreeBox;
        tree.CheckChanged.Fire(&tree, tree.GetCurrentNode());
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == inTreeNames; }, kDeadlineMs));
        EXPECT_EQ(window->PathBox.GetPath(), PathOf(inTree));
        // Typed again, then a folder chosen in the tree is read as the tree shows it.
        TypeIntoPathBox(typed);
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"c.jpg"}; }, kDeadlineMs));
        inTree = Data() / ("t" + std::to_string(++chosenCount));
        inTreeNames = {"f.txt"};
        File(inTree.filename().string() + "/f.txt");
        ReadInTree(inTree);
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == inTreeNames; }, kDeadlineMs));
        EXPECT_EQ(window->PathBox.GetPath(), PathOf(inTree));
        EXPECT_EQ(RowFolders(), std::set<CWString>{PathOf(inTree)});
    }
}

TEST_F(ShownOutcomes, ADateThatDoesNotExistRefusesTheReadNamingItsField) {
    File("a.txt");
    File("b.txt");
    ReadWithPanel(Data());
    ASSERT_EQ(ListedNames(), (Names{"a.txt", "b.txt"}));
    File("c.txt");
    reader_test::Choose(window->TimeSwitchGroup, 2);
    // Typed over the full date of "开始": Right, Right to the day, then 0 0.
    rg_QiaolunZuGeKuang1& start = window->StartTimeCombo;
    start.EditBox.SetText(CWString(u"2012/12/21 15:31:10"));
    start.EditBox.SetFocus();
    start.EditBox.SetSelection(0, 0);
    for (int key : {int(VK_RIGHT), int(VK_RIGHT), int('0'), int('0')}) {
        Key(start.EditBox, key);
    }
    ASSERT_EQ(start.GetDisplayedText(), u"2012/12/00 15:31:10");
    ReadWithPanel(Data());
    EXPECT_EQ(Messages(), (std::vector<CWString>{u"时间筛选的“开始”不是有效的日期或时间：2012/12/00 15:31:10"}));
    EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.txt"})) << "the list stays as it was";
    EXPECT_EQ(window->StartReadButton.GetCaption(), u"开始读入");

    // Days past the month's end, hours past 23 and texts that read as no
    // date are refused too, for either field; real dates read.
    struct Row {
        const char* name;
        const char16_t* from;
        const char16_t* to;
        const char16_t* message; // empty: the read runs
    };
    const Row rows[] = {
        {"29 February of a common year", u"2023/02/29", u"", u"时间筛选的“开始”不是有效的日期或时间：2023/02/29"},
        {"hour 24", u"2012/12/21", u"2030/01/01 24:00:00",
         u"时间筛选的“结束”不是有效的日期或时间：2030/01/01 24:00:00"},
        {"not a date", u"明天", u"", u"时间筛选的“开始”不是有效的日期或时间：明天"},
        {"29 February of a leap year", u"2024/02/29", u"", nullptr},
        {"time of day only", u"00:00:00", u"23:59:59", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start.EditBox.SetText(CWString(row.from));
        window->EndTimeCombo.EditBox.SetText(CWString(row.to));
        ReadWithPanel(Data());
        if (row.message) {
            EXPECT_EQ(Messages(), (std::vector<CWString>{CWString(row.message)}));
            EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.txt"}));
        } else {
            EXPECT_TRUE(Messages().empty());
            EXPECT_EQ(ListedNames(), (Names{"a.txt", "b.txt", "c.txt"}));
        }
    }
}

// The dates are checked before the folder browser opens: a refused read
// never asks for a folder, and the notice is the only thing shown.
TEST_F(ShownOutcomes, AnImpossibleDateIsRefusedBeforeTheFolderBrowserOpens) {
    File("a.txt");
    reader_test::Choose(window->TimeSwitchGroup, 2);
    struct Row {
        const char* name;
        const char16_t* from;
        const char16_t* to;
        const char16_t* message;
    };
    const Row rows[] = {
        {"a day past the month's end", u"2012/12/00 15:31:10", u"",
         u"时间筛选的“开始”不是有效的日期或时间：2012/12/00 15:31:10"},
        {"29 February of a common year", u"2024/01/01", u"2023/02/29",
         u"时间筛选的“结束”不是有效的日期或时间：2023/02/29"},
        {"the bounds the wrong way round", u"2024/03/01 00:00:00", u"2020/01/01 00:00:00",
         u"开始时间不能大于结束时间！"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window->StartTimeCombo.EditBox.SetText(CWString(row.from));
        window->EndTimeCombo.EditBox.SetText(CWString(row.to));
        rg_ui::seams::TakeRecordedFileDialogs();
        ReadWithPanel(Data());
        EXPECT_EQ(Messages(), (std::vector<CWString>{CWString(row.message)}));
        EXPECT_TRUE(rg_ui::seams::TakeRecordedFileDialogs().empty()) << "the folder browser opened";
        EXPECT_EQ(window->ReadsStarted, 0);
        EXPECT_EQ(window->StartReadButton.GetCaption(), u"开始读入");
    }
    // Real dates: the browser opens once and the read runs.
    window->StartTimeCombo.EditBox.SetText(CWString(u"2000/01/01 00:00:00"));
    window->EndTimeCombo.EditBox.SetText(CWString());
    ReadWithPanel(Data());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(rg_ui::seams::TakeRecordedFileDialogs().size(), 1u);
    EXPECT_EQ(ListedNames(), (Names{"a.txt"}));
}

TEST_F(ShownOutcomes, ThePasteButtonPutsTheClipboardTextIntoTheKeywords) {
    window->FilterPanelShown = 1;
    window->LayoutPanels();
    for (const char16_t* text : {u"外星人", u"第一行\r\n第二行"}) {
        ASSERT_TRUE(rg_ui::SetClipboardText(CWString(text)));
        Click(window->PasteButton);
        EXPECT_EQ(window->KeywordsCombo.GetDisplayedText(), text);
    }
}

TEST_F(ShownOutcomes, AStoppedReadSaysItStoppedAndHowFarItGot) {
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < 20; ++i) {
            File("f" + std::to_string(f) + "/x" + std::to_string(i));
        }
    }
    window->WalkDepthCombo.SelectIndex(1);
    bool pressed = false;
    g_pumpAction = [&] {
        if (!pressed && window->FileList.GetRowCount() > 0) {
            pressed = true;
            Click(window->StartReadButton);
        }
    };
    SetMessagePumpForTests(PumpWithAction);
    ReadWithPanel(Data());
    SetMessagePumpForTests({});
    ASSERT_TRUE(pressed);
    const int rows = window->FileList.GetRowCount();
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 80);
    const CWString folder = window->FileList.GetCellText(rows - 1, 4);
    CWString expected(u"读入已停止，列表不完整：已列出 ");
    expected.AppendInt(rows);
    expected += u" 个，停在 " + folder + u"。耗时 ";
    EXPECT_NE(Title().Find(expected), -1) << Title().ToUtf8();
    EXPECT_EQ(Title().Find(u"读入结束"), -1) << Title().ToUtf8();

    // A read that runs to its end still says so.
    ReadWithPanel(Data());
    EXPECT_EQ(window->FileList.GetRowCount(), 80);
    EXPECT_NE(Title().Find(u"读入结束。耗时 "), -1) << Title().ToUtf8();
}

TEST_F(ShownOutcomes, ThePathBoxFollowsARenameOfItsFolderInTheTree) {
    File("old/inner/a.txt");
    ReadInTree(Data() / "old/inner");
    rg_QiaolunShuXingKuang& box = window->DirectoryTree.TreeBox;
    struct Row {
        const char* name;
        fs::path select;       // the folder selected and renamed with F2
        const char16_t* typed; // its new name
        fs::path renamed;
    };
    const Row rows[] = {
        {"a folder without listed sub-folders", Data() / "old/inner", u"inner2", Data() / "old/inner2"},
        {"a folder with a listed sub-folder", Data() / "old", u"new", Data() / "new"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_GE(window->DirectoryTree.GoToPath(PathOf(row.select)), 0);
        ASSERT_EQ(window->PathBox.GetPath(), PathOf(row.select));
        Key(box.Canvas, 0x71);
        ASSERT_TRUE(box.LabelEditBox.IsVisible());
        box.LabelEditBox.SetText(CWString(row.typed));
        Key(box.LabelEditBox, VK_RETURN);
        EXPECT_TRUE(fs::is_directory(row.renamed));
        EXPECT_EQ(window->TreeSelectedPath(), PathOf(row.renamed));
        EXPECT_EQ(window->PathBox.GetPath(), PathOf(row.renamed));
    }
    // The sub-folder's node went along with the folder above it.
    ASSERT_GE(window->DirectoryTree.GoToPath(PathOf(Data() / "new/inner2")), 0);
    EXPECT_EQ(window->PathBox.GetPath(), PathOf(Data() / "new/inner2"));
}

TEST_F(ShownOutcomes, ThePathBoxFollowsItsFolderRenamedOrMovedFromTheList) {
    File("one/inner/a.txt");
    fs::create_directories(Data() / "elsewhere");
    ReadInTree(Data() / "one/inner");
    rg_QiaolunChaoLieKuang1& list = window->FileList;
    list.ClearRows();
    list.AddRow(CWString(u"one"), 1, 0, u"", u"", u"", PathOf(Data()).View());
    // The folder holding the shown one, renamed in place (F2, a name, Enter).
    list.RowsEventSurface.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(40, list.RowPitch() / 2));
    list.RowsEventSurface.SendMessage(WM_LBUTTONUP, 0, MakeLParam(40, list.RowPitch() / 2));
    Key(list.RowsEventSurface, 0x71);
    ASSERT_TRUE(list.IsEditing());
    list.EditBox.SetText(CWString(u"uno"));
    Key(list.EditBox, VK_RETURN);
    ASSERT_TRUE(fs::is_directory(Data() / "uno/inner"));
    EXPECT_EQ(window->PathBox.GetPath(), PathOf(Data() / "uno/inner"));
    EXPECT_EQ(window->TreeSelectedPath(), PathOf(Data() / "uno/inner"));
    // Then moved with "移动到" (the row is still selected).
    rg_ui::seams::ScriptFileDialogAnswers({{PathOf(Data() / "elsewhere")}});
    Click(window->MoveToButton);
    ASSERT_TRUE(fs::is_directory(Data() / "elsewhere/uno/inner"));
    EXPECT_EQ(window->PathBox.GetPath(), PathOf(Data() / "elsewhere/uno/inner"));
}

TEST_F(ShownOutcomes, RowsFollowFilesThatClassificationAndGatheringMoved) {
    File("d/a.txt");
    File("d/b.txt");
    File("e/keep.txt");
    File("g/sub1/x.txt");
    File("g/sub2/deeper/y.txt");
    rg_QiaolunChaoLieKuang1& list = window->FileList;
    for (const char* path : {"d/a.txt", "d/b.txt", "e/keep.txt", "g/sub1/x.txt", "g/sub2/deeper/y.txt"}) {
        const fs::path p = Data() / path;
        list.AddRow(PathOf(p.filename()), 0, 1, u"1 B", u"", u"", PathOf(p.parent_path()).View());
    }
    const auto rowPaths = [&] {
        std::vector<std::string> paths;
        for (int r = 0; r < list.GetRowCount(); ++r) {
            paths.push_back(
                fs::relative(fs::path(list.GetCellText(r, 4).ToUtf8()) / list.GetCellText(r, 0).ToUtf8(), Data())
                    .string());
        }
        return paths;
    };

    // 文件归类 from the list: a.txt and b.txt are moved into "out" (the
    // list's other files too; keep.txt is made unmovable by a taken name).
    File("out/keep.txt", "taken");
    Click(window->Banner.ToolButtons[1]);
    rg_WenJianGuiLeiChuangKouLei& classify = window->ClassifyWindow;
    ASSERT_TRUE(classify.HasWindow());
    classify.UseFolderCheck.Checked = 0;
    classify.SimulateCheck.Checked = 0;
    classify.TemplateCombo.SelectByText(PathOf(Data() / "out") + u"/[文件名]");
    SetMessagePumpForTests([] {
        rg_QiaolunShuRuKuangLei& summary = GetProgramInputBox();
        if (summary.HasWindow()) {
            summary.DestroyWnd();
        }
    });
    Click(classify.MoveRunButton);
    SetMessagePumpForTests({});
    ASSERT_TRUE(fs::exists(Data() / "out/a.txt"));
    ASSERT_TRUE(fs::exists(Data() / "out/keep (1).txt"));
    EXPECT_EQ(rowPaths(),
              (std::vector<std::string>{"out/a.txt", "out/b.txt", "out/keep (1).txt", "out/x.txt", "out/y.txt"}));

    // 一键归父 into "g": what its sub-folders hold comes up to it.
    File("g/sub1/x.txt");
    File("g/sub2/deeper/y.txt");
    list.ClearRows();
    for (const char* path : {"g/sub1/x.txt", "g/sub2/deeper/y.txt", "out/a.txt"}) {
        const fs::path p = Data() / path;
        list.AddRow(PathOf(p.filename()), 0, 1, u"1 B", u"", u"", PathOf(p.parent_path()).View());
    }
    rg_ui::seams::ScriptFileDialogAnswers({{PathOf(Data() / "g")}});
    Click(window->Banner.ToolButtons[2]);
    ASSERT_TRUE(fs::exists(Data() / "g/y.txt"));
    EXPECT_EQ(rowPaths(), (std::vector<std::string>{"g/x.txt", "g/y.txt", "out/a.txt"}));

    // Then from a read of a folder with its sub-folders, each case in a
    // folder of its own: read/a.txt and read/b.txt go where the folder they
    // are put in is reached through the user's own link below the read
    // folder (read/sorted, to elsewhere/sorted) or below a folder an act put
    // rows in before (out/link), or is the read folder itself by another
    // road (alias, a link to read). The moved rows are the files the act
    // moved: the next act takes a.txt, and refuses b.txt, whose name another
    // file took since.
    window->WalkDepthCombo.SelectIndex(1); // 所有子目录
    window->PatternCombo.SelectIndex(1);   // *.txt, never the links
    const auto classifyBy = [&](const CWString& pattern) {
        classify.TemplateCombo.SelectByText(pattern);
        SetMessagePumpForTests([] {
            rg_QiaolunShuRuKuangLei& summary = GetProgramInputBox();
            if (summary.HasWindow()) {
                summary.DestroyWnd();
            }
        });
        Click(classify.MoveRunButton);
        SetMessagePumpForTests({});
        EXPECT_EQ(classify.ClassifiedCount, 2);
    };
    const auto selectAll = [&] {
        list.SelectedRows.Items().clear();
        for (int r = 0; r < list.GetRowCount(); ++r) {
            list.SelectedRows.Items().push_back(r);
        }
    };
    const auto moveTo = [&](const fs::path& folder) {
        selectAll();
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        rg_ui::seams::ScriptFileDialogAnswers({{PathOf(folder)}});
        Click(window->MoveToButton);
        EXPECT_TRUE(Title().Contains(u"共 2 个文件，移动成功了 2 个。")) << Title().ToUtf8();
    };
    const auto gatherInto = [&](const fs::path& folder) {
        rg_ui::seams::ScriptFileDialogAnswers({{PathOf(folder)}});
        Click(window->Banner.ToolButtons[2]);
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& at)> acts;
        std::vector<std::string> moved; // the rows after, below the case's folder
        bool deleteNext;                // else 移动到 final/
    };
    const CWString byExtension(u"[父路径]/sorted/[扩展名]/[文件名]");
    const Case cases[] = {
        {"文件归类 through the user's link below the read folder",
         [&](const fs::path&) { classifyBy(byExtension); },
         {"read/sorted/txt/a.txt", "read/sorted/txt/b.txt"},
         true},
        {"文件归类, then 一键归父 into the user's link below the read folder",
         [&](const fs::path& at) {
             classifyBy(byExtension);
             gatherInto(at / "read/sorted");
         },
         {"read/sorted/a.txt", "read/sorted/b.txt"},
         false},
        {"移动到 the user's link below the read folder",
         [&](const fs::path& at) { moveTo(at / "read/sorted"); },
         {"read/sorted/a.txt", "read/sorted/b.txt"},
         true},
        {"移动到 a folder, then to the user's link below it",
         [&](const fs::path& at) {
             moveTo(at / "out");
             moveTo(at / "out/link");
         },
         {"out/link/a.txt", "out/link/b.txt"},
         false},
        {"文件归类 by a template whose root is a link to the read folder",
         [&](const fs::path& at) { classifyBy(PathOf(at / "alias") + u"/[文件名]"); },
         {"alias/a.txt", "alias/b.txt"},
         false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path at = Data() / ("case" + std::to_string(index++));
        const std::string folder = fs::path(at).lexically_relative(Data()).string();
        File(folder + "/read/a.txt", "a");
        File(folder + "/read/b.txt", "b");
        File(folder + "/spare.txt", "another file");
        for (const char* made : {"elsewhere/sorted", "out", "final"}) {
            fs::create_directories(at / made);
        }
        fs::create_directory_symlink(at / "elsewhere/sorted", at / "read/sorted");
        fs::create_directory_symlink(at / "elsewhere/sorted", at / "out/link");
        fs::create_directory_symlink(at / "read", at / "alias");
        ReadWithPanel(at / "read");
        ASSERT_EQ(ListedNames(), (Names{"a.txt", "b.txt"}));
        c.acts(at);
        Messages();
        std::vector<std::string> paths;
        for (int r = 0; r < list.GetRowCount(); ++r) {
            const fs::path row = fs::path(list.GetCellText(r, 4).ToUtf8()) / list.GetCellText(r, 0).ToUtf8();
            paths.push_back(row.lexically_relative(at).string());
        }
        std::sort(paths.begin(), paths.end());
        ASSERT_EQ(paths, c.moved);
        const fs::path a = at / c.moved[0];
        const fs::path b = at / c.moved[1];
        ASSERT_TRUE(fs::is_regular_file(a));
        // Another file takes b.txt's name.
        fs::rename(at / "spare.txt", b);

        selectAll();
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        if (c.deleteNext) {
            RightClick(window->DeleteButton);
        } else {
            rg_ui::seams::ScriptFileDialogAnswers({{PathOf(at / "final")}});
            Click(window->MoveToButton);
        }
        const CWString counts(c.deleteNext ? u"共 2 个文件，删除成功了 1 个。" : u"共 2 个文件，移动成功了 1 个。");
        EXPECT_TRUE(Title().Contains(counts.View())) << Title().ToUtf8();
        const std::vector<CWString> shown = Messages();
        const CWString summary = shown.empty() ? CWString() : shown.back();
        EXPECT_TRUE(summary.Contains((PathOf(b) + u"：这个名称已不是原来的文件").View())) << summary.ToUtf8();
        EXPECT_FALSE(summary.Contains(PathOf(a).View())) << summary.ToUtf8();
        EXPECT_FALSE(fs::exists(a));
        EXPECT_EQ(fs::exists(at / "final/a.txt"), !c.deleteNext);
        std::ifstream other(b, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "another file");
    }
}

// The rightmost x in a row's name cell where something is drawn over the
// cell's background, as the list shows it now.
int RightmostInk(rg_QiaolunChaoLieKuang1& list, int row) {
    const int pitch = list.RowPitch();
    const int right = list.DrawnRightEdges.empty() ? 0 : list.DrawnRightEdges.front() - 3;
    const int top = (row - list.FirstVisibleRow) * pitch;
    const COLORREF background = list.RowsEventSurface.GetPixel(right, top + pitch / 2);
    int rightmost = -1;
    for (int y = top + 2; y < top + pitch - 2; ++y) {
        for (int x = 0; x < right; ++x) {
            if (list.RowsEventSurface.GetPixel(x, y) != background) {
                rightmost = std::max(rightmost, x);
            }
        }
    }
    return rightmost;
}

// The rename panel's preview writes "new ← old" into the list; once the
// panel is closed the list shows the names alone again, in its state, in
// the texts it paints and in its pixels; opened again, the preview is back.
TEST_F(ShownOutcomes, ClosingTheRenamePanelTakesItsPreviewOutOfTheList) {
    File("d/a.txt");
    File("d/b.txt");
    rg_QiaolunChaoLieKuang1& list = window->FileList;
    for (const char16_t* name : {u"a.txt", u"b.txt"}) {
        list.AddRow(CWString(name), 0, 1, u"1 B", u"", u"", PathOf(Data() / "d").View());
    }
    const auto previewShown = [&] {
        for (int r = 0; r < list.GetRowCount(); ++r) {
            if (list.GetDisplayText(r, 0).Contains(u" ← ")) {
                return true;
            }
        }
        return false;
    };
    Click(window->Banner.ToolButtons[3]); // "改名面板"
    ASSERT_EQ(window->RenamePanelShown, 1);
    ASSERT_NE(window->RenamePage, nullptr);
    rg_WenJianGaiMingJieMianLei& page = *window->RenamePage;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return page.PanelReady == 1 && page.RunState == 0; }, kDeadlineMs));
    if (!previewShown()) {
        Click(page.PreviewButton);
    }
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return page.RunState == 0 && previewShown(); }, kDeadlineMs));
    ASSERT_EQ(list.PreviewColumn, 0);
    PumpMessages();
    SaveShot("mainwindow_rename_panel_preview");
    const int withPreview = RightmostInk(list, 0);

    Click(window->Banner.ToolButtons[3]);
    ASSERT_EQ(window->RenamePanelShown, 0);
    EXPECT_FALSE(page.IsVisible());
    EXPECT_EQ(list.PreviewColumn, -1);
    for (int r = 0; r < list.GetRowCount(); ++r) {
        EXPECT_EQ(list.GetDisplayText(r, 0), list.GetCellText(r, 0)) << "row " << r;
    }
    PumpMessages();
    SaveShot("mainwindow_rename_panel_closed");
    const int namesOnly = RightmostInk(list, 0);
    EXPECT_GT(namesOnly, 0) << "the name is drawn";
    EXPECT_LT(namesOnly + 20, withPreview) << "no new name and arrow before it: " << namesOnly << " vs " << withPreview;

    Click(window->Banner.ToolButtons[3]);
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return page.RunState == 0 && previewShown(); }, kDeadlineMs))
        << "opened again, the live preview shows the new names";
}

// A listed file saved by the notepad: its row shows the size and the time
// the file has now, as a new read would.
TEST_F(ShownOutcomes, ARowShowsTheSizeAndTimeANotepadSaveGaveItsFile) {
    File("d/note.txt", "x");
    File("d/other.txt", "y");
    const fs::path note = Data() / "d/note.txt";
    for (const fs::path& p : {note, Data() / "d/other.txt"}) {
        fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(24 * 400));
    }
    rg_QiaolunChaoLieKuang1& list = window->FileList;
    for (const char16_t* name : {u"other.txt", u"note.txt"}) {
        const CWString path = PathOf(Data() / "d" / fs::path(CWString(name).ToUtf8()));
        FileTimes times{};
        ASSERT_TRUE(GetPathTimes(path, times));
        list.AddRow(CWString(name), 0, 1, FormatByteSize(1).View(), reader_detail::RowTimeText(times.write).View(), u"",
                    PathOf(Data() / "d").View());
    }
    const CWString oldTime = list.GetCellText(1, 2);
    const CWString otherTime = list.GetCellText(0, 2);

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window->GetNotepadWindow();
    ASSERT_NE(notepad, nullptr);
    notepad->OpenFiles({PathOf(note)});
    PumpMessages();
    rg_JiShiBenWenDang* document = notepad->CurrentDocument();
    ASSERT_NE(document, nullptr);
    constexpr unsigned kSciAddText = 2001;
    constexpr unsigned kSciDocumentEnd = 2318;
    const char* typed = "更多的文字 and more";
    document->Editor.SendEditor(kSciDocumentEnd);
    document->Editor.SendEditor(kSciAddText, std::strlen(typed), typed);
    PumpMessages();
    notepad->OnMenuCommand(nullptr, 0, kCmdSave);
    PumpMessages();

    const CWString notePath = PathOf(note);
    const std::int64_t size = GetPathSize(notePath);
    ASSERT_GT(size, 1) << "saved";
    FileTimes times{};
    ASSERT_TRUE(GetPathTimes(notePath, times));
    EXPECT_EQ(list.GetCellText(1, 1), FormatByteSize(size));
    EXPECT_EQ(list.GetCellText(1, 2), reader_detail::RowTimeText(times.write));
    EXPECT_NE(list.GetCellText(1, 2), oldTime);
    EXPECT_EQ(static_cast<std::uint32_t>(list.GetRowUserValue(1)), static_cast<std::uint32_t>(size));
    EXPECT_EQ(list.GetCellText(0, 1), FormatByteSize(1)) << "other rows stay";
    EXPECT_EQ(list.GetCellText(0, 2), otherTime);
    SaveShot("mainwindow_row_after_notepad_save");
}

// A folder typed into the path box that the tree has no node for (a hidden
// one) waits there as the box's folder, read or not yet read; 开始读入 with
// the filter panel shown reads the folder the browser gives, never the
// typed one, and says so.
TEST_F(ShownOutcomes, TheFolderTheBrowserGivesIsReadWhateverThePathBoxHolds) {
    File("one/a.txt");
    File("pics/p.jpg");
    File("pics/q.jpg");
    const CWString pics = PathOf(Data() / "pics");
    ReadInTree(Data() / "one");
    ASSERT_EQ(ListedNames(), (Names{"a.txt"}));
    const struct {
        const char* typed;
        bool readFirst; // the typed folder read before the panel's read
    } cases[] = {{".typed", true}, {".pending", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        File(std::string(row.typed) + "/t.txt");
        const CWString typed = PathOf(Data() / row.typed);
        window->FilterPanelShown = row.readFirst ? 0 : 1;
        const int readsBefore = window->ReadsStarted;
        TypeIntoPathBox(typed);
        if (row.readFirst) {
            ASSERT_TRUE(WaitWithMessagesUntil([&] { return ListedNames() == Names{"t.txt"}; }, kDeadlineMs));
        } else {
            WaitWithMessagesUntil([] { return false; }, 100);
            ASSERT_EQ(window->ReadsStarted, readsBefore) << "the panel's reads wait for 开始读入";
        }
        ASSERT_EQ(window->PathBox.GetPath(), typed);
        const int readsThen = window->ReadsStarted;
        ReadWithPanel(Data() / "pics");
        ASSERT_TRUE(WaitWithMessagesUntil(
            [&] { return window->ReadsStarted > readsThen && window->StartReadButton.GetCaption() == u"开始读入"; },
            kDeadlineMs));
        EXPECT_EQ(ListedNames(), (Names{"p.jpg", "q.jpg"}));
        EXPECT_EQ(RowFolders(), std::set<CWString>{pics});
        EXPECT_EQ(window->StartReadButton.TagText, pics);
        window->FilterPanelShown = 0;
    }
}

// How many of the program's descriptors are open on `folder`.
int DescriptorsOn(const fs::path& folder) {
    const fs::path target = fs::canonical(folder);
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path to = fs::read_symlink(entry.path(), error);
        count += !error && to == target ? 1 : 0;
    }
    return count;
}

// A folder typed into the path box is held from the box's check to its
// read, and not after it: a stick the user typed, read and then ejects is
// not kept busy by the program. Read again it is opened afresh; whether the
// tree lists it or not (a hidden folder, a link to a folder).
TEST_F(ShownOutcomes, AFolderTypedIntoThePathBoxIsNotHeldOnceRead) {
    File("one/a.txt");
    File(".stick/s.txt");
    File("卡/c.jpg");
    File("listed/l.txt");
    fs::create_symlink(Data() / "卡", Data() / "卡链接");
    ReadInTree(Data() / "one");
    const struct {
        const char* typed;
        const char* folder; // the folder it names
        const char* name;   // the file it holds
    } cases[] = {{".stick", ".stick", "s.txt"}, {"卡链接", "卡", "c.jpg"}, {"listed", "listed", "l.txt"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        const fs::path folder = Data() / row.folder;
        ASSERT_EQ(DescriptorsOn(folder), 0);
        // Typed with the filter panel shown: nothing reads it yet.
        window->FilterPanelShown = 1;
        TypeIntoPathBox(PathOf(Data() / row.typed));
        WaitWithMessagesUntil([] { return false; }, 100);
        ASSERT_EQ(window->PathBox.GetPath(), PathOf(Data() / row.typed));
        EXPECT_EQ(DescriptorsOn(folder), 1) << "the box's check holds the folder it opened";
        window->FilterPanelShown = 0;
        for (int read = 0; read < 2; ++read) {
            SCOPED_TRACE(read == 0 ? "read" : "read again");
            const int readsBefore = window->ReadsStarted;
            File(std::string(row.folder) + "/new" + std::to_string(read) + ".txt");
            Click(window->PathReadButton);
            ASSERT_TRUE(WaitWithMessagesUntil(
                [&] {
                    return window->ReadsStarted > readsBefore && window->QuickReadPosted == 0 &&
                           window->StartReadButton.GetCaption() == u"开始读入";
                },
                kDeadlineMs));
            EXPECT_EQ(ListedNames().count(row.name), 1u);
            EXPECT_EQ(ListedNames().count("new" + std::to_string(read) + ".txt"), 1u);
            EXPECT_EQ(RowFolders(), std::set<CWString>{PathOf(Data() / row.typed)});
            EXPECT_EQ(DescriptorsOn(folder), 0) << "the read keeps the folder open";
        }
    }
}

// A folder typed into the path box is the folder the box's check opened:
// another folder put at its path after the check, before the tree lists it
// (deep below the folders the tree knows) or beside the tree (a hidden
// one), is not read; the read says why and lists none of its files.
TEST_F(ShownOutcomes, AFolderSwappedAfterThePathBoxsCheckIsNotRead) {
    File("one/a.txt");
    ReadInTree(Data() / "one");
    const char* const cases[] = {"a/b/c", "a/b/.c"};
    for (const char* relative : cases) {
        SCOPED_TRACE(relative);
        const fs::path folder = Data() / relative;
        File(std::string(relative) + "/typed.txt");
        File("other/private.txt");
        window->FileList.ClearRows();
        const CWString typed = PathOf(folder);
        rg_QiaolunLuJingKuang& box = window->PathBox;
        ASSERT_EQ(box.EditConfirming.Fire(&box, box.GetPath(), typed), 0) << "the box takes the path";
        fs::rename(folder, Data() / "aside");
        fs::rename(Data() / "other", folder);
        Messages();
        const int readsBefore = window->ReadsStarted;
        box.SetPath(typed);
        box.PathChanged.Fire(&box);
        const std::u16string said =
            (u"无法读入文件夹：" + typed + u"\r\n" + FileFailureReason({FileStatus::FolderChanged, 0})).ToU16();
        ASSERT_EQ(window->QuickReadPosted, 1) << "a read is asked for";
        ASSERT_TRUE(WaitWithMessagesUntil(
            [&] { return window->QuickReadPosted == 0 && window->StartReadButton.GetCaption() == u"开始读入"; },
            kDeadlineMs));
        EXPECT_EQ(Messages(), std::vector<CWString>{CWString(said)});
        EXPECT_EQ(ListedNames().count("private.txt"), 0u);
        EXPECT_EQ(window->ReadsStarted, readsBefore) << "nothing is read";
        fs::remove_all(folder);
        fs::remove_all(Data() / "aside");
    }
}

// A listed file saved by the notepad (a new file put at its name) is still
// the row's entry: a delete for good of the row lands. A row whose name
// came to hold another file, before the notepad opened it or after the
// save, is still refused with the reason, and that file stays.
TEST_F(ShownOutcomes, ARowSavedByTheNotepadIsStillItsEntry) {
    for (const char* name : {"saved.txt", "swapped_before.txt", "swapped_after.txt", "kept.txt"}) {
        File(std::string("d/") + name, name);
    }
    File("other1.txt", "another file");
    File("other2.txt", "another file");
    ReadWithPanel(Data() / "d");
    ASSERT_TRUE(WaitWithMessagesUntil(
        [&] { return window->ReadsStarted > 0 && window->StartReadButton.GetCaption() == u"开始读入"; }, kDeadlineMs));
    ASSERT_EQ(ListedNames(), (Names{"kept.txt", "saved.txt", "swapped_after.txt", "swapped_before.txt"}));
    window->FilterPanelShown = 0;

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window->GetNotepadWindow();
    ASSERT_NE(notepad, nullptr);
    const auto saveInNotepad = [&](const fs::path& file) {
        notepad->OpenFiles({PathOf(file)});
        PumpMessages();
        rg_JiShiBenWenDang* document = notepad->CurrentDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->Path, PathOf(file));
        constexpr unsigned kSciAddText = 2001;
        constexpr unsigned kSciDocumentEnd = 2318;
        const char* typed = " and saved";
        document->Editor.SendEditor(kSciDocumentEnd);
        document->Editor.SendEditor(kSciAddText, std::strlen(typed), typed);
        PumpMessages();
        notepad->OnMenuCommand(nullptr, 0, kCmdSave);
        PumpMessages();
        ASSERT_EQ(mainwindow_test::ReadBytes(file).ends_with(typed), true) << "saved";
    };
    const fs::path d = Data() / "d";
    saveInNotepad(d / "saved.txt");
    saveInNotepad(d / "kept.txt");
    fs::rename(Data() / "other1.txt", d / "swapped_before.txt");
    saveInNotepad(d / "swapped_before.txt");
    saveInNotepad(d / "swapped_after.txt");
    fs::rename(Data() / "other2.txt", d / "swapped_after.txt");

    // 彻底删除 of saved.txt, swapped_before.txt and swapped_after.txt.
    std::vector<std::int32_t> rows;
    for (int r = 0; r < window->FileList.GetRowCount(); ++r) {
        if (window->FileList.GetCellText(r, 0) != u"kept.txt") {
            rows.push_back(r);
        }
    }
    window->FileList.SelectedRows.Items() = rows;
    Messages();
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
    window->OnListButtonRightClick(&window->DeleteButton);
    EXPECT_TRUE(Title().Contains(u"共 3 个文件，删除成功了 1 个")) << Title().ToUtf8();
    EXPECT_FALSE(fs::exists(d / "saved.txt"));
    const std::vector<CWString> said = Messages();
    const CWString summary = said.empty() ? CWString() : said.back();
    for (const char* name : {"swapped_before.txt", "swapped_after.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(summary.Contains((PathOf(d / name) + u"：这个名称已不是原来的文件").View())) << summary.ToUtf8();
        EXPECT_EQ(mainwindow_test::ReadBytes(d / name).starts_with("another file"), true);
    }
    EXPECT_TRUE(fs::exists(d / "kept.txt"));
}

} // namespace
