// The colour chooser of a colour combo box on a real X server (Xvfb, xcb)
// with a window manager (openbox): it names the combo box's window in
// WM_TRANSIENT_FOR, that window takes no input while it is open and takes
// it again after; a click outside the chooser, given through the server,
// closes it without a choice. Run through tests/support/run-on-xvfb.sh.
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/rg_QiaolunYanSeXuanZeChuangKouLei.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "tests/support/ModalChecks.h"
#include "tests/support/TimerDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

// Xlib after gtest and Qt, whose names its macros would take.
#include "tests/support/WindowManagerSession.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

class Host : public CWinForm {
public:
    int DesignedWidth() const override { return 900; }
    int DesignedHeight() const override { return 700; }
};

class Other : public CWinForm {
public:
    int DesignedWidth() const override { return 300; }
    int DesignedHeight() const override { return 200; }
};

unsigned long TransientFor(QWidget* window) {
    Window owner = 0;
    if (!XGetTransientForHint(wm_session::X(), static_cast<Window>(window->winId()), &owner)) {
        owner = 0;
    }
    return owner;
}

bool ShownAndPainted(CWinControl& form) {
    QWidget* w = modal_checks::WindowOf(form);
    return w && w->isVisible() && wm_session::StackingPlace(w->winId()) >= 0;
}

class ChooserRealX : public testing::Test {
protected:
    static void SetUpTestSuite() {
        wm = new wm_session::Openbox;
        ASSERT_TRUE(wm->Start()) << "openbox missing (scripts/packages.txt)";
    }
    static void TearDownTestSuite() {
        delete wm;
        wm = nullptr;
    }
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(platform && std::string(platform) == "xcb") << "run through tests/support/run-on-xvfb.sh";
        ASSERT_TRUE(host.CreateForm());
        host.Move(40, 40, 900, 700);
        combo.ColourMode = 1;
        combo.SetItemsText(u"自定义|-2\r\n红|255");
        ASSERT_TRUE(combo.Create(&host, 10, 10, 200, 24));
        combo.SetColour(0x00FFFF);
        ASSERT_TRUE(other.CreateForm());
        other.Move(1200, 100, 300, 200);
        other.Show();
        host.Show();
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return ShownAndPainted(host) && ShownAndPainted(other); }, 20000));
        hostWindow = modal_checks::WindowOf(host);
        hostWindow->activateWindow();
        WaitWithMessagesUntil([&] { return QApplication::activeWindow() == hostWindow; }, 5000);
        WaitWithMessagesUntil([] { return false; }, 200);
    }
    void TearDown() override {
        combo.DestroyWnd();
        other.DestroyWnd();
        host.DestroyWnd();
    }

    // Chooses the custom-colour item, which opens the chooser, while `step`
    // runs on a timer with the open chooser until it returns true; then
    // waits for the chooser to close. False when it stayed open (it is then
    // closed here, so the test goes on).
    bool ChooseCustom(const std::function<bool(rg_QiaolunYanSeXuanZeChuangKouLei&)>& step) {
        bool stepsDone = false;
        bool stayedOpen = false;
        int ticksAfter = 0;
        int ticksBefore = 0;
        driver.Run([&] {
            rg_QiaolunYanSeXuanZeChuangKouLei* open = ColourChooserAccess::OpenChooser();
            if (!stepsDone) {
                if (!open) {
                    return ++ticksBefore > 2000;
                }
                stepsDone = step(*open);
                return false;
            }
            if (open && ++ticksAfter > 300) {
                stayedOpen = true;
                open->DestroyWnd();
            }
            return !open || stayedOpen;
        });
        combo.SelectIndex(0);
        combo.ToggleList();
        combo.HoverRow = 0;
        combo.ToggleList(); // closes the list, choosing row 0
        driver.timer.SetInterval(0);
        EXPECT_TRUE(stepsDone) << "the chooser never showed";
        return !stayedOpen;
    }

    // The chooser mapped, named the owner on the server and made active by
    // the window manager (or given a few seconds for that).
    bool Settled(rg_QiaolunYanSeXuanZeChuangKouLei& chooser) {
        QWidget* w = chooser.HasWindow() ? modal_checks::WindowOf(chooser) : nullptr;
        if (!w || !w->isVisible()) {
            return false;
        }
        const bool ready = TransientFor(w) != 0 && wm_session::ActiveWindow() == w->winId();
        return ready || ++settleTicks > 300;
    }

    static wm_session::Openbox* wm;
    Host host;
    Other other;
    rg_QiaolunZuGeKuang1 combo;
    QWidget* hostWindow = nullptr;
    TimerDriver driver;
    int settleTicks = 0;
};

