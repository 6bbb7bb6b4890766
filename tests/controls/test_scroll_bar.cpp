// The scroll bar: its geometry at display scales 1.0 and 1.5, presses on the
// end boxes, track and thumb, the hold timer, the wheel, positions set from a
// worker thread, painted pixels, and a screenshot of bars and labels.
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/TextMeasure.h"
#include "controls/detail/ScrollBarGeometry.h"
#include "controls/rg_QiaolunBiaoQian.h"
#include "controls/rg_QiaolunGunDongTiao1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace scroll_bar_detail;

// Upper bound for every wait in this file; a condition still unmet when it runs out fails the
// assertion around the wait.
constexpr int kDeadlineMs = 5000;
// The four colours below are compared with pixels grabbed from a drawn bar: the empty track, the
// inside of boxes and thumb, outlines and grip lines, and the squares of a pressed end box.
constexpr COLORREF kBackground = 0xECECEC;
constexpr COLORREF kFill = 0xEEF5FF;
constexpr COLORREF kPen = 0xB99D7F;
constexpr COLORREF kPenHighlighted = 0x8050FF;

// Every row goes through LayoutScrollBar with a base step of 5 pixels, so the expected numbers can
// be traced by hand from the row alone.
TEST(ScrollBarGeometry, ThumbSizeAndPlaceFollowTheSettings) {
    struct Row {
        const char* name;
        int length, thickness, maximum, content, position;
        double scale;
        int track, thumb, thumbStart, clamped;
    };
    // The expected tracks fit length - 2 * thickness - 2: 300 gives 264, 236 gives 200, and 1
    // gives -35. Without content, the thumb fits track - maximum * step, never below the
    // thickness. At scale 1.0 that is 264 - 20 * 5 = 164. At scale 1.5 the step is 7, so 264 - 20
    // * 7 = 124. With maximum 100, 264 - 500 is negative, so the thumb is raised to 17.
    const Row rows[] = {
        {"steps wider than the track: thumb raised to the thickness", 300, 17, 100, 0, 1, 1.0, 264, 17, 18, 1},
        {"last position ends the thumb at the second box", 300, 17, 100, 0, 100, 1.0, 264, 17, 265, 100},
        {"a position past the maximum is lowered to it", 300, 17, 100, 0, 500, 1.0, 264, 17, 265, 100},
        {"a position below 1 is raised to 1", 300, 17, 100, 0, 0, 1.0, 264, 17, 18, 1},
        {"five pixels per step at scale 1.0", 300, 17, 20, 0, 10, 1.0, 264, 164, 65, 10},
        {"seven pixels per step at scale 1.5", 300, 17, 20, 0, 10, 1.5, 264, 124, 84, 10},
        {"content larger than the maximum sizes the thumb in proportion", 236, 17, 101, 120, 1, 1.0, 200, 31, 18, 1},
        {"content sizing ignores the scale", 236, 17, 101, 120, 1, 1.5, 200, 31, 18, 1},
        {"a single position rests at the track's start", 300, 17, 1, 0, 5, 1.0, 264, 259, 18, 1},
        // What a headless window gives: no rows, no room, a scale not known yet.
        {"no content over a negative maximum sizes by steps", 300, 17, -1, 0, 1, 1.0, 264, 269, 18, -1},
        {"a bar without length and without content", 1, 17, -1, 0, 1, 1.0, -35, 17, 18, -1},
        {"an unbounded scale", 300, 17, 20, 0, 10, std::numeric_limits<double>::infinity(), 264, 17, 135, 10},
    };
    // The expected starts fit 18 + (position - 1) * (track - thumb) / (maximum - 1), rounded. For
    // 10 of 20 at scale 1.0 that is 18 + 9 * 100 / 19 = 65.4, giving 65. With an infinite scale
    // the thumb falls back to 17, and 18 + 9 * 247 / 19 = 135.
    for (const Row& row : rows) {
        // Position holds the clamped value. The negative-maximum rows expect -1, so the upper
        // clamp to the maximum wins over the raise to 1.
        const ScrollBarLayout layout =
            LayoutScrollBar(row.length, row.thickness, row.maximum, row.content, row.position, 5, row.scale);
        EXPECT_EQ(layout.Track, row.track) << row.name;
        EXPECT_EQ(layout.ThumbLength, row.thumb) << row.name;
        EXPECT_EQ(layout.ThumbStart, row.thumbStart) << row.name;
        EXPECT_EQ(layout.Position, row.clamped) << row.name;
    }
}

