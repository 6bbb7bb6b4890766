// The tree box in a window, headless: painted glyphs, check boxes and the
// current node; shown texts; scrolling through 100,000 nodes; selection,
// expanding, checking and renaming with mouse and keys; the events; dropped
// files; and a screenshot.

#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/ui/CWinForm.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/TextMeasure.h"
#include "lists/TreeLayout.h"
#include "lists/rg_QiaolunShuXingKuang.h"
#include "tests/lists/TreeTestSupport.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using Tree = rg_QiaolunShuXingKuang;
constexpr int kDeadlineMs = 5000;

class Host : public CWinForm {
public:
    int DesignedWidth() const override { return 700; }
    int DesignedHeight() const override { return 500; }
};

// Converts a CWString to UTF-8 so event lines and expectations compare as plain std::string
// values, Chinese texts included.
std::string Utf8(const CWString& text) {
    return text.ToUtf8();
}

// Records the tree box's events as text lines.
class Recorder : public CBaseObject {
public:
    // Binds every tree event to a captureless lambda. Each lambda gets this Recorder back as o
    // through the receiver handle and casts it. Construct a Recorder after Create to skip the
    // events of the first build and paint. Construct it before Create, as the shown-text test
    // does, to catch the DisplayText calls of the first paint.
    explicit Recorder(Tree& tree) {
        tree.SelectionChanged.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int node, int cause, int same) {
                // The three numbers are node, cause and same. The expectations show cause 1 for a
                // left press, 2 for a key and 3 for a right press.
                return Log(o, "SelectionChanged " + std::to_string(node) + " " + std::to_string(cause) + " " +
                                  std::to_string(same));
            },
            receiver);
        tree.NodeClicked.Bind([](CBaseObject* o, CBaseObject*, std::intptr_t,
                                 int node) { return Log(o, "NodeClicked " + std::to_string(node)); },
                              receiver);
        tree.HotNodeChanged.Bind([](CBaseObject* o, CBaseObject*, std::intptr_t,
                                    int node) { return Log(o, "HotNodeChanged " + std::to_string(node)); },
                                 receiver);
        tree.RightClicked.Bind([](CBaseObject* o, CBaseObject*, std::intptr_t) { return Log(o, "RightClicked"); },
                               receiver);
        // The return value is the veto. With vetoExpand nonzero the expectations show
        // ExpandChanging logged but no ExpandChanged and no change to the painted rows.
        tree.ExpandChanging.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int node) {
                Log(o, "ExpandChanging " + std::to_string(node));
                return static_cast<Recorder*>(o)->vetoExpand;
            },
            receiver);
        tree.ExpandChanged.Bind([](CBaseObject* o, CBaseObject*, std::intptr_t,
                                   int node) { return Log(o, "ExpandChanged " + std::to_string(node)); },
                                receiver);
        // As with expanding, a nonzero vetoCheck leaves the check state unchanged and suppresses
        // CheckChanged.
        tree.CheckChanging.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int node) {
                Log(o, "CheckChanging " + std::to_string(node));
                return static_cast<Recorder*>(o)->vetoCheck;
            },
            receiver);
        tree.CheckChanged.Bind([](CBaseObject* o, CBaseObject*, std::intptr_t,
                                  int node) { return Log(o, "CheckChanged " + std::to_string(node)); },
                               receiver);
        // A nonzero refuseEdit keeps the editor from opening. Editing stays 0, though the F2
        // KeyDown is still logged.
        tree.BeforeLabelEdit.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int node, const CWString& text) {
                Log(o, "BeforeLabelEdit " + std::to_string(node) + " " + Utf8(text));
                return static_cast<Recorder*>(o)->refuseEdit;
            },
            receiver);
        // A nonzero keepOld makes the tree keep the node's old text after a commit.
        tree.LabelEdited.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int node, const CWString& before, const CWString& after) {
                Log(o, "LabelEdited " + std::to_string(node) + " " + Utf8(before) + " " + Utf8(after));
                return static_cast<Recorder*>(o)->keepOld;
            },
            receiver);
        tree.KeyDown.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int key, int modifiers) {
                return Log(o, "KeyDown " + std::to_string(key) + " " + std::to_string(modifiers));
            },
            receiver);
        // One drop is joined into a single line, so a drop of three files logs one entry with
        // three paths.
        tree.FilesDropped.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, rg_WenBenShuZuLei& paths) {
                std::string line = "FilesDropped";
                for (int i = 0; i < paths.GetCount(); ++i) {
                    line.append(" ").append(Utf8(paths.GetAt(i)));
                }
                return Log(o, line);
            },
            receiver);
        // Shown texts go to a separate vector, so Take never returns them and they pile up over
        // every paint.
        tree.DisplayText.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int, CWString& text) {
                static_cast<Recorder*>(o)->shown.push_back(text);
                return 0;
            },
            receiver);
    }
    // Static because the bound lambdas capture nothing. o is the Recorder given to Bind through
    // receiver.
    static int Log(CBaseObject* o, const std::string& line) {
        static_cast<Recorder*>(o)->log.push_back(line);
        return 0;
    }
    // Swaps the log with an empty vector. Each expectation then sees only the events since the
    // previous Take, and calling Take alone discards them.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    std::vector<std::string> log;
    std::vector<CWString> shown;
    int vetoExpand = 0;
    int vetoCheck = 0;
    int refuseEdit = 0;
    int keepOld = 0;
    // Initialised before the constructor body runs, so the Bind calls in that body can already
    // pass it.
    CEventReceiverHandle receiver{this};
};

