// The folder browser, headless: what "确定" accepts, cancelling with and
// without fall-back through the modal call, the start folder, pasting and
// dropping a file on the tree; plus the drive list the tree is filled from.

#include "base/GuiThread.h"
#include "base/ui/Application.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "lists/rg_QiaolunLiuLanWenJianGaLei.h"
#include "tests/lists/DirectoryTreeTestSupport.h"
#include "tests/support/ModalChecks.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

using namespace directory_tree_test;
using Browser = rg_QiaolunLiuLanWenJianGaLei;

class FolderBrowser : public testing::Test {
protected:
    // The world gives every test an existing folder with a sub-folder (data/A/inner) and a file
    // (data/A/b.txt) to type, paste and drop.
    void SetUp() override {
        // As the program's application does: windows see their children's keys first.
        rg_ui::InstallMessagePreTranslation();
        rg_ui::seams::ScriptMessageBoxAnswers({});
        world.Folder("data/A/inner");
        world.File("data/A/b.txt");
    }
    void TearDown() override {
        // Clears the shown hook, since it is static and would otherwise run in the next test's
        // browser.
        Browser::SetShownHookForTests({});
        rg_ui::seams::StopScriptingMessageBoxes();
    }
    // A browser shown without its modal loop, filled.
    void Open(Browser& browser) {
        ASSERT_TRUE(browser.CreateForm());
        browser.Show();
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return browser.DirectoryTree.IsFilled == 1; }, kDeadlineMs));
    }

    World world;
};

