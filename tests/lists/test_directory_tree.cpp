// The directory tree, headless: the fill (drives, special folders,
// favourites), node paths, finding paths, ticks, the ticked folders, and the
// menu commands (states, keys, renaming, new folders, deleting, copying,
// the clipboard jump, ticking sub-folders, favourites).

#include "base/FileSystem.h"
#include "base/InputState.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/MessageBoxBuild.h"
#include "base/ui/detail/WindowBridge.h"
#include "core/FolderListing.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"
#include "lists/TreeLayout.h"
#include "tests/lists/DirectoryTreeTestSupport.h"
#include "tests/support/LineBreaks.h"
#include "tests/support/MessageBoxLines.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrintTo.h"
#include "text/PathText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace directory_tree_test;
using Tree = rg_QiaolunMuLuShuKuang1;

// Counts the selection events the tree's owner hears while it lives.
struct SelectionEventCounter : CBaseObject {
    explicit SelectionEventCounter(Tree& watched) : tree(watched) {
        const auto heard = [](CBaseObject* o, CBaseObject*, std::intptr_t, int, int, int) {
            return ++static_cast<SelectionEventCounter*>(o)->count;
        };
        tree.SelectionChanged.Bind(heard, receiver);
    }
    ~SelectionEventCounter() override { tree.SelectionChanged.Unbind(); }
    SelectionEventCounter(const SelectionEventCounter&) = delete;
    SelectionEventCounter& operator=(const SelectionEventCounter&) = delete;

    Tree& tree;
    int count = 0;
    CEventReceiverHandle receiver{this};
};

class DirectoryTree : public testing::Test {
protected:
    void SetUp() override {
        rg_ui::SetKeyStateForTests([this](int key) { return keys.count(key) ? 1 : 0; });
        rg_ui::seams::ScriptMessageBoxAnswers({});
        ASSERT_TRUE(host.CreateForm());
        host.Show();
    }
    void TearDown() override {
        tree.DestroyWnd();
        host.DestroyWnd();
        rg_ui::seams::StopScriptingMessageBoxes();
        rg_ui::SetKeyStateForTests({});
    }
    void Create() {
        tree.TreeBox.NoIndexJobs = 1;
        ASSERT_TRUE(tree.Create(&host, 0, 0, 400, 540));
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return tree.IsFilled == 1; }, kDeadlineMs));
    }
    // "data/F" among sixty more folders, more than the tree shows at once:
    // the tree made with F current; F's node.
    int CreateWithFAmongManyFolders() {
        world.Folder("data/F");
        for (int i = 0; i < 60; ++i) {
            world.Folder("data/z" + std::to_string(100 + i));
        }
        Create();
        return tree.FindPath(world.Path("data/F"));
    }
    rg_QiaolunShuXingKuang& Box() { return tree.TreeBox; }
    // "data/A" listed with one sub-folder, and "data/Z/z" current after it:
    // A's node, -1 when the tree was not made so.
    int ListAAboveTheCurrentNodeZ() {
        world.Folder("data/A/m");
        world.Folder("data/Z/z");
        Create();
        const int a = tree.FindPath(world.Path("data/A"));
        if (a < 0) {
            return -1;
        }
        tree.ExpandFolderNode(a);
        return tree.FindPath(world.Path("data/Z/z")) >= 0 ? a : -1;
    }
    // Three folders made in "data/A", shown under A's node.
    testing::AssertionResult ThreeNewFoldersShowUnderA(int a) {
        for (const char* name : {"data/A/n1", "data/A/n2", "data/A/n3"}) {
            if (!CreateNewFolder(world.Path(name)).Ok()) {
                return testing::AssertionFailure() << name << " was not made";
            }
        }
        if (!WaitWithMessagesUntil([&] { return ChildTexts(Box(), a).size() == 4; }, kDeadlineMs)) {
            return testing::AssertionFailure() << "the new folders never showed";
        }
        return testing::AssertionSuccess();
    }
    // The window is active and the tree's canvas has the keyboard focus, as
    // after a click on the tree.
    void FocusTree() {
        QWidget* window = rg_ui::detail::ControlAccess::Widget(host);
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        Box().Canvas.SetFocus();
        PumpMessages();
        ASSERT_TRUE(Box().Canvas.HasFocus());
    }
    // A key as the user types it: to whichever widget has the focus now.
    static void Type(int qtKey, const QString& text = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QCoreApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        if (QWidget* now = QApplication::focusWidget()) {
            QCoreApplication::sendEvent(now, &release);
        }
    }
    // A press and release on a painted node's text (past its icon).
    void ClickNode(int node) {
        const int row = Box().PaintedRows.Find(node);
        ASSERT_GE(row, 0);
        const int x = Box().HitRights.GetAt(row) - 3;
        const int y = tree_layout::RowTop(row, Box().RowSpacing + Box().RowHeight, Box().Gap) + Box().RowHeight / 2;
        Box().Canvas.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y));
        Box().Canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
        Box().Canvas.SendMessage(WM_LBUTTONUP, 0, MakeLParam(x, y));
    }
    int TopNode(int icon) { return Box().Store.FindNodeByLevelAndIcon(0, icon); }
    int Favourite(std::u16string_view name) { return ChildNamed(Box(), TopNode(Tree::kNodeFavourites), name); }
    CWString Setting(const char16_t* section, const CWString& key) {
        SettingsStore.CurrentSection = CWString(section);
        return SettingsStore.GetText(key, CWString(u"<none>"));
    }
    std::vector<std::string> Checked() {
        rg_WenBenShuZuLei list;
        tree.GetCheckedFolders(list);
        std::vector<std::string> paths;
        for (int i = 0; i < list.GetCount(); ++i) {
            paths.push_back(list.GetAt(i).ToUtf8());
        }
        return paths;
    }

    World world;
    HostForm host;
    Tree tree;
    std::set<int> keys;
};

TEST_F(DirectoryTree, FirstFillListsTopNodesDrivesSpecialFoldersAndWritesTheDefaultFavourite) {
    Create();
    std::vector<std::string> top;
    rg_ZhengShuShuZuLei indices;
    Box().GetNodesAtLevel(0, indices, TreeNodeStore::NoBounds());
    for (int node : indices) {
        top.push_back(Box().GetNodeText(node).ToUtf8());
    }
    EXPECT_EQ(top, (std::vector<std::string>{"桌面", "我的文档", "我的电脑", "系统夹", "收藏夹"}));

    const int computer = TopNode(Tree::kNodeComputer);
    EXPECT_EQ(ChildTexts(Box(), computer),
              (std::vector<std::string>{"/ (/)", "Data (" + world.Native("media/stick") + ")",
                                        "Work (" + world.Native("data") + ")"}));
    const std::vector<int> drives = ChildrenOf(Box(), computer);
    EXPECT_EQ(Box().Store.GetNodeIcon(drives[0]), Tree::kNodeSystemDrive);
    EXPECT_EQ(Box().Store.GetNodeIcon(drives[1]), Tree::kNodeDrive);
    EXPECT_EQ(tree.GetNodePath(drives[1]), world.FolderPath("media/stick"));

    // Nine special folders; the favourites folder has no Linux place, so no path and no expand mark.
    const int system = TopNode(Tree::kNodeSystemFolders);
    const std::vector<int> special = ChildrenOf(Box(), system);
    ASSERT_EQ(special.size(), 9u);
    EXPECT_EQ(Box().GetNodeText(special[0]).ToUtf8(), "我的收藏夹");
    EXPECT_EQ(tree.GetNodePath(special[0]), u"");
    EXPECT_NE(Box().Store.GetNodeIcon(special[0] + 1), Tree::kNodePlaceholder);
    EXPECT_EQ(tree.GetNodePath(special[6]), u"/");
    EXPECT_EQ(tree.GetNodePath(system), u"系统夹");
    EXPECT_EQ(tree.GetNodePath(TopNode(Tree::kNodeDesktop)), world.FolderPath("home/Desktop"));

    // The default favourite points at the program folder and is in the settings.
    const int favourite = Favourite(u"本软件所在目录");
    ASSERT_GE(favourite, 0);
    EXPECT_EQ(tree.GetNodePath(favourite), world.FolderPath("program"));
    rg_WenBenShuZuLei keyList;
    FindSettingKeys(keyList, CWString(), CWString(), CWString(u"目录树_收藏夹"), CWString(), CWString());
    ASSERT_EQ(keyList.GetCount(), 2);
    const CWString id = CWString().AppendInt(Box().Store.GetNodeUserValue(favourite));
    EXPECT_EQ(Setting(u"目录树_收藏夹", id + u"名称"), u"本软件所在目录");
    EXPECT_EQ(Setting(u"目录树_收藏夹", id + u"路径"), world.FolderPath("program"));
}

