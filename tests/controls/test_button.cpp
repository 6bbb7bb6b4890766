// The owner-drawn button, check box and radio group on real windows
// (offscreen): press, click and double-click sequences, the CheckChanging
// veto, hover polling, the disabled state, painted colours and the progress
// bar probed on grabbed images, and a screenshot of a panel.
#include "base/Clock.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/IconResources.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunXuanZhongKuangChanXuanLei1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// This is the upper bound in milliseconds for every WaitWithMessagesUntil here, both for the first
// paint and for the hover poll reporting Left.
constexpr int kDeadlineMs = 5000;
// The check box tests expect this colour wherever the control shows its owner's background rather
// than a fill of its own.
constexpr COLORREF kFaceColour = 0xF0F0F0;

// Writes what it hears into a log; CheckChanging answers `veto`.
class Owner : public CBaseObject {
public:
    // Each bound event appends "caption event", so a test can compare the exact order in which the
    // events fired.
    std::vector<std::string> log;
    // The CheckChanging handler returns this value; the veto test shows that only 1 undoes a
    // press.
    int veto = 0;
    // Events are bound through this handle, and the handlers receive this Owner back as their
    // first argument.
    CEventReceiverHandle receiver{this};
};

// The cast holds only because every event bound to an Owner's receiver has an Owner behind it.
Owner& OwnerOf(CBaseObject* owner) {
    return *static_cast<Owner*>(owner);
}

// The sender is read as a button; check boxes are passed here too, which works because BindAll
// accepts them as rg_QiaolunAnNiu1.
std::string NameOf(CBaseObject* sender) {
    return static_cast<rg_QiaolunAnNiu1*>(sender)->GetCaption().ToUtf8();
}

// One shared handler serves five of the events; the event's name travels in the user word, so a
// single lambda can log them all.
void BindAll(rg_QiaolunAnNiu1& button, Owner& owner) {
    // A string literal's address is packed into the intptr_t word; literals have static storage,
    // so the pointer stays valid for every later call of the handler.
    auto logger = [](const char* what) { return reinterpret_cast<std::intptr_t>(what); };
    const auto plain = [](CBaseObject* o, CBaseObject* sender, std::intptr_t word) {
        OwnerOf(o).log.push_back(NameOf(sender) + " " + reinterpret_cast<const char*>(word));
        return 0;
    };
    button.BindClickEvent(plain, owner.receiver, logger("Clicked"));
    button.BindRightClickEvent(plain, owner.receiver, logger("RightClicked"));
    button.BindHoverEvent(plain, owner.receiver, logger("Hovered"));
    button.BindLeaveEvent(plain, owner.receiver, logger("Left"));
    button.DoubleClicked.Bind(plain, owner.receiver, logger("DoubleClicked"));
    // CheckChanging gets its own handler because it must return the owner's veto instead of 0.
    button.CheckChanging.Bind(
        [](CBaseObject* o, CBaseObject* sender, std::intptr_t) {
            OwnerOf(o).log.push_back(NameOf(sender) + " CheckChanging");
            return OwnerOf(o).veto;
        },
        owner.receiver);
}

// The designed size of 560 by 300 holds the screenshot layout, whose right-most control ends at x
// 520 and lowest at y 206.
class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 560; }
    int DesignedHeight() const override { return 300; }
};

class ButtonTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp creates the folder and overwrites the XXXXXX in place, so afterwards pattern
        // holds the folder's real name.
        char pattern[] = "/tmp/rg_controls_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The program folder points at the temporary folder, so anything the controls write there
        // is removed again in TearDown.
        SetProgramFolderForTests(CWString::FromUtf8(folder));
        RegisterIconResources();
        // The cursor hook reads the fixture's cursor member, so a test moves the pointer by
        // assigning to it; the key hook reports every key as up.
        rg_ui::SetCursorPositionForTests([this] { return cursor; });
        rg_ui::SetKeyStateForTests([](int) { return 0; });
        // The panel exists and is shown before any test places a button in it.
        ASSERT_TRUE(panel.CreateForm());
        panel.Show();
    }
    void TearDown() override {
        // The display scale globals are reset here as well, because the scale test changes them
        // and a failed ASSERT inside it would skip its own reset.
        DisplayScale = 1.0;
        DpiFactor = 0.0;
        ResetClockAndSleeperForTests();
        rg_ui::SetCursorPositionForTests({});
        rg_ui::SetKeyStateForTests({});
        // The panel's window is destroyed before the folder is cleared, after the test hooks have
        // already been removed.
        panel.DestroyWnd();
        SetProgramFolderForTests(CWString());
        std::filesystem::remove_all(folder);
    }

    // Creates the button in the panel and waits until it painted once.
    void Place(rg_QiaolunAnNiu1& button, int left, int top, int width, int height) {
        ASSERT_TRUE(button.Create(&panel, left, top, width, height));
        // Ready turns 1 after the first paint; image grabs or messages sent before that would meet
        // an unpainted control.
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return button.Ready == 1; }, kDeadlineMs));
    }

    void Send(rg_QiaolunAnNiu1& button, unsigned message, int x = 5, int y = 5) {
        // Messages go straight to the display painter, the window that takes input; MakeLParam
        // packs client coordinates as Win32 mouse messages do, and the default point (5, 5) lies
        // inside every button placed here.
        button.DisplayPainter.SendMessage(message, 0, MakeLParam(x, y));
    }

    // A clock the test moves by hand.
    void FreezeClock() {
        // After this call, time moves only when a test changes now.
        SetClockForTests([this] { return now; });
    }

    std::string folder;
    Panel panel;
    // This is the screen position the cursor hook reports until a test moves it.
    rg_ui::CursorPosition cursor{100, 100};
    // This is the start tick of the frozen clock; the hover delay steps use absolute times from
    // this value.
    std::uint64_t now = 10000;
};

