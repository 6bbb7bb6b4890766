// rg_QiaolunYiRuYiChuShiJianLei over real windows, with the cursor seam.
#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/ui/CWinControl.h"
#include "base/ui/CWinForm.h"
#include "base/ui/WindowGeometrySource.h"
#include "core/rg_QiaolunYiRuYiChuShiJianLei.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace {

class ApplicationEnvironment : public testing::Environment {
public:
    // QApplication keeps references to argc and argv, so both are static and stay valid for as
    // long as the application object lives.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_core_enter_leave_tracker";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
        rg_ui::InstallWindowGeometrySource();
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

// Registering at static initialisation lets gtest create the application before the first test and
// delete it after the last one.
[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// The owner: records the tracker's events as "enter A" / "leave A".
class Owner : public CBaseObject {
public:
    void Watch(rg_QiaolunYiRuYiChuShiJianLei& tracker) {
        tracker.PointerEntered.Bind(&OnEntered, m_receiver);
        tracker.PointerLeft.Bind(&OnLeft, m_receiver);
    }
    // Pairs a control's address with a label for the log; any control that is not named logs as
    // "?".
    void Name(const CWinControl* component, std::string name) { m_names.emplace_back(component, std::move(name)); }

    std::vector<std::string> log;
    // Runs inside PointerLeft (after it was logged).
    std::function<void()> onLeave;

private:
    // Compares addresses only and never dereferences them, so a control that has already been
    // destroyed can still be named.
    std::string NameOf(const CWinControl* component) const {
        for (const auto& [c, name] : m_names) {
            if (c == component) {
                return name;
            }
        }
        return "?";
    }
    // The tracker passes the component twice and a zero third argument; both are checked on every
    // event.
    static int OnEntered(CBaseObject* owner, CBaseObject*, std::intptr_t, CWinControl* c, CWinControl* same,
                         std::int32_t zero) {
        auto* self = static_cast<Owner*>(owner);
        EXPECT_EQ(c, same);
        EXPECT_EQ(zero, 0);
        self->log.push_back("enter " + self->NameOf(c));
        return 0;
    }
    static int OnLeft(CBaseObject* owner, CBaseObject*, std::intptr_t, CWinControl* c, CWinControl* same,
                      std::int32_t zero) {
        auto* self = static_cast<Owner*>(owner);
        EXPECT_EQ(c, same);
        EXPECT_EQ(zero, 0);
        self->log.push_back("leave " + self->NameOf(c));
        if (self->onLeave) {
            self->onLeave();
        }
        // The distinct return value lets FireLeaveGivesTheHandlersResult see that the handler's
        // result reaches the caller.
        return 7;
    }
    std::vector<std::pair<const CWinControl*, std::string>> m_names;
    CEventReceiverHandle m_receiver{this};
};

using Log = std::vector<std::string>;

class TrackerTest : public testing::Test {
protected:
    void SetUp() override {
        // The seam returns the current `cursor` member, so a test moves the pointer just by
        // assigning to it.
        rg_ui::SetCursorPositionForTests([this] { return cursor; });
        // The form is at (100, 100). A is at (10, 20) and B at (110, 20), both 100 by 50, so B
        // starts exactly where A ends.
        form.Move(100, 100, 400, 300);
        ASSERT_TRUE(form.CreateForm());
        ASSERT_TRUE(a.Create(&form, 10, 20, 100, 50));
        ASSERT_TRUE(b.Create(&form, 110, 20, 100, 50));
        owner.Name(&a, "A");
        owner.Name(&b, "B");
        owner.Watch(tracker);
    }
    void TearDown() override { rg_ui::SetCursorPositionForTests({}); }

    // The pointer at (x, y) within A, given that A was entered at (5, 5)
    // with the cursor at (500, 500).
    void PointerInA(int x, int y) { cursor = {500 - 5 + x, 500 - 5 + y}; }
    // Ties screen (500, 500) to A's local (5, 5), so A's origin is at screen (495, 495).
    // PointerInA(100, 10) then sets the cursor to (595, 505), one pixel past A's width. The result
    // 1 means a fresh enter.
    void EnterA() {
        cursor = {500, 500};
        ASSERT_EQ(tracker.TrackMouseMove(&a, 5, 5), 1);
    }

    rg_ui::CursorPosition cursor;
    CWinForm form;
    CWinControl a;
    CWinControl b;
    Owner owner;
    rg_QiaolunYiRuYiChuShiJianLei tracker;
};

TEST_F(TrackerTest, EnterThenLeaveOnTheNextCheckAfterThePointerLeft) {
    EnterA();
    EXPECT_EQ(owner.log, Log{"enter A"});
    EXPECT_EQ(tracker.LeaveTimer.TimerInterval, 50);
    EXPECT_TRUE(tracker.LeaveTimer.IsRunning());

    // Many moves over A: entered once.
    for (int x = 6; x < 60; x += 7) {
        PointerInA(x, 10);
        // A move over the component already tracked returns 0 and fires nothing.
        EXPECT_EQ(tracker.TrackMouseMove(&a, x, 10), 0);
    }
    EXPECT_EQ(owner.log, Log{"enter A"});

    // While the pointer stays inside, the 50 ms checks find nothing to do.
    rg_QiaolunShiZhongLei probe;
    int probeTicks = 0;
    // A second timer with the same interval counts its own ticks, so the wait spans at least four
    // 50 ms periods while A stays entered.
    struct Counter : CBaseObject {
        int* ticks = nullptr;
        CEventReceiverHandle receiver{this};
        static int OnTick(CBaseObject* o, CBaseObject*, std::intptr_t) {
            ++*static_cast<Counter*>(o)->ticks;
            return 0;
        }
    } counter;
    counter.ticks = &probeTicks;
    probe.Tick.Bind(&Counter::OnTick, counter.receiver);
    probe.SetInterval(50);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return probeTicks >= 4; }, 10000));
    EXPECT_EQ(owner.log, Log{"enter A"});

    // Off A into an area that reports no mouse moves.
    PointerInA(100, 10);
    // No move is reported, so only the tracker's timer check can notice the pointer has left.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return owner.log.size() >= 2; }, 10000));
    EXPECT_EQ(owner.log, (Log{"enter A", "leave A"}));
    EXPECT_EQ(tracker.TrackedComponent, nullptr);
    EXPECT_FALSE(tracker.LeaveTimer.IsRunning()) << "an idle tracker polls nothing";

    // Back onto A: entered again.
    EnterA();
    EXPECT_EQ(owner.log, (Log{"enter A", "leave A", "enter A"}));
}