TEST_F(FolderBrowser, OkAcceptsExistingFoldersAsTypedAndStaysOpenOnMissingPathsAndFiles) {
    struct Case {
        const char* name;
        CWString typed;
        bool closes;
        CWString result;
        const char* message; // start of the message shown, or nullptr
    };
    const Case cases[] = {
        {"root", CWString(u"/"), true, CWString(u"/"), nullptr},
        {"folder with slash", world.FolderPath("data"), true, world.FolderPath("data"), nullptr},
        {"folder", world.Path("data/A"), true, world.Path("data/A"), nullptr},
        {"empty", CWString(), true, CWString(), nullptr},
        {"missing", world.Path("data/missing"), false, CWString(), "文件夹不存在："},
        {"file", world.Path("data/A/b.txt"), false, CWString(), "请选择文件夹"},
        {"relative", CWString(u"data"), false, CWString(), "文件夹不存在："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Browser browser;
        Open(browser);
        // A closing case must overwrite this stale value, including the empty case, which must
        // leave ResultPath empty. Non-closing cases start empty, so an empty result proves nothing
        // was written.
        browser.ResultPath = CWString(u"stale");
        if (!c.closes) {
            browser.ResultPath = CWString();
        }
        // Drains boxes from opening, so the count below covers only the OK click.
        rg_ui::seams::TakeRecordedMessageBoxes();
        browser.PathEdit.SetText(c.typed);
        browser.OnButtonClicked(&browser.OkButton);
        if (c.closes) {
            EXPECT_TRUE(WaitWithMessagesUntil([&] { return !browser.HasWindow(); }, kDeadlineMs));
        } else {
            // Two pumps give any deferred close a chance to happen before the window is checked as
            // still open.
            PumpMessages();
            PumpMessages();
            EXPECT_TRUE(browser.HasWindow()) << "the window stays open";
        }
        EXPECT_EQ(browser.ResultPath, c.result);
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            // rfind(prefix, 0) == 0 tests that the text starts with the prefix.
            EXPECT_EQ(boxes[0].Text.ToUtf8().rfind(c.message, 0), 0u) << boxes[0].Text.ToUtf8();
            EXPECT_EQ(boxes[0].Caption, u"信息:");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        browser.DestroyWnd();
    }
}

TEST_F(FolderBrowser, ModalCallStartsAtTheInitialFolderAndCancelFallsBackOnlyWhenAsked) {
    std::vector<CWString> shownPaths;
    // The hook runs when the browser is shown. The cancel is posted so it runs inside the modal
    // loop, after the hook returns.
    Browser::SetShownHookForTests([&](Browser& browser) {
        shownPaths.push_back(browser.PathEdit.GetText());
        PostToGuiThread([&browser] { browser.OnButtonClicked(&browser.CancelButton); });
    });
    const CWString initial = world.Path("data/A");
    // With fall-back set to 1, cancelling returns the initial folder; with 0 it returns an empty
    // string.
    EXPECT_EQ(ShowFolderBrowser(CWString(u"选一个"), initial, 1), initial);
    EXPECT_EQ(ShowFolderBrowser(CWString(u"选一个"), initial, 0), u"");
    ASSERT_EQ(shownPaths.size(), 2u);
    // The path box shows data/A in its FolderPath form although the start folder was given in its
    // Path form.
    EXPECT_EQ(shownPaths[0], world.FolderPath("data/A")) << "the tree went to the start folder";

    // "确定" inside the modal loop: the chosen folder comes back.
    Browser::SetShownHookForTests([&](Browser& browser) {
        PostToGuiThread([&browser, this] {
            browser.PathEdit.SetText(world.FolderPath("data/A/inner"));
            browser.OnButtonClicked(&browser.OkButton);
        });
    });
    Browser browser;
    // ShowModal's first argument becomes the prompt text, and the window is gone once the call
    // returns.
    EXPECT_EQ(browser.ShowModal(CWString(u"提示"), CWString(), 11), world.FolderPath("data/A/inner"));
    EXPECT_EQ(browser.PromptLabel.GetText(), u"提示");
    EXPECT_FALSE(browser.HasWindow());
}

// Enter pressed in the path box is "确定": the typed folder comes back; a
// missing one keeps the window open with its message, as the button does.
TEST_F(FolderBrowser, EnterInThePathBoxConfirms) {
    struct Case {
        const char* name;
        CWString typed;
        CWString result;
        int boxes;
    };
    const Case cases[] = {
        {"folder", world.Path("data/A/inner"), world.Path("data/A/inner"), 0},
        {"missing_then_cancel", world.Path("data/none"), CWString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rg_ui::seams::TakeRecordedMessageBoxes();
        // The hook types the path and sends Return to the path box itself. If the window is still
        // open, as after a missing folder's message, it cancels so the modal call ends with an
        // empty answer.
        Browser::SetShownHookForTests([&](Browser& browser) {
            PostToGuiThread([&browser, &c] {
                browser.PathEdit.SetText(c.typed);
                QWidget* box = rg_ui::detail::ControlAccess::Widget(browser.PathEdit);
                box->setFocus();
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &enter);
                if (browser.HasWindow()) {
                    browser.OnButtonClicked(&browser.CancelButton);
                }
            });
        });
        Browser browser;
        EXPECT_EQ(browser.ShowModal(CWString(u"提示"), CWString(), 0), c.result);
        EXPECT_EQ(rg_ui::seams::TakeRecordedMessageBoxes().size(), static_cast<std::size_t>(c.boxes));
    }
    Browser::SetShownHookForTests({});
}

// The browser belongs to the window that opened it: transient for it, and
// that window takes no click or key while the browser is open; once it is
// gone, the owner takes input again. Without an owner given, the window the
// user is in is the owner.
TEST_F(FolderBrowser, ItIsModalOverTheWindowThatOpenedIt) {
    CWinForm owner;
    ASSERT_TRUE(owner.CreateForm());
    owner.Show();
    QWidget* ownerWindow = modal_checks::WindowOf(owner);
    // A baseline: input reaches the owner before, so zero reaching it later means it was blocked.
    ASSERT_GT(modal_checks::InputReaching(ownerWindow, QPoint(20, 20)), 0) << "the owner takes input before";
    for (const bool ownerGiven : {true, false}) {
        SCOPED_TRACE(ownerGiven ? "owner given" : "the active window");
        // The owner is made active first, so in the case with no owner given the active window is
        // this same owner.
        ownerWindow->activateWindow();
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return QApplication::activeWindow() == ownerWindow; }, kDeadlineMs));
        QWidget* transientFor = nullptr;
        bool modal = false;
        bool dialog = false;
        int reaching = -1;
        // Transient parent, modality and window type are read as soon as the browser shows. The
        // input probe is posted so it runs while the modal loop is running, and it is followed by
        // a cancel.
        Browser::SetShownHookForTests([&](Browser& browser) {
            QWidget* window = modal_checks::WindowOf(browser);
            transientFor = modal_checks::OwnerOf(window);
            modal = window->windowModality() != Qt::NonModal;
            dialog = window->windowType() == Qt::Dialog;
            PostToGuiThread([&browser, &reaching, ownerWindow] {
                reaching = modal_checks::InputReaching(ownerWindow, QPoint(20, 20));
                browser.OnButtonClicked(&browser.CancelButton);
            });
        });
        const CWString answer = ownerGiven ? ShowFolderBrowser(CWString(u"选一个"), world.Path("data/A"), 0, &owner)
                                           : ShowFolderBrowser(CWString(u"选一个"), world.Path("data/A"), 0);
        EXPECT_EQ(answer, u"");
        EXPECT_EQ(transientFor, ownerWindow);
        EXPECT_TRUE(modal);
        EXPECT_TRUE(dialog) << "the window manager sees a dialog";
        EXPECT_EQ(reaching, 0) << "the owner took input while the browser was open";
        // Checked after the call returns, so the block lasts only while the browser is open.
        EXPECT_GT(modal_checks::InputReaching(ownerWindow, QPoint(20, 20)), 0) << "the owner takes input after";
    }
    Browser::SetShownHookForTests({});
    owner.DestroyWnd();
}