TEST(ScrollBarGeometry, PressesHitThePartUnderThem) {
    // 300 x 17, thumb 17 long at 140 (position 50 of 100).
    struct Row {
        const char* name;
        int along;
        ScrollBarHit hit;
    };
    const Row rows[] = {
        {"first box", 0, ScrollBarHit::FirstBox},
        {"first box's last pixel", 16, ScrollBarHit::FirstBox},
        {"track before", 17, ScrollBarHit::TrackBefore},
        {"thumb start", 140, ScrollBarHit::Thumb},
        {"thumb end", 157, ScrollBarHit::Thumb},
        {"track after", 158, ScrollBarHit::TrackAfter},
        {"second box edge is track", 283, ScrollBarHit::TrackAfter},
        {"second box", 284, ScrollBarHit::SecondBox},
    };
    for (const Row& row : rows) {
        // Both ends of the thumb count as thumb: 140 and 140 + 17 = 157 both hit it. The second
        // box begins at 300 - 16 = 284, so 283 still belongs to the track.
        EXPECT_EQ(HitTestScrollBar(row.along, 17, 300, 140, 17), row.hit) << row.name;
    }
}

TEST(ScrollBarGeometry, TrackPressesAndDragsGiveWholePositions) {
    // Pixels per position for the 300 x 17 bar with maximum 100: the 264-pixel track less the
    // 17-pixel thumb, spread over 99 steps, about 2.495.
    const double ppp = 247.0 / 99.0;
    EXPECT_EQ(TrackClickPosition(100, 17, 140, 17, ppp), 33) << "before the thumb: (100 - 17 - 1) / ppp rounded up";
    EXPECT_EQ(TrackClickPosition(200, 17, 140, 17, ppp), 67) << "after the thumb: the thumb's length comes off";
    EXPECT_EQ(TrackClickPosition(18, 17, 140, 17, ppp), 0) << "the clamp of the drawing makes it 1";
    EXPECT_EQ(TrackClickPosition(100, 17, 140, 17, 0.0), 1) << "no spacing, no division";

    EXPECT_EQ(DragTargetPosition(50, 5, ppp, 100), 53) << "5 px are 2.004 steps, rounded up";
    // A backward drag rounds away from zero as well: -2.004 steps become -3, so 50 turns into 47.
    EXPECT_EQ(DragTargetPosition(50, -5, ppp, 100), 47);
    EXPECT_EQ(DragTargetPosition(50, 0, ppp, 100), 50);
    EXPECT_EQ(DragTargetPosition(50, 100000, ppp, 100), 100) << "past the end stops at the maximum";
    EXPECT_EQ(DragTargetPosition(50, -100000, ppp, 100), 1);
    // With this spacing the offset divided by it lies far outside int range, yet the call must
    // still return the maximum.
    EXPECT_EQ(DragTargetPosition(50, 2000000000, 1e-300, 100), 100) << "a tiny spacing never overflows";
}