TEST_F(DirectoryTree, FavouritesListInKeyOrderAndOnlyRealFoldersAreReportedTicked) {
    world.Folder("data/A/sub");
    world.Folder("data/B");
    SettingsStore.CurrentSection = CWString(u"目录树_收藏夹");
    SettingsStore.SetText(CWString(u"200名称"), CWString(u"B"), false);
    SettingsStore.SetText(CWString(u"200路径"), world.FolderPath("data/B"), false);
    SettingsStore.SetText(CWString(u"100名称"), CWString(u"A"), false);
    SettingsStore.SetText(CWString(u"100路径"), world.Path("data/A"), false); // typed without the final "/"
    SettingsStore.SetText(CWString(u"300名称"), CWString(u"NoPath"), false);
    // Folders named like the pseudo nodes in the working folder must not be read.
    const std::string oldCwd = std::filesystem::current_path().string();
    world.Folder("我的电脑");
    world.Folder("收藏夹");
    std::filesystem::current_path(world.root);
    tree.TickMode = 0;
    Create();

    const int favourites = TopNode(Tree::kNodeFavourites);
    EXPECT_EQ(ChildTexts(Box(), favourites), (std::vector<std::string>{"A", "B", "NoPath"}));
    EXPECT_EQ(ChildTexts(Box(), Favourite(u"A")), std::vector<std::string>{"+"});
    EXPECT_EQ(ChildTexts(Box(), Favourite(u"B")), std::vector<std::string>{});
    EXPECT_EQ(Favourite(u"本软件所在目录"), -1) << "no default when favourites exist";
    const int noPath = Favourite(u"NoPath");
    tree.ExpandFolderNode(noPath);
    EXPECT_EQ(Box().GetNodeCount(), noPath + 1) << "expanding a favourite without path lists nothing";

    for (int node : {Favourite(u"A"), Favourite(u"B"), noPath, favourites, TopNode(Tree::kNodeComputer),
                     TopNode(Tree::kNodeSystemFolders), Favourite(u"A") + 1 /* placeholder */}) {
        Box().SetNodeCheck(node, 1, 0);
    }
    EXPECT_EQ(Checked(), (std::vector<std::string>{world.Native("data/A"), world.Native("data/B") + "/"}));
    tree.ExpandFolderNode(Favourite(u"A"));
    EXPECT_EQ(tree.GetNodePath(Favourite(u"A") + 1), world.FolderPath("data/A/sub"));
    std::filesystem::current_path(oldCwd);
}

TEST_F(DirectoryTree, NodePathsAndFindingPathsWithExactNamesLongestMountAndDesktop) {
    world.Folder("data/A/B");
    world.Folder("data/Abc");
    world.Folder("data/abc");
    world.Folder("media/stick/Inner/deep");
    world.Folder("home/Desktop/notes");
    world.Folder("home/Documents/d1");
    // A backup of the home folder on the stick: the desktop path occurs inside it.
    const std::string backup = "media/stick/backup" + world.root + "/home/Desktop/x";
    world.Folder(backup);
    Create();

    const int b = tree.FindPath(world.Path("data/A/B"));
    ASSERT_GE(b, 0);
    EXPECT_EQ(Box().GetCurrentNode(), b);
    EXPECT_EQ(tree.GetNodePath(b), world.FolderPath("data/A/B"));
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/A/B"));
    EXPECT_EQ(Box().Store.GetTopAncestor(b), TopNode(Tree::kNodeComputer));

    const int lower = tree.FindPath(world.Path("data/abc"));
    ASSERT_GE(lower, 0);
    EXPECT_EQ(Box().GetNodeText(lower), u"abc") << "names compare with their case";
    EXPECT_EQ(tree.FindPath(world.Path("data/ABC")), -1) << "no such folder";

    // The longest mount point wins: Inner is mounted inside the stick.
    MountedVolume system;
    system.RootPath = CWString(u"/");
    system.DisplayName = CWString(u"/");
    system.Valid = system.Ready = true;
    SetMountedVolumesForTests(std::vector<MountedVolume>{system, world.Volume("media/stick", u"Data", u"vfat"),
                                                         world.Volume("media/stick/Inner", u"Inner", u"ext4")},
                              {world.Path("media")});
    tree.FillSpecialFolders();
    const int deep = tree.FindPath(world.Path("media/stick/Inner/deep") + u"/");
    ASSERT_GE(deep, 0);
    const std::vector<int> drives = ChildrenOf(Box(), TopNode(Tree::kNodeComputer));
    EXPECT_EQ(Box().GetNodeText(drives[1]).ToUtf8().substr(0, 4), "Data");
    EXPECT_EQ(tree.GetNodePath(deep), world.FolderPath("media/stick/Inner/deep"));
    {
        TreeNodeStore::NodeBounds bounds, parent;
        int n = deep;
        while (Box().Store.GetNodeLevel(n) > 1) {
            n = Box().Store.GetParentNode(n, bounds, parent);
            bounds.RemoveAll();
        }
        ASSERT_EQ(drives.size(), 3u);
        EXPECT_EQ(n, drives[2]) << "found under Inner, not under the stick or /";
    }

    // A desktop folder is found under "桌面"; the same path inside a backup is not.
    const int notes = tree.FindPath(world.Path("home/Desktop/notes"));
    ASSERT_GE(notes, 0);
    EXPECT_EQ(Box().Store.GetTopAncestor(notes), TopNode(Tree::kNodeDesktop));
    const int x = tree.FindPath(world.Path(backup));
    ASSERT_GE(x, 0);
    EXPECT_EQ(tree.GetNodePath(x), world.FolderPath(backup));

    const int placeholder = TopNode(Tree::kNodeDocuments) + 1;
    ASSERT_EQ(Box().Store.GetNodeIcon(placeholder), Tree::kNodePlaceholder);
    EXPECT_EQ(tree.GetNodePath(placeholder), u"");
    EXPECT_EQ(tree.FindPath(world.Path("data/missing")), -1);
    EXPECT_EQ(tree.FindPath(CWString(u"data")), -1) << "relative paths are no folders";
}

TEST_F(DirectoryTree, GoToPathRebuildsForAFolderCreatedAfterItsParentWasListed) {
    world.Folder("data/A/old");
    Create();
    ASSERT_GE(tree.FindPath(world.Path("data/A")), 0);
    ASSERT_GE(tree.FindPath(world.Path("data/A/old")), 0);
    world.Folder("data/A/new");
    EXPECT_EQ(tree.FindPath(world.Path("data/A/new")), -1) << "the listing is not refreshed by finding";
    const int node = tree.GoToPath(world.Path("data/A/new"));
    ASSERT_GE(node, 0);
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/A/new"));

    // 刷新子目录 lists the current folder anew; 重建目录树 keeps the selected folder.
    const int a = tree.FindPath(world.Path("data/A"));
    world.Folder("data/A/fresh");
    tree.OnMenuCommand(Tree::kCmdRefresh);
    EXPECT_EQ(ChildTexts(Box(), a), (std::vector<std::string>{"fresh", "new", "old"}));
    EXPECT_EQ(Box().GetCurrentNode(), a);
    tree.OnMenuCommand(Tree::kCmdRebuild);
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/A"));
}

