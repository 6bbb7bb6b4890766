// The tool windows (statistics, classification, the notepad) and the main
// window under a window manager (openbox on Xvfb): a click on the main
// window while a tool window waits on a dialog brings both forward again; a
// window the user asks for comes forward active; a window that only follows
// the list never takes the activation; a report belongs to the window whose
// run it reports. Screenshots go to the artifacts.
#include "base/MessagePump.h"
#include "base/ui/Dialogs.h"
#include "base/ui/WinDefs.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "lists/rg_QiaolunLiuLanWenJianGaLei.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "notepad/rg_JiShiBenWenDang.h"
#include "tests/mainwindow/ClickControl.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/RealXWindowTest.h"
#include "tests/support/ModalChecks.h"
#include "tests/support/TimerDriver.h"
#include "tests/support/Unprivileged.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>

// Xlib after gtest and Qt, whose names its macros would take.
#include "tests/support/WindowManagerSession.h"
#include "tests/support/Xdotool.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using mainwindow_test::PathText;
using mainwindow_test::RealXWindowTest;
namespace fs = std::filesystem;

unsigned long Id(QWidget* window) {
    return static_cast<unsigned long>(window->winId());
}

class ToolWindowsRealX : public RealXWindowTest {
protected:
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(platform && std::string(platform) == "xcb") << "run through tests/support/run-on-xvfb.sh";
        RealXWindowTest::SetUp();
        ASSERT_TRUE(wm.Start()) << "openbox missing (scripts/packages.txt)";
        // The program's own browser answers the folder dialog, as at start-up.
        rg_ui::InstallFolderBrowser(&ShowFolderBrowserFor);
        rg_ui::seams::StopScriptingFileDialogs();
        ASSERT_TRUE(ShowMainWindowAndWaitForFirstPaint(false, false));
        mainWindow = modal_checks::WindowOf(*window);
        ASSERT_TRUE(WaitUntilActive(mainWindow)) << "the window manager never made the main window active";
    }
    void TearDown() override {
        rg_ui::InstallFolderBrowser(nullptr);
        RealXWindowTest::TearDown();
    }

    static bool WaitUntilActive(QWidget* w, int milliseconds = 20000) {
        return WaitWithMessagesUntil([&] { return wm_session::ActiveWindow() == Id(w); }, milliseconds);
    }
    // Lets the window manager act on what it was just asked.
    static void Settle() {
        WaitWithMessagesUntil([] { return false; }, 400);
    }

    // The whole screen, written to the artifacts folder.
    static void CaptureScreen(const std::string& name) {
        fs::create_directories(RG_ARTIFACT_DIR);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromStdString((fs::path(RG_ARTIFACT_DIR) / name).string()));
    }

    // Files in base/d, each listed as a row of the main list.
    std::vector<CWString> ListFiles(const std::vector<std::string>& names) {
        std::vector<CWString> paths;
        fs::create_directories(base / "d");
        for (const std::string& name : names) {
            std::ofstream(base / "d" / name) << name;
            window->FileList.AddRow(NativeToPath(name), -1, 0, u"", u"", u"", PathText(base / "d").View());
            paths.push_back(PathText(base / "d" / name));
        }
        return paths;
    }

    // The notepad, made the way "阅读" makes it, showing `file`, and active.
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* OpenNotepad(const CWString& file) {
        rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window->GetNotepadWindow();
        notepad->OpenFiles({file});
        PumpMessages();
        return notepad;
    }

    wm_session::Openbox wm;
    QWidget* mainWindow = nullptr;
};

