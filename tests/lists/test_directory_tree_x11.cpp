// The directory tree and the folder browser on a real X server (Xvfb, xcb):
// a plain form hosting the tree, expanded two levels below a favourite, and
// the browser opened at a folder. Writes the screenshots as build artifacts
// and checks the pixels that show what is drawn.

#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/IconResources.h"
#include "lists/TreeLayout.h"
#include "lists/rg_QiaolunLiuLanWenJianGaLei.h"
#include "tests/lists/DirectoryTreeTestSupport.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace directory_tree_test;
using Tree = rg_QiaolunMuLuShuKuang1;

struct Counts {
    int dark = 0;     // text strokes
    int coloured = 0; // icon colours
};

// Counts a pixel as dark when all three channels are below 0x70, and as coloured when its largest
// and smallest channels differ by more than 60. For example, (0x30,0x30,0x30) is dark only, and
// (200,80,40) is coloured only, with a spread of 160. A pixel can count as both. The rectangle is
// clamped to the image, so a rectangle lying wholly outside it yields zero counts.
Counts CountPixels(const rg_WeiTuDuiXiangLei& image, int left, int top, int right, int bottom) {
    Counts c;
    for (int y = std::max(0, top); y < std::min(bottom, image.GetHeight()); ++y) {
        for (int x = std::max(0, left); x < std::min(right, image.GetWidth()); ++x) {
            const COLORREF p = image.GetPixelColour(x, y);
            // A COLORREF keeps red in the low byte, then green, then blue.
            const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            if (r < 0x70 && g < 0x70 && b < 0x70) {
                ++c.dark;
            }
            if (std::max({r, g, b}) - std::min({r, g, b}) > 60) {
                ++c.coloured;
            }
        }
    }
    return c;
}