TEST(ScrollBarGeometry, EndBoxInsetsScaleWithTheThickness) {
    // EndBoxInsets fills the array and returns how many squares to draw. A released box of
    // thickness 17 gets one square inset by 3. A pressed one gets three squares inset by 2, 4 and
    // 6. Thickness 25 gives a single inset of 4.
    int insets[3] = {};
    ASSERT_EQ(EndBoxInsets(17, false, insets), 1);
    EXPECT_EQ(insets[0], 3);
    ASSERT_EQ(EndBoxInsets(17, true, insets), 3);
    EXPECT_EQ(insets[0], 2);
    EXPECT_EQ(insets[1], 4);
    EXPECT_EQ(insets[2], 6);
    ASSERT_EQ(EndBoxInsets(25, false, insets), 1) << "thickness 17 x 1.5";
    EXPECT_EQ(insets[0], 4);
}

// Writes what it hears into a log.
class Owner : public CBaseObject {
public:
    // One entry per PositionChanged, in order of arrival; threads records the thread of the same
    // call, index for index.
    std::vector<int> positions;
    std::vector<std::thread::id> threads;
    int dragEnded = 0;
    int leftDowns = 0;
    // Handed to each Bind in Listen as the receiver of the handler.
    CEventReceiverHandle receiver{this};
};

// Call this before Place so that the first drawing's PositionChanged, carrying 1, is logged, as
// the first live test expects. Each handler returns 0.
void Listen(rg_QiaolunGunDongTiao1& bar, Owner& owner) {
    bar.PositionChanged.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int position) {
            static_cast<Owner*>(o)->positions.push_back(position);
            static_cast<Owner*>(o)->threads.push_back(std::this_thread::get_id());
            return 0;
        },
        owner.receiver);
    bar.DragEnded.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t) {
            ++static_cast<Owner*>(o)->dragEnded;
            return 0;
        },
        owner.receiver);
    bar.LeftButtonDown.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int, int, int) {
            ++static_cast<Owner*>(o)->leftDowns;
            return 0;
        },
        owner.receiver);
}

// Parent form for every bar. The screenshot layout reaches x = 380 + 17 = 397 and y = 10 + 230 =
// 240, inside this 420 x 260 size.
class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 420; }
    int DesignedHeight() const override { return 260; }
};

class ScrollBarTest : public testing::Test {
protected:
    // Replaces the cursor and key-state queries with this fixture's fields, so tests move the
    // pointer and the left button without real input. Only queries for VK_LBUTTON are counted, and
    // WaitForTicks uses that count as a clock.
    void SetUp() override {
        rg_ui::SetCursorPositionForTests([this] { return rg_ui::CursorPosition{cursorX, cursorY}; });
        rg_ui::SetKeyStateForTests([this](int key) {
            if (key != VK_LBUTTON) {
                return 0;
            }
            ++keyQueries;
            return leftHeld.load();
        });
        // The form must exist and be shown before any Place, since every bar is created with the
        // panel as parent.
        ASSERT_TRUE(panel.CreateForm());
        panel.Show();
    }
    void TearDown() override {
        // Restores the display globals a test may change and removes both hooks before the panel
        // goes, so no later test inherits them.
        DisplayScale = 1.0;
        DpiFactor = 0.0;
        rg_ui::SetCursorPositionForTests({});
        rg_ui::SetKeyStateForTests({});
        panel.DestroyWnd();
    }

    // Creates the bar and waits for its first drawing.
    void Place(rg_QiaolunGunDongTiao1& bar, int left, int top, int width, int height) {
        ASSERT_TRUE(bar.Create(&panel, left, top, width, height));
        // The first drawing reports position 1, so a nonzero LastReportedPosition means the bar
        // has drawn at least once.
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return bar.LastReportedPosition != 0; }, kDeadlineMs));
    }

    void Press(rg_QiaolunGunDongTiao1& bar, unsigned message, int x, int y) {
        // The point is packed into lParam, x in the low word and y in the high word. The checks
        // that follow each call expect its effect at once.
        bar.ViewPainter.SendMessage(message, 0, MakeLParam(x, y));
    }

    // Waits until the hold timer has ticked `ticks` more times (each tick asks
    // for the button twice).
    void WaitForTicks(int ticks) {
        // The target is taken before waiting, so ticks already counted cannot satisfy the wait.
        const int target = keyQueries + 2 * ticks;
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return keyQueries >= target; }, kDeadlineMs));
    }

    Panel panel;
    int cursorX = 100;
    int cursorY = 100;
    // Written by the test and read through the key hook installed in SetUp; leftHeld is the state
    // the hook returns for the left button.
    std::atomic<int> leftHeld{0};
    std::atomic<int> keyQueries{0};
};