TEST_F(ButtonTest, PressClicksBeforeTheReleaseAndStatesFollow) {
    Owner owner;
    rg_QiaolunAnNiu1 button;
    button.SetCaption(u"b");
    BindAll(button, owner);
    Place(button, 10, 10, 120, 32);

    // CheckChanging and Clicked both fire while the down message is handled, before any release.
    Send(button, WM_LBUTTONDOWN);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"b CheckChanging", "b Clicked"}));
    EXPECT_EQ(button.State, rg_QiaolunAnNiu1::StatePressed);
    EXPECT_EQ(button.Checked, 1) << "every accepted press toggles";
    Send(button, WM_LBUTTONUP);
    EXPECT_EQ(button.State, rg_QiaolunAnNiu1::StateHot);
    EXPECT_EQ(owner.log.size(), 2u) << "the release itself fires nothing";

    owner.log.clear();
    // A right press shows the pressed look but fires nothing until the release.
    Send(button, WM_RBUTTONDOWN);
    EXPECT_EQ(button.State, rg_QiaolunAnNiu1::StatePressed);
    EXPECT_TRUE(owner.log.empty());
    Send(button, WM_RBUTTONUP);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"b RightClicked"}));
    EXPECT_EQ(button.Checked, 1) << "a right click does not toggle";
}

TEST_F(ButtonTest, DoubleClickRepeatsThePressOnlyWithFocusAndInTime) {
    struct Row {
        const char* name;
        bool focus;
        // This is the time in milliseconds from the first down to the second release; the rows
        // show that 300 still counts as in time and 500 does not.
        std::uint64_t secondReleaseAfter;
        std::vector<std::string> log;
        int checked;
    };
    const Row rows[] = {
        {"focus, in time", true, 300, {"b Clicked", "b DoubleClicked", "b Clicked"}, 0},
        {"focus, too late", true, 500, {"b Clicked", "b DoubleClicked"}, 1},
        {"no focus", false, 100, {"b Clicked", "b DoubleClicked"}, 1},
    };
    // The clock is frozen once for all rows; now keeps growing across rows, but each row only uses
    // times relative to its own first down.
    FreezeClock();
    for (const Row& row : rows) {
        Owner owner;
        rg_QiaolunAnNiu1 button;
        button.SetCaption(u"b");
        BindAll(button, owner);
        Place(button, 10, 10, 120, 32);
        // HasFocus decides whether the double-click counts as a second press.
        button.DisplayPainter.SendMessage(row.focus ? WM_SETFOCUS : WM_KILLFOCUS);
        EXPECT_EQ(button.HasFocus, row.focus ? 1 : 0) << row.name;

        // Win32 order: down, up, double-click, up (never a second down).
        Send(button, WM_LBUTTONDOWN);
        now += 50;
        Send(button, WM_LBUTTONUP);
        now += 50;
        Send(button, WM_LBUTTONDBLCLK);
        // Example: 50 + 50 + (300 − 100) puts the second release 300 ms after the down.
        now += row.secondReleaseAfter - 100;
        Send(button, WM_LBUTTONUP);

        std::vector<std::string> events;
        for (const std::string& line : owner.log) {
            // CheckChanging entries are dropped, so the rows compare only clicks; Checked shows
            // the toggles instead: two accepted presses bring it back to 0.
            if (line != "b CheckChanging") {
                events.push_back(line);
            }
        }
        EXPECT_EQ(events, row.log) << row.name;
        EXPECT_EQ(button.Checked, row.checked) << row.name;
        EXPECT_EQ(button.State, rg_QiaolunAnNiu1::StateHot) << row.name;
        // In every row the press flag is cleared again once the sequence ends.
        EXPECT_EQ(button.PressSeen, 0) << row.name;
    }
}