// Writes the image's PNG bytes under the artifact folder with the given file name, making the
// folder first if it does not exist.
void SavePng(const rg_WeiTuDuiXiangLei& image, const char* name) {
    std::filesystem::create_directories(RG_ARTIFACT_DIR);
    const std::vector<std::uint8_t> png = image.ToPng();
    std::ofstream(std::string(RG_ARTIFACT_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// Pixels of a control's rectangle (client coordinates of the grabbed window).
Counts CountInControl(const rg_WeiTuDuiXiangLei& image, double ratio, const CWinControl& control) {
    // Control geometry is in logical pixels while the grab is in device pixels. With ratio 2, a
    // control at (10,20) of size 100x30 is scanned over x 20..220 and y 40..100.
    const auto s = [ratio](int v) { return static_cast<int>(v * ratio); };
    int left = control.GetLeft();
    int top = control.GetTop();
    // Adds each parent's offset while the parent is a child window, stopping at the top-level
    // window whose client area the image shows.
    for (const CWinControl* p = control.GetParentControl(); p && p->IsChildWindow(); p = p->GetParentControl()) {
        left += p->GetLeft();
        top += p->GetTop();
    }
    return CountPixels(image, s(left), s(top), s(left + control.GetWidth()), s(top + control.GetHeight()));
}

TEST(DirectoryTreeOnX11, ExpandedTwoLevelsBelowAFavourite) {
    ASSERT_TRUE(TestXServer().IsRunning());
    RegisterIconResources();
    World world;
    for (const char* folder : {"data/照片/2024", "data/照片/2025", "data/文档", "data/音乐"}) {
        world.Folder(folder);
    }
    // Puts a favourite named 我的资料 that points at the world's data folder in the settings before
    // the tree is made, so the tree lists it under its favourites node.
    SettingsStore.CurrentSection = CWString(u"目录树_收藏夹");
    SettingsStore.SetText(CWString(u"100名称"), CWString(u"我的资料"), false);
    SettingsStore.SetText(CWString(u"100路径"), world.FolderPath("data"), false);

    HostForm host;
    host.SetCaption(CWString(u"目录树"));
    ASSERT_TRUE(host.CreateForm());
    host.Show();
    Tree tree;
    tree.TickMode = 2;
    tree.TreeBox.CheckBoxes = 1;
    ASSERT_TRUE(tree.Create(&host, 0, 0, host.GetClientWidth(), host.GetClientHeight()));
    // Waits until the tree has been filled and has laid out at least one row, otherwise no row can
    // be found or grabbed.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return tree.IsFilled == 1 && tree.TreeBox.VisibleRows > 0; }, kDeadlineMs));

    rg_QiaolunShuXingKuang& box = tree.TreeBox;
    const int favourite = ChildNamed(box, box.Store.FindNodeByLevelAndIcon(0, Tree::kNodeFavourites), u"我的资料");
    ASSERT_GE(favourite, 0);
    // Firing the expand-changing event lists the node's sub-folders, as the order test in the
    // folder-browser file relies on. Only after that does SetNodeExpanded show rows for them.
    box.FireExpandChanging(favourite);
    box.SetNodeExpanded(favourite, 1, 0);
    const int photos = ChildNamed(box, favourite, u"照片");
    ASSERT_GE(photos, 0);
    box.FireExpandChanging(photos);
    box.SetNodeExpanded(photos, 1, 0);
    box.SetCurrentNode(ChildNamed(box, photos, u"2025"));
    box.PaintNodes(-1);
    // Waits until node photos + 2 has been painted, so the grab includes the expanded rows and not
    // an earlier frame.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return box.PaintedRows.Find(photos + 2) >= 0; }, kDeadlineMs));

    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(host);
    ASSERT_FALSE(image.IsEmpty());
    SavePng(image, "directory_tree_x11.png");

    // Each checked row shows its icon in colour and its name in dark strokes.
    const double ratio = static_cast<double>(image.GetWidth()) / host.GetClientWidth();
    const int canvasLeft = box.Canvas.GetLeft();
    // One row step is the spacing plus the row height; RowTop turns a painted-row index into its
    // top from this step and the gap.
    const int pitch = box.RowSpacing + box.RowHeight;
    for (int node : {favourite, photos, ChildNamed(box, photos, u"2024")}) {
        SCOPED_TRACE(box.GetNodeText(node).ToUtf8());
        const int row = box.PaintedRows.Find(node);
        ASSERT_GE(row, 0);
        const int top = tree_layout::RowTop(row, pitch, box.Gap);
        const auto scaled = [ratio](int v) { return static_cast<int>(v * ratio); };
        // HitLefts and HitRights are relative to the canvas, so the canvas's own left is added.
        // The icon occupies the first IconSize pixels and the name the rest up to the hit right.
        const int iconLeft = canvasLeft + box.HitLefts.GetAt(row);
        const Counts icon = CountPixels(image, scaled(iconLeft), scaled(top), scaled(iconLeft + box.IconSize),
                                        scaled(top + box.RowHeight));
        const Counts text = CountPixels(image, scaled(iconLeft + box.IconSize), scaled(top),
                                        scaled(canvasLeft + box.HitRights.GetAt(row)), scaled(top + box.RowHeight));
        // A threshold of more than 20 pixels per part allows for antialiasing while still failing
        // on a blank or icon-less row.
        EXPECT_GT(icon.coloured, 20);
        EXPECT_GT(text.dark, 20);
    }
    // Deeper rows are indented further.
    EXPECT_GT(box.HitLefts.GetAt(box.PaintedRows.Find(photos + 1)), box.HitLefts.GetAt(box.PaintedRows.Find(photos)));
    tree.DestroyWnd();
    host.DestroyWnd();
}

// On a real X server: F2 opens the editor over the selected folder's name,
// Escape closes it leaving the row exactly as it was drawn before, with the
// tree's focus, so Del then asks about that folder.
TEST(DirectoryTreeOnX11, EscapeLeavesTheRowAsItWasAndTheTreeKeepsItsKeys) {
    ASSERT_TRUE(TestXServer().IsRunning());
    RegisterIconResources();
    World world;
    world.Folder("data/照片");
    // An empty answer script; the Delete question later gets IDCANCEL so the folder is never
    // removed.
    rg_ui::seams::ScriptMessageBoxAnswers({});

    HostForm host;
    host.SetCaption(CWString(u"目录树"));
    ASSERT_TRUE(host.CreateForm());
    host.Show();
    Tree tree;
    ASSERT_TRUE(tree.Create(&host, 0, 0, host.GetClientWidth(), host.GetClientHeight()));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return tree.IsFilled == 1 && tree.TreeBox.VisibleRows > 0; }, kDeadlineMs));
    rg_QiaolunShuXingKuang& box = tree.TreeBox;
    const int node = tree.FindPath(world.Path("data/照片"));
    ASSERT_GE(node, 0);
    QWidget* window = rg_ui::detail::ControlAccess::Widget(host);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    box.Canvas.SetFocus();
    // Both the canvas focus and the node's drawing are needed before the first grab, otherwise the
    // "before" pixels could show an unfocused or unpainted row.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return box.Canvas.HasFocus() && box.IsNodeDrawn(node); }, kDeadlineMs));
    // Sends the key to whatever widget holds focus, as a real key press would go, then pumps
    // messages so the handler and any repaint run before the next check.
    const auto type = [](int key, const QString& text = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(focus, &press);
        PumpMessages();
    };
    // Collects the node's row in device pixels, leaving out the rightmost 30 image pixels of the
    // tree's client width. The same rectangle is read from every grab, so the vectors compare
    // pixel by pixel.
    const auto rowPixels = [&](const rg_WeiTuDuiXiangLei& image) {
        const double ratio = static_cast<double>(image.GetWidth()) / host.GetClientWidth();
        const int row = box.PaintedRows.Find(node);
        const int top = tree_layout::RowTop(row, box.RowSpacing + box.RowHeight, box.Gap);
        std::vector<COLORREF> pixels;
        for (int y = static_cast<int>(top * ratio); y < static_cast<int>((top + box.RowHeight) * ratio); ++y) {
            for (int x = 0; x < static_cast<int>(box.GetClientWidth() * ratio) - 30; ++x) {
                pixels.push_back(image.GetPixelColour(x, y));
            }
        }
        return pixels;
    };
    // Lets pending paints finish so that "before" is the settled row.
    PumpMessages();
    const std::vector<COLORREF> before = rowPixels(rg_ui::GrabWindowImage(host));

    type(Qt::Key_F2);
    ASSERT_EQ(box.Editing, 1);
    // The key code is X, but the text carried by the event is what the editor inserts.
    type(Qt::Key_X, QStringLiteral("新名字"));
    const rg_WeiTuDuiXiangLei editing = rg_ui::GrabWindowImage(host);
    SavePng(editing, "directory_tree_x11_editing.png");
    EXPECT_NE(rowPixels(editing), before) << "the editor lies over the row";

    type(Qt::Key_Escape);
    EXPECT_EQ(box.Editing, 0);
    EXPECT_TRUE(box.Canvas.HasFocus());
    EXPECT_EQ(box.GetNodeText(node), u"照片");
    EXPECT_TRUE(world.Exists("data/照片"));
    const rg_WeiTuDuiXiangLei after = rg_ui::GrabWindowImage(host);
    SavePng(after, "directory_tree_x11_after_escape.png");
    // An exact pixel match shows that Escape left no trace of the editor and no change of
    // selection colour.
    EXPECT_EQ(rowPixels(after), before) << "the row is drawn as before the edit";

    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    // Drains earlier boxes, so that exactly one box afterwards proves that Delete reached the tree
    // and asked about 照片.
    rg_ui::seams::TakeRecordedMessageBoxes();
    type(Qt::Key_Delete);
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, u"确定要删除到回收站吗？" + world.FolderPath("data/照片"));
    rg_ui::seams::StopScriptingMessageBoxes();
    tree.DestroyWnd();
    host.DestroyWnd();
}