class TreeBox : public testing::Test {
protected:
    // The key-state hook reports a key as pressed (1) only while it is in keys. FontFace and
    // NoIndexJobs are set here, before any test creates the tree window.
    void SetUp() override {
        rg_ui::SetKeyStateForTests([this](int key) { return keys.count(key) ? 1 : 0; });
        ASSERT_TRUE(host.CreateForm());
        host.Show();
        tree.FontFace = CWString(u"微软雅黑");
        tree.NoIndexJobs = 1;
    }
    // The tree is destroyed before the form it was created in. The key-state hook is emptied so no
    // later test sees this fixture's set.
    void TearDown() override {
        tree.DestroyWnd();
        host.DestroyWnd();
        rg_ui::SetKeyStateForTests({});
    }

    // A(0) expanded: A1(1), A2(1) expanded: A2a(2); B(0) collapsed: B1(1); C(0).
    void FillSmallTree() {
        // The arguments are text, -1, a value, a flag and a level. A flag of 2 marks A and A2
        // expanded. B's flag of 0 hides B1, so the visible rows hold nodes 0, 1, 2, 3, 4 and 6.
        tree.AppendNode(u"A", -1, 0, 2, 0);
        tree.AppendNode(u"A1", -1, 1, 0, 1);
        tree.AppendNode(u"A2", -1, 2, 2, 1);
        tree.AppendNode(u"A2a", -1, 3, 0, 2);
        tree.AppendNode(u"B", -1, 4, 0, 0);
        tree.AppendNode(u"B1", -1, 5, 0, 1);
        tree.AppendNode(u"C", -1, 6, 0, 0);
    }
    void Create(int width = 400, int height = 300) {
        // Waits with messages pumped until the tree is shown and knows how many rows fit. It then
        // paints from the top so PaintedRows and the hit and glyph arrays are filled before a test
        // reads them.
        ASSERT_TRUE(tree.Create(&host, 5, 5, width, height));
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return tree.Shown == 1 && tree.VisibleRows > 0; }, kDeadlineMs));
        tree.PaintNodes(-1);
    }
    // Distance from one row's top to the next.
    int Pitch() const { return tree.RowSpacing + tree.RowHeight; }
    // Vertical middle of a painted row. For example, with RowHeight 20 it lies 10 pixels below the
    // RowTop of that row.
    int RowMiddle(int row) const { return tree_layout::RowTop(row, Pitch(), tree.Gap) + tree.RowHeight / 2; }
    // Top of the glyph or check cell, centred vertically in the row.
    int GlyphTop(int row) const {
        return tree_layout::CentredTop(tree_layout::RowTop(row, Pitch(), tree.Gap), tree.RowHeight, tree.GlyphSize);
    }
    // Midpoint of the row's text hit area, indexed by painted row and not by node.
    int TextX(int row) const { return (tree.HitLefts.GetAt(row) + tree.HitRights.GetAt(row)) / 2; }
    // The mouse move comes first so the tree sets its hot node, which is why HotNodeChanged leads
    // the logs. Only a left press is followed by a release; any other message is sent alone.
    void Press(int x, int y, unsigned message = WM_LBUTTONDOWN) {
        tree.Canvas.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y));
        tree.Canvas.SendMessage(message, MK_LBUTTON, MakeLParam(x, y));
        if (message == WM_LBUTTONDOWN) {
            tree.Canvas.SendMessage(WM_LBUTTONUP, 0, MakeLParam(x, y));
        }
    }
    void ClickRow(int row) { Press(TextX(row), RowMiddle(row)); }
    void ClickGlyph(int row) { Press(tree.GlyphLefts.GetAt(row) + tree.GlyphSize / 2, RowMiddle(row)); }
    void ClickCheck(int row) { Press(tree.CheckLefts.GetAt(row) + tree.GlyphSize / 2, RowMiddle(row)); }
    void Key(int key) { tree.Canvas.SendMessage(WM_KEYDOWN, static_cast<std::uintptr_t>(key), 0); }
    // Node indices in painted-row order.
    std::vector<int> Painted() const { return {tree.PaintedRows.begin(), tree.PaintedRows.end()}; }
    COLORREF Pixel(int x, int y) const { return tree.Canvas.GetPixel(x, y); }

    Host host;
    Tree tree;
    std::set<int> keys;
};

