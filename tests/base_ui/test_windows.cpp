// The window layer: life cycle, messages, keys, menus, timers, forms.
#include "base/MessagePump.h"
#include "base/ui/Application.h"
#include "base/ui/CWinForm.h"
#include "base/ui/InputState.h"
#include "base/ui/detail/KeyMap.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_CaiChanLei.h"
#include "base/ui/rg_GaoJiZhuXianChengChuLiQi.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_timer.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <string>
#include <thread>
#include <vector>

namespace {

using rg_ui::detail::ControlAccess;

// An event owner that writes what it hears into a log.
class Recorder : public CBaseObject {
public:
    // Each entry is one delivered event as text, so a test can compare the whole order of events
    // with a single vector equality.
    std::vector<std::string> log;
    // Dropped paths are also kept as CWString, because a name with an escaped byte cannot be
    // checked exactly through its UTF-8 form.
    std::vector<CWString> paths;
    // Every binding in these tests names this receiver, so the recorder is the owner pointer each
    // handler receives and casts back to Recorder.
    CEventReceiverHandle receiver{this};
};

// The tag word must be the address of a string literal that outlives the binding, as Listen passes
// it; the text is copied into a std::string here.
std::string Tag(std::intptr_t word) {
    return reinterpret_cast<const char*>(word);
}

// Handlers are built from this one template: the bound tag gives the first word, and each event
// argument is appended after a space. For example, a KeyDown with 67 and 8192 bound under "down"
// logs "down 67 8192". The return value 0 leaves the event unconsumed.
template <typename... A> int Log(CBaseObject* owner, CBaseObject*, std::intptr_t tag, A... args) {
    // The fold expression appends the arguments left to right, each widened to long long so
    // unsigned and pointer-sized values print the same way.
    std::string line = Tag(tag);
    ((line += " " + std::to_string(static_cast<long long>(args))), ...);
    static_cast<Recorder*>(owner)->log.push_back(line);
    return 0;
}

// Binds a handler to an event slot of the control with a text tag, then asks the control to
// deliver its events; the slot is filled first so the listener has a handler to call.
template <typename Slot, typename Handler>
void Listen(CWinControl& control, Slot& slot, Handler handler, Recorder& recorder, const char* tag) {
    slot.Bind(handler, recorder.receiver, reinterpret_cast<std::intptr_t>(tag));
    control.AttachListener();
}

// Pumps messages until the condition holds, giving up at the limit of 5000 passed on; tests assert
// on the result so a hang fails instead of blocking.
bool WaitFor(const std::function<bool()>& done) {
    return WaitWithMessagesUntil(done, 5000);
}

// Widgets released with deleteLater are only destroyed when deferred-delete events are processed;
// this forces that now, so a test can check its QPointer handles and no widget from one test
// survives into the next.
void FlushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WindowsTest : public testing::Test {
protected:
    // Pre-translation must be installed for the container test to see key messages first. The
    // cursor and key-state hooks are pinned to zero so event arguments never depend on the real
    // mouse or keyboard of the machine running the tests.
    void SetUp() override {
        ASSERT_NE(QApplication::instance(), nullptr);
        rg_ui::InstallMessagePreTranslation();
        rg_ui::SetCursorPositionForTests([] { return rg_ui::CursorPosition{0, 0}; });
        rg_ui::SetKeyStateForTests([](int) { return 0; });
    }
    // Passing empty functions removes each test hook again, including the menu tracking hook that
    // only one test sets.
    void TearDown() override {
        rg_ui::SetCursorPositionForTests({});
        rg_ui::SetKeyStateForTests({});
        rg_CaiChanLei::SetTrackHookForTests({});
        FlushDeferredDeletes();
    }
};

// Goes through the detail access class to reach the QWidget behind a control, which the public
// interface does not hand out.
QWidget* WidgetOf(const CWinControl& control) {
    return ControlAccess::Widget(control);
}

// The timestamp is set explicitly so double-click timing depends only on the numbers each test
// passes in.
void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at, unsigned long time,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A release event carries the buttons still held after it, so for a single-button release the
    // held set is empty; presses and double clicks report the button as held.
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
    e.setTimestamp(time);
    QCoreApplication::sendEvent(w, &e);
}

void SendKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent e(type, key, mods, text);
    QCoreApplication::sendEvent(w, &e);
}