TEST_F(ScrollBarTest, FirstDrawingReportsOneAndPositionsAreClamped) {
    Owner owner;
    rg_QiaolunGunDongTiao1 bar;
    Listen(bar, owner);
    Place(bar, 10, 10, 300, 17);
    // Exactly one event from the first drawing, carrying 1.
    EXPECT_EQ(owner.positions, std::vector<int>{1});
    EXPECT_EQ(bar.Length, 300);
    EXPECT_EQ(bar.Thickness, 17);
    EXPECT_EQ(bar.ThumbLength, 17);

    struct Row {
        const char* name;
        int set;
        int stored;
        std::size_t events;
    };
    // events is the running count of PositionChanged after each set. The first row shows a maximum
    // of 100: 500 is stored as 100. Setting an unchanged value adds no event.
    const Row rows[] = {
        {"past the maximum", 500, 100, 2},
        {"the same again raises nothing", 100, 100, 2},
        {"below 1", 0, 1, 3},
        {"inside", 42, 42, 4},
    };
    for (const Row& row : rows) {
        bar.SetPosition(row.set);
        EXPECT_EQ(bar.Position, row.stored) << row.name;
        EXPECT_EQ(owner.positions.size(), row.events) << row.name;
        EXPECT_EQ(owner.positions.back(), row.stored) << row.name;
    }

    // With drawing off, SetPosition(7) raises nothing and LastReportedPosition stays 42. Turning
    // drawing back on and lowering the maximum to 5 clamps the pending 7 to 5 and raises once.
    bar.RedrawEnabled = 0;
    bar.SetPosition(7);
    EXPECT_EQ(bar.LastReportedPosition, 42) << "nothing drawn, nothing raised";
    EXPECT_EQ(owner.positions.size(), 4u);
    bar.RedrawEnabled = 1;
    bar.SetMaximum(5);
    EXPECT_EQ(bar.Position, 5) << "the position kept meanwhile, clamped to the new maximum";
    EXPECT_EQ(owner.positions.back(), 5);
}

TEST_F(ScrollBarTest, EndBoxPressMovesOnceHoweverLongItIsHeld) {
    Owner owner;
    rg_QiaolunGunDongTiao1 bar;
    // With an arrow step of 3, one press on an end box moves the position by 3, from 50 to 53.
    bar.ArrowStep = 3;
    Listen(bar, owner);
    Place(bar, 10, 10, 300, 17);
    bar.SetPosition(50);

    leftHeld = 1;
    // x 290 lies in the second box, which starts at 284.
    Press(bar, WM_LBUTTONDOWN, 290, 8);
    EXPECT_EQ(bar.Position, 53);
    EXPECT_EQ(bar.PressedPart, rg_QiaolunGunDongTiao1::PartSecondBox);
    EXPECT_EQ(bar.MouseDown, 1);
    EXPECT_TRUE(bar.HoldTimer.IsRunning());
    EXPECT_EQ(owner.leftDowns, 1);
    // Five ticks of the hold timer pass while the button is still held through the hook.
    WaitForTicks(5);
    EXPECT_EQ(bar.Position, 53) << "no repeat while held";

    // The release is seen only through the hook. On its next tick the timer ends the press:
    // MouseDown drops to 0, the timer stops and the pressed part clears.
    leftHeld = 0;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return bar.MouseDown == 0; }, kDeadlineMs));
    EXPECT_FALSE(bar.HoldTimer.IsRunning());
    EXPECT_EQ(bar.PressedPart, rg_QiaolunGunDongTiao1::PartNone);
    EXPECT_EQ(owner.dragEnded, 0) << "no drag, no DragEnded";

    // x 3 lies in the first box: one step of 3 back, from 53 to 50.
    Press(bar, WM_LBUTTONDOWN, 3, 8);
    EXPECT_EQ(bar.Position, 50);
}