TEST_F(TreeBox, PaintsExpandedAndCollapsedGlyphsCheckedNodeAndCurrentNode) {
    tree.CheckBoxes = 1;
    FillSmallTree();
    // Check states are set before Create, so the first paint draws them. Node 1 gets state 1 and
    // node 3 gets state 2.
    tree.Store.SetNodeCheck(1, 1, 0, TreeNodeStore::NoBounds(), 1);
    tree.Store.SetNodeCheck(3, 2, 0, TreeNodeStore::NoBounds(), 1);
    Create();
    // Node 5 (B1) is missing because B is collapsed.
    ASSERT_EQ(Painted(), (std::vector<int>{0, 1, 2, 3, 4, 6}));
    const int g = tree.GlyphSize;
    // Centre offset inside the glyph cell. For example, GlyphSize 15 gives (15 - 4) / 2 + 2 = 7.
    const int m = (g - 4) / 2 + 2;
    // Row 0 (A, expanded): a minus; row 4 (B, collapsed): a plus.
    const int ax = tree.GlyphLefts.GetAt(0);
    EXPECT_EQ(Pixel(ax + m, GlyphTop(0) + m), COLORREF(0)) << "horizontal bar";
    // Offset 5 on the vertical axis lies above the centre. Only a collapsed node's plus draws
    // there.
    EXPECT_EQ(Pixel(ax + m, GlyphTop(0) + 5), COLORREF(0xFFFFFF)) << "no vertical bar when expanded";
    EXPECT_EQ(Pixel(ax + 2, GlyphTop(0) + m), COLORREF(0xFF8080)) << "glyph frame";
    const int bx = tree.GlyphLefts.GetAt(4);
    EXPECT_EQ(Pixel(bx + m, GlyphTop(4) + 5), COLORREF(0)) << "vertical bar when collapsed";
    EXPECT_EQ(tree.GlyphLefts.GetAt(1), tree_layout::kNoPart) << "a leaf has no glyph";
    // Check boxes: A1 checked (filled square), A2a partly (triangle), A unchecked.
    const int c = g / 2;
    EXPECT_EQ(Pixel(tree.CheckLefts.GetAt(1) + c, GlyphTop(1) + c), COLORREF(0x6666FF));
    EXPECT_EQ(Pixel(tree.CheckLefts.GetAt(1), GlyphTop(1) + c), COLORREF(0xFF0000)) << "check box frame";
    EXPECT_EQ(Pixel(tree.CheckLefts.GetAt(0) + c, GlyphTop(0) + c), COLORREF(0xFFFFFF));
    // State 2 draws a triangle that fills the lower-left corner and leaves the upper-right half
    // empty.
    EXPECT_EQ(Pixel(tree.CheckLefts.GetAt(3) + 4, GlyphTop(3) + g - 5), COLORREF(0x6666FF)) << "triangle corner";
    EXPECT_EQ(Pixel(tree.CheckLefts.GetAt(3) + g - 5, GlyphTop(3) + 4), COLORREF(0xFFFFFF)) << "triangle's empty half";
    // The current node's text sits on the selection colour.
    tree.SetCurrentNode(6);
    EXPECT_EQ(Pixel(tree.HitLefts.GetAt(5) - 1, RowMiddle(5)), COLORREF(0xC06000));
    EXPECT_EQ(Pixel(tree.HitLefts.GetAt(4) - 1, RowMiddle(4)), COLORREF(0xFFFFFF));
    // A check byte of 3 draws no box and leaves no check area.
    tree.Store.SetNodeCheck(0, 3, 0);
    EXPECT_EQ(tree.CheckLefts.GetAt(0), tree_layout::kNoPart);
}

// The expand marks as painted at a scale: the cell's pixels, row by row.
using Mark = std::vector<std::vector<COLORREF>>;