// Each property is set while no window exists, so the control has to store it and apply it when
// the widget is made.
TEST_F(WindowsTest, PropertiesSetBeforeTheWindowApplyAtCreation) {
    CWinForm form;
    form.SetCaption(u"巧纶·易名坊");
    form.Move(40, 50, 300, 200);
    CWinControl child;
    child.Move(5, 6, 70, 20);
    child.Enable(false);
    child.SetTooltip(u"提示");
    child.Show(false);
    child.SetFontText(u"微软雅黑, 15, 1, 0, 0, 0, 0");
    child.TagText = u"tag";
    // Before creation there is no window, and the handle is 0, the value that never names a
    // window.
    EXPECT_FALSE(child.HasWindow());
    EXPECT_EQ(child.GetHandle(), 0);

    ASSERT_TRUE(form.CreateForm());
    // Passing kDefaultCoordinate for all four values keeps the geometry stored by the earlier
    // Move, which the check on the widget's geometry then confirms.
    ASSERT_TRUE(child.Create(&form, kDefaultCoordinate, kDefaultCoordinate, kDefaultCoordinate, kDefaultCoordinate));

    QWidget* w = WidgetOf(child);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), QRect(5, 6, 70, 20));
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->toolTip(), QString::fromUtf16(u"提示"));
    // The font text sets bold, and the check shows it survives the delayed application.
    EXPECT_TRUE(w->font().bold());
    EXPECT_EQ(WidgetOf(form)->windowTitle(), QString::fromUtf16(u"巧纶·易名坊"));
    EXPECT_EQ(WidgetOf(form)->size(), QSize(300, 200));
    EXPECT_EQ(child.GetParentControl(), &form);
    // The handle maps back to the very same control object, not a copy.
    EXPECT_EQ(CWinControl::FromHandle(child.GetHandle()), &child);
    EXPECT_EQ(child.TagText, u"tag");
}

// A destroyed window's handle must stop resolving, and a new window made by the same object gets a
// fresh number, so a stale handle can never reach a later window.
TEST_F(WindowsTest, HandlesAreStableAndNeverReused) {
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    const int first = form.GetHandle();
    EXPECT_NE(first, 0);
    form.DestroyWnd();
    EXPECT_EQ(CWinControl::FromHandle(first), nullptr);
    ASSERT_TRUE(form.CreateForm());
    EXPECT_NE(form.GetHandle(), first);
    EXPECT_EQ(CWinControl::FromHandle(form.GetHandle()), &form);
}

class DesignedForm : public CWinForm {
public:
    // The designed size goes through DesignedPixels, so it scales with DisplayScale in the same
    // way the test's expectations do.
    int DesignedWidth() const override { return DesignedPixels(400); }
    int DesignedHeight() const override { return DesignedPixels(300); }
};

// The form is centred in the primary screen's available area. For example, with an area 1920 wide
// starting at x 0 and a scale of 1, the left edge is (1920 - 400) / 2 = 760.
TEST_F(WindowsTest, FormOpensCentredAtItsDesignedSize) {
    DesignedForm form;
    ASSERT_TRUE(form.CreateForm());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form.GetWidth(), DesignedPixels(400));
    EXPECT_EQ(form.GetHeight(), DesignedPixels(300));
    EXPECT_EQ(form.GetLeft(), area.x() + (area.width() - DesignedPixels(400)) / 2);
    EXPECT_EQ(form.GetTop(), area.y() + (area.height() - DesignedPixels(300)) / 2);
}

// A placement given before the window exists wins over the designed size and centring; one given
// afterwards changes the live window, including its show state, and Restore brings a maximized
// form back to normal.
TEST_F(WindowsTest, PlacementKeepsPositionAndState) {
    DesignedForm form;
    form.SetPlacement({30, 40, 500, 350, kShowNormal});
    ASSERT_TRUE(form.CreateForm());
    WindowPlacement p = form.GetPlacement();
    EXPECT_EQ(p.Left, 30);
    EXPECT_EQ(p.Top, 40);
    EXPECT_EQ(p.Width, 500);
    EXPECT_EQ(p.Height, 350);
    EXPECT_EQ(p.State, kShowNormal);
    form.SetPlacement({60, 70, 520, 360, kShowMaximized});
    EXPECT_EQ(form.GetShowState(), kShowMaximized);
    form.Restore();
    EXPECT_EQ(form.GetShowState(), kShowNormal);
}

// A panel that logs its own life cycle.
class LoggingPanel : public rg_ZuJianBuJuQi {
public:
    // Set by the test before Create, because BindEvents runs during creation and writes to it at
    // once.
    Recorder* recorder = nullptr;
    CWinControl child;

    // The first entry of the expected log shows this runs before any child is made, and each
    // Listen here also turns on delivery for the panel.
    void BindEvents() override {
        recorder->log.push_back("BindEvents");
        Listen(*this, ContainerCreated, &Log<>, *recorder, "ContainerCreated");
        Listen(*this, Created, &Log<>, *recorder, "Created");
        Listen(*this, Shown, &Log<>, *recorder, "Shown");
        Listen(*this, SizeChanged, &Log<int, int>, *recorder, "SizeChanged");
    }
    // The base implementation runs before this panel adds its own child, and the log entry shows
    // controls are built after events are bound.
    void CreateControls() override {
        rg_ZuJianBuJuQi::CreateControls();
        recorder->log.push_back("CreateControls");
        // The child is created with the panel as its parent, using the id 101.
        child.Create(this, 1, 1, 10, 10, 101);
    }
    int DesignedWidth() const override { return DesignedPixels(120); }
    int DesignedHeight() const override { return DesignedPixels(40); }
};