wm_session::Openbox* ChooserRealX::wm = nullptr;

// Transient for the combo box's window, which takes no click, wheel or key
// meanwhile (its bottom-right corner lies outside the chooser); Enter in a
// field chooses, and the window takes input again.
TEST_F(ChooserRealX, TransientForTheComboBoxWindowWhichWaitsWithIt) {
    const QPoint outside(hostWindow->width() - 20, hostWindow->height() - 20);
    unsigned long owner = 0;
    int reaching = -1;
    // Made before the chooser's own gate, so it counts only what gets past.
    modal_checks::InputCounter counter(hostWindow);
    const bool closed = ChooseCustom([&](rg_QiaolunYanSeXuanZeChuangKouLei& chooser) {
        if (!Settled(chooser)) {
            return false;
        }
        QWidget* w = modal_checks::WindowOf(chooser);
        owner = TransientFor(w);
        EXPECT_FALSE(w->geometry().contains(hostWindow->mapToGlobal(outside))) << "the chooser covers the probe point";
        const int before = counter.count;
        modal_checks::SendClickAndKeys(hostWindow, outside);
        reaching = counter.count - before;
        chooser.HexField.SetText(u"#123456");
        chooser.HexField.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        return true;
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(owner, static_cast<unsigned long>(hostWindow->winId()));
    EXPECT_EQ(reaching, 0) << "the combo box's window took input under its chooser";
    EXPECT_EQ(combo.GetColour(), 0x563412u);
    EXPECT_GT(modal_checks::InputReaching(hostWindow, outside), 0) << "the window takes input again";
}

// A click outside the chooser, through the server, closes it without a
// choice: on its owner (which the click does not reach) or on another window
// of the program. The combo box keeps its colour.
TEST_F(ChooserRealX, AClickOutsideClosesItWithoutAChoice) {
    QWidget* otherWindow = modal_checks::WindowOf(other);
    const auto screenPoint = [](QWidget* w, QPoint at) { return w->mapToGlobal(at); };
    struct Case {
        const char* where;
        std::function<QPoint()> at;
    };
    const Case cases[] = {
        {"on its owner", [&] { return screenPoint(hostWindow, {hostWindow->width() - 20, hostWindow->height() - 20}); }},
        {"on another window", [&] { return screenPoint(otherWindow, {150, 100}); }},
    };
    for (const Case& c : cases) {
        settleTicks = 0;
        bool clickedOutside = false;
        modal_checks::InputCounter counter(hostWindow);
        int reaching = -1;
        const bool closed = ChooseCustom([&](rg_QiaolunYanSeXuanZeChuangKouLei& chooser) {
            if (!Settled(chooser)) {
                return false;
            }
            const QPoint at = c.at();
            clickedOutside = !modal_checks::WindowOf(chooser)->frameGeometry().contains(at);
            const int before = counter.count;
            wm_session::Click(at.x(), at.y());
            WaitWithMessagesUntil([] { return false; }, 100);
            reaching = counter.count - before;
            return true;
        });
        EXPECT_EQ(reaching, 0) << "the click " << c.where << " reached the chooser's owner";
        EXPECT_TRUE(clickedOutside) << c.where;
        EXPECT_TRUE(closed) << "a click " << c.where << " left the chooser open";
        EXPECT_EQ(combo.GetColour(), 0x00FFFFu) << c.where;
        // The next case starts from the owner again.
        hostWindow->activateWindow();
        WaitWithMessagesUntil([&] { return QApplication::activeWindow() == hostWindow; }, 5000);
    }
}

} // namespace