// Each mark is drawn at the scale the tree draws at: at 2 the scale-1 mark
// doubled, and at every scale, a layout lowered below 1 too, the collapsed
// plus differs from the expanded minus.
TEST_F(TreeBox, ExpandMarksFollowTheScale) {
    FillSmallTree();
    Create();
    // Sets the global DpiFactor, repaints, and samples a GlyphSize-square cell for rows 0
    // (expanded) and 4 (collapsed). GlyphSize follows the scale, so each mark's size does too.
    const auto marksAt = [&](double scale) {
        DpiFactor = scale;
        tree.PaintNodes(-1);
        std::vector<Mark> marks;
        for (int row : {0, 4}) { // A expanded, B collapsed
            Mark mark;
            const int left = tree.GlyphLefts.GetAt(row);
            for (int y = 0; y < tree.GlyphSize; ++y) {
                mark.emplace_back();
                for (int x = 0; x < tree.GlyphSize; ++x) {
                    mark.back().push_back(Pixel(left + x, GlyphTop(row) + y));
                }
            }
            marks.push_back(std::move(mark));
        }
        return marks;
    };
    const std::vector<Mark> one = marksAt(1.0);
    const std::vector<Mark> two = marksAt(2.0);
#ifdef RG_ARTIFACT_DIR
    std::filesystem::create_directories(RG_ARTIFACT_DIR);
    // Taken while the scale is still 2, so the saved image shows the doubled marks.
    const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(tree).ToPng();
    std::ofstream(std::filesystem::path(RG_ARTIFACT_DIR) / "tree_box_scale2.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
#endif
    const std::vector<Mark> lowered = marksAt(0.65);
    // Reset before the ASSERT below can end the test early, so no later test paints at 0.65.
    DpiFactor = 0.0;
    for (const auto& [name, marks] : {std::pair{"1", one}, std::pair{"2", two}, std::pair{"0.65", lowered}}) {
        EXPECT_NE(marks[0], marks[1]) << "plus and minus look alike at scale " << name;
    }
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "minus" : "plus");
        // At scale 2 the cell is 31 pixels, one more than twice the 15 of scale 1.
        ASSERT_EQ(two[k].size(), 31u);
        int differing = 0;
        for (int y = 0; y < 31; ++y) {
            for (int x = 0; x < 31; ++x) {
                // The cell is 31, the doubled 15 is 30: its last line and column are background.
                const COLORREF want = x == 30 || y == 30 ? COLORREF(0xFFFFFF) : one[k][y / 2][x / 2];
                differing += two[k][y][x] != want ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels of the scale-2 mark that are not the scale-1 mark doubled";
    }
}

TEST_F(TreeBox, ShownTextsSpellOutLineBreaksCutLongTextsAndCountDescendants) {
    tree.DisplayTextEvents = 1;
    tree.CountLevel = 0;
    const std::u16string exact(1000, u'x');
    const std::u16string over(1001, u'y');
    // Node 0 is expanded and, counting the expanded 1001-character node's three children, has five
    // descendants. CountLevel 0 and DisplayTextEvents 1 are set before these nodes are added.
    tree.AppendNode(u"one\r\ntwo\nthree", -1, 0, 2, 0);
    tree.AppendNode(exact, -1, 0, 0, 1);
    tree.AppendNode(over, -1, 0, 2, 1);
    tree.AppendNode(u"c1", -1, 0, 0, 2);
    tree.AppendNode(u"c2", -1, 0, 0, 2);
    tree.AppendNode(u"c3", -1, 0, 0, 2);
    tree.AppendNode(u"leaf0", -1, 0, 0, 0);
    Recorder rec(tree);
    Create();
    // The last paint passes seven texts, one per visible row in order, so the last seven entries
    // belong to it.
    ASSERT_GE(rec.shown.size(), 7u);
    const std::vector<CWString> last(rec.shown.end() - 7, rec.shown.end());
    EXPECT_EQ(last[0], ShownName(CWString(u"one\r\ntwo\nthree")) + u" (5)") << "five descendants on two levels";
    EXPECT_LT(last[0].FindOneOf(u"\r\n"), 0) << "one row, and not shown as \"onetwothree\"";
    EXPECT_EQ(last[1], CWString(exact));
    // One character over the limit cuts the text to 1000 characters and appends "..". This node
    // has three children, yet its expected text carries no count.
    EXPECT_EQ(last[2], CWString(over.substr(0, 1000) + u".."));
    EXPECT_EQ(last[6], CWString(u"leaf0")) << "no count without descendants";
    EXPECT_EQ(tree.GetNodeText(0), CWString(u"one\r\ntwo\nthree")) << "stored text keeps its breaks";
}

TEST_F(TreeBox, EmptyTreePaintsBackgroundAndResetsFirstNode) {
    Create();
    // With no nodes the vertical bar stays hidden and its position rests at 1.
    EXPECT_EQ(tree.VisibleRowCount, 0);
    EXPECT_EQ(tree.PaintedRows.GetCount(), 0);
    EXPECT_EQ(tree.VerticalBarShown, 0);
    EXPECT_EQ(tree.VerticalBar.Position, 1);
    // Asking an empty tree to paint from node 5 leaves FirstNode at 0.
    tree.PaintNodes(5);
    EXPECT_EQ(tree.FirstNode, 0) << "a paint from node 0 follows";
    EXPECT_EQ(Pixel(50, 50), COLORREF(0xFFFFFF));
}

TEST_F(TreeBox, ScrollsThroughOneHundredThousandNodesPaintingOnlyVisibleRows) {
    // Unlike SetUp, this test sets NoIndexJobs back to 0 before Create.
    tree.NoIndexJobs = 0;
    const TreeModel model = FillRandomTree(tree.Store, 100000, 7);
    Create(400, 300);
    // The list is far longer than the window, so the vertical bar must appear while only the rows
    // that fit are painted.
    ASSERT_GT(tree.VisibleRowCount, 1000);
    EXPECT_EQ(tree.VerticalBarShown, 1);
    EXPECT_LE(tree.PaintedRows.GetCount(), tree.VisibleRows);
    EXPECT_EQ(tree.VerticalBar.Maximum,
              tree_layout::VerticalMaximum(tree.VisibleRowCount, tree.VisibleRows, tree.HorizontalBarShown != 0));
    // Bar positions and GetRowNode's argument are 1-based, so position p leaves VisibleRowCount -
    // p + 1 rows. For example, at the bar's maximum fewer than VisibleRows may remain.
    const auto expectRowsFrom = [&](int position) {
        ASSERT_EQ(tree.FirstNode, tree.GetRowNode(position));
        // Only the rows that fit are located and painted; the end of the list may come first.
        ASSERT_EQ(tree.PaintedRows.GetCount(), std::min(tree.VisibleRows, tree.VisibleRowCount - position + 1));
        for (int i = 0; i < tree.PaintedRows.GetCount(); ++i) {
            ASSERT_EQ(tree.PaintedRows.GetAt(i), tree.GetRowNode(position + i)) << "painted row " << i;
        }
    };
    // The wheel moves three rows down.
    tree.Canvas.SendMessage(WM_MOUSEWHEEL, static_cast<std::uintptr_t>(-360) << 16, 0);
    // The wheel message above carries -360 in its high word, three notches of 120, so the list
    // moves from position 1 to 4.
    expectRowsFrom(4);
    // Deep in the list, then at the bottom.
    for (const int position : {tree.VisibleRowCount / 2, tree.VerticalBar.Maximum}) {
        {
            // Position is written under PositionLock. Redraw then makes the tree repaint from the
            // new position.
            std::lock_guard lock(tree.VerticalBar.PositionLock);
            tree.VerticalBar.Position = position;
        }
        tree.VerticalBar.Redraw(0, 0, 1);
        expectRowsFrom(position);
    }
    // Collapsing a node above keeps the list consistent with a fresh build.
    tree.SetCurrentNode(tree.GetRowNode(tree.VisibleRowCount / 2));
    // Left on a node in the middle changes the visible list by patching it in place.
    Key(VK_LEFT);
    const int count = tree.VisibleRowCount;
    // Clearing the stamp makes the next PaintNodes build the list afresh. An unchanged count shows
    // the patched list matched the rebuilt one.
    tree.VisibleRowStamp = -1;
    tree.PaintNodes(-1);
    EXPECT_EQ(tree.VisibleRowCount, count);
    (void)model;
}

TEST_F(TreeBox, MouseSelectsExpandsAndChecksWithEvents) {
    tree.CheckBoxes = 1;
    // With ClickEmptyDeselects on, a press beside every row clears the current node further down.
    tree.ClickEmptyDeselects = 1;
    FillSmallTree();
    Create();
    Recorder rec(tree);
    ClickRow(2);
    EXPECT_EQ(tree.CurrentNode, 2);
    // Hot node first (from the move), then the selection with cause 1 and same 0, then the click.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"HotNodeChanged 2", "SelectionChanged 2 1 0", "NodeClicked 2"}));
    ClickRow(2);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"NodeClicked 2"})) << "same node: no selection event";
    // Collapse A2 by its glyph; a veto changes nothing.
    ClickGlyph(2);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"ExpandChanging 2", "ExpandChanged 2"}));
    // Collapsing A2 hides A2a (node 3) from the painted rows.
    EXPECT_EQ(Painted(), (std::vector<int>{0, 1, 2, 4, 6}));
    rec.vetoExpand = 1;
    ClickGlyph(0);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"ExpandChanging 0"}));
    EXPECT_EQ(Painted(), (std::vector<int>{0, 1, 2, 4, 6}));
    rec.vetoExpand = 0;
    // Check boxes cycle 0, 1, 0; with three states 0, 1, 2, 0.
    ClickCheck(1);
    EXPECT_EQ(tree.Store.GetNodeCheck(1), 1);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"CheckChanging 1", "CheckChanged 1"}));
    ClickCheck(1);
    EXPECT_EQ(tree.Store.GetNodeCheck(1), 0);
    // With CheckStateCount 3 the cycle passes through the partial state 2 before returning to 0.
    tree.CheckStateCount = 3;
    for (const int expected : {1, 2, 0}) {
        ClickCheck(1);
        EXPECT_EQ(tree.Store.GetNodeCheck(1), expected);
    }
    rec.vetoCheck = 1;
    ClickCheck(1);
    // The veto keeps the state at 0, where the three-state cycle left it.
    EXPECT_EQ(tree.Store.GetNodeCheck(1), 0);
    rec.Take();
    // Right press on a node; then a press on empty space deselects.
    Press(TextX(3), RowMiddle(3), WM_RBUTTONDOWN);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"HotNodeChanged 4", "SelectionChanged 4 3 0", "RightClicked"}));
    // x = 300 lies right of A's text in the 400-wide tree. NodeClicked -1 is logged before the
    // selection is cleared.
    Press(300, RowMiddle(0));
    EXPECT_EQ(tree.CurrentNode, -1);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"NodeClicked -1", "SelectionChanged -1 1 0"}));
    // A press in the gap above the first row hits row 0.
    Press(TextX(0), 1);
    EXPECT_EQ(tree.CurrentNode, 0);
}