// The form is hidden before creation, so Shown can only arrive when the form itself is shown
// later; everything else is logged during panel.Create, including a SizeChanged with the designed
// size.
TEST_F(WindowsTest, CreatedComesBeforeShownAndControlsBeforeCreated) {
    Recorder recorder;
    CWinForm form;
    form.Show(false);
    ASSERT_TRUE(form.CreateForm());
    LoggingPanel panel;
    panel.recorder = &recorder;
    ASSERT_TRUE(panel.Create(&form, 0, 0, kDefaultCoordinate, kDefaultCoordinate));
    EXPECT_TRUE(panel.child.HasWindow());
    // Passing kDefaultCoordinate for the size makes the panel take its designed width.
    EXPECT_EQ(panel.GetWidth(), DesignedPixels(120)); // the designed size is the default
    form.Show();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"BindEvents", "CreateControls", "ContainerCreated", "Created",
                                                      "SizeChanged " + std::to_string(DesignedPixels(120)) + " " +
                                                          std::to_string(DesignedPixels(40)),
                                                      "Shown"}));
}

// Win32 reports a double click as down, up, double, up, with no second down. The bridge has to
// drop the second press that Qt sends first, but only when a double click really follows it.
TEST_F(WindowsTest, DoubleClickArrivesInWin32Order) {
    Recorder recorder;
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    CWinControl pad;
    ASSERT_TRUE(pad.Create(&form, 0, 0, 100, 100));
    Listen(pad, pad.LeftButtonDown, &Log<int, int, int>, recorder, "down");
    Listen(pad, pad.LeftButtonUp, &Log<int, int, int>, recorder, "up");
    Listen(pad, pad.LeftDoubleClick, &Log<int, int, int>, recorder, "double");
    // The third number logged for each mouse event is the modifier word: 0 with no keys held and
    // 8192 with Ctrl, as the expected log shows.
    QWidget* w = WidgetOf(pad);

    // Qt's own order: press, release, press, double-click, release.
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, {10, 20}, 1000);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 20}, 1010);
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, {11, 20}, 1100, Qt::ControlModifier);
    SendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, {11, 20}, 1100, Qt::ControlModifier);
    // The release after a double click is reported as a plain up.
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, {11, 20}, 1120);
    // A third press starts a new click; a late second press is no double click.
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, {11, 20}, 1200);
    // This press comes long after the last one, so it must arrive as an ordinary down rather than
    // starting a double click.
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, {11, 20}, 9000);

    EXPECT_EQ(recorder.log, (std::vector<std::string>{"down 10 20 0", "up 10 20 0", "double 11 20 8192", "up 11 20 0",
                                                      "down 11 20 0", "down 11 20 0"}));

    // The window system's order: Qt keeps the second press back and sends
    // only the double click.
    recorder.log.clear();
    // Here only one press comes before the double click, and the log must come out the same shape
    // as in the first sequence.
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, {30, 20}, 20000);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, {30, 20}, 20010);
    SendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, {30, 20}, 20100);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, {30, 20}, 20120);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"down 30 20 0", "up 30 20 0", "double 30 20 0", "up 30 20 0"}));
}

// Each row maps a Qt key and its modifiers to the Win32 virtual key expected. Shifted symbols map
// to their physical key, keypad digits map to the plain digit keys, and an unknown key gives 0.
TEST_F(WindowsTest, VirtualKeyTable) {
    struct Row {
        const char* name;
        int qtKey;
        Qt::KeyboardModifiers mods;
        int vk;
    };
    const Row rows[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, 13},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 13},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, 27},
        {"Left", Qt::Key_Left, Qt::NoModifier, 37},
        {"Up", Qt::Key_Up, Qt::NoModifier, 38},
        {"Right", Qt::Key_Right, Qt::NoModifier, 39},
        {"Down", Qt::Key_Down, Qt::NoModifier, 40},
        {"digit 0", Qt::Key_0, Qt::NoModifier, 48},
        {"digit 7", Qt::Key_7, Qt::NoModifier, 55},
        {"Shift+1 is the 1 key", Qt::Key_Exclam, Qt::ShiftModifier, 49},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, 53},
        {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, 189},
        {"keypad point", Qt::Key_Period, Qt::KeypadModifier, 190},
        {"keypad divide", Qt::Key_Slash, Qt::KeypadModifier, 191},
        {"letter", Qt::Key_S, Qt::ControlModifier, 83},
        {"F2", Qt::Key_F2, Qt::NoModifier, 113},
        {"F12", Qt::Key_F12, Qt::NoModifier, 123},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 46},
        {"Back", Qt::Key_Backspace, Qt::NoModifier, 8},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, 9},
        {"Home", Qt::Key_Home, Qt::NoModifier, 36},
        {"End", Qt::Key_End, Qt::NoModifier, 35},
        {"PgUp", Qt::Key_PageUp, Qt::NoModifier, 33},
        {"PgDn", Qt::Key_PageDown, Qt::NoModifier, 34},
        {"Ctrl", Qt::Key_Control, Qt::ControlModifier, 17},
        {"Shift", Qt::Key_Shift, Qt::NoModifier, 16},
        {"Alt", Qt::Key_Alt, Qt::NoModifier, 18},
        {"unknown", Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const Row& row : rows) {
        // The row name is streamed into the failure message so a failing row can be identified.
        EXPECT_EQ(rg_ui::detail::VirtualKeyFromQtKey(row.qtKey, row.mods), row.vk) << row.name;
    }
}

