// The path box: cells of Linux and backslash paths with annotations, the
// path each cell stands for, the pure cell layout, and on a real window
// (offscreen) hovering, clicking, editing in place with Enter, Escape,
// refusals, the placeholder token, the commit poll, and paths wider than
// the box.
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ui/CWinForm.h"
#include "base/ui/EditMessages.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/detail/PathCells.h"
#include "controls/rg_QiaolunLuJingKuang.h"
#include "tests/support/ImageChecks.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Upper bound in milliseconds for each wait that pumps messages.
constexpr int kDeadlineMs = 5000;
// Text of the link mark that begins the cells of every path, as UTF-8.
const std::string kLink = "\U0001F517";

// Turns the cell texts into UTF-8 so rows can compare them with plain std::string values.
std::vector<std::string> Texts(const rg_WenBenShuZuLei& cells) {
    std::vector<std::string> texts;
    for (const CWString& text : cells) {
        texts.push_back(text.ToUtf8());
    }
    return texts;
}

// BuildPathCells starts every row with the link mark, then gives segment and separator cells in
// order. An empty path gives one cell: the link mark followed by the hint. With annotations on, a
// bracketed part after a segment becomes its own cell, unless it leads the segment or its bracket
// is escaped with a backslash.
TEST(PathCells, SplitIntoSegmentsSeparatorsAndAnnotations) {
    struct Row {
        const char* name;
        const char16_t* path;
        const char16_t* separator;
        bool noAnnotations;
        std::vector<std::string> cells;
    };
    const Row rows[] = {
        {"linux path: the root is the first segment",
         u"/home/user/文档/a b",
         u"/",
         true,
         {kLink, "/", "home", "/", "user", "/", "文档", "/", "a b"}},
        {"the root alone", u"/", u"/", true, {kLink, "/", ""}},
        {"relative linux path", u"a/b", u"/", true, {kLink, "a", "/", "b"}},
        {"backslash path", u"A\\B\\C", u"\\", true, {kLink, "A", "\\", "B", "\\", "C"}},
        {"empty path: link mark and hint", u"", u"/", true, {kLink + "提示"}},
        {"annotation split off", u"x[note].y", u".", false, {kLink, "x", "[note]", ".", "y"}},
        {"escaped end stays whole", u"x\\]", u".", false, {kLink, "x\\]"}},
        {"leading bracket stays whole", u"[x]", u".", false, {kLink, "[x]"}},
        {"escaped bracket belongs to the segment", u"a\\[b[c]", u".", false, {kLink, "a\\[b", "[c]"}},
        {"annotations off", u"x[note]", u".", true, {kLink, "x[note]"}},
        {"a leading dot is no root", u".x", u".", true, {kLink, "", ".", "x"}},
    };
    for (const Row& row : rows) {
        path_detail::PathCells cells;
        path_detail::BuildPathCells(row.path, row.separator, row.noAnnotations, u"提示", cells);
        EXPECT_EQ(Texts(cells.Texts), row.cells) << row.name;
    }
}

// PathOfCell returns the path up to and including the cell's segment; a separator cell gives the
// path before it with isSeparator 1. The link mark gives an empty path, and an index past the end
// or -1 gives an empty path with 0. isSeparator starts at -5, so each row proves it was written.
TEST(PathCells, EachCellStandsForThePathUpToIt) {
    struct Row {
        const char* name;
        const char16_t* path;
        const char16_t* separator;
        int cell;
        const char16_t* expected;
        int isSeparator;
    };
    const Row rows[] = {
        {"link mark", u"/home/user", u"/", 0, u"", 0},
        {"root", u"/home/user", u"/", 1, u"/", 0},
        {"first folder", u"/home/user", u"/", 2, u"/home", 0},
        {"separator after it", u"/home/user", u"/", 3, u"/home", 1},
        {"last folder", u"/home/user/文档/a b", u"/", 8, u"/home/user/文档/a b", 0},
        {"second backslash", u"A\\B\\C", u"\\", 4, u"A\\B", 1},
        {"last backslash segment", u"A\\B\\C", u"\\", 5, u"A\\B\\C", 0},
        {"past the end", u"A\\B", u"\\", 9, u"", 0},
        {"none", u"A\\B", u"\\", -1, u"", 0},
    };
    for (const Row& row : rows) {
        path_detail::PathCells cells;
        path_detail::BuildPathCells(row.path, row.separator, true, CWString(), cells);
        int isSeparator = -5;
        EXPECT_EQ(path_detail::PathOfCell(cells, row.separator, row.cell, isSeparator), CWString(row.expected))
            << row.name;
        EXPECT_EQ(isSeparator, row.isSeparator) << row.name;
    }
}