TEST_F(TreeBox, DoubleClickOnTextTogglesExpansionWithoutExpandChanged) {
    FillSmallTree();
    Create();
    Recorder rec(tree);
    tree.Canvas.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(TextX(4), RowMiddle(4)));
    // A double-click on B's text expands it, so B1 is painted too. Only ExpandChanging is logged;
    // no ExpandChanged follows.
    tree.Canvas.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(TextX(4), RowMiddle(4)));
    EXPECT_EQ(Painted(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"HotNodeChanged 4", "ExpandChanging 4"}));
    // Leaving every node forgets the hot node; coming back announces it again.
    tree.Canvas.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(390, RowMiddle(4)));
    EXPECT_EQ(tree.HotNode, -1);
    tree.Canvas.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(TextX(4), RowMiddle(4)));
    // Coming back onto the same node announces it again.
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"HotNodeChanged 4"}));
}

TEST_F(TreeBox, KeysMoveWrapExpandAndCollapse) {
    FillSmallTree();
    Create();
    Recorder rec(tree);
    // With no current node, Down selects node 1. SelectionChanged carries cause 2 and is logged
    // before KeyDown 40.
    Key(VK_DOWN);
    EXPECT_EQ(tree.CurrentNode, 1) << "no current node counts as row 1";
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"SelectionChanged 1 2 0", "KeyDown 40 0"}));
    tree.SetCurrentNode(-1);
    // Up with no current node goes to the last visible row, node 6 (C).
    Key(VK_UP);
    EXPECT_EQ(tree.CurrentNode, 6) << "Up from nothing: the last row";
    Key(VK_DOWN);
    // Down on the last row wraps to node 0.
    EXPECT_EQ(tree.CurrentNode, 0) << "Down on the last row wraps";
    Key(VK_UP);
    EXPECT_EQ(tree.CurrentNode, 6);
    // Right expands B (the list is patched), Left collapses it again.
    tree.SetCurrentNode(4);
    rec.Take();
    // As with the double-click, Right expands B and logs ExpandChanging without ExpandChanged.
    Key(VK_RIGHT);
    EXPECT_EQ(Painted(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(tree.VisibleRowCount, 7);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"ExpandChanging 4", "KeyDown 39 0"}));
    Key(VK_RIGHT);
    EXPECT_EQ(tree.VisibleRowCount, 7) << "expanding an expanded node leaves the list alone";
    Key(VK_LEFT);
    EXPECT_EQ(tree.VisibleRowCount, 6);
    EXPECT_EQ(Painted(), (std::vector<int>{0, 1, 2, 3, 4, 6}));
    // Up/Down reach a node inside a collapsed parent only through the list.
    tree.SetCurrentNode(5);
    EXPECT_EQ(tree.VisibleRowCount, 7) << "revealing expands the parent";
}