// Key events carry the virtual key and the modifier word. A Character event follows only when the
// Qt event has text, so Down and Ctrl give no char.
TEST_F(WindowsTest, KeyEventsCarryVirtualKeysAndModifiers) {
    Recorder recorder;
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    CWinControl box;
    ASSERT_TRUE(box.Create(&form, 0, 0, 50, 20));
    Listen(box, box.KeyDown, &Log<int, int>, recorder, "down");
    Listen(box, box.KeyUp, &Log<int, int>, recorder, "up");
    Listen(box, box.Character, &Log<int, int>, recorder, "char");
    QWidget* w = WidgetOf(box);

    SendKey(w, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    SendKey(w, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Pressing Ctrl alone reports 17 with modifier 0, as the expected log shows, even though Qt's
    // event carries the Control modifier.
    SendKey(w, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier); // its own flag is left out
    // Ctrl+C arrives as virtual key 67 with 8192 for Ctrl, and its text is the control character
    // 3, which becomes the Character event.
    SendKey(w, QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
    SendKey(w, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    // A keypad 4 becomes virtual key 52, the plain digit, and its text produces the char 52.
    SendKey(w, QEvent::KeyPress, Qt::Key_4, Qt::KeypadModifier, QStringLiteral("4"));

    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"down 13 0", "char 13 0", "down 40 0", "down 17 0", "down 67 8192",
                                        "char 3 8192", "up 17 0", "down 52 0", "char 52 0"}));
}

// AnyMessage sees every message before the specific events, and a nonzero return consumes it.
// Escape is consumed, so only F5 reaches KeyDown, while both key presses show up as message 256,
// WM_KEYDOWN.
TEST_F(WindowsTest, AnyMessageComesFirstAndCanConsume) {
    Recorder recorder;
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    CWinControl box;
    ASSERT_TRUE(box.Create(&form, 0, 0, 50, 20));
    Listen(box, box.KeyDown, &Log<int, int>, recorder, "down");
    box.AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t wParam, std::intptr_t) {
            static_cast<Recorder*>(owner)->log.push_back("any " + std::to_string(message));
            // wParam holds the virtual key, so the comparison with VK_ESCAPE picks out the Escape
            // press only.
            return message == WM_KEYDOWN && wParam == VK_ESCAPE ? 1 : 0;
        },
        recorder.receiver);
    SendKey(WidgetOf(box), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    SendKey(WidgetOf(box), QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"any 256", "any 256", "down 116 0"}));
}

// Wheel deltas are counted in notches of 120. Partial deltas are accumulated: 60 alone reports
// nothing, and a second 60 completes one notch, so only three events appear.
TEST_F(WindowsTest, WheelReportsWholeNotches) {
    Recorder recorder;
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    CWinControl pad;
    ASSERT_TRUE(pad.Create(&form, 0, 0, 50, 50));
    Listen(pad, pad.MouseWheel, &Log<int, int>, recorder, "wheel");
    QWidget* w = WidgetOf(pad);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
    };
    wheel(120);
    wheel(-240);
    wheel(60); // half a notch from a touchpad waits for the other half
    wheel(60);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"wheel 1 0", "wheel -2 0", "wheel 1 0"}));
}

// The inner control has no wheel handler, so the wheel message goes on to the panel. Its wParam
// carries the delta in the high word, Win32 style: 120 shifted left by 16 gives 0x780000.
TEST_F(WindowsTest, UnhandledWheelGoesToTheParent) {
    Recorder recorder;
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    rg_ZuJianBuJuQi panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, 100, 100));
    CWinControl inner;
    ASSERT_TRUE(inner.Create(&panel, 10, 10, 50, 50));
    panel.AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t wParam, std::intptr_t) {
            if (message == WM_MOUSEWHEEL) {
                static_cast<Recorder*>(owner)->log.push_back("panel wheel " + std::to_string(wParam));
            }
            return 0;
        },
        recorder.receiver);
    // Binding AnyMessage directly does not switch delivery on, so the panel's listener is attached
    // by hand.
    panel.AttachListener();
    QWidget* w = WidgetOf(inner);
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"panel wheel " + std::to_string(0x780000)}));
}

// A form whose handler for 1991 posts 1993 and then finishes.
class PostingForm : public CWinForm {
public:
    std::vector<std::string> log;
    // Returning true marks the message as handled; any other message goes to the base form so
    // normal behaviour stays intact.
    bool OnWindowMessage(const WindowMessage& m, std::intptr_t& result) override {
        if (m.Message == 1991) {
            log.push_back("1991 begins");
            // The posted message is queued, so this handler has to finish before 1993 is handled,
            // as the log order shows.
            PostMessage(1993, 7, 8);
            log.push_back("1991 ends");
            return true;
        }
        if (m.Message == 1993) {
            log.push_back("1993 " + std::to_string(m.WParam) + " " + std::to_string(m.LParam));
            return true;
        }
        return CWinForm::OnWindowMessage(m, result);
    }
};

// SendWindowMessage delivers synchronously, so both 1991 entries are present at once; the posted
// 1993 needs a message pump to arrive.
TEST_F(WindowsTest, PostedMessageArrivesAfterTheCurrentHandler) {
    PostingForm form;
    ASSERT_TRUE(form.CreateForm());
    SendWindowMessage(form.GetHandle(), 1991);
    EXPECT_EQ(form.log, (std::vector<std::string>{"1991 begins", "1991 ends"}));
    ASSERT_TRUE(WaitFor([&] { return form.log.size() == 3; }));
    EXPECT_EQ(form.log.back(), "1993 7 8");
    // Handle 0 never names a window, so posting to it fails.
    EXPECT_FALSE(PostWindowMessage(0, 1993));
}