// LayoutCells places cells from x 1, each starting where the previous one ends. With widths 10 and
// 20 in a 37-wide bar, the last right edge would be 35; it grows by 1 to 36, the bar width minus
// 1. In a 60-wide bar the third cell is cut to end at 59, the fourth gets -1 on both sides,
// CutIndex is 2 and AllFitted is false.
TEST(PathCells, LayoutIndentsGrowsTheLastCellAndCutsAtTheEnd) {
    struct Row {
        const char* name;
        std::vector<int> widths;
        int barWidth;
        std::vector<int> lefts;
        std::vector<int> rights;
        int cut;
    };
    const Row rows[] = {
        {"all fit", {10, 20, 5, 30}, 200, {1, 13, 35, 40}, {13, 35, 40, 72}, -1},
        {"last cell next to the border grows by 1", {10, 20}, 37, {1, 13}, {13, 36}, -1},
        {"cut at the bar's end", {10, 20, 50, 30}, 60, {1, 13, 35, -1}, {13, 35, 59, -1}, 2},
    };
    for (const Row& row : rows) {
        const path_detail::CellLayout layout = path_detail::LayoutCells(row.widths, 2, 2, row.barWidth);
        EXPECT_EQ(layout.Lefts, row.lefts) << row.name;
        EXPECT_EQ(layout.Rights, row.rights) << row.name;
        EXPECT_EQ(layout.CutIndex, row.cut) << row.name;
        EXPECT_EQ(layout.AllFitted, row.cut == -1) << row.name;
    }
    const std::vector<std::int32_t> lefts{1, 13, -1};
    const std::vector<std::int32_t> rights{13, 35, -1};
    // HitTestCells gives a shared edge to the earlier cell. It returns the cell count, here 3, for
    // the empty rest and for any point on no drawn cell.
    EXPECT_EQ(path_detail::HitTestCells(lefts, rights, 13), 0) << "edges belong to the earlier cell";
    EXPECT_EQ(path_detail::HitTestCells(lefts, rights, 14), 1);
    EXPECT_EQ(path_detail::HitTestCells(lefts, rights, -1), 3) << "cells not drawn are never hit";
    EXPECT_EQ(path_detail::HitTestCells(lefts, rights, 50), 3) << "the empty rest";
}

// ---- On a window ---------------------------------------------------------------------

class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 640; }
    int DesignedHeight() const override { return 200; }
};

// Collects one log line per event. refuse is what the EditConfirming handler returns, so a nonzero
// value refuses the edit.
class Owner : public CBaseObject {
public:
    std::vector<std::string> log;
    int refuse = 0;
    CEventReceiverHandle receiver{this};
};

Owner& OwnerOf(CBaseObject* o) {
    return *static_cast<Owner*>(o);
}