// Esc is "取消" whether the tree or the path box has the focus: the empty
// answer, although the path box holds an existing folder.
TEST_F(FolderBrowser, EscapeCancelsFromTheTreeAndThePathBox) {
    for (const bool inTree : {true, false}) {
        SCOPED_TRACE(inTree ? "tree" : "path box");
        bool stillOpen = false;
        Browser::SetShownHookForTests([&](Browser& browser) {
            PostToGuiThread([&browser, &stillOpen, inTree] {
                // Both controls are cast to the common base so the conditional expression has one
                // type.
                QWidget* target = rg_ui::detail::ControlAccess::Widget(
                    inTree ? static_cast<const CWinControl&>(browser.DirectoryTree.TreeBox.Canvas)
                           : static_cast<const CWinControl&>(browser.PathEdit));
                target->setFocus();
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &escape);
                PumpMessages();
                PumpMessages();
                // If Escape did nothing, clicking OK returns data/A, so the empty-answer
                // expectation fails as well as stillOpen.
                if (browser.HasWindow()) {
                    // Esc did nothing: "确定" ends the call, with the folder.
                    stillOpen = true;
                    browser.OnButtonClicked(&browser.OkButton);
                }
            });
        });
        Browser browser;
        EXPECT_EQ(browser.ShowModal(CWString(u"提示"), world.Path("data/A"), 0), u"");
        EXPECT_FALSE(stillOpen) << "Esc left the browser open";
    }
    Browser::SetShownHookForTests({});
}