TEST_F(WindowsTest, PostedFromAWorkerThreadReachesTheForm) {
    PostingForm form;
    ASSERT_TRUE(form.CreateForm());
    const int handle = form.GetHandle();
    bool posted = false;
    // Posting is done from another thread and must reach the form only through the GUI thread's
    // pump; join orders the write to posted before the check.
    std::thread worker([&] { posted = PostWindowMessage(handle, 1993, 1, 2); });
    worker.join();
    EXPECT_TRUE(posted);
    ASSERT_TRUE(WaitFor([&] { return !form.log.empty(); }));
    EXPECT_EQ(form.log, (std::vector<std::string>{"1993 1 2"}));
}

// A form whose child's click closes the form while the child's own event is
// still being delivered.
class SelfClosingForm : public CWinForm {
public:
    CWinControl button;
    Recorder recorder;
};

// The click handler closes the parent form while the child's own event is still being delivered.
// The window state must be gone at once, but the widgets may only be deleted later, after the
// event has unwound.
TEST_F(WindowsTest, ClosingAFormFromItsChildsHandlerIsSafe) {
    SelfClosingForm form;
    ASSERT_TRUE(form.CreateForm());
    ASSERT_TRUE(form.button.Create(&form, 0, 0, 40, 20));
    form.button.LeftButtonDown.Bind(
        [](CBaseObject*, CBaseObject* sender, std::intptr_t, int, int, int) {
            // The sender is the button whose event fired, and its parent control is the form that
            // owns it.
            auto* owner = static_cast<SelfClosingForm*>(static_cast<CWinControl*>(sender)->GetParentControl());
            owner->Close();
            return 1;
        },
        form.recorder.receiver);
    form.button.AttachListener();
    // QPointer clears itself when the widget is deleted, which lets the test see when deletion
    // really happens.
    QPointer<QWidget> formWidget = WidgetOf(form);
    QPointer<QWidget> buttonWidget = WidgetOf(form.button);
    SendMouse(buttonWidget, QEvent::MouseButtonPress, Qt::LeftButton, {3, 3}, 100);
    EXPECT_FALSE(form.HasWindow());
    EXPECT_FALSE(form.button.HasWindow());
    // The form's handle no longer resolves right after the close, even though the widget still
    // exists until the flush.
    EXPECT_EQ(CWinControl::FromHandle(form.GetHandle()), nullptr);
    FlushDeferredDeletes();
    EXPECT_TRUE(formWidget.isNull());
    EXPECT_TRUE(buttonWidget.isNull());
    // The object outlives its window and can make a new one.
    ASSERT_TRUE(form.CreateForm());
    EXPECT_TRUE(form.button.Create(&form, 0, 0, 40, 20));
}

// A handler that waits with messages (a button's short "copied" pause) while
// the user closes its window: the widgets stay until the handler returned,
// since Qt's code above it still uses them.
TEST_F(WindowsTest, ClosingAFormWhileItsChildsHandlerWaitsWithMessagesIsSafe) {
    // The handler is a captureless lambda, so everything it needs is kept in statics; form is
    // reset at the end so no pointer to the local survives the test.
    static SelfClosingForm* form = nullptr;
    static QPointer<QWidget> buttonWidget;
    static bool aliveAfterTheWait = false;
    SelfClosingForm owner;
    form = &owner;
    ASSERT_TRUE(owner.CreateForm());
    ASSERT_TRUE(owner.button.Create(&owner, 0, 0, 40, 20));
    owner.button.LeftButtonDown.Bind(
        [](CBaseObject*, CBaseObject*, std::intptr_t, int, int, int) {
            // The close arrives as an event while the handler pumps.
            QTimer::singleShot(0, [] {
                QCloseEvent close;
                QCoreApplication::sendEvent(WidgetOf(*form), &close);
            });
            // The handler keeps pumping until the form has lost its window, then pumps a little
            // more so any deferred delete queued by the close would have had its chance to run.
            WaitWithMessagesUntil([] { return !form->HasWindow(); }, 5000);
            WaitWithMessages(nullptr, 30);
            // The button's widget must still exist here, because Qt's code above the handler is
            // still using it.
            aliveAfterTheWait = !buttonWidget.isNull();
            return 1;
        },
        owner.recorder.receiver);
    owner.button.AttachListener();
    QPointer<QWidget> formWidget = WidgetOf(owner);
    buttonWidget = WidgetOf(owner.button);
    SendMouse(buttonWidget, QEvent::MouseButtonPress, Qt::LeftButton, {3, 3}, 100);
    EXPECT_FALSE(owner.HasWindow());
    EXPECT_TRUE(aliveAfterTheWait) << "deleted under its handler's feet";
    FlushDeferredDeletes();
    EXPECT_TRUE(formWidget.isNull());
    EXPECT_TRUE(buttonWidget.isNull());
    form = nullptr;
}

// The tag bound with the handler is used as its answer: 0 lets closing go ahead and a nonzero
// value keeps the form open.
int KeepOpen(CBaseObject* owner, CBaseObject*, std::intptr_t answer) {
    static_cast<Recorder*>(owner)->log.push_back("asked " + std::to_string(answer));
    return static_cast<int>(answer);
}

