// The notepad as a user sees it, on a real X server (Xvfb, xcb): two tabs,
// text in the editor and the tab menu open. The screenshot is kept as a
// build artifact and its pixels must show the menu, the heads and the text.
#include "base/Clock.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/rg_HuoHuaDaiMaBianJiKuang.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/support/ImageChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& condition) {
    return WaitWithMessagesUntil(condition, 10000);
}

struct Ink {
    int dark = 0;  // text and lines
    int light = 0; // backgrounds
    std::set<QRgb> colours;
};

Ink InkIn(const QImage& image, const QRect& area) {
    Ink ink;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int grey = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            ink.dark += grey < 100 ? 1 : 0;
            ink.light += grey > 200 ? 1 : 0;
            if (ink.colours.size() < 64) {
                ink.colours.insert(p);
            }
        }
    }
    return ink;
}

// A temporary folder made the program folder; empty when none could be made.
fs::path MakeProgramFolder() {
    char pattern[] = "/tmp/notepad_screen_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return {};
    }
    SetProgramFolderForTests(CWString::FromUtf8(pattern));
    InstallCoreUiHooks();
    return pattern;
}

TEST(NotepadOnScreen, TwoTabsAndTheTabMenuOpen) {
    const fs::path dir = MakeProgramFolder();
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::ScriptMessageBoxAnswers({});

    const fs::path first = dir / "甲.txt";
    const fs::path second = dir / "示例.txt";
    std::ofstream(first, std::ios::binary) << "甲";
    std::ofstream(second, std::ios::binary) << "第一行 1+2=3\r\nSecond line of text\r\n第三行";
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    window.Embedded = 1;
    ASSERT_TRUE(window.CreateForm());
    window.Show();
    window.OpenFiles({CWString::FromUtf8(first.string()), CWString::FromUtf8(second.string())});
    ASSERT_TRUE(WaitFor([&] { return window.IsShownOnScreen() && window.Tabs.GetHeadCount() == 2; }));
    PumpMessages();

    // The pointer over the second head, where a user would right-click it.
    rg_QiaolunAnNiu1* head = window.Tabs.GetHead(1);
    ASSERT_NE(head, nullptr);
    int x = head->GetWidth() / 2;
    int y = head->GetHeight() / 2;
    head->ClientToScreen(x, y);
    QCursor::setPos(x, y);
    ASSERT_TRUE(WaitFor([&] { return QCursor::pos() == QPoint(x, y); }));

    // While the menu runs its own loop, a timer waits until it is drawn,
    // takes the screen and closes it.
    QImage shot;
    QRect menuArea;
    QTimer poll;
    const std::uint64_t deadline = TickCount64() + 10000;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !popup->isVisible()) {
            if (TickCount64() > deadline) {
                poll.stop();
            }
            return;
        }
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QRect area = popup->geometry();
        if (InkIn(screen, area).dark < 200 && TickCount64() < deadline) {
            return; // not painted yet
        }
        shot = screen;
        menuArea = area;
        poll.stop();
        popup->close();
    });
    poll.start(50);
    // A real right click on the head: the strip switches to it and asks for the menu.
    QWidget* under = QApplication::widgetAt(x, y);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::RightButton, Qt::NoModifier, under->mapFromGlobal(QPoint(x, y)));
    poll.stop();
    ASSERT_FALSE(shot.isNull()) << "the menu never showed";

    const fs::path out = fs::path(RG_ARTIFACT_DIR);
    fs::create_directories(out);
    ASSERT_TRUE(shot.save(QString::fromStdString((out / "notepad_tab_menu_xvfb.png").string())));
    EXPECT_EQ(window.CurrentIndex, 1) << "the menu is for the tab under the pointer";
    EXPECT_EQ(window.Tabs.CurrentIndex, 1);

    // The menu: a light box with text in it, next to the pointer.
    const Ink menu = InkIn(shot, menuArea);
    EXPECT_GT(menu.light, menuArea.width() * menuArea.height() / 2);
    EXPECT_GT(menu.dark, 500) << "the menu's captions";
    EXPECT_LE(std::abs(menuArea.left() - (x + 3)), 2);
    EXPECT_GT(menuArea.height(), 300) << "twenty-odd items";

    // The window: heads along the top (several colours), the first line of
    // text in the editor below them, and nothing where the screen is empty.
    int left = 0;
    int top = 0;
    window.ClientToScreen(left, top);
    const QRect strip(left, top, window.Tabs.GetWidth(), window.Tabs.GetHeight());
    EXPECT_GE(InkIn(shot, strip).colours.size(), 4u);
    rg_QiaolunHuoHuaBianJiKuang1* editor = window.CurrentEditor();
    ASSERT_NE(editor, nullptr);
    int editorLeft = 0;
    int editorTop = 0;
    editor->ClientToScreen(editorLeft, editorTop);
    // Left of the menu, past the line numbers.
    const QRect firstLines(editorLeft + 20, editorTop, menuArea.left() - editorLeft - 25, 60);
    ASSERT_GT(firstLines.width(), 40);
    EXPECT_GT(InkIn(shot, firstLines).dark, 50) << "the text of the second file";
    const QRect outside(0, shot.height() - 20, 20, 20);
    EXPECT_EQ(InkIn(shot, outside).colours.size(), 1u) << "the bare screen is one colour";

    window.CloseAllDocuments(0);
    window.DestroyWnd();
    rg_ui::seams::StopScriptingMessageBoxes();
    SetProgramFolderForTests(CWString());
    fs::remove_all(dir);
}

