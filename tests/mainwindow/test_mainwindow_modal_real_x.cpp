// Windows the program waits on, on a real X server (Xvfb, xcb): each carries
// WM_TRANSIENT_FOR naming the window that opened it, and that window takes
// no input meanwhile. The folder browser of "开始读入" is shown for real: a
// stop pressed while it waits ends the read at once, and the browser with
// it. With a window manager, "取消" on the notepad's close prompt leaves the
// notepad, text and all, active and in front of the main window.
// Screenshots go to the artifacts.
#include "base/ui/Application.h"
#include "base/ui/Dialogs.h"
#include "base/ui/WinDefs.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "lists/rg_QiaolunLiuLanWenJianGaLei.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "notepad/rg_JiShiBenWenDang.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/mainwindow/RealXWindowTest.h"
#include "tests/support/ModalChecks.h"
#include "tests/support/TimerDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

// Xlib after gtest and Qt, whose names its macros would take.
#include "tests/support/WindowManagerSession.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using mainwindow_test::RealXWindowTest;
namespace fs = std::filesystem;

unsigned long TransientFor(QWidget* window) {
    return wm_session::TransientFor(window->winId());
}

using modal_checks::OpenWindowTitled;

class ModalRealX : public RealXWindowTest {
protected:
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(platform && std::string(platform) == "xcb") << "run through tests/support/run-on-xvfb.sh";
        RealXWindowTest::SetUp();
        folder = base / "照片";
        fs::create_directories(folder);
        std::ofstream(folder / "a.jpg") << "a";
        // The program's own browser answers the folder dialog, as at start-up.
        rg_ui::InstallFolderBrowser(&ShowFolderBrowserFor);
        rg_ui::seams::StopScriptingFileDialogs();
    }
    void TearDown() override {
        rg_ui::InstallFolderBrowser(nullptr);
        RealXWindowTest::TearDown();
    }

    static void Click(rg_QiaolunAnNiu1& button) {
        const std::intptr_t at = MakeLParam(button.GetWidth() / 2, button.GetHeight() / 2);
        button.DisplayPainter.SendMessage(WM_MOUSEMOVE, 0, at);
        button.DisplayPainter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        button.DisplayPainter.SendMessage(WM_LBUTTONUP, 0, at);
    }

    fs::path folder;
};

// "开始读入" in the filter mode: the browser is transient for the main window
// and the main window takes no click meanwhile. A stop that still arrives
// (the button's own messages) closes the browser and ends the read: nothing
// is read, the button reads "开始读入" again, never "停止中".
TEST_F(ModalRealX, TheStartReadBrowserIsTransientAndAStopEndsTheRead) {
    ASSERT_TRUE(ShowMainWindowAndWaitForFirstPaint(false, true));
    reader_test::PrepareForReading(*window);
    QWidget* mainWindow = modal_checks::WindowOf(*window);
    unsigned long transientFor = 0;
    int reaching = -1;
    bool stopped = false;
    bool openAfterStop = false;
    int ticksAfterStop = 0;
    CWString captionAtStop;
    int ticks = 0;
    TimerDriver driver;
    driver.Run([&] {
        QWidget* browser = OpenWindowTitled(QStringLiteral("选择文件夹"));
        if (!stopped) {
            // Mapped with its owner, or (without one) given a few seconds.
            if (!browser || ((transientFor = TransientFor(browser)) == 0 && ++ticks < 300)) {
                return false;
            }
            WaitWithMessagesUntil([] { return false; }, 300);
            Capture("modal_start_read_browser.png");
            reaching = modal_checks::InputReaching(mainWindow, modal_checks::CentreInWindow(window->StartReadButton));
            Click(window->StartReadButton);
            captionAtStop = window->StartReadButton.GetCaption();
            stopped = true;
            return false;
        }
        if (browser && ++ticksAfterStop > 50) {
            // The stop did not close it: confirm a folder, as the user would.
            openAfterStop = true;
            auto* form =
                static_cast<rg_QiaolunLiuLanWenJianGaLei*>(rg_ui::detail::ControlAccess::ControlOfWidget(browser));
            form->PathEdit.SetText(mainwindow_test::PathText(folder));
            form->OnButtonClicked(&form->OkButton);
            return true;
        }
        return browser == nullptr;
    });
    Click(window->StartReadButton);
    driver.timer.SetInterval(0);
    ASSERT_TRUE(stopped) << "the browser never showed";
    EXPECT_EQ(transientFor, static_cast<unsigned long>(mainWindow->winId()));
    EXPECT_EQ(reaching, 0) << "the main window took input under its browser";
    EXPECT_EQ(captionAtStop, u"停止中");
    EXPECT_FALSE(openAfterStop) << "the stop left the browser open";
    EXPECT_EQ(window->StartReadButton.GetCaption(), u"开始读入");
    EXPECT_EQ(window->FileList.GetRowCount(), 0) << "a stopped read listed files";
    EXPECT_EQ(OpenWindowTitled(QStringLiteral("选择文件夹")), nullptr);
    WaitWithMessagesUntil([] { return false; }, 300);
    Capture("modal_start_read_after_stop.png");
}

