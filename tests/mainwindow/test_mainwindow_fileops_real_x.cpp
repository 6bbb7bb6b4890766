// The file operations on a real X server (Xvfb, xcb), driven by mouse clicks
// on the window's buttons: deleting two listed files to the (temporary)
// trash through "删除" and its confirmation box, and the name-conflict panel
// of "移动到", read back from the server as a screenshot artifact with a
// few pixels checked; while that panel waits, the rest of the window takes
// no click or key; "全选" on an empty list and every list act after it
// acting on nothing; a Ctrl+click the window takes after Ctrl is up again
// still adding its row; and the failure summary a delete ends with when the
// trash refuses; and how often the title the window manager draws changes
// during a long copy. Run through tests/support/run-on-xvfb.sh.
#include "base/Clock.h"
#include "base/FileManager.h"
#include "base/ProgressReporter.h"
#include "base/ui/ScreenCapture.h"
#include "base/ui/Shell.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/TextMeasure.h"
#include "tests/mainwindow/ClickControl.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/RealXWindowTest.h"
#include "tests/support/ModalChecks.h"
#include "tests/support/PrintTo.h"
#include "tests/support/WindowManagerSession.h"
#include "tests/support/Xdotool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using mainwindow_test::RealXWindowTest;

// What the file manager was asked to show.
std::vector<std::vector<CWString>>& ShownItems() {
    static std::vector<std::vector<CWString>> shown;
    return shown;
}
bool RecordShownItems(const std::vector<CWString>& paths) {
    ShownItems().push_back(paths);
    return true;
}
using rg_ui::detail::ControlAccess;
namespace fs = std::filesystem;

class FileOpsRealX : public RealXWindowTest {
protected:
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(platform && std::string(platform) == "xcb") << "run through tests/support/run-on-xvfb.sh";
        RealXWindowTest::SetUp();
        files = base / "files";
        fs::create_directories(files);
    }
    void TearDown() override {
        if (window) {
            window->Close();
        }
        RealXWindowTest::TearDown();
    }

    [[nodiscard]] testing::AssertionResult ShowAndWaitForFirstPaint() {
        return ShowMainWindowAndWaitForFirstPaint(false, false);
    }

    void MakeFile(const std::string& name, const std::string& bytes) {
        fs::create_directories((files / name).parent_path());
        std::ofstream(files / name, std::ios::binary) << bytes;
    }
    void AddRow(const std::string& folder, const std::string& name) {
        window->FileList.AddRow(NativeToPath(name), -1, 0, u"", u"", u"",
                                mainwindow_test::PathText(files / folder).View());
    }
    static void Click(CWinControl& control) { mainwindow_test::ClickCentre(control); }
    // Runs `step` every 20 ms from whichever loop runs (the handlers' nested
    // ones included) until it returns true or 20 s passed; stops with the test.
    class Poller {
    public:
        explicit Poller(std::function<bool()> step) {
            const std::int64_t deadline = QDateTime::currentMSecsSinceEpoch() + 20000;
            m_timer.setInterval(20);
            QObject::connect(&m_timer, &QTimer::timeout, [this, step, deadline] {
                if (step()) {
                    Done = true;
                }
                if (Done || QDateTime::currentMSecsSinceEpoch() > deadline) {
                    m_timer.stop();
                }
            });
            m_timer.start();
        }
        bool Done = false;

    private:
        QTimer m_timer;
    };

    fs::path files;
};