TEST_F(TreeBox, LabelEditingCommitsOnEnterCancelsOnEscapeAndTheHandlerCanKeepTheOldText) {
    FillSmallTree();
    Create();
    Recorder rec(tree);
    tree.SetCurrentNode(2);
    rec.Take();
    // BeforeLabelEdit is logged before the KeyDown for F2. LabelEdited follows only when Enter
    // commits.
    Key(113); // F2
    ASSERT_EQ(tree.Editing, 1);
    EXPECT_TRUE(tree.LabelEditBox.IsVisible());
    EXPECT_EQ(tree.LabelEditBox.GetText(), CWString(u"A2"));
    tree.LabelEditBox.SetText(CWString(u"新名"));
    tree.LabelEditBox.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(tree.Editing, 0);
    EXPECT_FALSE(tree.LabelEditBox.IsVisible());
    EXPECT_EQ(tree.GetNodeText(2), CWString(u"新名"));
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"BeforeLabelEdit 2 A2", "KeyDown 113 0", "LabelEdited 2 A2 新名"}));
    rec.keepOld = 1;
    // Starts the editor on node 2 directly. The commit below runs the LabelEdited handler, which
    // now asks to keep the old text.
    ASSERT_EQ(tree.StartLabelEdit(2, -1), 1);
    tree.LabelEditBox.SetText(CWString(u"other"));
    tree.CommitLabelEdit();
    EXPECT_EQ(tree.GetNodeText(2), CWString(u"新名"));
    // Escape closes the editor and keeps the text, without LabelEdited.
    rec.keepOld = 0;
    rec.Take();
    Key(113);
    ASSERT_EQ(tree.Editing, 1);
    tree.LabelEditBox.SetText(CWString(u"丢弃"));
    // Escape closes the editor without logging LabelEdited and leaves the stored text as it was.
    tree.LabelEditBox.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(tree.Editing, 0);
    EXPECT_FALSE(tree.LabelEditBox.IsVisible());
    EXPECT_EQ(tree.GetNodeText(2), CWString(u"新名"));
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"BeforeLabelEdit 2 新名", "KeyDown 113 0"}));
    rec.refuseEdit = 1;
    // With refuseEdit set, F2 still reaches KeyDown but the editor stays closed.
    Key(113);
    EXPECT_EQ(tree.Editing, 0);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"BeforeLabelEdit 2 新名", "KeyDown 113 0"}));
}

TEST_F(TreeBox, SlowSecondClickOnTheTextStartsEditing) {
    tree.SlowClickEdit = 1;
    FillSmallTree();
    Create();
    // The first click only makes node 1 current, so nothing is pending.
    ClickRow(1);
    EXPECT_EQ(tree.EditPending, 0);
    // A second click on the current node's text only marks the edit pending. The editor opens
    // later, so the test waits with messages pumped.
    ClickRow(1);
    EXPECT_EQ(tree.EditPending, 1);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return tree.Editing == 1; }, kDeadlineMs));
    EXPECT_EQ(tree.LabelEditBox.GetText(), CWString(u"A1"));
    tree.CommitLabelEdit();
    // A release on another row cancels.
    ClickRow(1);
    tree.Canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(TextX(1), RowMiddle(1)));
    tree.Canvas.SendMessage(WM_LBUTTONUP, 0, MakeLParam(TextX(1), RowMiddle(3)));
    EXPECT_EQ(tree.EditPending, 0);
}