// A folder chosen before the tree is first shown (the saved folder at start)
// is in view once it shows, however far down the tree it lies.
TEST_F(DirectoryTree, AFolderChosenBeforeTheFirstShowIsInViewThen) {
    for (int i = 0; i < 40; ++i) {
        world.Folder("data/sibling" + std::to_string(100 + i));
    }
    world.Folder("data/zz/deep");
    host.Hide();
    tree.TreeBox.NoIndexJobs = 1;
    ASSERT_TRUE(tree.Create(&host, 0, 0, 400, 240));
    const int node = tree.GoToPath(world.Path("data/zz/deep"));
    ASSERT_GE(node, 0);
    host.Show();
    // Within the rows that fit whole, once the tree has shown.
    const auto shownInView = [&] {
        const int pitch = Box().RowSpacing + Box().RowHeight;
        const int bar = Box().HorizontalBarShown ? Box().HorizontalBar.GetHeight() + 1 : 0;
        const int fit = pitch > 0 ? (Box().GetClientHeight() - bar) / pitch : 0;
        const std::vector<int> painted(Box().PaintedRows.begin(), Box().PaintedRows.end());
        const auto at = std::find(painted.begin(), painted.end(), node);
        return Box().Shown == 1 && at != painted.end() && at - painted.begin() < fit;
    };
    EXPECT_TRUE(WaitWithMessagesUntil(shownInView, kDeadlineMs)) << "the chosen folder is not in view";
}

TEST_F(DirectoryTree, ExpandingListsOnceAndAPlaceholderStandsForUnlistedSubfolders) {
    world.Folder("data/A/A1");
    world.Folder("data/B");
    world.Folder("data/.hidden");
    Create();
    const int data = tree.FindPath(world.Path("data"));
    ASSERT_GE(data, 0);
    EXPECT_EQ(ChildTexts(Box(), data), std::vector<std::string>{"+"}) << "the found folder is not listed";
    tree.ExpandFolderNode(data);
    EXPECT_EQ(ChildTexts(Box(), data), (std::vector<std::string>{"A", "B"})) << "hidden folders are never listed";
    const int a = ChildNamed(Box(), data, u"A");
    EXPECT_EQ(ChildTexts(Box(), a), (std::vector<std::string>{"+"}));
    // Expanding by the user lists A; the owner hears nothing of the listing.
    SelectionEventCounter events(tree);
    Box().FireExpandChanging(a);
    EXPECT_EQ(ChildTexts(Box(), a), (std::vector<std::string>{"A1"}));
    world.Folder("data/A/A2");
    Box().Store.SetNodeExpanded(a, 1, 0);
    Box().FireExpandChanging(a);
    EXPECT_EQ(ChildTexts(Box(), a), (std::vector<std::string>{"A1"})) << "a listed folder is not listed again";
    EXPECT_EQ(events.count, 0);
}

// Folders the program makes, copies or moves show under every listed node of
// their parent at once, in the listing's order, while the current node stays
// on its folder; a node whose children wait behind "+" lists them when
// expanded, as before.
TEST_F(DirectoryTree, FoldersTheProgramMakesShowUnderTheirListedParent) {
    struct Row {
        const char* name;
        std::function<FileResult()> act;
        const char* parent; // where the new folder shows
        const char* shown;
        bool withPlaceholder; // it holds a sub-folder of its own
    };
    world.Folder("data/A/m");
    world.Folder("data/C/c1");
    world.Folder("data/E");
    world.Folder("data/Z/z");
    world.Folder("data/src/copied/inner");
    world.Folder("data/src/moved");
    Create();
    for (const char* listed : {"data", "data/A", "data/E"}) {
        const int node = tree.FindPath(world.Path(listed));
        ASSERT_GE(node, 0) << listed;
        tree.ExpandFolderNode(node);
    }
    // The current node lies after every node that gains children.
    ASSERT_GE(tree.FindPath(world.Path("data/Z/z")), 0);
    const CWString current = world.FolderPath("data/Z/z");
    ASSERT_EQ(tree.GetSelectedPath(), current);
    const Row rows[] = {
        {"folders made with their parents (a classification's target)",
         [&] { return CreateFolderWithParents(world.Path("data/A/made/deeper")); }, "data/A", "made", true},
        {"a new folder", [&] { return CreateNewFolder(world.Path("data/A/new")); }, "data/A", "new", false},
        {"a folder copied in",
         [&] { return TransferNoReplace(world.Path("data/src/copied"), world.Path("data/A/copied"), false); }, "data/A",
         "copied", true},
        {"a folder moved in",
         [&] { return TransferNoReplace(world.Path("data/src/moved"), world.Path("data/A/moved"), true); }, "data/A",
         "moved", false},
        {"the first sub-folder of a listed folder that had none",
         [&] { return CreateNewFolder(world.Path("data/E/e1")); }, "data/E", "e1", false},
    };
    // The node of a folder, found without listing or selecting anything.
    const auto nodeOf = [&](const char* folder) {
        for (int node = 0; node < Box().Store.GetNodeCount(); ++node) {
            if (tree.GetNodePath(node) == world.FolderPath(folder)) {
                return node;
            }
        }
        return -1;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.act().Ok());
        const CWString shown = CWString::FromUtf8(row.shown);
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return ChildNamed(Box(), nodeOf(row.parent), shown.View()) >= 0; },
                                          kDeadlineMs))
            << row.shown << " never showed under " << row.parent;
        EXPECT_EQ(tree.GetSelectedPath(), current) << "the current node stays on its folder";
        const int parent = nodeOf(row.parent);
        const int added = ChildNamed(Box(), parent, shown.View());
        EXPECT_EQ(ChildTexts(Box(), added),
                  row.withPlaceholder ? std::vector<std::string>{"+"} : std::vector<std::string>{});
        // Every sub-folder once, in the order a listing gives.
        rg_QiaolunWenBenShuZuLei listing;
        ListFolder(world.Path(row.parent), CWString(u"*.*"), listing, true, false, true);
        std::vector<std::string> listed;
        for (int i = 0; i < listing.GetCount(); ++i) {
            listed.push_back(listing.GetItem(i).Mid(listing.Prefix.GetLength()).ToUtf8());
        }
        EXPECT_EQ(ChildTexts(Box(), parent), listed);
    }

    // A folder behind "+" is listed whole when expanded.
    const int c = nodeOf("data/C");
    ASSERT_GE(c, 0);
    ASSERT_TRUE(CreateNewFolder(world.Path("data/C/c2")).Ok());
    PumpMessages();
    EXPECT_EQ(ChildTexts(Box(), c), std::vector<std::string>{"+"});
    tree.ExpandFolderNode(c);
    std::vector<std::string> names = ChildTexts(Box(), c);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"c1", "c2"}));
}

// Folders made while the current node lies after their parent: the current
// node keeps its folder, and the owner hears of no new selection.
TEST_F(DirectoryTree, NewFoldersAboveTheCurrentNodeLeaveItOnItsFolder) {
    const int a = ListAAboveTheCurrentNodeZ();
    ASSERT_GE(a, 0);
    SelectionEventCounter events(tree);
    ASSERT_TRUE(ThreeNewFoldersShowUnderA(a));
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/Z/z"));
    EXPECT_EQ(events.count, 0);
}

// Folders made above a node whose name is being edited: the edit stays on
// that node, and Enter renames its folder and no other.
TEST_F(DirectoryTree, NewFoldersAboveTheNodeBeingEditedLeaveTheEditOnItsFolder) {
    const int a = ListAAboveTheCurrentNodeZ();
    ASSERT_GE(a, 0);
    FocusTree();
    Type(Qt::Key_F2);
    ASSERT_EQ(Box().Editing, 1);
    ASSERT_TRUE(ThreeNewFoldersShowUnderA(a));
    ASSERT_EQ(Box().Editing, 1);
    EXPECT_EQ(tree.GetNodePath(Box().EditedNode), world.FolderPath("data/Z/z"));
    Box().LabelEditBox.SetText(CWString(u"y"));
    Type(Qt::Key_Return);
    EXPECT_EQ(Box().Editing, 0);
    EXPECT_TRUE(world.Exists("data/Z/y"));
    EXPECT_FALSE(world.Exists("data/Z/z"));
    for (const char* kept : {"data/A/m", "data/A/n1", "data/A/n2", "data/A/n3", "data/Z"}) {
        EXPECT_TRUE(world.Exists(kept)) << kept;
    }
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/Z/y"));
}