TEST_F(FileOpsRealX, DeleteTwoListedFilesThroughTheButtonsToTheTrash) {
    rg_ui::seams::StopScriptingMessageBoxes(); // a real box, answered by a click
    ASSERT_TRUE(ShowAndWaitForFirstPaint());
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        MakeFile(std::string("d/") + name, name);
        AddRow("d", name);
    }
    window->FileList.SelectedRows.Items() = {2, 0};
    CWString question;
    Poller answer([&question] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return false;
        }
        question = NativeToPath(box->text().toStdString());
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        return true;
    });
    Click(window->DeleteButton);
    EXPECT_TRUE(answer.Done);
    EXPECT_EQ(question, CWString(u"你确定要删除选择的 2 个文件到回收站吗？"));
    const fs::path trash = home / ".local/share/Trash";
    EXPECT_EQ(mainwindow_test::ReadBytes(trash / "files/a.txt"), "a.txt");
    EXPECT_EQ(mainwindow_test::ReadBytes(trash / "files/c.txt"), "c.txt");
    EXPECT_TRUE(fs::exists(trash / "info/a.txt.trashinfo"));
    EXPECT_TRUE(fs::exists(files / "d/b.txt"));
    EXPECT_FALSE(fs::exists(files / "d/a.txt"));
    EXPECT_FALSE(fs::exists(files / "d/c.txt"));
    ASSERT_EQ(window->FileList.GetRowCount(), 1);
    EXPECT_EQ(window->FileList.GetCellText(0, 0), CWString(u"b.txt"));
    EXPECT_EQ(window->DeleteButton.GetCaption(), CWString(u"删除"));
}

TEST_F(FileOpsRealX, ConflictPanelOfAMoveIsShownAndAnsweredByItsButtons) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint());
    MakeFile("src/a.txt", "new");
    MakeFile("dst/a.txt", "old");
    AddRow("src", "a.txt");
    window->FileList.SelectedRows.Items() = {0};
    rg_ui::seams::ScriptFileDialogAnswers({{mainwindow_test::PathText(files / "dst")}});
    int shownPolls = 0;
    rg_WeiTuDuiXiangLei image;
    Poller answer([&] {
        if (!window->ConflictPanel.IsVisible()) {
            return false;
        }
        // Let the panel's first frame reach the server before reading it back.
        if (++shownPolls < 10) {
            return false;
        }
        image = Capture("fileops_conflict_panel.png");
        Click(window->SkipButton);
        return true;
    });
    Click(window->MoveToButton);
    ASSERT_TRUE(answer.Done);
    ASSERT_GT(image.GetWidth(), 0);
    // The panel's heading strip, its white face and "跳过" in the theme colour.
    EXPECT_EQ(At(image, window->ConflictTitleLabel, 3, 3), 0xC06000u);
    EXPECT_EQ(
        At(image, window->ConflictPanel, window->ConflictPanel.GetWidth() - 4, window->ConflictPanel.GetHeight() - 4),
        0xFFFFFFu);
    EXPECT_EQ(At(image, window->SkipButton, 3, window->SkipButton.GetHeight() / 2), window->SkipButton.NormalFill);
    // The source folder is cut only when its whole line would not fit the label, and the line drawn fits.
    const CWString source = window->SourceLabel.GetText();
    const int tail = source.Find(u"  3 B  ");
    ASSERT_GT(tail, 0) << source.ToUtf8();
    const CWString whole = u"【来源文件夹】" + mainwindow_test::PathText(files / "src") + source.Mid(tail);
    if (source.Contains(u"…")) {
        EXPECT_GT(window->SourceLabel.GetTextWidth(whole) + ScaleByDpi(4), window->SourceLabel.GetClientWidth())
            << source.ToUtf8();
    } else {
        EXPECT_EQ(source, whole);
    }
    EXPECT_LE(window->SourceLabel.GetTextWidth(source), window->SourceLabel.GetClientWidth()) << source.ToUtf8();
    // "跳过": nothing moved, the panel hidden again.
    EXPECT_EQ(mainwindow_test::ReadBytes(files / "dst/a.txt"), "old");
    EXPECT_EQ(mainwindow_test::ReadBytes(files / "src/a.txt"), "new");
    EXPECT_FALSE(window->ConflictPanel.IsVisible());
    EXPECT_EQ(window->MoveToButton.GetCaption(), CWString(u"移动到"));
}