// 文件统计 → 选择: a click on the main window beside the statistics window and
// its browser leaves both above the main window, and the browser is still
// the window the user is in.
TEST_F(ToolWindowsRealX, AClickOnTheMainWindowLeavesTheStatisticsBrowserAboveIt) {
    window->OnToolButton(&window->Banner, 0);
    rg_WenJianTongJiChuangKouLei& statistics = window->StatisticsWindow;
    ASSERT_TRUE(statistics.HasWindow());
    QWidget* statisticsWindow = modal_checks::WindowOf(statistics);
    ASSERT_TRUE(WaitUntilActive(statisticsWindow)) << "the statistics window never became active";

    bool clicked = false;
    bool done = false;
    int settleTicks = 0;
    long browserPlace = -1, statisticsPlace = -1, mainPlace = -1;
    unsigned long activeAfter = 0, browserId = 0;
    TimerDriver driver;
    driver.Run([&] {
        QWidget* browser = modal_checks::OpenWindowTitled(QStringLiteral("选择文件夹"));
        if (!browser) {
            return false;
        }
        if (!clicked) {
            if (wm_session::ActiveWindow() != Id(browser)) {
                return false;
            }
            browserId = Id(browser);
            // A point of the main window that neither of the two covers.
            const QRect inside = mainWindow->geometry().adjusted(30, 30, -30, -30);
            for (const QPoint at : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()}) {
                if (!statisticsWindow->frameGeometry().contains(at) && !browser->frameGeometry().contains(at)) {
                    clicked = true;
                    wm_session::Click(at.x(), at.y());
                    break;
                }
            }
            return !clicked; // no free point: nothing to check
        }
        if (++settleTicks < 40) {
            return false;
        }
        browserPlace = wm_session::StackingPlace(browserId);
        statisticsPlace = wm_session::StackingPlace(Id(statisticsWindow));
        mainPlace = wm_session::StackingPlace(Id(mainWindow));
        activeAfter = wm_session::ActiveWindow();
        CaptureScreen("tool_windows_statistics_browser_after_main_click.png");
        auto* form = static_cast<rg_QiaolunLiuLanWenJianGaLei*>(rg_ui::detail::ControlAccess::ControlOfWidget(browser));
        form->OnButtonClicked(&form->CancelButton);
        done = true;
        return true;
    });
    mainwindow_test::ClickCentre(statistics.ChooseButton);
    driver.timer.SetInterval(0);
    ASSERT_TRUE(clicked) << "the browser never became active, or covered the whole main window";
    ASSERT_TRUE(done);
    EXPECT_GT(browserPlace, mainPlace) << "the main window came over the browser";
    EXPECT_GT(statisticsPlace, mainPlace) << "the main window came over the statistics window";
    EXPECT_EQ(activeAfter, browserId) << "the browser is no longer the active window";
    EXPECT_EQ(modal_checks::OpenWindowTitled(QStringLiteral("选择文件夹")), nullptr);
}

// "阅读" on another file while the main window is active: the notepad comes
// to the front, active, on the new page.
TEST_F(ToolWindowsRealX, ReadBringsTheNotepadForwardActiveOnTheNewPage) {
    const std::vector<CWString> files = ListFiles({"a.txt", "b.txt"});
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = OpenNotepad(files[0]);
    QWidget* notepadWindow = modal_checks::WindowOf(*notepad);
    ASSERT_TRUE(WaitUntilActive(notepadWindow)) << "the new notepad never became active";
    window->Activate();
    ASSERT_TRUE(WaitUntilActive(mainWindow)) << "the main window never became active again";

    window->FileList.SelectedRows.Items() = {1};
    mainwindow_test::ClickCentre(window->ReadButton);
    EXPECT_TRUE(WaitUntilActive(notepadWindow, 5000))
        << "the active window is " << wm_session::ActiveWindow() << ", the notepad " << Id(notepadWindow);
    Settle();
    CaptureScreen("tool_windows_notepad_after_read.png");
    EXPECT_GT(wm_session::StackingPlace(Id(notepadWindow)), wm_session::StackingPlace(Id(mainWindow)));
    ASSERT_NE(notepad->CurrentDocument(), nullptr);
    EXPECT_EQ(notepad->CurrentDocument()->Path, files[1]);
    EXPECT_TRUE(window->GetCaption().Contains(u"阅读成功了 1 个"));
}