TEST_F(ScrollBarTest, TrackPressesJumpAndRightPressesGoToTheEnds) {
    rg_QiaolunGunDongTiao1 bar;
    Place(bar, 10, 10, 300, 17);
    bar.SetPosition(50);
    // 18 + 49 * 2.495 = 140.3, so position 50 of 100 draws the thumb at 140.
    ASSERT_EQ(bar.ThumbStart, 140);

    // x 100 is before the thumb: 82 / 2.495 = 32.9 gives 33. The thumb then moves to 18 + 32 *
    // 2.495 = 97.8, drawn at 98.
    Press(bar, WM_LBUTTONDOWN, 100, 8);
    EXPECT_EQ(bar.Position, 33);
    EXPECT_FALSE(bar.HoldTimer.IsRunning()) << "a track press starts no hold";
    ASSERT_EQ(bar.ThumbStart, 98);
    Press(bar, WM_LBUTTONDOWN, 250, 8);
    EXPECT_EQ(bar.Position, 87) << "after the thumb: (250 - 17 - 17 - 1) / ppp rounded up";

    // A right press on the second box jumps to the maximum and keeps the box marked as pressed
    // until the right button comes up.
    Press(bar, WM_RBUTTONDOWN, 295, 8);
    EXPECT_EQ(bar.Position, 100);
    EXPECT_EQ(bar.PressedPart, rg_QiaolunGunDongTiao1::PartSecondBox);
    // Grabbed while the box is still pressed; the offsets below are counted from x 283.
    const rg_WeiTuDuiXiangLei pressed = rg_ui::GrabWindowImage(bar);
    // Pressed: squares inset by 2, 4 and 6 in the highlight colour.
    EXPECT_EQ(pressed.GetPixelColour(283 + 2, 8), kPenHighlighted);
    EXPECT_EQ(pressed.GetPixelColour(283 + 6, 8), kPenHighlighted);
    Press(bar, WM_RBUTTONUP, 295, 8);
    EXPECT_EQ(bar.PressedPart, rg_QiaolunGunDongTiao1::PartNone);
    const rg_WeiTuDuiXiangLei released = rg_ui::GrabWindowImage(bar);
    EXPECT_EQ(released.GetPixelColour(283 + 3, 8), kPen) << "back to one square inset by 3";
    EXPECT_EQ(released.GetPixelColour(283 + 6, 8), kFill);

    // A right press on the first box jumps to 1.
    Press(bar, WM_RBUTTONDOWN, 5, 8);
    EXPECT_EQ(bar.Position, 1);
    Press(bar, WM_RBUTTONDOWN, 150, 8);
    EXPECT_EQ(bar.Position, 1) << "a right press on the track changes nothing";
}