// While the conflict panel waits for an answer, the rest of the main window
// waits with it, as a dialog's owner would: a click on "全选" or "读入",
// a wheel turn over the list and a key, each arriving through the window
// system, reach nothing outside the panel and change nothing. Once "跳过"
// answers it, the window takes input again.
TEST_F(FileOpsRealX, ConflictPanelHoldsTheRestOfTheWindowUntilAnswered) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint());
    MakeFile("src/a.txt", "new");
    MakeFile("src/b.txt", "b");
    MakeFile("dst/a.txt", "old");
    AddRow("src", "a.txt");
    AddRow("src", "b.txt");
    window->FileList.SelectedRows.Items() = {0};
    rg_ui::seams::ScriptFileDialogAnswers({{mainwindow_test::PathText(files / "dst")}});
    QWidget* mainWindow = modal_checks::WindowOf(*window);
    QWidget* panel = ControlAccess::Widget(window->ConflictPanel);
    QWindow* handle = mainWindow->windowHandle();
    mainWindow->activateWindow();
    WaitWithMessagesUntil([&] { return QApplication::activeWindow() == mainWindow; }, 5000);
    const auto click = [&](CWinControl& control) {
        const QPoint at = modal_checks::CentreInWindow(control);
        QTest::mouseMove(handle, at);
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
    };
    struct Case {
        const char* what;
        std::function<void()> send;
    };
    const Case cases[] = {
        {"click on 全选", [&] { click(window->SelectAllButton); }},
        {"click on 读入", [&] { click(window->PathReadButton); }},
        {"wheel over the list",
         [&] {
             // Over the first row: the panel covers the list's middle.
             const QPoint at = modal_checks::CentreInWindow(window->FileList) -
                               QPoint(0, window->FileList.GetHeight() / 2 - ScaleByDpi(60));
             QWheelEvent wheel(at, mainWindow->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(mainWindow->childAt(at) ? mainWindow->childAt(at) : mainWindow, &wheel);
         }},
        {"key A", [&] { QTest::keyClick(handle, Qt::Key_A); }},
        {"key Return", [&] { QTest::keyClick(handle, Qt::Key_Return); }},
    };
    std::vector<int> reached;
    std::vector<std::int32_t> selectedWhileOpen;
    CWString readCaptionWhileOpen;
    int shownPolls = 0;
    // Made before the panel's own gate, which runs first and lets through only what it must.
    modal_checks::InputCounter outside(mainWindow, panel);
    Poller answer([&] {
        if (!window->ConflictPanel.IsVisible() || ++shownPolls < 10) {
            return false;
        }
        for (const Case& c : cases) {
            const int before = outside.count;
            c.send();
            QCoreApplication::processEvents();
            reached.push_back(outside.count - before);
        }
        selectedWhileOpen = window->FileList.SelectedRows.Items();
        readCaptionWhileOpen = window->PathReadButton.GetCaption();
        Capture("fileops_conflict_panel_holds_window.png");
        Click(window->SkipButton);
        return true;
    });
    Click(window->MoveToButton);
    ASSERT_TRUE(answer.Done);
    ASSERT_EQ(reached.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(reached[i], 0) << cases[i].what << " reached the window under the conflict panel";
    }
    EXPECT_EQ(selectedWhileOpen, std::vector<std::int32_t>{0}) << "全选 acted under the panel";
    EXPECT_EQ(readCaptionWhileOpen, CWString(u"读入")) << "a read started under the panel";
    EXPECT_EQ(mainwindow_test::ReadBytes(files / "dst/a.txt"), "old");
    EXPECT_FALSE(window->ConflictPanel.IsVisible());

    // Answered: a click on "全选" and a key reach the window again.
    const int before = outside.count;
    click(window->SelectAllButton);
    QTest::keyClick(handle, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_GE(outside.count - before, 2);
    EXPECT_EQ(window->FileList.SelectedRows.Items(), (std::vector<std::int32_t>{0, 1}));
}

// "全选" on a list that holds no row selects nothing, and each list act then
// pressed on the window acts on nothing: no program or file manager is asked
// to open "/", nothing reaches the clipboard, no folder is asked for, no
// success is counted; each says its notice of no selection instead.
TEST_F(FileOpsRealX, SelectAllOnAnEmptyListLeavesEveryActNothingToActOn) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint());
    ASSERT_EQ(window->FileList.GetRowCount(), 0);
    SetShowItemsHandlerForTests(RecordShownItems);
    ShownItems().clear();
    rg_ui::seams::TakeRecordedMessageBoxes();
    rg_ui::seams::TakeRecordedFileDialogs();
    rg_ui::seams::TakeRecordedOpenerCalls();
    const CWString clipboard(u"剪贴板上原有的文字");
    rg_ui::SetClipboardText(clipboard);
    Click(window->SelectAllButton);
    PumpMessages();
    EXPECT_TRUE(window->FileList.SelectedRows.Items().empty()) << "rows that do not exist were selected";
    struct Case {
        rg_QiaolunAnNiu1* button;
        Qt::MouseButton mouse;
        const char16_t* notice;
    };
    const Case cases[] = {
        {&window->OpenButton, Qt::LeftButton, u"请选择要打开的文件列表"},
        {&window->LocateButton, Qt::LeftButton, u"请选择要定位的文件列表"},
        {&window->ReadButton, Qt::LeftButton, u"请选择要阅读的文件列表"},
        {&window->CopyNamesButton, Qt::LeftButton, u"请选择要复制名称的文件列表"},
        {&window->CopyPathsButton, Qt::LeftButton, u"请选择要复制路径的文件列表"},
        {&window->ExportButton, Qt::LeftButton, u"请选择要导出的文件列表"},
        {&window->DeleteButton, Qt::LeftButton, u"请选择要删除的文件列表"},
        // A right click on "删除" deletes without the trash.
        {&window->DeleteButton, Qt::RightButton, u"请选择要删除的文件列表"},
        {&window->MoveToButton, Qt::LeftButton, u"请选择要移动的文件列表"},
        {&window->CopyToButton, Qt::LeftButton, u"请选择要复制的文件列表"},
    };
    for (const Case& c : cases) {
        const CWString caption = c.button->GetCaption();
        SCOPED_TRACE(caption.ToUtf8() + (c.mouse == Qt::RightButton ? " (right click)" : ""));
        mainwindow_test::ClickCentre(*c.button, c.mouse);
        PumpMessages();
        const std::vector<rg_ui::seams::RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.empty() ? CWString() : boxes[0].Text, CWString(c.notice));
        EXPECT_TRUE(rg_ui::seams::TakeRecordedOpenerCalls().empty());
        EXPECT_TRUE(ShownItems().empty());
        EXPECT_TRUE(rg_ui::seams::TakeRecordedFileDialogs().empty());
        EXPECT_EQ(rg_ui::GetClipboardText(), clipboard);
        EXPECT_FALSE(window->GetCaption().Contains(u"成功了")) << window->GetCaption().ToUtf8();
        EXPECT_EQ(c.button->GetCaption(), caption);
    }
    EXPECT_FALSE(fs::exists(program / "导出")) << "an export was written";
    EXPECT_EQ(window->NotepadWindow, nullptr) << "the notepad was opened";
    SetShowItemsHandlerForTests(nullptr);
}