// A busy window handles the move over A after the pointer went on: the
// checks place the pointer by where the move was made, and A is left.
TEST_F(TrackerTest, AMoveHandledAfterThePointerWentOnIsStillLeft) {
    cursor = {900, 500}; // where the pointer is by now
    {
        // For this block the handled move is taken to have been made at (500, 500), while the live
        // cursor is already at (900, 500). The entry is placed by the first, and the later checks
        // use the second.
        const rg_ui::detail::MessageCursorScope made({500, 500});
        ASSERT_EQ(tracker.TrackMouseMove(&a, 5, 5), 1);
    }
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return owner.log.size() >= 2; }, 10000))
        << "A stays entered with the pointer 400 pixels to its right";
    EXPECT_EQ(owner.log, (Log{"enter A", "leave A"}));
}

TEST_F(TrackerTest, InsideUpToTheLastPixelOfTheRightAndBottomEdges) {
    struct Row {
        const char* name;
        int x; // pointer within A (100 x 50) at the check
        int y;
        bool inside;
    };
    // Inside means 0 <= x < 100 and 0 <= y < 50 in A's own coordinates, so 99 and 49 are the last
    // pixels inside.
    const Row rows[] = {
        {"where it entered", 5, 5, true},
        {"top-left pixel", 0, 0, true},
        {"right edge pixel", 99, 10, true},
        {"bottom edge pixel", 10, 49, true},
        {"bottom-right pixel", 99, 49, true},
        {"one past the right edge", 100, 10, false},
        {"one past the bottom edge", 10, 50, false},
        {"one left of the left edge", -1, 10, false},
        {"one above the top edge", 10, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owner.log.clear();
        EnterA();
        PointerInA(row.x, row.y);
        // Calling CheckLeave directly, with the tracker's own timer as sender, runs one check at
        // once without waiting for the timer.
        tracker.CheckLeave(&tracker.LeaveTimer);
        EXPECT_EQ(owner.log, (row.inside ? Log{"enter A"} : Log{"enter A", "leave A"}));
        EXPECT_EQ(tracker.LeaveTimer.IsRunning(), row.inside);
        // A row that stays inside is left here on purpose, so the next row's EnterA starts
        // untracked and again gets 1.
        if (row.inside) {
            PointerInA(-50, -50);
            tracker.CheckLeave(&tracker.LeaveTimer);
        }
    }
}

TEST_F(TrackerTest, ChecksFromAnyOtherSenderAreIgnored) {
    EnterA();
    PointerInA(300, 300);
    rg_QiaolunShiZhongLei other;
    // Only the tracker's own LeaveTimer counts as a sender; another timer and null are both
    // ignored even though the pointer is outside.
    tracker.CheckLeave(&other);
    tracker.CheckLeave(nullptr);
    EXPECT_EQ(owner.log, Log{"enter A"});
}

TEST_F(TrackerTest, MovingStraightOntoAnotherComponentSwitchesAtOnce) {
    EnterA();
    const std::uint32_t timerId = tracker.LeaveTimer.TimerId;
    cursor = {600, 500};
    // A move onto B while A is tracked fires leave A and then enter B in the same call, with no
    // check in between.
    EXPECT_EQ(tracker.TrackMouseMove(&b, 1, 5), 1);
    EXPECT_EQ(owner.log, (Log{"enter A", "leave A", "enter B"}));
    EXPECT_EQ(tracker.TrackedComponent, &b);
    EXPECT_EQ(tracker.LeaveTimer.TimerId, timerId) << "the 50 ms timer keeps running";
    // The recorded position is B's, read from its geometry: left 110, top 20.
    EXPECT_EQ(tracker.ComponentLeft, 110);
    EXPECT_EQ(tracker.ComponentTop, 20);
    EXPECT_EQ(tracker.InEvent, 0);
}

TEST_F(TrackerTest, MovesDuringTheLeaveOfASwitchAreIgnored) {
    EnterA();
    int nested = -1;
    // The handler runs inside the switch's PointerLeft. Its nested move returns 0, and its check
    // with the pointer far away adds no second leave, so the switch still ends with enter B.
    owner.onLeave = [&] {
        nested = tracker.TrackMouseMove(&a, 1, 1);
        cursor = {-1000, -1000};
        tracker.CheckLeave(&tracker.LeaveTimer);
    };
    EXPECT_EQ(tracker.TrackMouseMove(&b, 1, 5), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(owner.log, (Log{"enter A", "leave A", "enter B"}));
}

TEST_F(TrackerTest, AMovedComponentIsRecordedAgain) {
    EnterA();
    // A is moved while it is tracked. The next move over A re-reads A's position, the pointer and
    // the cursor, yet returns 0 and logs no new enter.
    a.SetPosition(30, 40);
    cursor = {700, 700};
    EXPECT_EQ(tracker.TrackMouseMove(&a, 8, 9), 0);
    EXPECT_EQ(tracker.ComponentLeft, 30);
    EXPECT_EQ(tracker.ComponentTop, 40);
    EXPECT_EQ(tracker.PointerX, 8);
    EXPECT_EQ(tracker.CursorX, 700);
    EXPECT_EQ(owner.log, Log{"enter A"});
}

TEST_F(TrackerTest, AComponentWithoutAWindowIsLeftAtTheFirstCheck) {
    CWinControl windowless;
    owner.Name(&windowless, "W");
    // A control with no window gets an enter, but the first check treats the pointer as outside
    // it.
    EXPECT_EQ(tracker.TrackMouseMove(&windowless, 0, 0), 1);
    tracker.CheckLeave(&tracker.LeaveTimer);
    EXPECT_EQ(owner.log, (Log{"enter W", "leave W"}));
}

TEST_F(TrackerTest, AComponentDeletedWhileTrackedReadsAsGone) {
    auto doomed = std::make_unique<CWinControl>();
    ASSERT_TRUE(doomed->Create(&form, 0, 100, 50, 50));
    owner.Name(doomed.get(), "D");
    EXPECT_EQ(tracker.TrackMouseMove(doomed.get(), 1, 1), 1);
    // The control is destroyed while tracked. The check still reports it as left, and the log
    // names it through an address comparison alone.
    doomed.reset();
    tracker.CheckLeave(&tracker.LeaveTimer);
    EXPECT_EQ(owner.log, (Log{"enter D", "leave D"}));
}

TEST_F(TrackerTest, FireLeaveGivesTheHandlersResult) {
    // With Owner bound, FireLeave returns the handler's 7; an unbound tracker returns 0.
    EXPECT_EQ(tracker.FireLeave(&a, &a, 0), 7);
    rg_QiaolunYiRuYiChuShiJianLei unbound;
    EXPECT_EQ(unbound.FireLeave(&a, &a, 0), 0);
}

TEST_F(TrackerTest, DestroyedByItsOwnLeaveHandler) {
    auto doomed = std::make_unique<rg_QiaolunYiRuYiChuShiJianLei>();
    owner.Watch(*doomed);
    cursor = {500, 500};
    ASSERT_EQ(doomed->TrackMouseMove(&a, 5, 5), 1);
    rg_QiaolunYiRuYiChuShiJianLei* raw = doomed.get();
    // The leave handler destroys the tracker in the middle of a switch. The move returns 0 and no
    // enter B follows.
    owner.onLeave = [&] { doomed.reset(); };
    EXPECT_EQ(raw->TrackMouseMove(&b, 1, 1), 0);
    EXPECT_EQ(owner.log, (Log{"enter A", "leave A"})) << "nothing runs on a destroyed tracker";
    // The timer registry is read under its lock, since timers may register from other threads.
    CMutexGuard guard(TimerRegistryLock());
    EXPECT_EQ(TimerRegistry().GetCount(), 0) << "its timer went with it";
}

TEST_F(TrackerTest, DestroyingTheTrackerStopsItsTimerAndItsEvents) {
    auto doomed = std::make_unique<rg_QiaolunYiRuYiChuShiJianLei>();
    owner.Watch(*doomed);
    cursor = {500, 500};
    ASSERT_EQ(doomed->TrackMouseMove(&a, 5, 5), 1);
    // Destroying a tracker that is still tracking removes its timer without firing PointerLeft.
    doomed.reset();
    CMutexGuard guard(TimerRegistryLock());
    EXPECT_EQ(TimerRegistry().GetCount(), 0);
    EXPECT_EQ(owner.log, Log{"enter A"}) << "no PointerLeft from a tracker going away";
}

TEST_F(TrackerTest, CopiesTakeTheFieldsButNotTheRunningTimer) {
    EnterA();
    // A copy takes the tracked fields and the timer's interval, but not its running state or the
    // event bindings.
    rg_QiaolunYiRuYiChuShiJianLei copy(tracker);
    EXPECT_EQ(copy.TrackedComponent, &a);
    EXPECT_EQ(copy.PointerX, 5);
    EXPECT_EQ(copy.CursorX, 500);
    EXPECT_EQ(copy.ComponentLeft, 10);
    EXPECT_EQ(copy.LeaveTimer.TimerInterval, 50);
    EXPECT_FALSE(copy.LeaveTimer.IsRunning());
    EXPECT_FALSE(copy.PointerEntered.IsBound());
    EXPECT_EQ(copy.GetClassInfo().GetFullName().ToUtf8(), "rg_tarsk_app::rg_QiaolunYiRuYiChuShiJianLei");
}

} // namespace