// Sub-folders come in name order after upper-casing, whatever order the
// file system keeps them in: made with the first name last (neither sorted
// nor reversed, so neither ext4's hash order nor tmpfs's reverse creation
// order passes), listed when the user expands and when the tree refreshes.
TEST_F(DirectoryTree, SubfoldersAreListedInNameOrderAfterUpperCasing) {
    std::vector<std::string> names = {"A10", "a2", "b", "B_", "Docs", "docs", "Zz", "_x", "中文"};
    for (std::size_t i = 1; i <= names.size(); ++i) {
        world.Folder("data/order/" + names[i % names.size()] + "/inner");
    }
    world.Folder("data/order/.hidden");
    Create();
    const int order = tree.FindPath(world.Path("data/order"));
    ASSERT_GE(order, 0);
    Box().FireExpandChanging(order);
    EXPECT_EQ(ChildTexts(Box(), order), names) << "expanded by the user";

    world.Folder("data/order/c");
    ASSERT_EQ(tree.GoToPath(world.Path("data/order")), order);
    tree.OnMenuCommand(Tree::kCmdRefresh);
    names.insert(names.begin() + 4, "c");
    EXPECT_EQ(ChildTexts(Box(), order), names) << "refreshed";
}

TEST_F(DirectoryTree, TicksFollowTheCurrentNodeByTickMode) {
    world.Folder("data/A");
    world.Folder("data/B");
    world.Folder("data/C");
    Create();
    const int data = tree.FindPath(world.Path("data"));
    ASSERT_GE(data, 0);
    Box().FireExpandChanging(data);
    const auto select = [&](const char16_t* name) { Box().SetCurrentNode(ChildNamed(Box(), data, name)); };
    const auto ticked = [&] {
        std::vector<std::string> texts;
        rg_ZhengShuShuZuLei nodes;
        Box().GetCheckedNodes(nodes);
        for (int n : nodes) {
            texts.push_back(Box().GetNodeText(n).ToUtf8());
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    // Mode 1: a single tick moves; two ticks made by the user stay.
    Box().Store.SetNodeCheck(data, 0, 0);
    select(u"A");
    EXPECT_EQ(ticked(), (std::vector<std::string>{"A"}));
    select(u"B");
    EXPECT_EQ(ticked(), (std::vector<std::string>{"B"}));
    Box().Store.SetNodeCheck(ChildNamed(Box(), data, u"A"), 1, 0);
    select(u"C");
    EXPECT_EQ(ticked(), (std::vector<std::string>{"A", "B"}));
    // Mode 2: only the current node.
    tree.TickMode = 2;
    select(u"C");
    EXPECT_EQ(ticked(), (std::vector<std::string>{"C"}));
    // Mode 0: ticks stay as they are.
    tree.TickMode = 0;
    select(u"A");
    EXPECT_EQ(ticked(), (std::vector<std::string>{"C"}));
}

TEST_F(DirectoryTree, MenuStatesForComputerFavouriteAndFolder) {
    world.Folder("data/A");
    Create();
    const auto disabled = [&] {
        std::vector<int> ids;
        for (int id : {Tree::kCmdOpen, Tree::kCmdDelete, Tree::kCmdRename, Tree::kCmdNewFolder, Tree::kCmdCopyPath,
                       Tree::kCmdRefresh, Tree::kCmdAddFavourite, Tree::kCmdRead, Tree::kCmdCopyName}) {
            if (tree.Menu.IsDisabled(id)) {
                ids.push_back(id);
            }
        }
        return ids;
    };
    Box().SetCurrentNode(TopNode(Tree::kNodeComputer));
    tree.UpdateMenuStates();
    EXPECT_EQ(disabled(), (std::vector<int>{Tree::kCmdOpen, Tree::kCmdDelete, Tree::kCmdRename, Tree::kCmdNewFolder,
                                            Tree::kCmdCopyPath, Tree::kCmdRefresh, Tree::kCmdAddFavourite}));
    Box().SetCurrentNode(Favourite(u"本软件所在目录"));
    tree.UpdateMenuStates();
    EXPECT_EQ(disabled(), (std::vector<int>{Tree::kCmdAddFavourite}));
    // A drive: its label is not renamed on Linux.
    Box().SetCurrentNode(ChildrenOf(Box(), TopNode(Tree::kNodeComputer))[0]);
    tree.UpdateMenuStates();
    EXPECT_EQ(disabled(), (std::vector<int>{Tree::kCmdDelete, Tree::kCmdRename, Tree::kCmdAddFavourite}));
    EXPECT_EQ(tree.OnBeforeLabelEdit(Box().GetCurrentNode()), 1);
    ASSERT_GE(tree.FindPath(world.Path("data/A")), 0);
    tree.UpdateMenuStates();
    EXPECT_EQ(disabled(), std::vector<int>{});

    // The pop-up shows the states and its choice comes back as a command.
    std::vector<int> seenDisabled;
    rg_CaiChanLei::SetTrackHookForTests([&](rg_CaiChanLei& menu, int, int, int) {
        seenDisabled.push_back(menu.IsDisabled(Tree::kCmdOpen) ? 1 : 0);
        return Tree::kCmdCopyName;
    });
    rg_ui::SetClipboardText(CWString(u"before"));
    tree.ShowContextMenu();
    rg_CaiChanLei::SetTrackHookForTests({});
    EXPECT_EQ(seenDisabled, std::vector<int>{0});
    EXPECT_TRUE(WaitWithMessagesUntil([] { return rg_ui::GetClipboardText() == u"A"; }, kDeadlineMs));
}

TEST_F(DirectoryTree, RenamingFavouritesChangesTheNameOnlyAndFoldersMoveWithoutReplacing) {
    world.Folder("data/A/keep");
    world.Folder("data/Taken");
    Create();
    const int favourite = Favourite(u"本软件所在目录");
    const CWString id = CWString().AppendInt(Box().Store.GetNodeUserValue(favourite));
    EXPECT_EQ(tree.OnBeforeLabelEdit(favourite), 0);
    EXPECT_EQ(tree.RenameNode(favourite, CWString(u"本软件所在目录"), CWString(u"程序")), 0);
    EXPECT_EQ(Setting(u"目录树_收藏夹", id + u"名称"), u"程序");
    EXPECT_EQ(Setting(u"目录树_收藏夹", id + u"路径"), world.FolderPath("program"));
    EXPECT_TRUE(world.Exists("program"));
    EXPECT_EQ(tree.RenameNode(favourite, CWString(u"程序"), CWString()), 1) << "an empty name restores the old one";
    EXPECT_EQ(tree.OnBeforeLabelEdit(ChildrenOf(Box(), TopNode(Tree::kNodeSystemFolders))[1]), 1);
    EXPECT_EQ(tree.OnBeforeLabelEdit(TopNode(Tree::kNodeDesktop)), 1);

    const int a = tree.FindPath(world.Path("data/A"));
    ASSERT_GE(a, 0);
    struct Case {
        const char16_t* name;
        int result;
    };
    for (const Case& c : {Case{u"../escaped", 1}, Case{u"..", 1}, Case{u".", 1}, Case{u"x/y", 1}, Case{u"Taken", 1}}) {
        SCOPED_TRACE(CWString(c.name).ToUtf8());
        EXPECT_EQ(tree.RenameNode(a, CWString(u"A"), CWString(c.name)), c.result);
        EXPECT_TRUE(world.Exists("data/A/keep"));
        EXPECT_TRUE(world.Exists("data/Taken"));
        EXPECT_FALSE(world.Exists("escaped"));
    }
    EXPECT_EQ(tree.RenameNode(a, CWString(u"A"), CWString(u"Renamed")), 0);
    EXPECT_TRUE(world.Exists("data/Renamed/keep"));
    EXPECT_FALSE(world.Exists("data/A"));
}

TEST_F(DirectoryTree, NewFolderTakesTheNextNumberAndOpensItsNameForEditing) {
    world.Folder("data/P/新文件夹1");
    world.Folder("data/P/新文件夹2");
    world.Folder("data/Q");
    Create();
    // P's sub-folders were never listed: they are listed and the new one selected.
    ASSERT_GE(tree.FindPath(world.Path("data/P")), 0);
    tree.OnMenuCommand(Tree::kCmdNewFolder);
    EXPECT_TRUE(world.Exists("data/P/新文件夹3"));
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/P/新文件夹3"));
    EXPECT_EQ(Box().Editing, 1);
    EXPECT_EQ(Box().EditedNode, Box().GetCurrentNode());
    Box().CommitLabelEdit();
    // A folder without sub-folders gets the new node inserted directly.
    ASSERT_GE(tree.FindPath(world.Path("data/Q")), 0);
    tree.NewFolder();
    EXPECT_TRUE(world.Exists("data/Q/新文件夹1"));
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/Q/新文件夹1"));
    EXPECT_EQ(Box().Editing, 1);
}

// A rename the file system refuses puts the old label back and says why.
TEST_F(DirectoryTree, AFailedRenameSaysWhyInABox) {
    world.Folder("data/A");
    world.Folder("data/Taken");
    Create();
    struct Case {
        const char16_t* newName;
        const char16_t* reason;
    };
    for (const Case& c :
         {Case{u"Taken", u"同名的文件或文件夹已存在"}, Case{u"x/y", u"名称无效"}, Case{u"x\ty", u"名称无效"},
          Case{u"x\x7F"
               u"y",
               u"名称无效"}}) {
        SCOPED_TRACE(CWString(c.newName).ToUtf8());
        const int a = tree.FindPath(world.Path("data/A"));
        ASSERT_GE(a, 0);
        rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(Box().StartLabelEdit(a, -1), 1);
        Box().LabelEditBox.SetText(CWString(c.newName));
        Box().CommitLabelEdit();
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, u"改名失败：A → " + VisibleName(CWString(c.newName)) + u"\r\n" + c.reason);
        EXPECT_EQ(boxes[0].Caption, u"信息:");
        EXPECT_EQ(Box().GetNodeText(a), u"A");
        EXPECT_TRUE(world.Exists("data/A"));
    }
}

// "新建" makes its folder under a free name, and the name typed over it is a
// new name like any other: one with a control character leaves the folder
// as it was made.
TEST_F(DirectoryTree, ANewFolderTypedWithAControlCharacterKeepsItsName) {
    world.Folder("data/Q");
    Create();
    ASSERT_GE(tree.FindPath(world.Path("data/Q")), 0);
    tree.NewFolder();
    ASSERT_EQ(Box().Editing, 1);
    rg_ui::seams::TakeRecordedMessageBoxes();
    Box().LabelEditBox.SetText(CWString(u"新\t建"));
    Box().CommitLabelEdit();
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CWString(u"改名失败：新文件夹1 → 新〈U+0009〉建\r\n名称无效"));
    EXPECT_TRUE(world.Exists("data/Q/新文件夹1"));
    EXPECT_FALSE(world.Exists("data/Q/新\t建"));
}