// While the message about a page that could not be read is up, the status
// bar already describes that page (empty, one line), never the page shown
// before it: a file too large to hold, and a text the editor refused.
TEST(NotepadOnScreen, TheStatusBarDescribesAPageThatFailedToReadWhileItsMessageIsUp) {
    const fs::path dir = MakeProgramFolder();
    ASSERT_FALSE(dir.empty());
    const fs::path other = dir / "other.txt";
    std::ofstream(other) << "twelve bytes\nand a second line\n";
    const fs::path huge = dir / "huge.txt";
    std::ofstream(huge).close();
    fs::resize_file(huge, std::uintmax_t{5} << 30); // a hole: more than a text holds, refused before any read
    const fs::path refused = dir / "refused.txt";
    std::ofstream(refused) << "the editor will not take this";

    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    window.Embedded = 1;
    ASSERT_TRUE(window.CreateForm());
    window.Show();
    ASSERT_TRUE(WaitFor([&] { return window.IsShownOnScreen(); }));
    struct Row {
        const char* name;
        fs::path file;
        bool editorFails;
        const char* message;
    } const rows[] = {
        {"too_large", huge, false, "读入文件失败（文件太大），此页不会保存到原文件："},
        // The editor refuses a text only for want of memory.
        {"editor_refuses", refused, true, "读入文件失败（文件太大），此页不会保存到原文件："},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window.OpenFiles({CWString::FromUtf8(other.string())});
        PumpMessages();
        ASSERT_EQ(window.StatusBar.GetPartText(3), u"31字节");
        ASSERT_EQ(window.StatusBar.GetPartText(4), u"共3行");
        // The box is read and closed once it is drawn.
        std::string seen;
        QImage shot;
        QTimer poll;
        const std::uint64_t deadline = TickCount64() + 10000;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            if (InkIn(screen, box->frameGeometry()).dark < 100 && TickCount64() < deadline) {
                return; // not painted yet
            }
            shot = screen;
            seen = box->text().section(QLatin1Char('\n'), 0, 0).trimmed().toStdString() + " | " +
                   window.StatusBar.GetPartText(3).ToUtf8() + " | " + window.StatusBar.GetPartText(4).ToUtf8();
            box->accept();
        });
        poll.start(50);
        rg_HuoHuaDaiMaBianJiKuang::FailLoadsForTests(row.editorFails);
        window.OpenFiles({CWString::FromUtf8(row.file.string())});
        rg_HuoHuaDaiMaBianJiKuang::FailLoadsForTests(false);
        poll.stop();
        EXPECT_EQ(seen, std::string(row.message) + " | 0字节 | 共1行");
        EXPECT_TRUE(window.IsUnreadable(*window.CurrentDocument()));
        if (!shot.isNull()) {
            const fs::path out = fs::path(RG_ARTIFACT_DIR);
            fs::create_directories(out);
            shot.save(
                QString::fromStdString((out / ("notepad_unread_" + std::string(row.name) + "_xvfb.png")).string()));
        }
    }

    window.CloseAllDocuments(0);
    window.DestroyWnd();
    SetProgramFolderForTests(CWString());
    fs::remove_all(dir);
}