TEST_F(ButtonTest, CheckChangingVetoOfExactlyOneUndoesThePress) {
    struct Row {
        const char* name;
        int answer;
        int checked;
        int state;
        bool clicked;
    };
    // Only an answer of exactly 1 vetoes; 2 and −1 both let the press stand, so the answer is
    // compared for equality, not tested for being non-zero.
    const Row rows[] = {
        {"1 vetoes", 1, 0, rg_QiaolunAnNiu1::StateNormal, false},
        {"2 lets it stand", 2, 1, rg_QiaolunAnNiu1::StatePressed, true},
        {"-1 lets it stand", -1, 1, rg_QiaolunAnNiu1::StatePressed, true},
    };
    for (const Row& row : rows) {
        Owner owner;
        owner.veto = row.answer;
        rg_QiaolunXuanZhongKuang1 box;
        box.SetCaption(u"c");
        BindAll(box, owner);
        Place(box, 10, 10, 120, 24);
        Send(box, WM_LBUTTONDOWN);
        EXPECT_EQ(box.Checked, row.checked) << row.name;
        // A vetoed press returns the box to the normal state, not to pressed.
        EXPECT_EQ(box.State, row.state) << row.name;
        // With a veto, the log ends at "c CheckChanging", so Clicked is missing from the end.
        const bool clicked = !owner.log.empty() && owner.log.back() == "c Clicked";
        EXPECT_EQ(clicked, row.clicked) << row.name;
    }
}

TEST_F(ButtonTest, DisabledButtonOnlyRecordsThePress) {
    Owner owner;
    rg_QiaolunAnNiu1 button;
    button.SetCaption(u"b");
    BindAll(button, owner);
    Place(button, 10, 10, 120, 32);
    // The state is set directly, and Redraw repaints the disabled look before the input arrives.
    button.State = rg_QiaolunAnNiu1::StateDisabled;
    button.Redraw();
    // The clock is frozen only after Place, so the press tick can be compared with now exactly.
    FreezeClock();

    Send(button, WM_MOUSEMOVE);
    EXPECT_FALSE(button.HoverTimer.IsRunning()) << "moves are ignored";
    Send(button, WM_LBUTTONDOWN);
    EXPECT_EQ(button.PressSeen, 1);
    // Even when disabled, a press stores the current clock tick.
    EXPECT_EQ(button.PressTick, static_cast<std::int64_t>(now));
    Send(button, WM_LBUTTONDBLCLK);
    Send(button, WM_LBUTTONUP);
    Send(button, WM_RBUTTONDOWN);
    Send(button, WM_RBUTTONUP);
    EXPECT_TRUE(owner.log.empty());
    EXPECT_EQ(button.Checked, 0);
    EXPECT_EQ(button.State, rg_QiaolunAnNiu1::StateDisabled);
}

TEST_F(ButtonTest, HoverEntersOnMoveAndLeavesByThePoll) {
    Owner owner;
    rg_QiaolunAnNiu1 button;
    button.SetCaption(u"b");
    BindAll(button, owner);
    Place(button, 10, 10, 120, 32);

    Send(button, WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(button.State, rg_QiaolunAnNiu1::StateHot);
    EXPECT_EQ(button.MouseInside, 1);
    EXPECT_TRUE(button.HoverTimer.IsRunning());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"b Hovered"}));

    // The move was at (5, 5) with the cursor at (100, 100): one pixel past
    // the right edge (x 120) is outside.
    cursor = {100 + 116, 100};
    // The wait pumps messages, so the hover timer's ticks run and its poll sees the moved cursor;
    // "b Left" becomes the last log entry once it fires.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return !owner.log.empty() && owner.log.back() == "b Left"; }, kDeadlineMs));
    EXPECT_EQ(button.State, rg_QiaolunAnNiu1::StateNormal);
    EXPECT_EQ(button.MouseInside, 0);
    // Leaving also stops the poll timer that the move started.
    EXPECT_FALSE(button.HoverTimer.IsRunning());
}

// A busy window takes a move after the pointer went on: the poll places the
// pointer by where the move was made, not by where the pointer was when the
// move was read, or the button stays lit with the pointer far away.
TEST_F(ButtonTest, AMoveReadAfterThePointerWentOnStillLeaves) {
    Owner owner;
    rg_QiaolunAnNiu1 button;
    button.SetCaption(u"b");
    BindAll(button, owner);
    Place(button, 10, 10, 120, 32);
    // This reaches the Qt widget behind the painter, so a real QMouseEvent with its own global
    // position can be sent instead of a SendMessage.
    QWidget* surface = rg_ui::detail::ControlAccess::Widget(button.DisplayPainter);
    ASSERT_NE(surface, nullptr);
    const QPointF at(5, 5);
    const QPoint madeAt = surface->mapToGlobal(at.toPoint());
    // The move's global position stays at madeAt, while the cursor hook already reports a point
    // 400 pixels right and 300 down.
    cursor = {madeAt.x() + 400, madeAt.y() + 300}; // where the pointer is by now
    QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the event at once, so the state can be checked on the next line.
    QCoreApplication::sendEvent(surface, &move);
    ASSERT_EQ(button.State, rg_QiaolunAnNiu1::StateHot) << "the move did not reach the button";
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return !owner.log.empty() && owner.log.back() == "b Left"; }, kDeadlineMs))
        << "the button stays lit with the pointer 400 pixels to its right";
    EXPECT_EQ(button.State, rg_QiaolunAnNiu1::StateNormal);
}