// QueryClose is asked first and Closing second. The first close stops at Closing's 1, and after
// rebinding Closing with 0 the same form closes.
TEST_F(WindowsTest, CloseQueryThatAnswersNonZeroKeepsTheFormOpen) {
    Recorder recorder;
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    form.QueryClose.Bind(&KeepOpen, recorder.receiver, 0);
    form.Closing.Bind(&KeepOpen, recorder.receiver, 1);
    form.AttachListener();

    // Through Qt's own close, as the window manager's button does.
    EXPECT_FALSE(WidgetOf(form)->close());
    EXPECT_TRUE(form.HasWindow());
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"asked 0", "asked 1"}));

    form.Closing.Bind(&KeepOpen, recorder.receiver, 0);
    EXPECT_TRUE(form.Close());
    EXPECT_FALSE(form.HasWindow());
}

// Creating a rg_ZuJianBuJuQi gives it the user data kContainerMark. Pre-translated key messages
// are then offered to that container before the focused child gets them.
TEST_F(WindowsTest, PreTranslationReachesAMarkedContainer) {
    Recorder recorder;
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    rg_ZuJianBuJuQi panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, 200, 100));
    CWinControl box;
    ASSERT_TRUE(box.Create(&panel, 5, 5, 50, 20));
    EXPECT_EQ(panel.GetUserData(), kContainerMark);
    Listen(box, box.KeyDown, &Log<int, int>, recorder, "box down");
    // The panel takes F1 for itself and lets the rest through.
    panel.AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t, std::intptr_t lParam) {
            if (message != kPreTranslateMessage) {
                return 0;
            }
            // For a pre-translated message, lParam points to the WindowMessage record being
            // translated.
            const auto* record = reinterpret_cast<const WindowMessage*>(lParam);
            static_cast<Recorder*>(owner)->log.push_back("panel sees " + std::to_string(record->Message) + " " +
                                                         std::to_string(record->WParam));
            // Returning kContainerMark claims the message, so F1 (112) never reaches the box while
            // F3 (114) still does.
            return record->Message == WM_KEYDOWN && record->WParam == VK_F1 ? static_cast<int>(kContainerMark) : 0;
        },
        recorder.receiver);
    panel.AttachListener();

    SendKey(WidgetOf(box), QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    SendKey(WidgetOf(box), QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"panel sees 256 112", "panel sees 256 114", "box down 114 0"}));
}

// A timer that was never given a window still ticks once its interval is positive; an interval of
// 0 stops it, and pumping afterwards adds no ticks.
TEST_F(WindowsTest, TimerTicksOnTheGuiThreadUntilStopped) {
    Recorder recorder;
    rg_timer timer;
    timer.Tick.Bind(&Log<>, recorder.receiver, reinterpret_cast<std::intptr_t>("tick"));
    // Setting the interval starts the timer; no separate start call is needed.
    timer.SetInterval(5);
    EXPECT_TRUE(timer.IsRunning());
    ASSERT_TRUE(WaitFor([&] { return recorder.log.size() >= 3; }));
    timer.SetInterval(0);
    EXPECT_FALSE(timer.IsRunning());
    const std::size_t ticks = recorder.log.size();
    PumpMessages();
    // Comparing with the count taken at stop time shows no tick was still queued or arriving after
    // the stop.
    EXPECT_EQ(recorder.log.size(), ticks);
}

// A timer created as a control is hidden, and its AnyMessage sees each tick as message 275,
// WM_TIMER, with 1000 in wParam and 0 in lParam before any other message.
TEST_F(WindowsTest, TimerWindowSeesWmTimer1000First) {
    Recorder recorder;
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    rg_timer timer;
    ASSERT_TRUE(timer.Create(&form, 0, 0, 26, 26, 102));
    EXPECT_FALSE(WidgetOf(timer)->isVisible());
    Listen(timer, timer.AnyMessage, &Log<unsigned, std::uintptr_t, std::intptr_t>, recorder, "any");
    timer.SetInterval(5);
    ASSERT_TRUE(WaitFor([&] { return !recorder.log.empty(); }));
    timer.SetInterval(0);
    EXPECT_EQ(recorder.log.front(), "any 275 1000 0");
}

// The first line gives format version 2, and each record that follows has twelve lines. Level 2
// entries sit under the nearest level 1 item before them; the entry for 20028 is checked and the
// one for 60000 is disabled.
const char16_t kMenuText[] = u"2\n"
                             u"0\n顶级菜单\n顶级菜单\n20023\n\n\n0\n0\n0\n0\n0\n-1\n"
                             u"1\n关闭\n关闭\n20013\n\nF4\n1\n0\n0\n0\n0\n-1\n"
                             u"1\n\n\n0\n\n\n0\n0\n1\n0\n0\n-1\n"
                             u"1\n自动换行\n自动换行\n20028\n\n\n0\n0\n0\n1\n0\n-1\n"
                             u"1\n重新读入\n重新读入\n20006\n\n\n0\n0\n0\n0\n0\n-1\n"
                             u"2\n重新读入按 ANSI\n重新读入按ANSI\n20007\n\n\n0\n0\n0\n0\n0\n-1\n"
                             u"0\n顶级菜单2\n顶级菜单2\n20029\n\n\n0\n0\n0\n0\n0\n-1\n"
                             u"1\n无\n无\n60000\n\n\n0\n0\n0\n0\n1\n-1";