TEST_F(FolderBrowser, ALongPromptPushesTheTreeDownInsteadOfRunningUnderIt) {
    // The gather run's prompt: its second line wraps, three lines in all.
    const CWString gatherPrompt(
        u"移动所选文件夹下所有子目录中\"*.*\"文件到该文件夹下。\r\n当前是移动，如需复制，请按下Ctrl键"
        u"再打开本对话框。同名文件不会覆盖，后来的改名为“名称 (序号)”。");
    struct Row {
        const char* name;
        CWString prompt;
        int fontSize;
        bool treeMoves;
    };
    const Row rows[] = {
        {"short prompt", CWString(u"选择读入的文件夹（基于筛选设置）："), 11, false},
        {"gather prompt", gatherPrompt, 0, true},
        {"gather prompt at size 11", gatherPrompt, 11, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int labelBottom = 0, textHeight = 0, treeTop = 0, treeBottom = 0;
        // Geometry is measured in the hook while the browser is shown, because the layout for the
        // prompt exists only then.
        Browser::SetShownHookForTests([&](Browser& browser) {
            labelBottom = browser.PromptLabel.GetTop() + browser.PromptLabel.GetHeight();
            textHeight = browser.PromptLabel.GetTextHeight();
            treeTop = browser.DirectoryTree.GetTop();
            treeBottom = treeTop + browser.DirectoryTree.GetHeight();
#ifdef RG_ARTIFACT_DIR
            // Only the gather prompt at font size 0 is saved as a screenshot, and only when the
            // artifact folder is defined.
            if (row.treeMoves && row.fontSize == 0) {
                const rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(browser);
                std::filesystem::create_directories(RG_ARTIFACT_DIR);
                const std::vector<std::uint8_t> png = shot.ToPng();
                std::ofstream(std::string(RG_ARTIFACT_DIR) + "/folder_browser_gather_prompt.png", std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            }
#endif
            PostToGuiThread([&browser] { browser.OnButtonClicked(&browser.CancelButton); });
        });
        Browser browser;
        browser.ShowModal(row.prompt, CWString(), row.fontSize);
        ASSERT_GT(textHeight, 0);
        // The label's bottom, minus a 6-pixel margin, must still cover the text height. For
        // example, a bottom of 58 allows text up to 52 pixels high.
        EXPECT_GE(labelBottom - 6, textHeight) << "every line of the prompt shows";
        EXPECT_LE(labelBottom, treeTop) << "nothing of the prompt lies under the tree";
        // The tree stays at top 64 for the short prompt and moves down for the three-line one.
        EXPECT_EQ(treeTop != 64, row.treeMoves);
        // The bottom stays fixed at 488, so a tree pushed down becomes shorter by the same amount.
        EXPECT_EQ(treeBottom, 64 + 424) << "the tree keeps its bottom above the path box";
    }
    Browser::SetShownHookForTests({});
}

TEST_F(FolderBrowser, PasteAndDroppedFilesMoveTheTree) {
    Browser browser;
    Open(browser);
    // Pasting moves the tree's selection and the path box to the clipboard's folder, both in
    // FolderPath form.
    rg_ui::SetClipboardText(world.Path("data/A/inner"));
    browser.OnButtonClicked(&browser.PasteButton);
    EXPECT_EQ(browser.DirectoryTree.GetSelectedPath(), world.FolderPath("data/A/inner"));
    EXPECT_EQ(browser.PathEdit.GetText(), world.FolderPath("data/A/inner"));

    // A dropped file opens the folder that holds it.
    browser.DirectoryTree.TreeBox.OnFileDropped(1, 0, world.Path("data/A/b.txt"));
    EXPECT_EQ(browser.PathEdit.GetText(), world.FolderPath("data/A"));

    // "新建" makes a new folder under the current one and keeps the window open.
    browser.OnButtonClicked(&browser.NewFolderButton);
    // The first new folder made under data/A is named 新文件夹1, and the path box follows it.
    EXPECT_TRUE(world.Exists("data/A/新文件夹1"));
    EXPECT_EQ(browser.PathEdit.GetText(), world.FolderPath("data/A/新文件夹1"));
    EXPECT_TRUE(browser.HasWindow());
    browser.DestroyWnd();
}

// The browser's tree lists a folder's sub-folders in name order after
// upper-casing, both on the way to the start folder and when the user
// expands one; every folder is made with the first name last, so neither
// ext4's hash order nor tmpfs's reverse creation order passes.
TEST_F(FolderBrowser, SubfoldersAreListedInNameOrderAfterUpperCasing) {
    // The expected order is this list itself. After upper-casing, "_X" sorts after "ZZ" because
    // '_' is 0x5F and 'Z' is 0x5A. Without upper-casing, "a2" (0x61) would sort after "_x".
    const std::vector<std::string> names = {"A10", "a2", "b", "B_", "Docs", "docs", "Zz", "_x", "中文"};
    const std::vector<std::string> inner = {"X10", "x2", "_y"};
    // With i from 1 to 9, i % 9 visits indices 1..8 and then 0, so "A10" is made last. The inner
    // loop does the same for "X10".
    for (std::size_t i = 1; i <= names.size(); ++i) {
        for (std::size_t j = 1; j <= inner.size(); ++j) {
            world.Folder("data/order/" + names[i % names.size()] + "/" + inner[j % inner.size()]);
        }
    }
    std::vector<std::string> onTheWay, expanded;
    Browser::SetShownHookForTests([&](Browser& browser) {
        rg_QiaolunShuXingKuang& box = browser.DirectoryTree.TreeBox;
        // data/order was listed on the way to the start folder data/order/b, so its node exists
        // when the hook runs.
        const int order = browser.DirectoryTree.FindPath(world.Path("data/order"));
        onTheWay = ChildTexts(box, order);
        const int chinese = ChildNamed(box, order, u"中文");
        // Firing the expand-changing event lists 中文's sub-folders without the user clicking.
        box.FireExpandChanging(chinese);
        expanded = ChildTexts(box, chinese);
        PostToGuiThread([&browser] { browser.OnButtonClicked(&browser.CancelButton); });
    });
    // Starting at data/order/b makes the tree list data/order on its way there.
    EXPECT_EQ(ShowFolderBrowser(CWString(u"选一个"), world.Path("data/order/b"), 0), u"");
    Browser::SetShownHookForTests({});
    EXPECT_EQ(onTheWay, names);
    EXPECT_EQ(expanded, inner);
}

TEST(DriveRoots, SystemDriveFirstThenReadyFolderMountsBelowTheMountRoots) {
    World world;
    // Makes a volume whose root is a folder of the given name inside the world.
    const auto volume = [&](const std::string& folder, const char16_t* name, const char16_t* type) {
        return world.Volume(folder, name, type);
    };
    // The system root comes first in the result and is the only entry marked as system.
    MountedVolume root;
    root.RootPath = CWString(u"/");
    root.DisplayName = CWString(u"/");
    std::vector<MountedVolume> volumes = {
        volume("media/usb", u"Data", u"vfat"), volume("media/nolabel", u"", u"ext4"),
        volume("media/proc", u"p", u"proc"),   volume("media/busy", u"Busy", u"ext4"),
        volume("elsewhere", u"Else", u"ext4"), volume("media/usb", u"Again", u"vfat"),
    };
    // A volume with an empty name is shown by its DisplayName, so its caption reads "disk2
    // (path)".
    volumes[1].DisplayName = CWString(u"disk2");
    volumes[3].Ready = false;
    world.File("media/afile");
    // A volume whose root is a plain file, not a folder; it does not appear in the result.
    MountedVolume file = volume("media/placeholder", u"File", u"ext4");
    file.RootPath = world.Path("media/afile");
    volumes.push_back(file);

    std::vector<std::string> captions;
    std::vector<std::string> paths;
    for (const DriveRoot& d : DriveRootsFromVolumes(root, volumes, {world.Path("media")})) {
        captions.push_back(d.Caption.ToUtf8() + (d.IsSystem ? " system" : ""));
        paths.push_back(d.Path.ToUtf8());
    }
    // Left out of the result are the proc-type volume, the one not ready, the one outside the
    // media root, the second volume at media/usb and the file. Each kept caption is the name
    // followed by the path in brackets, and each kept path ends with a slash.
    EXPECT_EQ(captions, (std::vector<std::string>{"/ (/) system", "Data (" + world.Native("media/usb") + ")",
                                                  "disk2 (" + world.Native("media/nolabel") + ")"}));
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/", world.Native("media/usb") + "/", world.Native("media/nolabel") + "/"}));
}

} // namespace