TEST_F(ButtonTest, HoverDelayWaitsForTheRestingPointer) {
    Owner owner;
    rg_QiaolunAnNiu1 button;
    button.SetCaption(u"b");
    // Hovered should fire only once the pointer has rested for more than 300 ms.
    button.HoverDelay = 300;
    BindAll(button, owner);
    Place(button, 10, 10, 120, 32);
    FreezeClock();

    struct Step {
        std::uint64_t at;
        int x;
        bool hovered;
    };
    // Trace: entering at 10000 arms the delay; the move to x 6 at 10100 restarts it; 10350 is 250
    // ms of rest, 10401 is 301 ms and fires; 11000 does not fire again.
    const Step steps[] = {
        {10000, 5, false}, // enters, arms the delay
        {10100, 6, false}, // moved: settles anew
        {10350, 6, false}, // resting 250 ms
        {10401, 6, true},  // resting more than 300 ms
        {11000, 6, true},  // fired once only
    };
    for (const Step& step : steps) {
        now = step.at;
        // Each check is driven by a move sent at the step's time; a move to the same x does not
        // restart the rest.
        Send(button, WM_MOUSEMOVE, step.x, 5);
        const bool hovered = std::count(owner.log.begin(), owner.log.end(), "b Hovered") == 1;
        EXPECT_EQ(hovered, step.hovered) << "at " << step.at;
    }
    EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "b Hovered"), 1);
}

// An owner that closes the button from inside one of its events, at the
// event's n-th call.
class ClosingOwner : public CBaseObject {
public:
    // The owner holds the button, so the handler can destroy it with reset.
    std::unique_ptr<rg_QiaolunAnNiu1> button;
    // The handler's calls are counted here; closeOn is the 1-based call on which the button is
    // destroyed.
    int calls = 0;
    int closeOn = 1;
    CEventReceiverHandle receiver{this};
};

// It returns 0, which the veto test shows does not veto CheckChanging.
int CloseButton(CBaseObject* o, CBaseObject*, std::intptr_t) {
    auto& owner = *static_cast<ClosingOwner*>(o);
    if (++owner.calls == owner.closeOn) {
        owner.button.reset();
    }
    return 0;
}