TEST_F(ScrollBarTest, ThumbFollowsTheCursorThroughTheHoldTimer) {
    Owner owner;
    rg_QiaolunGunDongTiao1 bar;
    Listen(bar, owner);
    Place(bar, 10, 10, 300, 17);
    bar.SetPosition(50);
    const double ppp = bar.PixelsPerPosition;

    leftHeld = 1;
    // 145 lies on the thumb, which spans 140 to 157. The expected anchor is the hooked cursor's x
    // of 100, not the 145 in the message.
    Press(bar, WM_LBUTTONDOWN, 145, 8);
    EXPECT_EQ(bar.Dragging, 1);
    EXPECT_EQ(bar.DragAnchor, 100);
    // The hold timer reads the moved cursor: 10 / 2.495 = 4.008, rounded up to 5, so the position
    // becomes 55.
    cursorX = 110;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return bar.Position != 50; }, kDeadlineMs));
    EXPECT_EQ(bar.Position, 50 + static_cast<int>(std::ceil(10 / ppp)));
    EXPECT_EQ(bar.LastCursor, 110);

    // Far past the end, so the drag target and the position both stop at the maximum of 100.
    cursorX = 5000;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return bar.Position == 100; }, kDeadlineMs));
    EXPECT_EQ(bar.DragTarget, 100);
    EXPECT_EQ(owner.positions.back(), 100);

    // Releasing after a drag raises DragEnded exactly once and stops the timer.
    leftHeld = 0;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return bar.MouseDown == 0; }, kDeadlineMs));
    EXPECT_EQ(owner.dragEnded, 1);
    EXPECT_EQ(bar.Dragging, 0);
    EXPECT_FALSE(bar.HoldTimer.IsRunning());
}

// A busy window reads the press on the thumb after the pointer went on by 30
// pixels: the thumb still follows the pointer from where the press was made.
TEST_F(ScrollBarTest, ADragReadLateStartsWhereThePressWasMade) {
    rg_QiaolunGunDongTiao1 bar;
    Place(bar, 10, 10, 300, 17);
    bar.SetPosition(50);
    const double ppp = bar.PixelsPerPosition;
    QWidget* surface = rg_ui::detail::ControlAccess::Widget(bar.ViewPainter);
    ASSERT_NE(surface, nullptr);
    const QPointF at(145, 8);
    // Global point of the press. The hooked cursor is then put 30 px further on, as if the pointer
    // had moved before the event was handled.
    const QPoint madeAt = surface->mapToGlobal(at.toPoint());
    cursorX = madeAt.x() + 30;
    cursorY = madeAt.y();
    leftHeld = 1;
    // A real Qt press carrying the global point of the press itself; the expected anchor is that
    // point's x, not the cursor's.
    QMouseEvent press(QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &press);
    ASSERT_EQ(bar.Dragging, 1) << "the press did not reach the thumb";
    EXPECT_EQ(bar.DragAnchor, madeAt.x());
    // 30 / 2.495 = 12.02, rounded up to 13, so the expected position is 63.
    const int expected = 50 + static_cast<int>(std::ceil(30 / ppp));
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return bar.Position == expected; }, kDeadlineMs))
        << "the thumb is at " << bar.Position << ", not 30 pixels on (" << expected << ")";
    leftHeld = 0;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return bar.MouseDown == 0; }, kDeadlineMs));
}

TEST_F(ScrollBarTest, WheelMovesAgainstItsNotches) {
    rg_QiaolunGunDongTiao1 bar;
    bar.Vertical = 1;
    Place(bar, 10, 10, 17, 200);
    EXPECT_EQ(bar.Length, 200);
    EXPECT_EQ(bar.Thickness, 17);
    bar.SetPosition(10);
    // wParam carries the wheel delta in its high word. Two forward notches move the position back
    // by two, from 10 to 8.
    bar.ViewPainter.SendMessage(WM_MOUSEWHEEL, static_cast<std::uintptr_t>(2 * WHEEL_DELTA) << 16, 0);
    EXPECT_EQ(bar.Position, 8);
    // The negative delta is first cut to 16 bits, so its two's-complement bits fill the high word.
    // Three backward notches move forward by three, from 8 to 11.
    bar.ViewPainter.SendMessage(WM_MOUSEWHEEL,
                                static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-3 * WHEEL_DELTA)) << 16, 0);
    EXPECT_EQ(bar.Position, 11);
    // Twenty notches back from 11 would pass the start; the position stops at 1.
    bar.ViewPainter.SendMessage(WM_MOUSEWHEEL, static_cast<std::uintptr_t>(20 * WHEEL_DELTA) << 16, 0);
    EXPECT_EQ(bar.Position, 1) << "past the start stops at 1";
}