class MenuOwner : public CWinForm {
public:
    Recorder recorder;
};

// The tracking hook replaces the real popup: it records what it was shown and returns 20028 as if
// the user had picked that item. TrackPopup returns the choice directly and posts a MenuCommand to
// the owner form.
TEST_F(WindowsTest, MenuFromVersion2TextReportsTheChosenCommandAndItsChecks) {
    rg_CaiChanLei menu;
    menu.SetMenuDefinition(kMenuText);
    EXPECT_EQ(menu.GetSubmenuCount(), 2);
    EXPECT_TRUE(menu.IsChecked(20028));
    EXPECT_FALSE(menu.IsChecked(20013));
    EXPECT_TRUE(menu.IsDisabled(60000));
    // An id not in the menu has no state, and -1 is returned for it.
    EXPECT_EQ(menu.GetItemState(12345), -1);

    MenuOwner form;
    ASSERT_TRUE(form.CreateForm());
    form.MenuCommand.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, rg_CaiChanLei* from, int code, int id) {
            static_cast<Recorder*>(owner)->log.push_back("command " + std::to_string(id) + " code " +
                                                         std::to_string(code) + (from ? " menu" : " none"));
            return 1;
        },
        form.recorder.receiver);
    form.AttachListener();

    std::vector<std::string> seen;
    // The hook gets the menu as it is at tracking time, so the check state it reports follows the
    // SetChecked call in between.
    rg_CaiChanLei::SetTrackHookForTests([&](rg_CaiChanLei& shown, int submenu, int x, int y) {
        seen.push_back("submenu " + std::to_string(submenu) + " at " + std::to_string(x) + "," + std::to_string(y) +
                       (shown.IsChecked(20028) ? " wrap checked" : " wrap unchecked"));
        return 20028;
    });
    EXPECT_EQ(menu.TrackPopup(0, 103, 203, &form), 20028);
    // The command is posted, not sent, so nothing is logged until the pump runs.
    EXPECT_TRUE(form.recorder.log.empty()); // posted: arrives after the tracking returned
    ASSERT_TRUE(WaitFor([&] { return !form.recorder.log.empty(); }));
    EXPECT_EQ(form.recorder.log, (std::vector<std::string>{"command 20028 code 0 menu"}));

    EXPECT_TRUE(menu.SetChecked(20028, false));
    // With no owner form, the hook's choice is still returned to the caller.
    EXPECT_EQ(menu.TrackPopup(1, 0, 0, nullptr), 20028);
    EXPECT_EQ(seen, (std::vector<std::string>{"submenu 0 at 103,203 wrap checked", "submenu 1 at 0,0 wrap unchecked"}));

    // Copies share the built menu.
    rg_CaiChanLei copy(menu);
    // A copy refers to the same built menu, so Equals is true and a change made through either
    // object shows in both.
    EXPECT_TRUE(copy.Equals(&menu));
    copy.SetChecked(20013, true);
    EXPECT_TRUE(menu.IsChecked(20013));
}

// Items are addressed by command id. Deleting a level 1 header removes the level 2 items under it,
// including 20008, which was appended beside 20007 and so sits at the same level.
TEST_F(WindowsTest, MenuItemsChangeByCommandId) {
    rg_CaiChanLei menu;
    menu.SetMenuDefinition(kMenuText);
    EXPECT_TRUE(menu.SetCaption(60000, u"/tmp/a.txt"));
    EXPECT_TRUE(menu.SetDisabled(60000, false));
    EXPECT_TRUE(menu.AppendItemBeside(60000, 60101, u"/tmp/b.txt"));
    EXPECT_TRUE(menu.AppendItemBeside(20007, 20008, u"重新读入按 UTF-8"));
    EXPECT_TRUE(menu.DeleteItem(20006)); // the submenu header takes its entries along
    EXPECT_FALSE(menu.HasItem(20007));
    EXPECT_FALSE(menu.HasItem(20008));
    std::vector<int> ids;
    for (const MenuItemRecord& item : menu.GetItems()) {
        ids.push_back(item.CommandId);
    }
    // The id 0 belongs to the separator record, which stays in place.
    EXPECT_EQ(ids, (std::vector<int>{20023, 20013, 0, 20028, 20029, 60000, 60101}));
    EXPECT_EQ(menu.GetCaption(60101), u"/tmp/b.txt");
    EXPECT_FALSE(menu.IsDisabled(60000));
}