TEST_F(ButtonTest, AHandlerMayDestroyTheButtonUnderItsFeet) {
    struct Row {
        const char* name;
        // A pointer to a member picks which of the button's events each row binds.
        EventSlot<int> rg_QiaolunAnNiu1::*event;
        int closeOn;
        std::vector<unsigned> messages;
    };
    // "Repeated press" closes on the second Clicked: the double-click counts as a press because
    // focus is set and the frozen clock shows no time passing.
    const Row rows[] = {
        {"Clicked on press", &rg_QiaolunAnNiu1::Clicked, 1, {WM_LBUTTONDOWN}},
        {"Clicked on the repeated press",
         &rg_QiaolunAnNiu1::Clicked,
         2,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {"CheckChanging", &rg_QiaolunAnNiu1::CheckChanging, 1, {WM_LBUTTONDOWN}},
        {"Hovered", &rg_QiaolunAnNiu1::Hovered, 1, {WM_MOUSEMOVE}},
        {"RightClicked", &rg_QiaolunAnNiu1::RightClicked, 1, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
    };
    FreezeClock();
    for (const Row& row : rows) {
        ClosingOwner owner;
        owner.closeOn = row.closeOn;
        owner.button = std::make_unique<rg_QiaolunAnNiu1>();
        rg_QiaolunAnNiu1& button = *owner.button;
        (button.*row.event).Bind(&CloseButton, owner.receiver);
        Place(button, 10, 10, 120, 32);
        // The painter's address is taken once; it is used only while owner.button is still set.
        rg_painter* display = &button.DisplayPainter;
        display->SendMessage(WM_SETFOCUS);
        for (unsigned message : row.messages) {
            // This check runs before each message, because the previous message may have destroyed
            // the button along with its painter.
            if (!owner.button) {
                break;
            }
            display->SendMessage(message, 0, MakeLParam(5, 5));
        }
        EXPECT_FALSE(owner.button) << row.name;
    }
    // Messages still queued from the destroyed buttons are drained here, inside the test.
    PumpMessages();
}

// The picture of the whole button window as the user sees it.
rg_WeiTuDuiXiangLei Grab(const rg_QiaolunAnNiu1& button) {
    // The image covers the whole window, border included, so corner pixels show the border colour.
    return rg_ui::GrabWindowImage(button);
}

// Only exact matches are counted, skipping inset pixels on each edge so the border is left out;
// with inset 2 on a 160 by 40 image, x runs 2 to 157 and y 2 to 37.
int CountColour(const rg_WeiTuDuiXiangLei& image, COLORREF colour, int inset) {
    int count = 0;
    for (int y = inset; y < image.GetHeight() - inset; ++y) {
        for (int x = inset; x < image.GetWidth() - inset; ++x) {
            count += image.GetPixelColour(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

TEST_F(ButtonTest, EachStatePaintsItsColours) {
    struct Row {
        const char* name;
        int state;
        COLORREF fill;
        COLORREF border;
        COLORREF text;
    };
    // The rows set raw state numbers 0 to 3.
    const Row rows[] = {
        {"normal", 0, 0xECECEC, 0xC0C0C0, 0x000000},
        {"hot", 1, 0xFBF1E5, 0xDB8417, 0x0000FF},
        {"pressed", 2, 0xFBF1E5, 0xC0C0C0, 0x000000},
        {"disabled", 3, 0xECECEC, 0xC0C0C0, 0xC0C0C0},
    };
    rg_QiaolunAnNiu1 button;
    button.SetCaption(u"巧纶巧纶巧纶");
    Place(button, 10, 10, 160, 40);
    for (const Row& row : rows) {
        button.State = row.state;
        button.Redraw();
        const rg_WeiTuDuiXiangLei image = Grab(button);
        ASSERT_EQ(image.GetWidth(), 160) << row.name;
        // The corners (0, 0) and (159, 39) fall on opposite sides of the border; (3, 3) lies
        // inside it and shows the fill.
        EXPECT_EQ(image.GetPixelColour(0, 0), row.border) << row.name;
        EXPECT_EQ(image.GetPixelColour(159, 39), row.border) << row.name;
        EXPECT_EQ(image.GetPixelColour(3, 3), row.fill) << row.name;
        // More than 5 pixels of the row's text colour inside the inset show the caption was drawn
        // in that colour.
        EXPECT_GT(CountColour(image, row.text, 2), 5) << row.name << ": caption drawn in its colour";
    }
}

TEST_F(ButtonTest, ProgressBarCoversItsShareOfTheWidth) {
    rg_QiaolunAnNiu1 button;
    button.ProgressColour = 0x00C000;
    // A width of 102 makes 50 percent a 51-pixel rectangle, as the comment below traces.
    Place(button, 10, 10, 102, 30);
    button.Progress = 50;
    button.Redraw();
    const rg_WeiTuDuiXiangLei image = Grab(button);
    // Rectangle (0, 0, 51, 29): the bar's inside ends at x 49, its outline at x 50.
    EXPECT_EQ(image.GetPixelColour(1, 15), 0x00C000u);
    EXPECT_EQ(image.GetPixelColour(49, 15), 0x00C000u);
    // The bar's outline shares the border colour, and at x 52, past the bar, the normal fill
    // shows.
    EXPECT_EQ(image.GetPixelColour(50, 15), 0xC0C0C0u);
    EXPECT_EQ(image.GetPixelColour(52, 15), 0xECECECu);
    EXPECT_EQ(image.GetPixelColour(1, 27), 0x00C000u);
    EXPECT_EQ(image.GetPixelColour(1, 28), 0xC0C0C0u) << "the bar's outline, a pixel above the bottom border";
}

TEST_F(ButtonTest, ThemeColourDerivesFillsBordersAndBar) {
    rg_QiaolunAnNiu1 button;
    button.SetThemeColour(0x0000FF);
    // The hot fill derived from a theme colour depends on whether a caption exists when
    // SetThemeColour is called.
    EXPECT_EQ(button.HotFill, 0xFFFFFFu) << "no caption: a white hot fill";
    EXPECT_EQ(button.NormalBorder, 0x0000FFu);
    EXPECT_EQ(button.HotBorder, 0x0000FFu);
    EXPECT_EQ(button.NormalTextColour, 0x0000FFu);
    // The derived bar colour differs from the derived normal fill.
    EXPECT_NE(button.NormalFill, button.ProgressColour);
    button.SetCaption(u"x");
    // The theme is applied again after setting a caption, since the hot fill is derived only at
    // the moment of the call.
    button.SetThemeColour(0x0000FF);
    EXPECT_EQ(button.HotFill, button.NormalFill);
}

TEST_F(ButtonTest, CheckBoxDrawsItsMarkInTheOwnersColour) {
    Owner owner;
    rg_QiaolunXuanZhongKuang1 box;
    box.SetCaption(u"选中框");
    BindAll(box, owner);
    Place(box, 10, 10, 140, 30);
    const int s = box.LineHeight; // CheckMarkStyle 2: as high as the caption
    ASSERT_GT(s, 8);
    // The mark's centre is sampled on row 15, half the box's height of 30.
    const auto markCentre = [&](const rg_WeiTuDuiXiangLei& image) { return image.GetPixelColour(s / 2, 15); };
    rg_WeiTuDuiXiangLei image = Grab(box);
    // The top row's right-most pixel shows the owner's face colour, not a button fill.
    EXPECT_EQ(image.GetPixelColour(box.GetClientWidth() - 1, 1), kFaceColour) << "owner colour: the button face";
    EXPECT_EQ(markCentre(image), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixelColour(0, 15), 0xAD9EB1u) << "the mark sits at the left edge";

    // A full click toggles the box; the pointer is then over the box, so the mark is drawn with
    // the hot outline checked below.
    Send(box, WM_LBUTTONDOWN);
    Send(box, WM_LBUTTONUP);
    EXPECT_EQ(box.Checked, 1);
    image = Grab(box);
    EXPECT_EQ(markCentre(image), 0xAA11A6u);
    // Inset by three pixels at scale 1, outlined in the fill colour.
    EXPECT_EQ(image.GetPixelColour(2, 15), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixelColour(3, 15), kFaceColour);
    EXPECT_EQ(image.GetPixelColour(4, 15), 0xAA11A6u);
    EXPECT_EQ(image.GetPixelColour(0, 15), 0xAA11A6u) << "hot outline";

    box.State = rg_QiaolunAnNiu1::StateDisabled;
    box.Redraw();
    // A disabled, checked box draws its mark centre in a colour of its own.
    EXPECT_EQ(markCentre(Grab(box)), 0xE28DDCu);
}

TEST_F(ButtonTest, CheckMarkInsetFollowsTheDisplayScale) {
    struct Row {
        const char* name;
        double scale;
        int gapLine; // the inner square's outline, in the fill colour
    };
    // The inset of 3 at scale 1 becomes 4 at scale 1.5.
    const Row rows[] = {{"scale 1.0", 1.0, 3}, {"scale 1.5", 1.5, 4}};
    for (const Row& row : rows) {
        DisplayScale = row.scale;
        // DpiFactor is reset to 0 with each scale, as TearDown does.
        DpiFactor = 0.0;
        rg_QiaolunXuanZhongKuang1 box;
        box.SetCaption(u"选中框");
        box.Checked = 1;
        Place(box, 10, 10, 160, 40);
        const rg_WeiTuDuiXiangLei image = Grab(box);
        // Row 20 is the middle of the 40-pixel box: white fill, then the gap in the face colour,
        // then the checked fill.
        EXPECT_EQ(image.GetPixelColour(row.gapLine - 1, 20), 0xFFFFFFu) << row.name;
        EXPECT_EQ(image.GetPixelColour(row.gapLine, 20), kFaceColour) << row.name;
        EXPECT_EQ(image.GetPixelColour(row.gapLine + 1, 20), 0xAA11A6u) << row.name;
    }
    // The globals are restored here as well as in TearDown, so later code in this test body would
    // run at scale 1.
    DisplayScale = 1.0;
    DpiFactor = 0.0;
}

TEST_F(ButtonTest, RadioGroupChecksOneMemberAndReportsIt) {
    Owner owner;
    rg_QiaolunXuanZhongKuang1 a, b, c;
    rg_QiaolunXuanZhongKuangChanXuanLei1 group;
    a.SetCaption(u"a");
    b.SetCaption(u"b");
    c.SetCaption(u"c");
    for (rg_QiaolunXuanZhongKuang1* box : {&a, &b, &c}) {
        // Joining a group makes a box radio style, as the check of RadioStyle shows.
        group.AddMember(*box);
        BindAll(*box, owner);
    }
    group.SelectionChanged.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, rg_QiaolunAnNiu1* box, int index) {
            OwnerOf(o).log.push_back("SelectionChanged " + box->GetCaption().ToUtf8() + " " + std::to_string(index));
            return 0;
        },
        owner.receiver);
    Place(a, 10, 10, 100, 24);
    Place(b, 10, 40, 100, 24);
    Place(c, 10, 70, 100, 24);
    EXPECT_EQ(a.RadioStyle, 1);
    // With no member checked, the group reports index 0.
    EXPECT_EQ(group.GetCheckedIndex(), 0) << "none checked reads as the first";

    Send(b, WM_LBUTTONDOWN);
    // The group reports SelectionChanged between CheckChanging and Clicked.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"b CheckChanging", "SelectionChanged b 1", "b Clicked"}));
    EXPECT_EQ((std::vector<int>{a.Checked, b.Checked, c.Checked}), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(group.GetCheckedIndex(), 1);

    owner.log.clear();
    // Pressing the checked member does not uncheck it, unlike a check box.
    Send(b, WM_LBUTTONDOWN);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"b CheckChanging", "SelectionChanged b 1", "b Clicked"}))
        << "pressing the checked member again keeps it checked and still reports";
    EXPECT_EQ(b.Checked, 1);

    owner.log.clear();
    owner.veto = 1;
    // A veto of 1 stops the press before the group changes any member.
    Send(c, WM_LBUTTONDOWN);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"c CheckChanging"}));
    EXPECT_EQ((std::vector<int>{a.Checked, b.Checked, c.Checked}), (std::vector<int>{0, 1, 0}));

    // Setting Checked directly fires nothing and touches no other member.
    owner.log.clear();
    a.Checked = 1;
    EXPECT_EQ(group.GetCheckedIndex(), 0);
    EXPECT_TRUE(owner.log.empty());

    rg_QiaolunXuanZhongKuangChanXuanLei1 copy;
    // The copy takes the member list but none of the group's bindings.
    copy.CopyFrom(group);
    ASSERT_EQ(copy.GetMemberCount(), 3);
    EXPECT_EQ(copy.GetMember(2), &c);
    EXPECT_FALSE(copy.SelectionChanged.IsBound());
}