// Each bind carries a pointer to a string literal as its intptr_t data, so one handler can label
// every cell event with its name; the literals live for the whole program.
void Listen(rg_QiaolunLuJingKuang& box, Owner& owner) {
    const auto word = [](const char* what) { return reinterpret_cast<std::intptr_t>(what); };
    const auto cell = [](CBaseObject* o, CBaseObject*, std::intptr_t w, const CWString& path, int isSeparator) {
        OwnerOf(o).log.push_back(std::string(reinterpret_cast<const char*>(w)) + " " + path.ToUtf8() + " " +
                                 std::to_string(isSeparator));
        return 0;
    };
    box.HoverChanged.Bind(cell, owner.receiver, word("HoverChanged"));
    box.SegmentClicked.Bind(cell, owner.receiver, word("SegmentClicked"));
    box.SegmentRightClicked.Bind(cell, owner.receiver, word("SegmentRightClicked"));
    box.SegmentDoubleClicked.Bind(cell, owner.receiver, word("SegmentDoubleClicked"));
    const auto plain = [](CBaseObject* o, CBaseObject*, std::intptr_t w) {
        OwnerOf(o).log.push_back(reinterpret_cast<const char*>(w));
        return 0;
    };
    box.BlankClicked.Bind(plain, owner.receiver, word("BlankClicked"));
    box.PathChanged.Bind(plain, owner.receiver, word("PathChanged"));
    box.EditStarted.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, const CWString& path) {
            OwnerOf(o).log.push_back("EditStarted " + path.ToUtf8());
            return 0;
        },
        owner.receiver);
    box.EditConfirming.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, const CWString& oldPath, const CWString& text) {
            OwnerOf(o).log.push_back("EditConfirming " + oldPath.ToUtf8() + " -> " + text.ToUtf8());
            return OwnerOf(o).refuse;
        },
        owner.receiver);
}

// Each test starts with a shown panel and a box holding kPath, with separator "/", annotations off
// and the hint set; the path is set before Create.
class PathBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // Cursor and key state come from the fixture: the left button reads as down only while
        // leftDown is true, so tests drive the box's polling without a real pointer.
        rg_ui::SetCursorPositionForTests([this] { return cursor; });
        rg_ui::SetKeyStateForTests([this](int key) { return key == VK_LBUTTON && leftDown ? 1 : 0; });
        ASSERT_TRUE(panel.CreateForm());
        panel.Show();
        box.Separator = u"/";
        box.NoAnnotations = 1;
        box.HintText = u"输入路径";
        Listen(box, owner);
        box.SetPath(kPath);
        ASSERT_TRUE(box.Create(&panel, 10, 10, 600, 30));
        PumpMessages();
        // A right edge above 0 for cell 1 shows the cells have been laid out on the window.
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return box.CellRights.GetAt(1) > 0; }, kDeadlineMs));
    }
    void TearDown() override {
        box.DestroyWnd();
        panel.DestroyWnd();
        rg_ui::SetCursorPositionForTests({});
        rg_ui::SetKeyStateForTests({});
    }

    int CellMiddle(int cell) const { return (box.CellLefts.GetAt(cell) + box.CellRights.GetAt(cell)) / 2; }
    // RestX is 10 pixels past the last cell's right edge, in the empty rest of the bar.
    int RestX() const { return box.CellRights.GetAt(box.Segments.GetCount() - 1) + 10; }

    // Mouse messages go to ViewPainter, the window showing the cells; y 15 is the middle of the
    // 30-pixel box.
    void Move(int x, int y = 15) { box.ViewPainter.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y)); }
    void Send(unsigned message, int x, int y = 15) { box.ViewPainter.SendMessage(message, 0, MakeLParam(x, y)); }
    // Moves first, then presses and releases at the same x, as a real click would.
    void Click(int x) {
        Move(x);
        Send(WM_LBUTTONDOWN, x);
        Send(WM_LBUTTONUP, x);
    }
    void PressEnter() { box.Editor.SendMessage(WM_KEYDOWN, VK_RETURN); }

    const CWString kPath{u"/home/user/文档/a b"};
    Panel panel;
    rg_QiaolunLuJingKuang box;
    Owner owner;
    rg_ui::CursorPosition cursor{300, 300};
    bool leftDown = false;
};

// For kPath the 9 cells are the link mark, "/", home, "/", user, "/", 文档, "/" and "a b". Each
// separator reports the path before it with isSeparator 1, PressedIndex follows the clicked cell,
// and no click on a cell starts an edit.
TEST_F(PathBoxTest, ClickingEachCellReportsItsPath) {
    ASSERT_EQ(box.Segments.GetCount(), 9);
    const std::vector<std::string> expected = {
        "SegmentClicked  0",
        "SegmentClicked / 0",
        "SegmentClicked /home 0",
        "SegmentClicked /home 1",
        "SegmentClicked /home/user 0",
        "SegmentClicked /home/user 1",
        "SegmentClicked /home/user/文档 0",
        "SegmentClicked /home/user/文档 1",
        "SegmentClicked /home/user/文档/a b 0",
    };
    for (int cell = 0; cell < 9; ++cell) {
        owner.log.clear();
        Click(CellMiddle(cell));
        ASSERT_FALSE(owner.log.empty()) << cell;
        EXPECT_EQ(owner.log.back(), expected[static_cast<std::size_t>(cell)]) << cell;
        EXPECT_EQ(box.PressedIndex, cell);
    }
    EXPECT_FALSE(box.IsEditing());
}