TEST_F(ScrollBarTest, WorkerPositionsReachTheGuiThreadCoalesced) {
    Owner owner;
    rg_QiaolunGunDongTiao1 bar;
    // Raised before Place so the worker's values up to 1000 are not clamped.
    bar.Maximum = 1000;
    Listen(bar, owner);
    Place(bar, 10, 10, 300, 17);
    // Drops the first drawing's entry so only the burst is counted.
    owner.positions.clear();
    owner.threads.clear();

    // The GUI thread is busy joining: every request waits to be drawn.
    std::thread worker([&] {
        for (int i = 2; i <= 1000; ++i) {
            bar.SetPosition(i);
        }
    });
    // Joining blocks this thread, so no drawing can run until the worker has made all 999
    // requests.
    worker.join();
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return bar.LastReportedPosition == 1000; }, kDeadlineMs));
    // An extra pump lets any second queued drawing run, so the single-entry check below would
    // catch it.
    PumpMessages();
    EXPECT_EQ(owner.positions, std::vector<int>{1000}) << "one drawing for the whole burst";
    ASSERT_EQ(owner.threads.size(), 1u);
    EXPECT_EQ(owner.threads[0], std::this_thread::get_id()) << "raised on the GUI thread";

    // While the GUI thread keeps drawing, a worker never waits for it.
    std::atomic<bool> done{false};
    // Here the test thread keeps pumping while the worker sets 999 down to 800. The wait needs
    // both the worker's end and the drawing of 800.
    std::thread second([&] {
        for (int i = 1; i <= 200; ++i) {
            bar.SetPosition(1000 - i);
        }
        done = true;
    });
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return done && bar.LastReportedPosition == 800; }, kDeadlineMs));
    second.join();
    EXPECT_EQ(bar.Position, 800);
}

TEST_F(ScrollBarTest, PaintsBoxesTrackAndThumb) {
    struct Row {
        const char* name;
        int vertical;
    };
    // Each orientation gets its own bar; at swaps the coordinates so one set of checks serves
    // both.
    for (const Row row : {Row{"horizontal", 0}, Row{"vertical", 1}}) {
        rg_QiaolunGunDongTiao1 bar;
        bar.Vertical = row.vertical;
        if (row.vertical) {
            Place(bar, 10, 10, 17, 300);
        } else {
            Place(bar, 10, 10, 300, 17);
        }
        const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(bar);
        ASSERT_FALSE(image.IsEmpty()) << row.name;
        // (along, across) -> colour at that point of the bar.
        const auto at = [&](int along, int across) {
            return row.vertical ? image.GetPixelColour(across, along) : image.GetPixelColour(along, across);
        };
        EXPECT_EQ(at(0, 0), kPen) << row.name << ": first box outline";
        EXPECT_EQ(at(1, 8), kFill) << row.name << ": first box inside";
        EXPECT_EQ(at(3, 8), kPen) << row.name << ": inset square";
        EXPECT_EQ(at(299, 16), kPen) << row.name << ": second box outline";
        EXPECT_EQ(at(100, 8), kBackground) << row.name << ": empty track";
        // Thumb 17 long at 18: grip lines at 22, 24, 26, 28, 30 across the whole thickness.
        for (int g : {22, 24, 26, 28, 30}) {
            EXPECT_EQ(at(g, 0), kPen) << row.name << ": grip line " << g;
            EXPECT_EQ(at(g, 16), kPen) << row.name << ": grip line " << g;
        }
        EXPECT_EQ(at(23, 8), kFill) << row.name << ": thumb between grip lines";
        // 18 and 34 are the thumb's first and last pixels: 18 + 17 - 1 = 34.
        EXPECT_EQ(at(18, 8), kPen) << row.name << ": thumb outline";
        EXPECT_EQ(at(34, 8), kPen) << row.name << ": thumb's far outline";
        EXPECT_EQ(at(35, 8), kBackground) << row.name << ": after the thumb";
        // Destroyed before the next row places its bar at the same spot.
        bar.DestroyWnd();
    }
}