TEST_F(ButtonTest, RadioStyleWithoutGroupTogglesLikeACheckBox) {
    Owner owner;
    rg_QiaolunXuanZhongKuang1 box;
    box.RadioStyle = 1;
    box.SetCaption(u"r");
    BindAll(box, owner);
    Place(box, 10, 10, 100, 24);
    // With no group, a radio-style box unchecks on a second press.
    Send(box, WM_LBUTTONDOWN);
    EXPECT_EQ(box.Checked, 1);
    Send(box, WM_LBUTTONDOWN);
    EXPECT_EQ(box.Checked, 0);
}

TEST_F(ButtonTest, GroupsAndMembersMayGoInEitherOrder) {
    auto group = std::make_unique<rg_QiaolunXuanZhongKuangChanXuanLei1>();
    auto first = std::make_unique<rg_QiaolunXuanZhongKuang1>();
    rg_QiaolunXuanZhongKuang1 second;
    group->AddMember(*first);
    group->AddMember(second);
    // Destroying a member removes it from its group, and destroying the group clears RadioGroup in
    // its members.
    first.reset();
    EXPECT_EQ(group->GetMemberCount(), 1) << "a member that goes leaves the group";
    group.reset();
    EXPECT_EQ(second.RadioGroup, nullptr) << "a group that goes leaves its members";
    // The orphaned member still works on its own afterwards.
    Place(second, 10, 10, 100, 24);
    Send(second, WM_LBUTTONDOWN);
    EXPECT_EQ(second.Checked, 1);
}