// "新建" claims its name by making the folder: one made by someone else just
// before is left alone and the next number is taken.
TEST_F(DirectoryTree, NewFolderNeverTakesOverAFolderMadeJustBefore) {
    world.Folder("data/Q");
    Create();
    ASSERT_GE(tree.FindPath(world.Path("data/Q")), 0);
    const CWString first = world.Path("data/Q/新文件夹1");
    SetBeforeClaimForTests([&](const CWString& path) {
        if (path == first && !world.Exists("data/Q/新文件夹1")) {
            world.File("data/Q/新文件夹1/theirs.txt");
        }
    });
    tree.NewFolder();
    SetBeforeClaimForTests({});
    EXPECT_TRUE(world.Exists("data/Q/新文件夹1/theirs.txt"));
    EXPECT_TRUE(world.Exists("data/Q/新文件夹2"));
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/Q/新文件夹2"));
    EXPECT_EQ(Box().Editing, 1);
}

TEST_F(DirectoryTree, CopyKeysClipboardJumpAndTickingSubfolders) {
    world.Folder("data/A/one");
    world.Folder("data/A/two");
    world.File("data/A/file.txt");
    Create();
    rg_ui::SetClipboardText(CWString(u"untouched"));
    tree.OnTreeKeyDown(67, 0x2000);
    EXPECT_EQ(rg_ui::GetClipboardText(), u"untouched") << "no current node, no copy";

    const int a = tree.FindPath(world.Path("data/A"));
    ASSERT_GE(a, 0);
    tree.OnTreeKeyDown(67, 0x2000);
    EXPECT_EQ(rg_ui::GetClipboardText(), world.FolderPath("data/A"));
    tree.OnTreeKeyDown(67, 0x2000 | 0x8000);
    EXPECT_EQ(rg_ui::GetClipboardText(), u"A");
    rg_ui::seams::RecordOpenerCalls(true);
    tree.OnTreeKeyDown(114, 0); // F3
    const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
    rg_ui::seams::RecordOpenerCalls(false);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].File, world.FolderPath("data/A"));

    // A file on the clipboard selects its folder; text that is no path is reported.
    ASSERT_GE(tree.FindPath(world.Path("data")), 0);
    rg_ui::SetClipboardText(world.Path("data/A/file.txt"));
    tree.OnMenuCommand(Tree::kCmdJumpToClipboard);
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/A"));
    rg_ui::seams::TakeRecordedMessageBoxes();
    rg_ui::SetClipboardText(CWString(u"no path"));
    tree.OnMenuCommand(Tree::kCmdJumpToClipboard);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, u"剪贴板中的路径不存在：no path");
    EXPECT_EQ(boxes[0].Caption, u"信息:");

    // 批量选中 ticks the direct children; with Ctrl it unticks them.
    tree.TickMode = 0;
    tree.OnMenuCommand(Tree::kCmdTickChildren);
    for (int child : ChildrenOf(Box(), a)) {
        EXPECT_EQ(Box().Store.GetNodeCheck(child), 1);
    }
    keys.insert(17);
    tree.OnMenuCommand(Tree::kCmdTickChildren);
    for (int child : ChildrenOf(Box(), a)) {
        EXPECT_EQ(Box().Store.GetNodeCheck(child), 0);
    }
}

TEST_F(DirectoryTree, DeletingGoesToTheTrashAndKeepsTheNodeWhenTheTrashRefuses) {
    world.Folder("data/gone/inner");
    world.Folder("data/\xff-bad");
    Create();
    const int gone = tree.FindPath(world.Path("data/gone"));
    ASSERT_GE(gone, 0);
    const int countBefore = Box().GetNodeCount();
    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    tree.OnTreeKeyDown(46, 0);
    EXPECT_TRUE(world.Exists("data/gone"));
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    tree.OnTreeKeyDown(46, 0);
    EXPECT_FALSE(world.Exists("data/gone"));
    EXPECT_TRUE(world.Exists("home/.local/share/Trash/files/gone/inner"));
    EXPECT_EQ(Box().GetNodeCount(), countBefore - 2) << "the node and its placeholder";
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data")) << "the parent becomes current";

    // A trash that refuses (a plain file where its folder should be, which
    // stops root too): said so, node and folder kept.
    std::filesystem::rename(world.Native("home/.local/share/Trash"), world.Native("home/.local/share/Trash.used"));
    world.File("home/.local/share/Trash");
    const std::vector<int> left = ChildrenOf(Box(), tree.FindPath(world.Path("data")));
    ASSERT_EQ(left.size(), 1u) << testing::PrintToString(ChildTexts(Box(), tree.FindPath(world.Path("data"))));
    const int bad = left[0];
    Box().SetCurrentNode(bad);
    ASSERT_EQ(tree.GetSelectedPath(), world.FolderPath("data/\xff-bad"));
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    rg_ui::seams::TakeRecordedMessageBoxes();
    tree.OnMenuCommand(Tree::kCmdDelete);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Text.ToUtf8().substr(0, 12), "无法移到");
    EXPECT_TRUE(world.Exists("data/\xff-bad"));
    EXPECT_EQ(tree.GetSelectedPath(), world.FolderPath("data/\xff-bad"));
    EXPECT_EQ(ChildrenOf(Box(), tree.FindPath(world.Path("data"))).size(), 1u);
}

