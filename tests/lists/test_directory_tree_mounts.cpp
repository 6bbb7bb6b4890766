// The directory tree's own acts on a FAT stick through FUSE, where a folder
// goes to the trash entry by entry. Runs in a mount namespace of its own.

#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/UiUtilities.h"
#include "tests/lists/DirectoryTreeTestSupport.h"
#include "tests/support/FuseImage.h"
#include "tests/support/PrintTo.h"
#include "tests/support/PrivateMounts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace directory_tree_test;
using Tree = rg_QiaolunMuLuShuKuang1;

class DirectoryTreeOnAStick : public testing::Test {
protected:
    void SetUp() override {
        rg_ui::seams::ScriptMessageBoxAnswers({});
        ASSERT_TRUE(host.CreateForm());
        host.SetCaption(CWString(u"易名坊"));
        host.Show();
        // The host stands for the main window: its title is where progress shows.
        MainWindowPointer = &mainWindow;
        ui_utilities_detail::ForgetSavedTitle();
    }
    void TearDown() override {
        tree.DestroyWnd();
        host.DestroyWnd();
        MainWindowPointer = nullptr;
        ui_utilities_detail::ForgetSavedTitle();
        rg_ui::seams::StopScriptingMessageBoxes();
    }
    rg_QiaolunShuXingKuang& Box() { return tree.TreeBox; }
    std::vector<std::string> Names(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(world.Native(folder))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    World world;
    HostForm host;
    rg_FormMainWindowAccess mainWindow{host};
    Tree tree;
};

// The tree's 删除 of a folder on the stick goes entry by entry, about a tenth
// of a second each: meanwhile the windows answer and the title says how many
// entries have gone. Del again or Esc stops it there: what went comes back,
// the box says so, and the node stays; left alone, the folder goes whole.
TEST_F(DirectoryTreeOnAStick, AFolderTrashedEntryByEntryShowsHowFarItIsAndStops) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no /dev/fuse on this machine";
    }
    world.Folder("data/stick");
    ASSERT_EQ(system(("mkfs.fat -C '" + world.Native("stick.img") + "' 4096 >/dev/null").c_str()), 0);
    ASSERT_EQ(system(("fusefat -o rw+ '" + world.Native("stick.img") + "' '" + world.Native("data/stick") +
                      "' >/dev/null 2>&1")
                         .c_str()),
              0);
    struct Unmount {
        std::string point;
        ~Unmount() {
            if (!point.empty()) {
                [[maybe_unused]] const int rc = system(("fusermount -u '" + point + "'").c_str());
            }
        }
    } stick{world.Native("data/stick")};
    std::vector<std::string> photos;
    for (int i = 0; i < 30; ++i) {
        photos.push_back("p" + std::to_string(i) + ".jpg");
        world.File("data/stick/album/" + photos.back());
    }
    std::sort(photos.begin(), photos.end());
    tree.TreeBox.NoIndexJobs = 1;
    ASSERT_TRUE(tree.Create(&host, 0, 0, 400, 540));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return tree.IsFilled == 1; }, kDeadlineMs));
    QWidget* canvas = rg_ui::detail::ControlAccess::Widget(Box().Canvas);
    ASSERT_NE(canvas, nullptr);

    struct Case {
        const char* what;
        int stopKey; // the key pressed once the title shows entries gone; 0: none
        // A run of the main window ends while the windows answer, its
        // outcome in the title: the end of the trash leaves it there.
        bool otherRun;
    } const cases[] = {{"Esc", Qt::Key_Escape, false},
                       {"Esc, another run ending meanwhile", Qt::Key_Escape, true},
                       {"Del again", Qt::Key_Delete, false},
                       {"left alone", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(tree.FindPath(world.Path("data/stick/album")), 0);
        const CWString path = tree.GetSelectedPath();
        ASSERT_EQ(path, world.FolderPath("data/stick/album"));
        // A timer of the window's own: it fires only while the act lets the
        // windows answer. Once the title shows entries gone, a key is put in
        // the tree's queue, as the user presses it.
        bool acting = false;
        int ticks = 0;
        std::vector<CWString> shown;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!acting) {
                return;
            }
            ++ticks;
            const CWString title = host.GetCaption();
            if (c.otherRun && !shown.empty()) {
                SetTitleHint(CWString(u"共 3 个文件，删除成功了 3 个"));
            }
            if (shown.empty() && title.Contains(u"album：已移入回收站 ")) {
                shown.push_back(title);
                if (c.stopKey != 0) {
                    QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyPress, c.stopKey, Qt::NoModifier));
                    QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyRelease, c.stopKey, Qt::NoModifier));
                }
            }
        });
        timer.start(1);
        rg_ui::seams::TakeRecordedMessageBoxes();
        rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
        acting = true;
        tree.OnMenuCommand(Tree::kCmdDelete);
        acting = false;
        timer.stop();

        EXPECT_GT(ticks, 0) << "the windows did not answer while the folder went";
        ASSERT_EQ(shown.size(), 1u) << "the title never said how far it was";
        EXPECT_TRUE(shown[0].Contains(u"删除文件夹 album：已移入回收站 ")) << shown[0].ToUtf8();
        if (c.otherRun) {
            EXPECT_EQ(host.GetCaption(), CWString(u"易名坊 - 共 3 个文件，删除成功了 3 个"))
                << "the other run's outcome stays";
            SetTitleHint(CWString());
        } else {
            EXPECT_EQ(host.GetCaption(), CWString(u"易名坊")) << "the plain title comes back";
        }
        const std::vector<rg_ui::seams::RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_FALSE(boxes.empty());
        if (c.stopKey != 0) {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1].Text,
                      u"无法移到回收站，文件夹未删除：" + ShownName(path) + u"\r\n已停止，已移动的部分都放回了原处");
            EXPECT_EQ(Names("data/stick/album"), photos);
            EXPECT_FALSE(world.Exists("data/stick/.Trash-0/files/album"));
            EXPECT_FALSE(world.Exists("data/stick/.Trash-0/info/album.trashinfo"));
            EXPECT_EQ(tree.GetSelectedPath(), path) << "the node stays";
        } else {
            EXPECT_EQ(boxes.size(), 1u) << boxes.back().Text.ToUtf8();
            EXPECT_FALSE(world.Exists("data/stick/album"));
            EXPECT_EQ(Names("data/stick/.Trash-0/files/album"), photos);
            EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/stick")) << "the node went";
        }
    }
    stick.point.clear();
    ASSERT_TRUE(test_support::UnmountedAndReleased(world.Native("data/stick"), world.Native("stick.img")));
    EXPECT_EQ(test_support::FatDamage(world.Native("stick.img")), "");
}