TEST_F(ScrollBarTest, DesignedSizeFollowsTheDisplayScale) {
    rg_QiaolunGunDongTiao1 bar;
    // The designed size follows DisplayScale: 500 * 1.5 = 750 and 350 * 1.5 = 525. TearDown resets
    // the scale.
    EXPECT_EQ(bar.DesignedWidth(), 500);
    EXPECT_EQ(bar.DesignedHeight(), 350);
    DisplayScale = 1.5;
    EXPECT_EQ(bar.DesignedWidth(), 750);
    EXPECT_EQ(bar.DesignedHeight(), 525);
}

TEST_F(ScrollBarTest, CopiesShareTheLockAndKeepNoBindings) {
    Owner owner;
    rg_QiaolunGunDongTiao1 bar;
    Listen(bar, owner);
    bar.Maximum = 30;
    bar.Vertical = 1;
    bar.StepPixels = 9;
    // The clone's lifetime is held by the unique_ptr; its settings, lock and bindings are checked
    // against the original below.
    std::unique_ptr<rg_QiaolunGunDongTiao1> copy(bar.Clone());
    EXPECT_EQ(copy->Maximum, 30);
    EXPECT_EQ(copy->Vertical, 1);
    EXPECT_EQ(copy->StepPixels, 9);
    EXPECT_TRUE(copy->PositionLock.SharesLockWith(bar.PositionLock));
    EXPECT_FALSE(copy->PositionChanged.IsBound());
    // Equals holds only for the same object, even against an exact clone.
    EXPECT_FALSE(copy->Equals(&bar));
    EXPECT_TRUE(bar.Equals(&bar));
}

TEST_F(ScrollBarTest, ScreenshotOfBarsAndLabels) {
    rg_QiaolunGunDongTiao1 vertical;
    rg_QiaolunGunDongTiao1 horizontal;
    rg_QiaolunBiaoQian files;
    rg_QiaolunBiaoQian rules;
    vertical.Vertical = 1;
    files.SetText(u"文件列表");
    files.SetFontText(u"微软雅黑, 13, 0, 0, 0, 0, 0");
    files.LineStyle = -1;
    rules.SetText(u"巧纶标签");
    rules.LineStyle = 2;
    rules.TopLineToText = 1;
    rules.RuleMode = 0;
    rules.MarkerColour = 0x9C6A1E;
    // Place waits for each bar's first drawing; the labels are waited for through their ShownOnce
    // flags.
    Place(vertical, 380, 10, 17, 230);
    Place(horizontal, 10, 220, 360, 17);
    ASSERT_TRUE(files.Create(&panel, 10, 10, 200, 40));
    ASSERT_TRUE(rules.Create(&panel, 10, 60, 300, 140));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return files.ShownOnce == 1 && rules.ShownOnce == 1; }, kDeadlineMs));
    // Positions are set once everything has drawn, so the grab of the panel shows the moved
    // thumbs.
    vertical.SetPosition(30);
    horizontal.SetPosition(70);

    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(panel);
    ASSERT_FALSE(image.IsEmpty());
    // The pixel just inside the first label's corner is compared with a fixed colour.
    EXPECT_EQ(image.GetPixelColour(10 + 1, 10 + 1), 0xBC1D41u) << "marker of the first label";
    // The macro RG_ARTIFACT_DIR names the folder; it is created if missing.
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = image.ToPng();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the existence check.
    std::ofstream(dir / "scroll_label.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_TRUE(std::filesystem::exists(dir / "scroll_label.png"));
}

} // namespace