TEST_F(TreeBox, DroppedFilesArriveAsOneListPerDrop) {
    Create();
    Recorder rec(tree);
    const char16_t* paths[] = {u"/tmp/a.txt", u"/tmp/b.txt", u"/tmp/c"};
    for (int i = 0; i < 3; ++i) {
        // Each call passes the drop's file count and the file's index in it. Three calls with
        // count 3 make one FilesDropped; the single file with count 1 makes another.
        tree.DropMember.FileDropped.Fire(&tree.DropMember, 3, i, CWString(paths[i]), CWString());
    }
    tree.DropMember.FileDropped.Fire(&tree.DropMember, 1, 0, CWString(u"/tmp/d"), CWString());
    EXPECT_EQ(rec.Take(),
              (std::vector<std::string>{"FilesDropped /tmp/a.txt /tmp/b.txt /tmp/c", "FilesDropped /tmp/d"}));
}

TEST_F(TreeBox, WideRowsShowTheHorizontalBarAndItsLastPositionAlignsTheRightEnds) {
    for (int i = 0; i < 40; ++i) {
        // Only row 3 is wide, holding 120 wide characters; it alone brings the horizontal bar.
        tree.AppendNode(i == 3 ? std::u16string(120, u'宽') : u"row", -1, 0, 0, 0);
    }
    Create(300, 200);
    ASSERT_EQ(tree.HorizontalBarShown, 1);
    ASSERT_EQ(tree.VerticalBarShown, 1);
    // The vertical maximum accounts for the row the horizontal bar takes.
    EXPECT_EQ(tree.VerticalBar.Maximum, tree_layout::VerticalMaximum(40, tree.VisibleRows, true));
    tree.HorizontalBar.SetPosition(tree.HorizontalBar.Maximum);
    // At the last horizontal position the canvas is moved left, to a negative left edge.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return tree.Canvas.GetLeft() < 0; }, kDeadlineMs));
    // The canvas's right end meets the client width less the vertical bar's width and one pixel.
    EXPECT_EQ(tree.Canvas.GetLeft() + tree.Canvas.GetWidth(),
              tree.GetClientWidth() - (tree.VerticalBar.GetWidth() + 1));
}

// Tab, pressed in the window, gives the tree the focus: its current row
// shows a dotted mark, and loses it again with the focus.
TEST_F(TreeBox, TheFocusedTreeMarksItsCurrentRow) {
    FillSmallTree();
    Create();
    tree.SetCurrentNode(2);
    const int row = 2;
    // Counts pixels of row 2, x from 0 to 199, that differ from a snapshot taken with the same
    // loop order.
    const auto changedInRow = [&](const std::vector<COLORREF>& before) {
        int changed = 0;
        std::size_t i = 0;
        for (int y = RowMiddle(row) - tree.RowHeight / 2; y < RowMiddle(row) + tree.RowHeight / 2; ++y) {
            for (int x = 0; x < 200; ++x, ++i) {
                changed += Pixel(x, y) != before[i] ? 1 : 0;
            }
        }
        return changed;
    };
    std::vector<COLORREF> unfocused;
    for (int y = RowMiddle(row) - tree.RowHeight / 2; y < RowMiddle(row) + tree.RowHeight / 2; ++y) {
        for (int x = 0; x < 200; ++x) {
            unfocused.push_back(Pixel(x, y));
        }
    }
    QWidget* window = rg_ui::detail::ControlAccess::Widget(host);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Tab is sent as a Qt key event to the activated window, and the pumped messages move focus to
    // the tree canvas.
    QCoreApplication::sendEvent(window, &tab);
    PumpMessages();
    ASSERT_TRUE(tree.Canvas.HasFocus());
    EXPECT_GT(changedInRow(unfocused), 20) << "a dotted frame around the current row";
    // Focusing the window itself takes focus from the canvas, and the row must return to its
    // unfocused pixels.
    window->setFocus();
    PumpMessages();
    EXPECT_EQ(changedInRow(unfocused), 0) << "gone with the focus";
}

// The focused tree marks the top row's place only while no node is current:
// a current node scrolled out of sight takes its mark with it, since the
// keys act on it and never on the top row.
TEST_F(TreeBox, TheFocusMarkGoesToTheTopRowOnlyWithoutACurrentNode) {
    for (int i = 0; i < 40; ++i) {
        // Forty collapsed top-level rows, each with its index as value, so the window can scroll.
        tree.AppendNode(CWString(u"行").AppendInt(i), -1, i, 0, 0);
    }
    Create(300, 200);
    QWidget* window = rg_ui::detail::ControlAccess::Widget(host);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    const auto topRow = [&] {
        std::vector<COLORREF> pixels;
        for (int y = RowMiddle(0) - tree.RowHeight / 2; y < RowMiddle(0) + tree.RowHeight / 2; ++y) {
            for (int x = 0; x < 200; ++x) {
                pixels.push_back(Pixel(x, y));
            }
        }
        return pixels;
    };
    struct Case {
        const char* name;
        int current;
        bool marked;
    };
    for (const Case c : {Case{"no_current_node", -1, true}, Case{"current_node_scrolled_away", 2, false}}) {
        SCOPED_TRACE(c.name);
        // Focus is moved off the tree first, so each snapshot before the canvas takes focus is
        // unfocused.
        window->setFocus();
        // The current node is set before scrolling. Setting position 11 afterwards puts node 10 at
        // the top and leaves node 2 out of sight, even if selecting it had scrolled the list.
        tree.SetCurrentNode(c.current);
        {
            std::lock_guard lock(tree.VerticalBar.PositionLock);
            tree.VerticalBar.Position = 11;
        }
        tree.VerticalBar.Redraw(0, 0, 1);
        PumpMessages();
        ASSERT_EQ(tree.FirstNode, 10);
        const std::vector<COLORREF> unfocused = topRow();
        tree.Canvas.SetFocus();
        PumpMessages();
        ASSERT_TRUE(tree.Canvas.HasFocus());
        const std::vector<COLORREF> focused = topRow();
        int changed = 0;
        for (std::size_t i = 0; i < focused.size(); ++i) {
            // Counts top-row pixels that changed when the canvas took focus.
            changed += focused[i] != unfocused[i] ? 1 : 0;
        }
        if (c.marked) {
            EXPECT_GT(changed, 20) << "a dotted frame at the top row's place";
        } else {
            EXPECT_EQ(changed, 0) << "no mark where the keys do not act";
        }
    }
}