TEST_F(PathBoxTest, PaintsCellsInTheirColours) {
    // colourAt scales box coordinates by the grabbed image's width over the box width, so it reads
    // the right pixel whatever the scale of the grab.
    const auto colourAt = [&](int x, int y) {
        const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(box);
        const double ratio = static_cast<double>(image.GetWidth()) / box.GetWidth();
        return image.GetPixelColour(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
    };
    EXPECT_EQ(colourAt(0, 0), box.BorderColour);
    EXPECT_EQ(colourAt(box.CellLefts.GetAt(0) + 1, 3), box.FirstFillColour);
    EXPECT_EQ(colourAt(box.CellLefts.GetAt(2) + 1, 3), box.FillColour);
    EXPECT_EQ(colourAt(RestX(), 3), box.BlankFillColour);
    // Hovering cell 2 repaints its fill and the border in the hot colours; hovering the rest
    // repaints the blank fill.
    Move(CellMiddle(2));
    EXPECT_EQ(colourAt(box.CellLefts.GetAt(2) + 1, 3), box.HotFillColour);
    EXPECT_EQ(colourAt(0, 0), box.HotBorderColour);
    Move(RestX());
    EXPECT_EQ(colourAt(RestX(), 3), box.BlankHotFillColour);
}

// Moves within one cell, or within the rest, add no entry. The rest gives the third entry and sets
// HotIndex to 9, the cell count.
TEST_F(PathBoxTest, HoverReportsOnlyWhenTheCellChanges) {
    Move(CellMiddle(2));
    Move(CellMiddle(2) + 1);
    Move(CellMiddle(3));
    Move(RestX());
    Move(RestX() + 5);
    EXPECT_EQ(owner.log,
              (std::vector<std::string>{"HoverChanged /home 0", "HoverChanged /home 1", "HoverChanged -1 0"}));
    EXPECT_EQ(box.HotIndex, 9);

    // The tracker notices the pointer has gone.
    cursor = {5000, 5000};
    // The box's tracking notices the fixture cursor far away without any mouse message: it clears
    // HotIndex to -1 and marks the pointer as outside the editor.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return box.HotIndex == -1; }, kDeadlineMs));
    EXPECT_EQ(box.MouseOutsideEditor, 1);
}

// A click on the empty rest opens the editor over the cells with the whole path and the caret at
// the end; the log shows the hover change, then EditStarted, then BlankClicked. Enter asks the
// owner through EditConfirming, then reports PathChanged and rebuilds the cells from the new path.
TEST_F(PathBoxTest, BlankClickEditsInPlaceAndEnterCommits) {
    Click(RestX());
    ASSERT_TRUE(box.IsEditing());
    EXPECT_FALSE(box.ViewPainter.IsVisible());
    EXPECT_EQ(box.Editor.GetText(), kPath);
    int start = -1;
    int end = -1;
    box.Editor.GetSelection(start, end);
    EXPECT_EQ(start, kPath.GetLength()) << "caret at the end";
    EXPECT_EQ(end, kPath.GetLength());
    EXPECT_EQ(owner.log,
              (std::vector<std::string>{"HoverChanged -1 0", "EditStarted " + kPath.ToUtf8(), "BlankClicked"}));

    owner.log.clear();
    box.Editor.SetText(u"/tmp/新文件夹");
    PressEnter();
    EXPECT_FALSE(box.IsEditing());
    EXPECT_TRUE(box.ViewPainter.IsVisible());
    EXPECT_EQ(owner.log,
              (std::vector<std::string>{"EditConfirming " + kPath.ToUtf8() + " -> /tmp/新文件夹", "PathChanged"}));
    EXPECT_EQ(box.GetPath(), CWString(u"/tmp/新文件夹"));
    EXPECT_EQ(Texts(box.Segments), (std::vector<std::string>{kLink, "/", "tmp", "/", "新文件夹"}));
}

// After Escape the box has left editing, so a later focus loss or Enter confirms nothing, and the
// path and its 9 cells stay.
TEST_F(PathBoxTest, EscapeDropsTheEdit) {
    Click(RestX());
    ASSERT_TRUE(box.IsEditing());
    owner.log.clear();
    box.Editor.SetText(u"/somewhere/else");
    box.Editor.SendMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_FALSE(box.IsEditing());
    EXPECT_TRUE(box.ViewPainter.IsVisible());
    box.Editor.SendMessage(WM_KILLFOCUS);
    PressEnter();
    EXPECT_TRUE(owner.log.empty()) << "nothing confirmed, not even by the focus loss";
    EXPECT_EQ(box.GetPath(), kPath);
    EXPECT_EQ(box.Segments.GetCount(), 9);
}

// Setting "/home" and then kPath resets the box between rows. A refused edit keeps kPath and its
// cells. The placeholder "[ql]" also keeps kPath but is shown in cell 1. Neither row reports
// PathChanged.
TEST_F(PathBoxTest, RefusedEditsAndThePlaceholderKeepThePath) {
    struct Row {
        const char* name;
        int refuse;
        const char16_t* typed;
        std::string shownFirstCell;
        bool pathChanged;
    };
    const Row rows[] = {
        {"refused by the owner", 1, u"/x", "/", false},
        {"placeholder token", 0, u"[ql]", "[ql]", false},
    };
    for (const Row& row : rows) {
        box.SetPath(u"/home");
        box.SetPath(kPath);
        owner.log.clear();
        owner.refuse = row.refuse;
        Click(RestX());
        ASSERT_TRUE(box.IsEditing()) << row.name;
        box.Editor.SetText(row.typed);
        PressEnter();
        EXPECT_EQ(box.GetPath(), kPath) << row.name;
        EXPECT_EQ(box.Segments.GetAt(1).ToUtf8(), row.shownFirstCell) << row.name;
        EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "PathChanged"), row.pathChanged ? 1 : 0) << row.name;
    }
    // Setting the path the box already holds does not rebuild the cells, so "[ql]" stays shown.
    box.SetPath(kPath);
    EXPECT_EQ(box.Segments.GetAt(1), CWString(u"[ql]")) << "the current path again changes nothing";
}