// Ctrl+click as xdotool sends it (Ctrl down, press, release, Ctrl up) while
// the window is busy: the window takes the click only after Ctrl is up again,
// and the click still adds its row, since its Ctrl is the click's own.
TEST_F(FileOpsRealX, ACtrlClickTakenAfterCtrlIsUpAddsItsRow) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint());
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        MakeFile(std::string("d/") + name, name);
        AddRow("d", name);
    }
    PumpMessages();
    rg_QiaolunChaoLieKuang1& list = window->FileList;
    QWidget* rows = ControlAccess::Widget(list.RowsEventSurface);
    ASSERT_NE(rows, nullptr);
    const auto rowOnScreen = [&](int row) {
        const QPoint at = rows->mapToGlobal(QPoint(40, row * list.RowPitch() + list.RowPitch() / 2));
        return QStringList{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
    };
    // Waits (bounded) for the selection to leave `from`, and reads it.
    const auto selectionAfter = [&](const std::vector<std::int32_t>& from) {
        const std::int64_t deadline = QDateTime::currentMSecsSinceEpoch() + 20000;
        while (list.SelectedRows.Items() == from && QDateTime::currentMSecsSinceEpoch() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        std::vector<std::int32_t> now = list.SelectedRows.Items();
        std::sort(now.begin(), now.end());
        return now;
    };
    const std::vector<std::int32_t> none = list.SelectedRows.Items();
    test_support::RunXdotool(rowOnScreen(1) << QStringLiteral("click") << QStringLiteral("1"));
    ASSERT_EQ(selectionAfter(none), (std::vector<std::int32_t>{1}));
    // xdotool runs to its end before this thread takes any of its events.
    test_support::RunXdotool(QStringList{QStringLiteral("keydown"), QStringLiteral("ctrl")}
                             << rowOnScreen(3) << QStringLiteral("click") << QStringLiteral("1")
                             << QStringLiteral("keyup") << QStringLiteral("ctrl"));
    EXPECT_EQ(selectionAfter({1}), (std::vector<std::int32_t>{1, 3})) << "the Ctrl of the click was lost";
}

// A delete the trash refuses for every row ends with the failure summary: a
// warning box over the window listing ten files with their reason and how
// many more failed, answered by a click (screenshot: fileops_failure_summary.png).
TEST_F(FileOpsRealX, ADeleteTheTrashRefusesEndsWithItsFailureSummary) {
    rg_ui::seams::StopScriptingMessageBoxes(); // real boxes, answered by clicks
    ASSERT_TRUE(ShowAndWaitForFirstPaint());
    // A plain file where the trash should be: every trash move fails, also for root.
    fs::create_directories(home / ".local/share");
    std::ofstream(home / ".local/share/Trash") << "not a folder";
    for (int i = 1; i <= 12; ++i) {
        const std::string name = std::string("报告-") + (i < 10 ? "0" : "") + std::to_string(i) + ".txt";
        MakeFile("d/" + name, name);
        AddRow("d", name);
    }
    window->FileList.SelectedRows.Items() = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QString summary;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QRect boxArea;
    QColor boxFace;
    rg_WeiTuDuiXiangLei image;
    int shownPolls = 0;
    Poller answer([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return false;
        }
        if (box->text().startsWith(QStringLiteral("你确定要"))) {
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            return false;
        }
        // Let the box's first frame reach the server before reading it back.
        if (++shownPolls < 10) {
            return false;
        }
        summary = box->text();
        icon = box->icon();
        boxFace = box->palette().color(QPalette::Window);
        const QPoint origin = box->mapToGlobal(QPoint(0, 0));
        boxArea = QRect(origin, box->size());
        image = Capture("fileops_failure_summary.png");
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        return true;
    });
    Click(window->DeleteButton);
    ASSERT_TRUE(answer.Done);
    EXPECT_EQ(icon, QMessageBox::Warning);
    const CWString text = NativeToPath(summary.toStdString());
    EXPECT_TRUE(text.StartsWith(u"共 12 个文件，删除成功了 0 个。")) << text.ToUtf8();
    // The first failure's line, whole; or, wider than the box (a deep
    // temporary folder), cut in its middle with the file's name and its
    // reason whole.
    const CWString listed = u"\r\n\r\n失败的文件及原因：\r\n";
    const int from = text.Find(listed.View());
    ASSERT_GE(from, 0) << text.ToUtf8();
    const int start = from + listed.GetLength();
    const CWString first = text.Mid(start, text.Find(u"\r\n", start) - start);
    const CWString reason = u"：无法移到回收站：这个位置没有可用的回收站";
    const CWString whole = mainwindow_test::PathText(files / "d/报告-12.txt") + reason;
    EXPECT_TRUE(first == whole || (first.StartsWith(whole.Left(20).View()) && first.Contains(u"\u2026") &&
                                   first.EndsWith((u"/d/报告-12.txt" + reason).View())))
        << text.ToUtf8();
    EXPECT_TRUE(text.EndsWith(u"\r\n……另有 2 个失败未列出")) << text.ToUtf8();
    EXPECT_EQ(window->FileList.GetRowCount(), 12) << "every failed row stays";
    // The box stands over the window, where the capture shows its face.
    ASSERT_GT(image.GetWidth(), 0);
    const QPoint windowOrigin = ControlAccess::Widget(*window)->mapToGlobal(QPoint(0, 0));
    const QPoint inBox = boxArea.topLeft() - windowOrigin + QPoint(4, boxArea.height() - 4);
    ASSERT_TRUE(inBox.x() >= 0 && inBox.y() >= 0 && inBox.x() < image.GetWidth() && inBox.y() < image.GetHeight())
        << "the box lies outside the window";
    const COLORREF face = static_cast<COLORREF>(boxFace.red() | (boxFace.green() << 8) | (boxFace.blue() << 16));
    EXPECT_EQ(image.GetPixelColour(inBox.x(), inBox.y()), face);
}