TEST_F(ButtonTest, RadioCirclesRenderOncePerSizeForAnySize) {
    rg_QiaolunXuanZhongKuang1 one, two;
    // A font of its own, so the circles' size is new to this run.
    for (rg_QiaolunXuanZhongKuang1* box : {&one, &two}) {
        box->RadioStyle = 1;
        // A font size used nowhere else makes the circle size new, so the first Place must render
        // it.
        box->SetFontText(u"微软雅黑, 17, 0, 0, 0, 0, 0");
    }
    one.SetCaption(u"一");
    two.SetCaption(u"二");
    // This counter counts renderings, so differences between readings measure cache misses.
    const int before = button_detail::RadioPictureRenderings();
    Place(one, 10, 10, 100, 24);
    const int afterFirst = button_detail::RadioPictureRenderings();
    Place(two, 10, 40, 100, 24);
    EXPECT_EQ(afterFirst - before, 1) << "rendered for the first control's size";
    EXPECT_EQ(button_detail::RadioPictureRenderings(), afterFirst) << "the second control reuses them";
    const rg_WeiTuDuiXiangLei image = Grab(one);
    // The sample at LineHeight / 2 on row 12 lies in the middle of the circle of a 24-pixel-high
    // box.
    EXPECT_EQ(image.GetPixelColour(one.LineHeight / 2, 12), 0xFFFFFFu) << "an unchecked circle is white inside";

    // A size of 1000 pixels or more has an entry of its own like any other.
    EXPECT_EQ(one.DrawCheckMark(0, 0, 1000, true, false), 1);
    EXPECT_EQ(button_detail::RadioPictureRenderings(), afterFirst + 1);
    EXPECT_EQ(one.DrawCheckMark(0, 0, 1000, false, true), 1);
    EXPECT_EQ(button_detail::RadioPictureRenderings(), afterFirst + 1);
    // Sizes of 0 and below still return 1.
    EXPECT_EQ(one.DrawCheckMark(0, 0, 0, true, false), 1);
    EXPECT_EQ(one.DrawCheckMark(0, 0, -5, true, false), 1);
}

TEST_F(ButtonTest, CaptionFontAndPropertiesBeforeTheWindow) {
    rg_QiaolunAnNiu1 button;
    button.SetFontText(u"微软雅黑, 14, 1, 0, 0, 0, 0");
    EXPECT_EQ(button.FontText, CWString(u"微软雅黑, 14, 1, 0, 0, 0, 0"));
    // The font is stored at once, but LineHeight stays 0 until Create applies it.
    EXPECT_EQ(button.LineHeight, 0) << "applied only when the window is made";
    button.SetCaption(u"一行\r\n二行");
    // A "\r\n" in the caption turns MultiLine on, and a one-line caption turns it off again.
    EXPECT_EQ(button.MultiLine, 1);
    // With SkipUnchangedCaption set, passing the same text leaves the caption as it was.
    button.SkipUnchangedCaption = 1;
    button.SetCaption(u"一行\r\n二行");
    EXPECT_EQ(button.GetCaption(), CWString(u"一行\r\n二行"));
    button.SetCaption(u"单行");
    EXPECT_EQ(button.MultiLine, 0);
    button.SetTooltip(u"提示");
    EXPECT_EQ(button.GetTooltip(), CWString(u"提示"));

    Place(button, 10, 10, 120, 40);
    EXPECT_GT(button.LineHeight, 0);
    // The display painter has WS_TABSTOP, so it can take focus through the tab key.
    EXPECT_NE(button.DisplayPainter.GetStyle() & WS_TABSTOP, 0u);
    EXPECT_EQ(button.DisplayPainter.GetWidth(), 120) << "the painters fill the button";
    EXPECT_EQ(button.DrawingPainter.GetHeight(), 40);
}