// While the notepad is open (or minimised), a click on a row opens that file
// in it; the activation stays with the main window and the focus in the list,
// and a minimised notepad stays minimised.
TEST_F(ToolWindowsRealX, AClickOnARowLeavesTheActivationAndFocusInTheList) {
    const std::vector<CWString> files = ListFiles({"a.txt", "b.txt", "c.txt"});
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = OpenNotepad(files[0]);
    QWidget* notepadWindow = modal_checks::WindowOf(*notepad);
    ASSERT_TRUE(WaitUntilActive(notepadWindow));
    // Beside the list, so a click on a row reaches the list.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    notepad->SetPlacement({screen.right() - 500, screen.bottom() - 400, 480, 360, kShowNormal});
    PumpMessages();

    struct Case {
        const char* name;
        bool minimised;
        int row;
        int button; // 1 left, 3 right
    };
    for (const Case& c : {Case{"open", false, 1, 1}, Case{"minimised", true, 2, 1}, Case{"right press", false, 0, 3}}) {
        SCOPED_TRACE(c.name);
        if (c.minimised) {
            notepad->Minimize();
            ASSERT_TRUE(WaitWithMessagesUntil([&] { return notepad->GetShowState() == kShowMinimized; }, 5000));
        }
        window->Activate();
        ASSERT_TRUE(WaitUntilActive(mainWindow));
        window->FileList.SetFocus();
        PumpMessages();

        rg_painter& rows = window->FileList.RowsEventSurface;
        int x = 40, y = window->FileList.RowPitch() * c.row + window->FileList.RowPitch() / 2;
        rows.ClientToScreen(x, y);
        wm_session::Click(x, y, c.button);
        EXPECT_TRUE(WaitWithMessagesUntil(
            [&] { return notepad->CurrentDocument() && notepad->CurrentDocument()->Path == files[c.row]; }, 5000))
            << "the notepad did not follow the row";
        Settle();
        if (!c.minimised) {
            CaptureScreen(std::string("tool_windows_row_click_") + (c.button == 1 ? "left" : "right") + ".png");
        }
        EXPECT_EQ(wm_session::ActiveWindow(), Id(mainWindow)) << "the notepad is " << Id(notepadWindow);
        EXPECT_TRUE(window->FileList.RowsEventSurface.HasFocus()) << "the list lost the focus";
        EXPECT_EQ(notepad->GetShowState(), c.minimised ? kShowMinimized : kShowNormal);
        if (c.minimised) {
            notepad->Restore();
            WaitWithMessagesUntil([&] { return notepad->GetShowState() == kShowNormal; }, 5000);
        }
    }
}

// A click on the row of a file the notepad cannot open (unreadable, as an
// ordinary user): the notepad says it on its page and status bar, no box
// comes up, and the activation and the focus stay with the list.
TEST_F(ToolWindowsRealX, AClickOnTheRowOfAnUnreadableFileLeavesTheActivationInTheList) {
    const std::vector<CWString> files = ListFiles({"a.txt", "locked.txt"});
    fs::permissions(base, fs::perms::all);
    fs::permissions(base / "d", fs::perms::all);
    fs::permissions(base / "d" / "locked.txt", fs::perms::none);
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = OpenNotepad(files[0]);
    QWidget* notepadWindow = modal_checks::WindowOf(*notepad);
    ASSERT_TRUE(WaitUntilActive(notepadWindow));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    notepad->SetPlacement({screen.right() - 500, screen.bottom() - 400, 480, 360, kShowNormal});
    window->Activate();
    ASSERT_TRUE(WaitUntilActive(mainWindow));
    window->FileList.SetFocus();
    PumpMessages();

    // A box that comes up is noted and closed, so the test goes on.
    rg_ui::seams::StopScriptingMessageBoxes();
    QString boxText;
    TimerDriver driver;
    driver.Run([&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            box->reject();
        }
        return false;
    });
    bool followed = false;
    {
        Unprivileged nobody; // root reads any file
        rg_painter& rows = window->FileList.RowsEventSurface;
        int x = 40, y = window->FileList.RowPitch() + window->FileList.RowPitch() / 2;
        rows.ClientToScreen(x, y);
        wm_session::Click(x, y);
        followed = WaitWithMessagesUntil(
            [&] { return notepad->CurrentDocument() && notepad->CurrentDocument()->Path == files[1]; }, 5000);
        Settle();
    }
    driver.timer.SetInterval(0);
    CaptureScreen("tool_windows_row_click_unreadable.png");
    ASSERT_TRUE(followed) << "the notepad did not follow the row";
    EXPECT_TRUE(boxText.isEmpty()) << "a box came up: " << boxText.toStdString();
    EXPECT_EQ(wm_session::ActiveWindow(), Id(mainWindow)) << "the notepad is " << Id(notepadWindow);
    EXPECT_TRUE(window->FileList.RowsEventSurface.HasFocus()) << "the list lost the focus";
    EXPECT_TRUE(notepad->StatusBar.GetPartText(6).StartsWith(u"读入文件失败（没有权限）"))
        << notepad->StatusBar.GetPartText(6).ToUtf8();
    EXPECT_TRUE(window->GetCaption().Contains(u"（失败 1 个：locked.txt：没有权限）")) << window->GetCaption().ToUtf8();
    fs::permissions(base / "d" / "locked.txt", fs::perms::owner_all);
}