// Two files whose long names differ only in their extension: each head,
// clipped to the strip, shows its name cut in the middle with the
// extension, so the heads differ at the end of their captions.
TEST(NotepadOnScreen, LongNamesKeepTheirExtensionsOnTheirHeads) {
    const fs::path dir = MakeProgramFolder();
    ASSERT_FALSE(dir.empty());
    rg_ui::seams::ScriptMessageBoxAnswers({});
    std::string run = "报告";
    for (int i = 0; i < 80; ++i) {
        run += "…"; // 246 bytes with the extension: a name holds 255
    }
    const fs::path files[] = {dir / (run + ".exe"), dir / (run + ".txt")};
    for (const fs::path& file : files) {
        std::ofstream(file, std::ios::binary) << "x";
    }
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei window;
    window.Embedded = 1;
    ASSERT_TRUE(window.CreateForm());
    window.Show();
    ASSERT_TRUE(WaitFor([&] { return window.IsShownOnScreen(); }));
    window.Move(window.GetLeft(), window.GetTop(), 640, 400);
    ASSERT_TRUE(WaitFor([&] { return window.Tabs.GetWidth() <= 640; }));
    window.OpenFiles({CWString::FromUtf8(files[0].string()), CWString::FromUtf8(files[1].string())});
    ASSERT_TRUE(WaitFor([&] { return window.Tabs.GetHeadCount() == 2; }));

    // Each head as it looks while it is the current one.
    rg_WeiTuDuiXiangLei heads[2];
    for (int i = 0; i < 2; ++i) {
        window.SelectPage(i, 1);
        rg_QiaolunAnNiu1& head = *window.Tabs.GetHead(i);
        ASSERT_TRUE(WaitFor([&] { return head.Checked == 1; }));
        PumpMessages();
        EXPECT_EQ(head.GetLeft() + head.GetWidth(), window.Tabs.GetClientWidth()) << "clipped to the strip";
        heads[i] = rg_ui::GrabWindowImage(head);
        ASSERT_EQ(heads[i].GetWidth(), head.GetWidth()) << "one image pixel per pixel";
    }
    ASSERT_EQ(heads[0].GetWidth(), heads[1].GetWidth());
    rg_QiaolunAnNiu1& head = *window.Tabs.GetHead(0);
    const int width = head.GetWidth();
    const auto [first, last] = DifferingColumns(heads[0], heads[1], 0, width / 2);
    ASSERT_GE(first, 0) << "the ends of the .exe and the .txt head look the same";
    const int textRight = width - ScaleByDpi(head.Margin);
    EXPECT_GE(last, textRight - head.DrawingPainter.MeasureText(CWString(u".exe")).cx) << "the end differs";
    EXPECT_LE(last, textRight);

    // The screen as a user sees it: both heads with their captions drawn.
    QImage shot;
    const auto headArea = [&](int i) {
        rg_QiaolunAnNiu1& h = *window.Tabs.GetHead(i);
        int x = 0;
        int y = 0;
        h.ClientToScreen(x, y);
        return QRect(x, y, h.GetWidth(), h.GetHeight());
    };
    ASSERT_TRUE(WaitFor([&] {
        PumpMessages();
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return InkIn(shot, headArea(0)).dark > 100 && InkIn(shot, headArea(1)).dark > 100;
    }));
    const fs::path out = fs::path(RG_ARTIFACT_DIR);
    fs::create_directories(out);
    ASSERT_TRUE(shot.copy(headArea(0).united(headArea(1)).adjusted(-10, -10, 10, 40))
                    .save(QString::fromStdString((out / "notepad_long_names_xvfb.png").string())));

    window.CloseAllDocuments(0);
    window.DestroyWnd();
    rg_ui::seams::StopScriptingMessageBoxes();
    SetProgramFolderForTests(CWString());
    fs::remove_all(dir);
}

} // namespace