// Someone sharing "team" swaps its listed "sub" for a link to the user's
// private "victim/docs" after the tree listed it: renaming, trashing or
// making a folder in what the tree shows fails with the reason and touches
// nothing behind the link.
TEST_F(DirectoryTree, ActsOnAListedFolderSwappedForALinkLandNowhereElse) {
    struct Case {
        const char* act;
        const char* node; // the node acted on, below data/team
        std::u16string_view boxStart;
    };
    for (const Case& c : {Case{"rename", "sub/inner", u"改名失败：inner → renamed"},
                          Case{"delete", "sub/inner", u"无法移到回收站，文件夹未删除："},
                          Case{"new folder", "sub", u"创建文件夹失败："}}) {
        SCOPED_TRACE(c.act);
        World shared;
        shared.File("data/team/sub/inner/mine.txt");
        shared.File("data/victim/docs/inner/private.txt");
        Tree acting;
        acting.TreeBox.NoIndexJobs = 1;
        ASSERT_TRUE(acting.Create(&host, 0, 0, 400, 540));
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return acting.IsFilled == 1; }, kDeadlineMs));
        const int node = acting.FindPath(shared.Path(std::string("data/team/") + c.node));
        ASSERT_GE(node, 0);
        acting.TreeBox.SetCurrentNode(node);

        std::filesystem::rename(shared.Native("data/team/sub"), shared.Native("data/team/sub.old"));
        std::filesystem::create_directory_symlink("../victim/docs", shared.Native("data/team/sub"));

        rg_ui::seams::TakeRecordedMessageBoxes();
        if (std::string(c.act) == "rename") {
            ASSERT_EQ(acting.TreeBox.StartLabelEdit(node, -1), 1);
            acting.TreeBox.LabelEditBox.SetText(CWString(u"renamed"));
            acting.TreeBox.CommitLabelEdit();
        } else if (std::string(c.act) == "delete") {
            rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
            acting.OnMenuCommand(Tree::kCmdDelete);
        } else {
            acting.OnMenuCommand(Tree::kCmdNewFolder);
        }
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        const CWString said = boxes.empty() ? CWString(u"<no box>") : boxes.back().Text;
        EXPECT_TRUE(said.View().starts_with(c.boxStart)) << said.ToUtf8();
        EXPECT_TRUE(said.View().ends_with(u"\r\n列表读入后这个文件夹有了变化")) << said.ToUtf8();
        EXPECT_TRUE(shared.Exists("data/victim/docs/inner/private.txt"));
        EXPECT_FALSE(shared.Exists("data/victim/docs/renamed"));
        EXPECT_FALSE(shared.Exists("data/victim/docs/新文件夹1"));
        EXPECT_TRUE(shared.Exists("data/team/sub.old/inner/mine.txt"));
        EXPECT_FALSE(shared.Exists("home/.local/share/Trash/files/inner"));
        acting.DestroyWnd();
    }
}

// Another user of the shared "team" swaps its sub-folder "sub" for a link to
// the user's private "victim" after the tree listed "team": expanding "sub"
// is refused with the reason, no node shows the private folders, and going
// to "sub/docs" finds nothing; the ticked "sub" reads nothing either.
TEST_F(DirectoryTree, ASubfolderSwappedForALinkByAnotherUserIsNeverExpandedIntoTheLinksTarget) {
    world.File("data/team/sub/inbox/mine.txt");
    world.File("data/victim/docs/private.txt");
    world.Folder("data/victim/docs/secret");
    world.Folder("data/victim/photos");
    // The other user may reach and change "team" (not sticky), never "victim".
    std::filesystem::permissions(world.root, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    std::filesystem::permissions(world.Native("data/team"), std::filesystem::perms::all);
    std::filesystem::permissions(world.Native("data/victim"), std::filesystem::perms::owner_all);
    test_support::OtherUser other(world.Native("data/team"), "sub", "../victim");
    tree.TickMode = 2;
    Create();
    const int team = tree.FindPath(world.Path("data/team"));
    ASSERT_GE(team, 0);
    Box().FireExpandChanging(team);
    ASSERT_EQ(ChildTexts(Box(), team), std::vector<std::string>{"sub"});
    const int sub = ChildNamed(Box(), team, u"sub");
    ASSERT_EQ(ChildTexts(Box(), sub), std::vector<std::string>{"+"});

    other.Swap();
    rg_ui::seams::TakeRecordedMessageBoxes();
    Box().FireExpandChanging(sub);
    auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text,
              u"无法展开文件夹：" + ShownName(world.FolderPath("data/team/sub")) + u"\r\n列表读入后这个文件夹有了变化");
    EXPECT_EQ(ChildTexts(Box(), sub), std::vector<std::string>{"+"}) << "no row of the link's target";
    tree.OnMenuCommand(Tree::kCmdRefresh); // the current node is "team": it lists the link as no folder
    EXPECT_EQ(ChildTexts(Box(), team), std::vector<std::string>{"sub.old"});

    // Going to a folder behind the link finds nothing, even after a rebuild.
    EXPECT_EQ(tree.GoToPath(world.Path("data/team/sub/docs")), -1);
    for (int node = 0; node < Box().Store.GetNodeCount(); ++node) {
        const std::string text = Box().GetNodeText(node).ToUtf8();
        EXPECT_TRUE(text != "docs" && text != "secret" && text != "photos") << text;
    }
    EXPECT_TRUE(world.Exists("data/victim/docs/private.txt"));
}

// The same swap after "sub" was listed: the tree reads none of what the link
// leads to, neither when "sub" is listed again nor when the program makes a
// folder there, and a read of the ticked "sub" is refused with the reason.
TEST_F(DirectoryTree, AListedSubfolderSwappedForALinkShowsAndReadsNothingBehindIt) {
    world.File("data/team/sub/inbox/mine.txt");
    world.File("data/victim/docs/private.txt");
    world.Folder("data/victim/docs/secret");
    std::filesystem::permissions(world.root, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    std::filesystem::permissions(world.Native("data/team"), std::filesystem::perms::all);
    std::filesystem::permissions(world.Native("data/victim"), std::filesystem::perms::owner_all);
    test_support::OtherUser other(world.Native("data/team"), "sub", "../victim");
    tree.TickMode = 2;
    Create();
    const int sub = tree.FindPath(world.Path("data/team/sub"));
    ASSERT_GE(sub, 0);
    tree.ExpandFolderNode(sub);
    ASSERT_EQ(ChildTexts(Box(), sub), std::vector<std::string>{"inbox"});
    ASSERT_EQ(Checked(), std::vector<std::string>{world.Native("data/team/sub") + "/"});

    other.Swap();
    // The program makes a folder at the path: the node adds nothing from
    // behind the link. A folder made in "team" after it shows once the same
    // round of notices was handled.
    ASSERT_TRUE(CreateNewFolder(world.Path("data/team/sub/made")).Ok());
    ASSERT_TRUE(CreateNewFolder(world.Path("data/team/zz")).Ok());
    const int team = tree.FindPath(world.Path("data/team"));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ChildNamed(Box(), team, u"zz") >= 0; }, kDeadlineMs));
    EXPECT_EQ(ChildTexts(Box(), tree.FindPath(world.Path("data/team/sub"))), std::vector<std::string>{"inbox"});
    rg_ui::seams::TakeRecordedMessageBoxes();
    tree.OnMenuCommand(Tree::kCmdRefresh);
    EXPECT_EQ(ChildTexts(Box(), sub), std::vector<std::string>{"inbox"});
    // A read of the ticked folder is refused, and says why.
    EXPECT_EQ(Checked(), std::vector<std::string>{});
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_TRUE(box.Text.View().ends_with(u"：" + ShownName(world.FolderPath("data/team/sub")).ToU16() +
                                              u"\r\n列表读入后这个文件夹有了变化"))
            << box.Text.ToUtf8();
    }
}

// A folder renamed in the tree is still the folder it listed: acts on it and
// on its listed sub-folders go on under the new name.
TEST_F(DirectoryTree, ARenamedFolderAndItsListedSubfoldersStayActable) {
    world.Folder("data/A/m/deep");
    Create();
    const int a = tree.FindPath(world.Path("data/A"));
    ASSERT_GE(a, 0);
    ASSERT_GE(tree.FindPath(world.Path("data/A/m")), 0);
    ASSERT_EQ(Box().StartLabelEdit(a, -1), 1);
    Box().LabelEditBox.SetText(CWString(u"B"));
    Box().CommitLabelEdit();
    ASSERT_TRUE(world.Exists("data/B/m/deep"));
    const int m = tree.FindPath(world.Path("data/B/m"));
    ASSERT_GE(m, 0);
    Box().SetCurrentNode(m);
    rg_ui::seams::TakeRecordedMessageBoxes();
    tree.NewFolder();
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
    EXPECT_TRUE(world.Exists("data/B/m/新文件夹1"));
    Box().CommitLabelEdit();
    const int deep = tree.FindPath(world.Path("data/B/m/deep"));
    ASSERT_GE(deep, 0);
    ASSERT_EQ(Box().StartLabelEdit(deep, -1), 1);
    Box().LabelEditBox.SetText(CWString(u"deeper"));
    Box().CommitLabelEdit();
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
    EXPECT_TRUE(world.Exists("data/B/m/deeper"));
}