// Expanding a node on the last row shown scrolls its children into view,
// whichever way the user expands it; the node itself stays in view.
TEST_F(TreeBox, ExpandingNearTheBottomScrollsTheChildrenIntoView) {
    struct Way {
        const char* name;
        int children;
    };
    const Way ways[] = {{"glyph", 3}, {"double_click", 3}, {"right_key", 3}, {"more_children_than_fit", 40}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way starts from a destroyed window and an empty store.
        tree.DestroyWnd();
        tree.Clear();
        int appended = 0;
        for (int i = 0; i < 30; ++i) {
            // Thirty collapsed parents, each followed by its children at level 1. A parent's
            // children are therefore the next node indices, node + 1 to node + children.
            tree.AppendNode(CWString(u"节点").AppendInt(i), -1, appended++, 0, 0);
            for (int c = 0; c < way.children; ++c) {
                tree.AppendNode(CWString(u"子").AppendInt(c), -1, appended++, 0, 1);
            }
        }
        Create(300, 200);
        // Rows that fit above the horizontal bar, if shown. For example, a 200-pixel client with
        // no bar and pitch 20 gives fit 10 and targets painted row 9.
        const int fit =
            (tree.GetClientHeight() - (tree.HorizontalBarShown ? tree.HorizontalBar.GetHeight() + 1 : 0)) / Pitch();
        ASSERT_GT(fit, 2);
        const int row = fit - 1;
        const int node = Painted().at(static_cast<std::size_t>(row));
        if (std::string(way.name) == "double_click") {
            tree.Canvas.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(TextX(row), RowMiddle(row)));
            tree.Canvas.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(TextX(row), RowMiddle(row)));
        } else if (std::string(way.name) == "right_key") {
            tree.SetCurrentNode(node);
            Key(VK_RIGHT);
        } else {
            // Both the glyph case and the 40-children case expand by clicking the glyph.
            ClickGlyph(row);
        }
        const std::vector<int> painted = Painted();
        // A node counts as shown only when it is painted within the first fit rows.
        const auto shown = [&](int n) {
            const auto at = std::find(painted.begin(), painted.end(), n);
            return at != painted.end() && at - painted.begin() < fit;
        };
        EXPECT_TRUE(shown(node)) << "the expanded node stays in view";
        // With 40 children only fit - 1 of them can share the view with their parent.
        for (int c = 1; c <= std::min(way.children, fit - 1); ++c) {
            EXPECT_TRUE(shown(node + c)) << "child " << c;
        }
    }
}

TEST_F(TreeBox, Screenshot) {
    tree.CheckBoxes = 1;
    tree.CountLevel = 0;
    // A level above its predecessor makes a child. Flag 2 expands the computer node, "/", "home"
    // and the favourites node. "user" and the system-folder node stay collapsed, hiding "docs" and
    // the desktop node.
    tree.AppendNode(u"我的电脑", -1, 0, 2, 0);
    tree.AppendNode(u"/", -1, 0, 2, 1);
    tree.AppendNode(u"home", -1, 0, 2, 2);
    tree.AppendNode(u"user", -1, 0, 0, 3);
    tree.AppendNode(u"docs", -1, 0, 0, 4);
    tree.AppendNode(u"etc", -1, 0, 0, 2);
    tree.AppendNode(u"media", -1, 0, 0, 1);
    tree.AppendNode(u"收藏夹", -1, 0, 2, 0);
    tree.AppendNode(u"本软件所在目录", -1, 0, 0, 1);
    tree.AppendNode(u"系统夹", -1, 0, 0, 0);
    tree.AppendNode(u"桌面", -1, 0, 0, 1);
    // Node 2 ("home") is checked and node 6 ("media") gets state 2.
    tree.Store.SetNodeCheck(2, 1, 0, TreeNodeStore::NoBounds(), 1);
    tree.Store.SetNodeCheck(6, 2, 0, TreeNodeStore::NoBounds(), 1);
    Create(320, 260);
    tree.SetCurrentNode(2);
    PumpMessages();
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(tree).ToPng();
    std::ofstream(dir / "tree_box.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Eleven nodes less the two hidden ones leave nine painted rows.
    EXPECT_EQ(tree.PaintedRows.GetCount(), 9);
}

} // namespace