TEST_F(ButtonTest, CopiesKeepSettingsButNoEventsAndEqualOnlyThemselves) {
    Owner owner;
    rg_QiaolunAnNiu1 button;
    BindAll(button, owner);
    button.SetCaption(u"复制");
    button.HoverDelay = 250;
    button.NormalFill = 0x123456;
    button.NormalPictureSource = CMemBlock("<svg/>", 6);
    // A 4 by 4 picture, so the load below can check its width.
    button.NormalPicture = rg_WeiTuDuiXiangLei::Create(4, 4, 0xFF00FF00);
    std::unique_ptr<rg_QiaolunAnNiu1> clone(button.Clone());
    EXPECT_EQ(clone->GetCaption(), CWString(u"复制"));
    EXPECT_EQ(clone->HoverDelay, 250);
    EXPECT_EQ(clone->NormalFill, 0x123456u);
    EXPECT_EQ(clone->NormalPictureSource.View(), std::string_view("<svg/>"));
    // The clone shares the picture's store with the original rather than holding a separate copy.
    EXPECT_TRUE(clone->NormalPicture.SharesStoreWith(button.NormalPicture));
    EXPECT_FALSE(clone->Clicked.IsBound());
    // Equals compares identity: a clone with equal settings is still unequal.
    EXPECT_TRUE(button.Equals(&button));
    EXPECT_FALSE(button.Equals(clone.get()));

    CMemBlock bytes;
    // The writer appends into bytes, and the reader then reads back those same bytes.
    ObjectStream writer = ObjectStream::Writer(bytes);
    button.SaveToStream(writer);
    ASSERT_TRUE(writer.IsGood());
    rg_QiaolunAnNiu1 loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_EQ(loaded.HoverDelay, 250);
    EXPECT_EQ(loaded.NormalFill, 0x123456u);
    EXPECT_EQ(loaded.NormalPicture.GetWidth(), 4);
    // DisabledBorder is never set in this test; it comes back as 0xFFFFFFFE.
    EXPECT_EQ(loaded.DisabledBorder, 0xFFFFFFFEu);
}

TEST_F(ButtonTest, PanelScreenshot) {
    rg_QiaolunAnNiu1 normal, hot, pressed, disabled, progress, themed, twoLines;
    rg_QiaolunXuanZhongKuang1 unchecked, checked, disabledBox, radioA, radioB, radioC;
    rg_QiaolunXuanZhongKuangChanXuanLei1 group;
    normal.SetCaption(u"普通");
    hot.SetCaption(u"悬停");
    pressed.SetCaption(u"按下");
    disabled.SetCaption(u"禁用");
    progress.SetCaption(u"进度 60%");
    themed.SetCaption(u"主题色");
    twoLines.SetCaption(u"两行标题\r\n短行");
    unchecked.SetCaption(u"未选中");
    checked.SetCaption(u"已选中");
    disabledBox.SetCaption(u"禁用选中");
    radioA.SetCaption(u"单选一");
    radioB.SetCaption(u"单选二");
    radioC.SetCaption(u"单选三");
    group.AddMember(radioA);
    group.AddMember(radioB);
    group.AddMember(radioC);
    Place(normal, 10, 10, 120, 34);
    Place(hot, 140, 10, 120, 34);
    Place(pressed, 270, 10, 120, 34);
    Place(disabled, 400, 10, 120, 34);
    Place(progress, 10, 54, 250, 34);
    Place(themed, 270, 54, 120, 34);
    Place(twoLines, 400, 54, 120, 50);
    Place(unchecked, 10, 120, 150, 26);
    Place(checked, 10, 150, 150, 26);
    Place(disabledBox, 10, 180, 150, 26);
    Place(radioA, 200, 120, 150, 26);
    Place(radioB, 200, 150, 150, 26);
    Place(radioC, 200, 180, 150, 26);

    // States are set after Place, which waits for a first paint with the default state, and the
    // Redraw loop below repaints them.
    hot.State = rg_QiaolunAnNiu1::StateHot;
    pressed.State = rg_QiaolunAnNiu1::StatePressed;
    disabled.State = rg_QiaolunAnNiu1::StateDisabled;
    progress.ProgressColour = 0x7FD67F;
    progress.Progress = 60;
    themed.SetThemeColour(0xB05A1E);
    checked.Checked = 1;
    disabledBox.Checked = 1;
    disabledBox.State = rg_QiaolunAnNiu1::StateDisabled;
    radioB.Checked = 1;
    for (rg_QiaolunAnNiu1* b : std::initializer_list<rg_QiaolunAnNiu1*>{&hot, &pressed, &disabled, &progress, &checked,
                                                                        &disabledBox, &radioB}) {
        b->Redraw();
    }

    // The grab covers the whole panel, with every control in it.
    const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(panel);
    ASSERT_FALSE(image.IsEmpty());
    // (13, 13) lies 3 pixels inside the normal button placed at (10, 10), past its border.
    EXPECT_EQ(image.GetPixelColour(13, 13), 0xECECECu) << "normal button fill";
    // RG_ARTIFACT_DIR is a macro supplied by the build; the folder is created if it is missing.
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = image.ToPng();
    // The temporary ofstream writes the PNG and closes at the end of the statement, before the
    // existence check.
    std::ofstream(dir / "controls_panel.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_TRUE(std::filesystem::exists(dir / "controls_panel.png"));
}

} // namespace