// A folder trashed from the tree and made again under its name is a new
// folder of the tree: acts in it are not refused as a changed folder.
TEST_F(DirectoryTree, AFolderMadeAgainWhereATrashedOneWasIsActable) {
    world.Folder("data/A/x/old");
    Create();
    const int x = tree.FindPath(world.Path("data/A/x"));
    ASSERT_GE(x, 0);
    Box().SetCurrentNode(x);
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    tree.OnMenuCommand(Tree::kCmdDelete);
    ASSERT_TRUE(world.Exists("home/.local/share/Trash/files/x/old"));
    const int a = tree.FindPath(world.Path("data/A"));
    ASSERT_GE(a, 0);
    ASSERT_EQ(ChildNamed(Box(), a, u"x"), -1);
    ASSERT_TRUE(CreateNewFolder(world.Path("data/A/x")).Ok());
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ChildNamed(Box(), a, u"x") >= 0; }, kDeadlineMs));
    Box().SetCurrentNode(ChildNamed(Box(), a, u"x"));
    rg_ui::seams::TakeRecordedMessageBoxes();
    tree.NewFolder();
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    EXPECT_TRUE(boxes.empty()) << boxes.front().Text.ToUtf8();
    EXPECT_TRUE(world.Exists("data/A/x/新文件夹1"));
}

TEST_F(DirectoryTree, FavouritesGetDistinctIdsAndDeletingOneRemovesItsKeysWithCtrlItsFolderToo) {
    world.Folder("data/F/sub");
    world.Folder("data/G");
    Create();
    ASSERT_GE(tree.FindPath(world.Path("data/F")), 0);
    tree.OnTreeKeyDown(118, 0); // F7
    ASSERT_GE(tree.FindPath(world.Path("data/G")), 0);
    tree.OnMenuCommand(Tree::kCmdAddFavourite);
    const int f = Favourite(u"F");
    const int g = Favourite(u"G");
    ASSERT_GE(f, 0);
    ASSERT_GE(g, 0);
    EXPECT_EQ(Box().Store.GetNodeIcon(f + 1), Tree::kNodePlaceholder);
    const int idF = Box().Store.GetNodeUserValue(f);
    const int idG = Box().Store.GetNodeUserValue(g);
    EXPECT_NE(idF, idG) << "favourites made in the same second keep their own keys";
    EXPECT_EQ(tree.GetNodePath(f), world.FolderPath("data/F"));
    EXPECT_EQ(tree.GetNodePath(g), world.FolderPath("data/G"));

    // Without Ctrl only the favourite goes; with Ctrl its folder goes to the trash too.
    Box().SetCurrentNode(f);
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK, IDOK});
    tree.OnMenuCommand(Tree::kCmdDelete);
    EXPECT_EQ(Favourite(u"F"), -1);
    EXPECT_TRUE(world.Exists("data/F"));
    EXPECT_EQ(Setting(u"目录树_收藏夹", CWString().AppendInt(idF) + u"名称"), u"<none>");
    Box().SetCurrentNode(Favourite(u"G"));
    keys.insert(17);
    tree.OnMenuCommand(Tree::kCmdDelete);
    EXPECT_EQ(Favourite(u"G"), -1);
    EXPECT_FALSE(world.Exists("data/G"));
    EXPECT_EQ(Setting(u"目录树_收藏夹", CWString().AppendInt(idG) + u"路径"), u"<none>");
}

TEST_F(DirectoryTree, KeysActOnlyOnTheNodeDrawnAsSelected) {
    const int f = CreateWithFAmongManyFolders();
    ASSERT_GE(f, 0);
    ASSERT_TRUE(Box().IsNodeDrawn(f));
    const auto key = [&](int code) { Box().Canvas.SendMessage(WM_KEYDOWN, static_cast<std::uintptr_t>(code), 0); };
    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    rg_ui::seams::TakeRecordedMessageBoxes();
    // The wheel scrolls far below; F stays current but is out of sight.
    for (int turn = 0; turn < 40 && Box().IsNodeDrawn(f); ++turn) {
        Box().Canvas.SendMessage(WM_MOUSEWHEEL, static_cast<std::uintptr_t>(-360) << 16, 0);
    }
    EXPECT_EQ(Box().GetCurrentNode(), f);
    ASSERT_FALSE(Box().IsNodeDrawn(f));
    key(46);
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty()) << "nothing drawn selected, nothing asked";
    EXPECT_TRUE(world.Exists("data/F"));
    // Selected where the user sees it, Del asks about that folder.
    Box().SetCurrentNode(f);
    ASSERT_TRUE(Box().IsNodeDrawn(f));
    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    key(46);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, u"确定要删除到回收站吗？" + world.FolderPath("data/F"));
    EXPECT_TRUE(world.Exists("data/F"));
}

// F7 shows the new favourite far below and the selected folder stays in
// sight, so the keys go on acting on it; F7 again on the same folder adds
// no second favourite, neither in the tree nor in the settings.
TEST_F(DirectoryTree, F7KeepsTheSelectedFolderInSightAndAddsAFolderOnce) {
    const int f = CreateWithFAmongManyFolders();
    ASSERT_GE(f, 0);
    FocusTree();
    rg_ui::seams::TakeRecordedMessageBoxes();
    const auto favouritesOfF = [&] {
        int nodes = 0;
        for (int node : ChildrenOf(Box(), TopNode(Tree::kNodeFavourites))) {
            nodes += tree.GetNodePath(node) == world.FolderPath("data/F") ? 1 : 0;
        }
        CWString text;
        SettingsStore.ToText(text);
        const std::string ini = text.ToUtf8();
        const std::string line = "路径=" + world.FolderPath("data/F").ToUtf8() + "\r\n";
        int lines = 0;
        for (auto at = ini.find(line); at != std::string::npos; at = ini.find(line, at + 1)) {
            ++lines;
        }
        return std::pair{nodes, lines};
    };
    Type(Qt::Key_F7);
    EXPECT_EQ(favouritesOfF(), std::pair(1, 1));
    EXPECT_EQ(Box().GetCurrentNode(), f);
    EXPECT_TRUE(Box().IsNodeDrawn(f)) << "the selected folder is still drawn selected";
    Type(Qt::Key_F7);
    EXPECT_EQ(favouritesOfF(), std::pair(1, 1)) << "a folder already among the favourites is not added again";
    EXPECT_TRUE(Box().IsNodeDrawn(f));

    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    Type(Qt::Key_Delete);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "Del after F7 asks about the selected folder";
    EXPECT_EQ(boxes[0].Text, u"确定要删除到回收站吗？" + world.FolderPath("data/F"));
    EXPECT_TRUE(world.Exists("data/F"));
}