// 我的电脑 lists the mounts under /media from the mount table: a FAT32
// stick through fusefat, which shows no size (so the platform's volume
// list leaves it out), is a drive, and its folders are found under it. The
// stick is mounted at the test's own /media (a tmpfs over it that nobody
// else sees).
TEST_F(DirectoryTreeOnAStick, AStickThroughFuseUnderMediaIsADriveOfMyComputer) {
    ASSERT_EQ(system("command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null"), 0)
        << "fusefat or mkfs.fat missing (apt-get install fusefat dosfstools)";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no /dev/fuse on this machine";
    }
    PrivateMounts mounts;
    ASSERT_TRUE(mounts.Tmpfs("/media", "1m"));
    ASSERT_EQ(::mkdir("/media/stick", 0755), 0);
    ASSERT_EQ(system(("mkfs.fat -F 32 -C '" + world.Native("stick.img") + "' 65536 >/dev/null").c_str()), 0);
    ASSERT_EQ(system(("fusefat -o rw+ '" + world.Native("stick.img") + "' /media/stick >/dev/null 2>&1").c_str()), 0);
    struct Unmount {
        ~Unmount() { [[maybe_unused]] const int rc = system("fusermount -u /media/stick"); }
    } stick;
    ASSERT_EQ(::mkdir("/media/stick/photos", 0755), 0);
    SetMountedVolumesForTests(std::nullopt); // the mount table of the test's own namespace

    ASSERT_TRUE(tree.Create(&host, 0, 0, 400, 540));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return tree.IsFilled == 1; }, kDeadlineMs));
    const int computer = Box().Store.FindNodeByLevelAndIcon(0, Tree::kNodeComputer);
    const std::vector<std::string> drives = ChildTexts(Box(), computer);
    const std::string caption = "/media/stick (/media/stick)";
    EXPECT_NE(std::find(drives.begin(), drives.end(), caption), drives.end()) << testing::PrintToString(drives);
    const int photos = tree.FindPath(CWString(u"/media/stick/photos"));
    ASSERT_GE(photos, 0);
    EXPECT_EQ(tree.GetNodePath(photos), CWString(u"/media/stick/photos/"));
    TreeNodeStore::NodeBounds bounds, parent;
    int node = photos;
    while (Box().Store.GetNodeLevel(node) > 1) {
        node = Box().Store.GetParentNode(node, bounds, parent);
        bounds.RemoveAll();
    }
    EXPECT_EQ(Box().GetNodeText(node).ToUtf8(), caption) << "found under the stick, not under /";
}
} // namespace