// A right press and release on a cell reports SegmentRightClicked in every row, and starts an edit
// except on the link cell with annotations on. Escape after each row leaves the box out of editing
// for the next.
TEST_F(PathBoxTest, RightClickEditsExceptOnTheLinkCellWithAnnotations) {
    struct Row {
        const char* name;
        int noAnnotations;
        int cell;
        bool edits;
    };
    const Row rows[] = {
        {"segment", 0, 2, true},
        {"link cell with annotations on", 0, 0, false},
        {"link cell with annotations off", 1, 0, true},
    };
    for (const Row& row : rows) {
        box.NoAnnotations = row.noAnnotations;
        owner.log.clear();
        const int x = CellMiddle(row.cell);
        Move(x);
        Send(WM_RBUTTONDOWN, x);
        Send(WM_RBUTTONUP, x);
        EXPECT_EQ(box.IsEditing(), row.edits) << row.name;
        EXPECT_NE(std::find_if(owner.log.begin(), owner.log.end(),
                               [](const std::string& s) { return s.rfind("SegmentRightClicked", 0) == 0; }),
                  owner.log.end())
            << row.name;
        box.Editor.SendMessage(WM_KEYDOWN, VK_ESCAPE);
    }
}

// CommitTimer drives the commit poll while the pointer is outside the editor.
TEST_F(PathBoxTest, ClickOutsideTheEditorCommitsByThePoll) {
    Click(RestX());
    ASSERT_TRUE(box.IsEditing());
    box.Editor.SetText(u"/opt");
    box.Editor.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(20, 10));
    EXPECT_EQ(box.MouseOutsideEditor, 0);

    // A press that began inside the editor and is held while leaving commits nothing.
    box.Editor.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(20, 10));
    // With leftDown true and the cursor 2000 pixels away, the box sees a button held since a press
    // inside the editor. The 60 ms wait gives the poll time to act, and the edit must survive it.
    leftDown = true;
    cursor = {cursor.x + 2000, cursor.y};
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return box.CommitTimer.IsRunning(); }, kDeadlineMs));
    EXPECT_EQ(box.MouseOutsideEditor, 1);
    WaitWithMessagesUntil([] { return false; }, 60);
    EXPECT_TRUE(box.IsEditing());

    // The context menu stops the poll.
    box.Editor.SendMessage(WM_ENTERIDLE, 2, 0);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return !box.CommitTimer.IsRunning(); }, kDeadlineMs));
    EXPECT_TRUE(box.IsEditing());

    // Back over the editor, out again, released and pressed outside: committed.
    box.Editor.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(20, 10));
    // A move back over the editor clears the menu flag that WM_ENTERIDLE set.
    EXPECT_EQ(box.EditorMenuOpen, 0);
    leftDown = false;
    cursor = {cursor.x + 2000, cursor.y};
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return box.CommitTimer.IsRunning(); }, kDeadlineMs));
    // The poll sees the button up and clears PressedInsideEditor; only after that does the next
    // press outside commit the typed path and stop CommitTimer.
    WaitWithMessagesUntil([&] { return box.PressedInsideEditor == 0; }, kDeadlineMs);
    EXPECT_EQ(box.PressedInsideEditor, 0) << "a released button clears the inside press";
    leftDown = true;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return !box.IsEditing(); }, kDeadlineMs));
    EXPECT_EQ(box.GetPath(), CWString(u"/opt"));
    EXPECT_FALSE(box.CommitTimer.IsRunning());
}