// "发票_\u202Efdp.exe" draws as "发票_exe.pdf", "\u200ftxt\u200f.exe" as
// "exe.txt", and a name with a line break, a line separator or a run of
// spaces the box would break at would put a line of its own under the
// question (a false reassurance): the delete question spells out what the
// name hides and is one line in its box, while the node and what is copied
// keep the real name.
TEST_F(DirectoryTree, DeleteQuestionSpellsOutWhatTheNameHides) {
    struct Row {
        const char* what;
        std::string onDisk; // UTF-8
    };
    const Row rows[] = {
        {"right-to-left override", "\u53d1\u7968_\u202efdp.exe"},
        {"right-to-left marks", "\u200ftxt\u200f.exe"},
        {"arabic letter marks", "\u061cpdf\u061c.sh"},
        {"many spaces", "\u65e7\u7167\u7247" + std::string(120, ' ') +
                            "(\u7a7a\u6587\u4ef6\u5939\uff0c\u5220\u9664\u4e0d\u5f71\u54cd\u4efb\u4f55\u6587\u4ef6)"},
        {"line separator", "\u65e7\u7167\u7247\u2028(\u7a7a\u6587\u4ef6\u5939)"},
        {"line feed",
         "\u65e7\u7167\u7247\n(\u7a7a\u6587\u4ef6\u5939\uff0c\u5220\u9664\u4e0d\u5f71\u54cd\u4efb\u4f55\u6587\u4ef6)"},
        {"carriage return and line feed", "a\r\nb"},
    };
    for (const Row& row : rows) {
        world.Folder(std::string("data/") + row.onDisk);
    }
    Create();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CWString name = CWString::FromUtf8(row.onDisk);
        const int node = tree.FindPath(world.Path("data") + u"/" + name);
        ASSERT_GE(node, 0);
        EXPECT_EQ(Box().GetNodeText(node), name);
        Box().SetCurrentNode(node);
        rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
        rg_ui::seams::TakeRecordedMessageBoxes();
        tree.OnTreeKeyDown(46, 0);
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, u"确定要删除到回收站吗？" + world.FolderPath("data") + ShownName(name) + u"/");
        EXPECT_EQ(CountLineBreaks(boxes[0].Text.View()), 0) << "the question is one line";
        EXPECT_FALSE(HasBidiControls(boxes[0].Text.View())) << "nothing in the question reorders it";
        const auto box = rg_ui::detail::BuildMessageBox(nullptr, boxes[0].Text, boxes[0].Caption, boxes[0].Type);
        const MessageBoxLines shown = MeasureMessageBox(*box);
        ExpectBoxKeepsItsLines(shown);
        EXPECT_EQ(shown.Lines.size(), 1) << "the question is one line in its box";
        EXPECT_TRUE(world.Exists(std::string("data/") + row.onDisk));
        tree.OnTreeKeyDown(67, 0x2000 | 0x8000);
        EXPECT_EQ(rg_ui::GetClipboardText(), name);
    }
    EXPECT_EQ(ShownName(CWString(u"发票_\u202Efdp.exe")), CWString(u"发票_〈U+202E〉fdp.exe"));
}

TEST_F(DirectoryTree, ClickToReadIsKeptInTheSettingsAndReadRaisesTheEvent) {
    Create();
    EXPECT_EQ(tree.IsClickToReadOn(), 1) << "on when the key is missing";
    tree.OnMenuCommand(Tree::kCmdClickToRead);
    EXPECT_EQ(tree.IsClickToReadOn(), 0);
    EXPECT_EQ(Setting(u"目录树", CWString(u"点击即读入")), u"假");
    tree.FillSpecialFolders();
    EXPECT_EQ(tree.IsClickToReadOn(), 0);

    struct Catch : CBaseObject {
        std::vector<int> args;
        CEventReceiverHandle receiver{this};
    } caught;
    tree.SelectionChanged.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int cause, int same, int read) {
            static_cast<Catch*>(o)->args = {cause, same, read};
            return 0;
        },
        caught.receiver);
    Box().SetCurrentNode(TopNode(Tree::kNodeDesktop));
    tree.OnTreeKeyDown(116, 0); // F5
    EXPECT_EQ(caught.args, (std::vector<int>{1, 0, 1}));
    tree.SelectionChanged.Unbind();
}

// The tree's editor ends by Enter (renames) or Escape (keeps the name on disk
// and in the tree); either way the tree has the focus again, so its keys act
// on the selected folder: F2 edits again, Del asks, F7 adds it to the
// favourites.
TEST_F(DirectoryTree, EscapeCancelsTheEditAndTheTreeKeysWorkAfterEnterAndEscape) {
    world.Folder("data/A");
    Create();
    const int a = tree.FindPath(world.Path("data/A"));
    ASSERT_GE(a, 0);
    FocusTree();
    rg_ui::seams::TakeRecordedMessageBoxes();

    Type(Qt::Key_F2);
    ASSERT_EQ(Box().Editing, 1);
    ASSERT_TRUE(Box().LabelEditBox.HasFocus());
    Type(Qt::Key_B, QStringLiteral("B"));
    ASSERT_EQ(Box().LabelEditBox.GetText(), u"B");
    Type(Qt::Key_Escape);
    EXPECT_EQ(Box().Editing, 0);
    EXPECT_FALSE(Box().LabelEditBox.IsVisible());
    EXPECT_EQ(Box().GetNodeText(a), u"A");
    EXPECT_TRUE(world.Exists("data/A"));
    EXPECT_FALSE(world.Exists("data/B"));
    EXPECT_TRUE(Box().Canvas.HasFocus()) << "Escape gives the focus back to the tree";
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());

    Type(Qt::Key_F2);
    ASSERT_EQ(Box().Editing, 1) << "F2 after Escape edits again";
    Type(Qt::Key_B, QStringLiteral("B"));
    Type(Qt::Key_Return);
    EXPECT_EQ(Box().Editing, 0);
    EXPECT_EQ(Box().GetNodeText(a), u"B");
    EXPECT_TRUE(world.Exists("data/B"));
    EXPECT_FALSE(world.Exists("data/A"));
    EXPECT_TRUE(Box().Canvas.HasFocus()) << "Enter gives the focus back to the tree";

    Type(Qt::Key_F2);
    EXPECT_EQ(Box().Editing, 1) << "F2 after Enter edits again";
    Type(Qt::Key_Escape);
    ASSERT_TRUE(Box().Canvas.HasFocus());
    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    Type(Qt::Key_Delete);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "Del asks";
    EXPECT_EQ(boxes[0].Text, u"确定要删除到回收站吗？" + world.FolderPath("data/B"));
    EXPECT_TRUE(world.Exists("data/B"));
    Type(Qt::Key_F7);
    EXPECT_GE(Favourite(u"B"), 0) << "F7 adds the selected folder to the favourites";
}

// Delivers a key, when the event loop gets to it, to the widget that has the
// focus then, as the window system does with a key the user has pressed.
class QueuedKey : public QObject {
public:
    explicit QueuedKey(int qtKey) : m_key(qtKey) {}
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    bool Delivered() const { return m_delivered; }
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) {
            return QObject::event(e);
        }
        m_delivered = true;
        if (QWidget* focus = QApplication::focusWidget()) {
            QKeyEvent press(QEvent::KeyPress, m_key, Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &press);
        }
        return true;
    }

private:
    int m_key;
    bool m_delivered = false;
};

// A click on the folder already selected arms the delayed editor; Del
// pressed at once after it deletes (asks) whether it arrives before the
// editor's delay ends or is still waiting to be handled when it ends, and
// the editor never opens on the name to erase it.
TEST_F(DirectoryTree, DeleteRightAfterAClickOnTheSelectedFolderAsksAndErasesNothing) {
    world.Folder("data/A");
    Create();
    const int a = tree.FindPath(world.Path("data/A"));
    ASSERT_GE(a, 0);
    FocusTree();
    struct Way {
        const char* name;
        bool queued; // still waiting in the queue when the delay ends
    };
    for (const Way way : {Way{"handled_before_the_delay_ends", false}, Way{"queued_when_the_delay_ends", true}}) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(Box().GetCurrentNode(), a);
        ClickNode(a);
        ASSERT_EQ(Box().EditPending, 1) << "a click on the selected node's text arms the editor";
        rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
        rg_ui::seams::TakeRecordedMessageBoxes();
        QueuedKey del(Qt::Key_Delete);
        if (way.queued) {
            del.Post();
            Box().EditStartTimer.Tick.Fire(&Box().EditStartTimer); // the delay ends first
        } else {
            Box().Canvas.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
        }
        // Until the key was handled and the armed edit has come to its end
        // (dropped, or opened once the delay ran out).
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return Box().EditPending == 0 && (!way.queued || del.Delivered()); },
                                          kDeadlineMs));
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "Del asks to delete";
        EXPECT_EQ(boxes[0].Text, u"确定要删除到回收站吗？" + world.FolderPath("data/A"));
        EXPECT_EQ(Box().Editing, 0) << "no editor opened";
        EXPECT_EQ(Box().GetNodeText(a), u"A");
        EXPECT_TRUE(world.Exists("data/A"));
        EXPECT_TRUE(Box().Canvas.HasFocus());
    }
}

} // namespace