// "复制名称" of 100,000 rows: the window's _NET_WM_NAME, which a window
// manager redraws at each change, changes at the reporter's rate (at most one
// change an interval of the run, and the final count), never once per row, as
// the server reports the changes.
TEST_F(FileOpsRealX, CopyingManyNamesChangesTheTitleAtABoundedRate) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint());
    constexpr int kRows = 100000;
    window->FileList.SetAutoRepaint(0);
    std::vector<std::int32_t> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(window->FileList.AddRow(NativeToPath("f" + std::to_string(i) + ".txt"), -1, 0, u"", u"", u"",
                                               mainwindow_test::PathText(files / "d").View()));
    }
    window->FileList.SetAutoRepaint(1);
    window->FileList.SelectedRows.Items() = rows;
    PumpMessages();
    Display* display = wm_session::X();
    ASSERT_NE(display, nullptr);
    const Window id = static_cast<Window>(modal_checks::WindowOf(*window)->winId());
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XSelectInput(display, id, PropertyChangeMask);
    XSync(display, True); // only what comes from now on
    const std::uint64_t started = TickCount64();
    Click(window->CopyNamesButton);
    const std::uint64_t took = TickCount64() - started;
    // The final title reached the server: every change before it is in our queue.
    const std::string final = "共 100000 个文件，复制名称成功了 100000 个。";
    std::string shown;
    WaitWithMessagesUntil(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, id, name, 0, 4096, False, utf8, &type, &format, &count, &after, &data) ==
                    Success &&
                data) {
                shown.assign(reinterpret_cast<const char*>(data), count);
                XFree(data);
            }
            return shown.find(final) != std::string::npos;
        },
        20000);
    ASSERT_NE(shown.find(final), std::string::npos) << shown;
    long long changes = 0;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        changes += event.type == PropertyNotify && event.xproperty.window == id && event.xproperty.atom == name;
    }
    XSelectInput(display, id, NoEventMask);
    EXPECT_GE(changes, 2) << "the first row and the final count";
    EXPECT_LE(static_cast<unsigned long long>(changes), took / kProgressIntervalMs + 2) << "in " << took << " ms";
    EXPECT_EQ(window->CopyNamesButton.GetCaption(), CWString(u"复制名称"));
}

} // namespace