TEST(FolderBrowserOnX11, OpensAtTheStartFolderWithPromptPathAndButtons) {
    ASSERT_TRUE(TestXServer().IsRunning());
    RegisterIconResources();
    World world;
    world.Folder("data/照片/2024");
    world.Folder("data/文档");

    rg_QiaolunLiuLanWenJianGaLei browser;
    browser.PromptLabel.SetText(CWString(u"请选择要读入的文件夹："));
    browser.InitialPath = world.Path("data/照片");
    ASSERT_TRUE(browser.CreateForm());
    browser.Show();
    // The path box is compared in its FolderPath form while InitialPath is given in its Path form.
    // The OK button's Ready flag is also awaited before grabbing.
    ASSERT_TRUE(WaitWithMessagesUntil(
        [&] {
            return browser.PathEdit.GetText() == world.FolderPath("data/照片") &&
                   browser.DirectoryTree.TreeBox.VisibleRows > 0 && browser.OkButton.Ready == 1;
        },
        kDeadlineMs));
    // Forces the tree to paint now so the grab shows its icons.
    browser.DirectoryTree.TreeBox.PaintNodes(-1);

    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(browser);
    ASSERT_FALSE(image.IsEmpty());
    SavePng(image, "folder_browser_x11.png");
    const double ratio = static_cast<double>(image.GetWidth()) / browser.GetClientWidth();
    // The thresholds (50 dark, 100 coloured, 30 of each per button) only check that text and icons
    // are drawn inside each control's rectangle, not what they say.
    EXPECT_GT(CountInControl(image, ratio, browser.PromptLabel).dark, 50) << "prompt text";
    EXPECT_GT(CountInControl(image, ratio, browser.PathEdit).dark, 50) << "path text";
    EXPECT_GT(CountInControl(image, ratio, browser.DirectoryTree).coloured, 100) << "tree icons";
    for (const rg_QiaolunAnNiu1* button : {&browser.OkButton, &browser.CancelButton, &browser.NewFolderButton}) {
        const Counts counts = CountInControl(image, ratio, *button);
        EXPECT_GT(counts.coloured, 30) << button->GetCaption().ToUtf8() << " icon";
        EXPECT_GT(counts.dark, 30) << button->GetCaption().ToUtf8() << " caption";
    }
    browser.DestroyWnd();
}

} // namespace