// Clone copies the settings, path and cells but no bound handler. A save and load through
// ObjectStream restores the colour, path and hint, and the loaded box's RootCell is 1, the index
// of the "/" cell for kPath.
TEST_F(PathBoxTest, ClonesAndStreamsKeepSettingsButNoEvents) {
    box.TextColour = 0x123456;
    std::unique_ptr<rg_QiaolunLuJingKuang> clone(box.Clone());
    EXPECT_EQ(clone->TextColour, 0x123456u);
    EXPECT_EQ(clone->GetPath(), kPath);
    EXPECT_EQ(clone->Separator, CWString(u"/"));
    EXPECT_EQ(clone->Segments.GetCount(), 9);
    EXPECT_FALSE(clone->SegmentClicked.IsBound());
    EXPECT_FALSE(box.Equals(clone.get()));

    CMemBlock bytes;
    ObjectStream writer = ObjectStream::Writer(bytes);
    box.SaveToStream(writer);
    ASSERT_TRUE(writer.IsGood());
    rg_QiaolunLuJingKuang loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_EQ(loaded.TextColour, 0x123456u);
    EXPECT_EQ(loaded.GetPath(), kPath);
    EXPECT_EQ(loaded.HintText, CWString(u"输入路径"));
    EXPECT_EQ(loaded.RootCell, 1);
}

// In a box 150 wide the last segment gets no place and one cell ends at 149, the bar width minus
// 1. The cells keep their whole texts, so the cut cell's path holds no "..", and a click on it
// reports that full path.
TEST_F(PathBoxTest, APathWiderThanTheBoxIsCutButKeepsItsPath) {
    box.Move(10, 10, 150, 30);
    PumpMessages();
    ASSERT_LT(box.CellLefts.GetAt(8), 0) << "the last segment is not drawn";
    int cut = -1;
    for (int i = 0; i < box.Segments.GetCount(); ++i) {
        if (box.CellRights.GetAt(i) == 150 - 1) {
            cut = i;
        }
    }
    ASSERT_GT(cut, 0) << "a cell is cut at the bar's end";
    EXPECT_EQ(Texts(box.Segments), (std::vector<std::string>{kLink, "/", "home", "/", "user", "/", "文档", "/", "a b"}))
        << "the cells keep their whole texts";
    int isSeparator = 0;
    const CWString expected = box.PathOfCell(cut, isSeparator);
    EXPECT_EQ(expected.Find(u".."), -1);
    owner.log.clear();
    Click(CellMiddle(cut));
    ASSERT_FALSE(owner.log.empty());
    EXPECT_EQ(owner.log.back(), "SegmentClicked " + expected.ToUtf8() + " " + std::to_string(isSeparator));
    // x 148 lies inside the cut cell, not in an empty rest, so the click starts no edit.
    Click(148);
    EXPECT_FALSE(box.IsEditing()) << "the cut cell reaches the end: no empty rest to click";

    // Widening the box back to 600 lays out every cell again.
    box.Move(10, 10, 600, 30);
    PumpMessages();
    EXPECT_GT(box.CellLefts.GetAt(8), 0) << "a wider box shows every cell again";
}