// Version 1 records have eleven lines and version 2 twelve. A record cut short is dropped while
// parsing still succeeds; an unknown version or empty text fails.
TEST(MenuDefinitionTest, Versions) {
    struct Row {
        const char* name;
        const char16_t* text;
        bool ok;
        std::size_t items;
    };
    const Row rows[] = {
        {"version 1 has eleven lines",
         u"1\n0\nTop\nTop\n9000\n\n\n0\n0\n0\n0\n0\n1\nUndo\nUndo\n9001\n\n\n0\n0\n0\n0\n0", true, 2},
        {"version 2 has twelve lines", u"2\n1\nA\nA\n1\n\nF5\n1\n1\n0\n1\n1\n3", true, 1},
        {"a record cut short is dropped", u"2\n1\nA\nA\n1\n\n", true, 0},
        {"unknown version", u"3\n1\nA", false, 0},
        {"empty", u"", false, 0},
    };
    for (const Row& row : rows) {
        std::vector<MenuItemRecord> items;
        EXPECT_EQ(ParseMenuDefinition(row.text, items), row.ok) << row.name;
        EXPECT_EQ(items.size(), row.items) << row.name;
    }
    std::vector<MenuItemRecord> items;
    // This record turns on the Ctrl, Shift, checked and disabled flags, leaves the separator flag
    // off and sets image index 3.
    ASSERT_TRUE(ParseMenuDefinition(u"2\n1\nA\nA\n7\ntip\nF5\n1\n1\n0\n1\n1\n3", items));
    const MenuItemRecord& r = items[0];
    EXPECT_EQ(r.Level, 1);
    EXPECT_EQ(r.CommandId, 7);
    EXPECT_EQ(r.Tip, u"tip");
    EXPECT_TRUE(r.Ctrl && r.Shift && r.Checked && r.Disabled);
    EXPECT_FALSE(r.Separator);
    EXPECT_EQ(r.ImageIndex, 3);
    // The display text is the caption, a tab, then the modifiers and key joined with "+".
    EXPECT_EQ(MenuItemDisplayText(r), u"A\tCtrl+Shift+F5");
}

TEST_F(WindowsTest, DroppedFilesArriveAsFullLocalPaths) {
    Recorder recorder;
    CWinForm form;
    ASSERT_TRUE(form.CreateForm());
    CWinControl target;
    // Accepting files is set before the window exists and applied when it is created.
    target.SetAcceptFiles(true);
    ASSERT_TRUE(target.Create(&form, 0, 0, 50, 50));
    target.FilesDropped.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, const std::vector<CWString>& paths) {
            for (const CWString& p : paths) {
                static_cast<Recorder*>(owner)->log.push_back(p.ToUtf8());
                static_cast<Recorder*>(owner)->paths.push_back(p);
            }
            return 0;
        },
        recorder.receiver);
    target.AttachListener();

    // Only local file URLs are delivered, so the https entry is dropped and two paths remain. The
    // %FF byte is not valid UTF-8 and becomes U+DCFF.
    QMimeData data;
    // A name that is no UTF-8 keeps its byte through the surrogate escape.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/目录/a b.txt")), QUrl(QStringLiteral("file:///tmp/x%FF")),
                  QUrl(QStringLiteral("https://example.com/y"))});
    // Qt hands a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(WidgetOf(target), &enter);
    // The drop is delivered only if the drag entry was accepted, so the widget's acceptance is
    // checked first.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(WidgetOf(target), &drop);
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[0], "/tmp/目录/a b.txt");
    EXPECT_EQ(recorder.paths.back(), CWString(u"/tmp/x\xDCFF"));
}

TEST_F(WindowsTest, GuiThreadHandlerMovesCallsToTheGuiThread) {
    Recorder recorder;
    // Calls made on a worker thread are moved to the GUI thread. Send waits and returns the
    // handler's result, so 21 gives 42; Post only queues.
    rg_GaoJiZhuXianChengChuLiQi caller;
    // The handler is a captureless lambda, so the GUI thread id is passed to it through a static.
    static std::thread::id guiThread;
    guiThread = std::this_thread::get_id();
    caller.Notice.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int code, const CMemBlock& data) {
            static_cast<Recorder*>(owner)->log.push_back("notice " + std::to_string(code) + " " +
                                                         std::to_string(data.GetSize()) +
                                                         (std::this_thread::get_id() == guiThread ? " gui" : " other"));
            return code * 2;
        },
        recorder.receiver);
    int sent = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        sent = caller.Send(21, CMemBlock("abc", 3));
        caller.Post(5, CMemBlock("x", 1));
        done = true;
    });
    // The wait needs both the worker's done flag and two log entries, because the posted call may
    // be handled after the worker has finished.
    ASSERT_TRUE(WaitFor([&] { return done.load() && recorder.log.size() == 2; }));
    worker.join();
    EXPECT_EQ(sent, 42);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"notice 21 3 gui", "notice 5 1 gui"}));
    // On the GUI thread Send calls the handler at once, so 4 gives 8 without any pump.
    EXPECT_EQ(caller.Send(4, CMemBlock()), 8); // on the GUI thread: at once
}

TEST(DisplayScaleTest, DesignedPixelsRoundHalfUp) {
    const double saved = DisplayScale;
    struct Row {
        double scale;
        double value;
        int expected;
    };
    for (const Row& row :
         {Row{1.0, 500, 500}, Row{1.5, 500, 750}, Row{1.5, 101, 152}, Row{1.25, 1, 1}, Row{1.75, 3, 5}}) {
        DisplayScale = row.scale;
        EXPECT_EQ(DesignedPixels(row.value), row.expected) << row.scale << " x " << row.value;
    }
    // DisplayScale is global state, so it is restored for the tests that follow.
    DisplayScale = saved;
}

} // namespace
