// The keyboard's walk through a panel of owner-drawn controls: Tab and
// Shift+Tab, pressed through the window, move the focus from control to
// control, and only the control that holds it shows the dotted focus mark.
// A screenshot of each step goes to the artifacts.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/WindowGeometrySource.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/IconResources.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunLuJingKuang.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Milliseconds to wait for the controls' first painting before the test fails.
constexpr int kDeadlineMs = 5000;

// A form of fixed size 420 by 260. That is enough for the five controls stacked at the left, the
// lowest of which ends at y 224.
class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 420; }
    int DesignedHeight() const override { return 260; }
};

// How many pixels of `control`'s window differ from `before`.
int ChangedPixels(const CWinControl& control, const rg_WeiTuDuiXiangLei& before) {
    const rg_WeiTuDuiXiangLei now = rg_ui::GrabWindowImage(control);
    int count = 0;
    // Only the area both images share is compared, so a window whose size changed never reads past
    // either image.
    for (int y = 0; y < std::min(now.GetHeight(), before.GetHeight()); ++y) {
        for (int x = 0; x < std::min(now.GetWidth(), before.GetWidth()); ++x) {
            count += now.GetPixelColour(x, y) != before.GetPixelColour(x, y) ? 1 : 0;
        }
    }
    return count;
}

class FocusMarkTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the six X's in place, so pattern then holds the name of the folder it
        // created. Each test gets its own program folder.
        char pattern[] = "/tmp/rg_focus_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        SetProgramFolderForTests(CWString::FromUtf8(folder));
        RegisterIconResources();
        rg_ui::InstallWindowGeometrySource();
        // The cursor is reported far outside every window, so no control shows a hover state that
        // would change its pixels alongside the focus mark.
        rg_ui::SetCursorPositionForTests([] { return rg_ui::CursorPosition{-100, -100}; });
        // Tab is down while its press moves the focus.
        rg_ui::SetKeyStateForTests([this](int key) { return key == VK_TAB ? tabDown : 0; });
        // The form is shown before the test creates its controls on it.
        ASSERT_TRUE(panel.CreateForm());
        panel.Show();
    }
    void TearDown() override {
        // Both hooks are cleared before the fixture goes away, since the key-state lambda captures
        // this fixture.
        rg_ui::SetCursorPositionForTests({});
        rg_ui::SetKeyStateForTests({});
        panel.DestroyWnd();
        SetProgramFolderForTests(CWString());
        std::filesystem::remove_all(folder);
    }

    void SaveShot(const std::string& name) {
        const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(panel);
        const std::filesystem::path dir = RG_ARTIFACT_DIR;
        std::filesystem::create_directories(dir);
        // The image is written as PNG bytes in binary mode, so no newline translation alters the
        // file.
        const std::vector<std::uint8_t> png = image.ToPng();
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    std::string folder;
    Panel panel;
    int tabDown = 0;
};

TEST_F(FocusMarkTest, TabMovesTheMarkFromControlToControl) {
    rg_QiaolunAnNiu1 first;
    rg_QiaolunXuanZhongKuang1 check;
    rg_QiaolunZuGeKuang1 combo;
    rg_QiaolunLuJingKuang path;
    rg_QiaolunAnNiu1 last;
    first.SetCaption(u"第一个");
    check.SetCaption(u"勾选");
    last.SetCaption(u"最后");
    combo.SetItemsText(u"甲\r\n乙\r\n丙");
    ASSERT_TRUE(first.Create(&panel, 10, 10, 120, 34));
    ASSERT_TRUE(check.Create(&panel, 10, 54, 150, 26));
    ASSERT_TRUE(combo.Create(&panel, 10, 94, 200, 30));
    ASSERT_TRUE(path.Create(&panel, 10, 140, 380, 30));
    ASSERT_TRUE(last.Create(&panel, 10, 190, 120, 34));
    path.SetPath(u"/home/用户/文档");
    // The unfocused images below are only grabbed once the buttons and the check box report Ready
    // and the combo reports Shown.
    ASSERT_TRUE(
        WaitWithMessagesUntil([&] { return first.Ready && check.Ready && last.Ready && combo.Shown; }, kDeadlineMs));

    struct Mark {
        const char* name;
        const CWinControl* control;
        rg_WeiTuDuiXiangLei unfocused;
    };
    std::vector<Mark> marks;
    // Each control's image is grabbed before any focus has been given. These images are the
    // baselines that marked() compares against.
    for (const auto& [name, control] : std::vector<std::pair<const char*, const CWinControl*>>{
             {"first", &first}, {"check", &check}, {"combo", &combo}, {"path", &path}, {"last", &last}}) {
        marks.push_back({name, control, rg_ui::GrabWindowImage(*control)});
    }
    // A dotted frame changes a few dozen pixels at least; nothing else here
    // changes with the focus.
    const auto marked = [&] {
        std::vector<std::string> names;
        for (const Mark& m : marks) {
            if (ChangedPixels(*m.control, m.unfocused) > 20) {
                names.push_back(m.name);
            }
        }
        return names;
    };

    QWidget* window = rg_ui::detail::ControlAccess::Widget(panel);
    ASSERT_NE(window, nullptr);
    // The panel's window is activated, so it can hold the keyboard focus the steps below move.
    window->activateWindow();
    // Focus that a click or the program gives shows no mark.
    for (rg_painter* surface : {&combo.FacePainter, &last.DisplayPainter}) {
        // The focus is given by the program here. Each surface must then hold the focus while no
        // control counts as marked, so the mark depends on how the focus arrived.
        surface->SetFocus();
        PumpMessages();
        ASSERT_TRUE(surface->HasFocus());
        EXPECT_EQ(marked(), std::vector<std::string>{});
    }

    struct Step {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        const char* marked;
    };
    // The focus ends the loop above on last, so the first Tab wraps round to first, and four more
    // reach last. Two Shift+Tabs then walk back through path to combo.
    const Step steps[] = {
        {"tab_0", Qt::NoModifier, "first"},          {"tab_1", Qt::NoModifier, "check"},
        {"tab_2", Qt::NoModifier, "combo"},          {"tab_3", Qt::NoModifier, "path"},
        {"tab_4", Qt::NoModifier, "last"},           {"shift_tab_1", Qt::ShiftModifier, "path"},
        {"shift_tab_2", Qt::ShiftModifier, "combo"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // tabDown is 1 only around the click, so the key-state hook reports Tab down while the
            // press moves the focus and up afterwards.
            tabDown = 1;
            // Shift+Tab is sent as Key_Backtab with the Shift modifier, as Qt delivers it. Each
            // click goes to whichever widget holds the focus at that moment.
            QTest::keyClick(focus, step.modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, step.modifiers);
            tabDown = 0;
        }
        PumpMessages();
        EXPECT_EQ(marked(), std::vector<std::string>{step.marked});
        // For the first step the file is focus_mark_tab_0.png in the artifact folder.
        SaveShot(std::string("focus_mark_") + step.name + ".png");
    }
}

} // namespace