// A long final name is cut in its middle and keeps its extension in sight,
// also when a long folder before it is what the bar cuts: two paths that
// differ only in the extension differ on screen at the end of the cut cell,
// not at its start. Runs of "…" or of spaces change nothing.
TEST_F(PathBoxTest, ACutPathKeepsTheFinalNamesExtensionInSight) {
    // A second box of the same width shows each path with ".txt" instead of ".exe", so comparing
    // the two grabs finds where the extension is drawn.
    rg_QiaolunLuJingKuang other;
    other.Separator = u"/";
    other.NoAnnotations = 1;
    ASSERT_TRUE(other.Create(&panel, 10, 50, 240, 30));
    box.Move(10, 10, 240, 30);
    const CWString longFolder = u"/home/" + CWString::Repeat(u'长', 40) + u"/";
    const struct {
        const char* name;
        CWString path; // the extension follows
        int finalCell;
    } rows[] = {
        {"dots", u"/home/报告" + CWString::Repeat(u'…', 60), 4},
        {"spaces", u"/home/报告" + CWString::Repeat(u' ', 60), 4},
        {"folder_cut_before_it", longFolder + u"报告", 6},
    };
    // The widths of ".exe" and of the first character bound where the difference may lie: after
    // the cut cell's start plus one character, and within an extension's width of its right end.
    const int extensionWidth = box.BufferPainter.MeasureText(CWString(u".exe")).cx;
    const int startWidth = box.BufferPainter.MeasureText(CWString(u"报")).cx;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        box.SetPath(row.path + u".exe");
        other.SetPath(row.path + u".txt");
        PumpMessages();
        // The link mark, "/", home, "/" and the name put the name at index 4 in the first two
        // rows; the long folder and its "/" push it to index 6.
        ASSERT_EQ(box.Segments.GetCount(), row.finalCell + 1);
        int cut = -1;
        // The cut cell is the last one whose left edge is 0 or more.
        for (int i = 0; i < box.Segments.GetCount(); ++i) {
            cut = box.CellLefts.GetAt(i) >= 0 ? i : cut;
        }
        ASSERT_EQ(box.CellRights.GetAt(cut), 240 - 1) << "a cell is cut at the bar's end";
        // When the bar cuts the folder before the name, the final cell is not laid out at all, yet
        // the grabs must still differ at the end of the cut cell.
        if (cut < row.finalCell) {
            EXPECT_LT(box.CellLefts.GetAt(row.finalCell), 0) << "the final cell itself is not laid out";
        }
        const rg_WeiTuDuiXiangLei drawn = rg_ui::GrabWindowImage(box);
        ASSERT_EQ(drawn.GetWidth(), 240) << "one image pixel per pixel";
        const auto [first, last] = DifferingColumns(drawn, rg_ui::GrabWindowImage(other), 2);
        ASSERT_GE(first, 0) << "the .exe and the .txt path look the same";
        EXPECT_GT(first, box.CellLefts.GetAt(cut) + startWidth) << "the start is the same";
        EXPECT_GE(last, box.CellRights.GetAt(cut) - extensionWidth) << "the end differs";
        EXPECT_LE(last, box.CellRights.GetAt(cut));
        int isSeparator = 0;
        // PathOfCell of the final cell still returns the whole path with ".exe", whether or not
        // that cell is drawn.
        EXPECT_EQ(box.PathOfCell(row.finalCell, isSeparator), row.path + u".exe") << "the cells keep the path";
    }
    other.DestroyWnd();
}

} // namespace