// The notepad made by "阅读": its main menu opened from "≡" and closed with
// Esc, then a key typed: the key goes into the page.
TEST_F(ToolWindowsRealX, AKeyAfterTheNotepadsMenuClosedWithEscReachesThePage) {
    const std::vector<CWString> files = ListFiles({"a.txt"});
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = OpenNotepad(files[0]);
    QWidget* notepadWindow = modal_checks::WindowOf(*notepad);
    ASSERT_TRUE(WaitUntilActive(notepadWindow));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return notepad->CurrentEditor()->HasFocus(); }, 5000));
    const auto xdotool = [](const QStringList& arguments) { test_support::RunXdotool(arguments); };
    bool shown = false;
    TimerDriver driver;
    driver.Run([&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !popup->isVisible()) {
            return false;
        }
        shown = true;
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        return true;
    });
    int x = notepad->MenuButton.GetWidth() / 2, y = notepad->MenuButton.GetHeight() / 2;
    notepad->MenuButton.ClientToScreen(x, y);
    wm_session::Click(x, y);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return shown && !QApplication::activePopupWidget(); }, 5000))
        << "the menu never showed";
    Settle();
    xdotool({QStringLiteral("type"), QStringLiteral("q")});
    EXPECT_TRUE(WaitWithMessagesUntil(
        [&] { return notepad->CurrentEditor()->GetText().ToUtf8().find('q') != std::string::npos; }, 5000))
        << "the key did not reach the page, the focus is in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no widget");
}

// A classification whose run has failures: the failure summary and then the
// report are the classification window's, which stays above the main window.
TEST_F(ToolWindowsRealX, TheClassificationsReportsAreItsOwnWithFailures) {
    const std::vector<CWString> files = ListFiles({"a.txt"});
    // Listed, but gone from the disk: its row fails.
    window->FileList.AddRow(CWString(u"gone.txt"), -1, 0, u"", u"", u"", PathText(base / "d").View());
    window->OnToolButton(&window->Banner, 1);
    rg_WenJianGuiLeiChuangKouLei& classify = window->ClassifyWindow;
    ASSERT_TRUE(classify.HasWindow());
    QWidget* classifyWindow = modal_checks::WindowOf(classify);
    ASSERT_TRUE(WaitUntilActive(classifyWindow));
    classify.UseFolderCheck.Checked = 0;
    classify.TemplateCombo.SelectByText(PathText(base / "out") + u"/[文件名]");
    classify.BatchSizeCombo.SelectByText(CWString(u"100"));
    classify.SimulateCheck.Checked = 0;
    rg_ui::seams::StopScriptingMessageBoxes();

    unsigned long summaryOwner = 0, reportOwner = 0;
    bool clicked = false;
    int ticks = 0, reportTicks = 0;
    TimerDriver driver;
    driver.Run([&] {
        rg_QiaolunShuRuKuangLei& report = GetProgramInputBox();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (++ticks > 3000) {
            // Given up (the test fails below): nothing is left waiting.
            if (box) {
                box->reject();
            }
            if (report.HasWindow()) {
                report.DestroyWnd();
            }
            return !box && !report.HasWindow();
        }
        if (report.HasWindow() && modal_checks::WindowOf(report)->isVisible()) {
            // Mapped with its owner, or (without one) given a few seconds.
            QWidget* w = modal_checks::WindowOf(report);
            if ((reportOwner = wm_session::TransientFor(Id(w))) == 0 && ++reportTicks < 300) {
                return false;
            }
            report.DestroyWnd();
            return true;
        }
        if (clicked || !box || !box->isVisible() || wm_session::ActiveWindow() != Id(box)) {
            return false;
        }
        summaryOwner = wm_session::TransientFor(Id(box));
        // "确定", clicked through the server as the user would.
        const QPoint at = box->buttons().front()->mapToGlobal(box->buttons().front()->rect().center());
        clicked = true;
        wm_session::Click(at.x(), at.y());
        return false;
    });
    mainwindow_test::ClickCentre(classify.MoveRunButton);
    driver.timer.SetInterval(0);
    ASSERT_TRUE(clicked) << "no failure summary";
    EXPECT_EQ(summaryOwner, Id(classifyWindow)) << "the main window is " << Id(mainWindow);
    EXPECT_EQ(reportOwner, Id(classifyWindow)) << "the main window is " << Id(mainWindow);
    Settle();
    EXPECT_GT(wm_session::StackingPlace(Id(classifyWindow)), wm_session::StackingPlace(Id(mainWindow)));
    EXPECT_TRUE(fs::exists(base / "out" / "a.txt"));
}

} // namespace