// The input box and a message box opened from the main window name it as
// their owner on the server, and the main window waits with them.
TEST_F(ModalRealX, InputBoxAndMessageBoxAreTransientForTheMainWindow) {
    ASSERT_TRUE(ShowMainWindowAndWaitForFirstPaint(false, false));
    QWidget* mainWindow = modal_checks::WindowOf(*window);
    mainWindow->activateWindow();
    WaitWithMessagesUntil([&] { return QApplication::activeWindow() == mainWindow; }, 5000);
    const QPoint inside = modal_checks::CentreInWindow(window->FileList);

    unsigned long inputOwner = 0;
    int inputReaching = -1;
    int inputTicks = 0;
    TimerDriver driver;
    driver.Run([&] {
        rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
        QWidget* w = box.HasWindow() ? modal_checks::WindowOf(box) : nullptr;
        if (!w || !w->isVisible() || ((inputOwner = TransientFor(w)) == 0 && ++inputTicks < 300)) {
            return false;
        }
        inputReaching = modal_checks::InputReaching(mainWindow, inside);
        box.DestroyWnd();
        return true;
    });
    ShowInputBox(CWString(u"文字"), CWString(), CWString());
    driver.timer.SetInterval(0);
    EXPECT_EQ(inputOwner, static_cast<unsigned long>(mainWindow->winId()));
    EXPECT_EQ(inputReaching, 0);

    rg_ui::seams::StopScriptingMessageBoxes();
    unsigned long boxOwner = 0;
    int boxReaching = -1;
    int boxTicks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || ((boxOwner = TransientFor(box)) == 0 && ++boxTicks < 150)) {
            return;
        }
        boxReaching = modal_checks::InputReaching(mainWindow, inside);
        box->reject();
    });
    poll.start(20);
    rg_ui::ShowMessageBox(window.get(), CWString(u"信息"), CWString(u"信息:"), MB_OK);
    poll.stop();
    EXPECT_EQ(boxOwner, static_cast<unsigned long>(mainWindow->winId()));
    EXPECT_EQ(boxReaching, 0);
    EXPECT_GT(modal_checks::InputReaching(mainWindow, inside), 0) << "the main window takes input again";
}

// The notepad asks before it closes with unsaved text; "取消", clicked on a
// real box under openbox, keeps it open: the window manager hands the
// activation back to the notepad, not to the main window under it, and the
// notepad stays above the main window.
TEST_F(ModalRealX, CancellingTheNotepadsClosePromptLeavesItActiveInFront) {
    wm_session::Openbox wm;
    ASSERT_TRUE(wm.Start()) << "openbox missing (scripts/packages.txt)";
    ASSERT_TRUE(ShowMainWindowAndWaitForFirstPaint(false, false));
    rg_ui::seams::StopScriptingMessageBoxes();
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = window->GetNotepadWindow();
    ASSERT_NE(notepad, nullptr);
    notepad->Show();
    const fs::path file = base / "笔记.txt";
    std::ofstream(file) << "a";
    notepad->OpenFiles({mainwindow_test::PathText(file)});
    PumpMessages();
    rg_JiShiBenWenDang* document = notepad->CurrentDocument();
    ASSERT_NE(document, nullptr);
    constexpr unsigned SCI_ADDTEXT = 2001;
    constexpr unsigned SCI_DOCUMENTEND = 2318;
    document->Editor.SendEditor(SCI_DOCUMENTEND);
    document->Editor.SendEditor(SCI_ADDTEXT, 1, "x");
    PumpMessages();
    ASSERT_EQ(document->State, kDocumentModified);
    QWidget* mainWindow = modal_checks::WindowOf(*window);
    QWidget* notepadWindow = modal_checks::WindowOf(*notepad);
    const unsigned long notepadId = notepadWindow->winId();
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return wm_session::ActiveWindow() == notepadId; }, 20000))
        << "the window manager never made the notepad active";

    // The box, once the window manager made it active (or, as a user would, once it has been up a few
    // seconds): "取消" clicked through the server, again while the box stays (a click that lands while
    // the window manager still places it is lost). A box no click closes is closed by hand, so the test
    // fails rather than waits for ever.
    unsigned long boxOwner = 0;
    bool clicked = false;
    bool closedByHand = false;
    QElapsedTimer sinceClick;
    QElapsedTimer sinceShown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        if (!sinceShown.isValid()) {
            sinceShown.start();
        }
        if (sinceShown.elapsed() > 60000) {
            closedByHand = true;
            box->reject();
            return;
        }
        if ((clicked && sinceClick.elapsed() < 1000) ||
            (wm_session::ActiveWindow() != box->winId() && sinceShown.elapsed() < 3000)) {
            return;
        }
        boxOwner = TransientFor(box);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("取消")) {
                const QPoint at = button->mapToGlobal(button->rect().center());
                clicked = true;
                sinceClick.start();
                wm_session::Click(at.x(), at.y());
            }
        }
    });
    poll.start(20);
    EXPECT_FALSE(notepad->Close());
    poll.stop();
    ASSERT_TRUE(clicked) << "no box with 取消";
    EXPECT_FALSE(closedByHand) << "no click on 取消 reached the box";
    EXPECT_EQ(boxOwner, notepadId) << "the prompt is not the notepad's";
    // Let the window manager settle the activation after the box went.
    WaitWithMessagesUntil([&] { return wm_session::ActiveWindow() == notepadId; }, 5000);
    WaitWithMessagesUntil([] { return false; }, 300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((fs::path(RG_ARTIFACT_DIR) / "modal_notepad_after_cancel.png").string()));
    EXPECT_EQ(wm_session::ActiveWindow(), notepadId) << "the activation went to window " << wm_session::ActiveWindow()
                                                     << ", the main window is " << mainWindow->winId();
    EXPECT_GT(wm_session::StackingPlace(notepadId), wm_session::StackingPlace(mainWindow->winId()))
        << "the main window came in front of the notepad";
    ASSERT_TRUE(notepad->HasWindow());
    EXPECT_TRUE(notepadWindow->isVisible());
    EXPECT_EQ(notepad->CurrentDocument()->State, kDocumentModified);
    EXPECT_EQ(mainwindow_test::ReadBytes(file), "a");
    // Done: the text goes without a prompt.
    rg_ui::seams::ScriptMessageBoxAnswers({IDNO});
    EXPECT_TRUE(notepad->Close());
}

} // namespace
