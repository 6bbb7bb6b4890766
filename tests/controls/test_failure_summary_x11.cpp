// The failure summary as a user meets it on a 1920 x 1080 screen (Xvfb,
// xcb): the real box, shown modal by ShowFailureSummary and answered by a
// click. Each failure is one line of the box, its file and its whole reason,
// however long its path; a row done with a note follows under its own head. Run through tests/support/run-on-xvfb.sh.
#include "base/CWString.h"
#include "base/FileSystem.h"
#include "base/ui/UiSeams.h"
#include "controls/FailureList.h"
#include "tests/support/MessageBoxLines.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Failure {
    const char* what;
    CWString name;
    CWString reason;     // as the box shows it
    FileResult result{}; // when not Ok, what the act gave: the list words it
};

// A move's source kept beside its own name, taken meanwhile: the place is in the reason.
FileResult KeptBeside() {
    FileResult kept{FileStatus::SourceKept, EEXIST};
    kept.path = CWString(u"/home/u/下载 (2)");
    return kept;
}

CWString DeepPath() {
    CWString path(u"/home/u");
    for (int i = 0; i < 30; ++i) {
        path += u"/很长的文件夹名称_";
        path.AppendInt(i);
    }
    return path + u"/报告 2023.txt";
}

QString ToQ(const CWString& text) {
    return QString::fromStdU16String(text.ToU16());
}

TEST(FailureSummaryOnScreen, EachReasonStaysWholeBesideItsFileAt1920By1080) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    ASSERT_TRUE(platform && std::string(platform) == "xcb") << "run through tests/support/run-on-xvfb.sh";
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry().width(), 1920) << "the test's screen is 1920 x 1080";

    const std::vector<Failure> failures = {
        // Wider than the 500 pixels Qt's box wraps at, narrower than the screen.
        {"a path of a usual length",
         CWString(u"/home/u/文档/项目资料/2023年度/财务报表/第三季度/发票扫描件/供应商甲/报告-最终版本-已审核.pdf"),
         CWString(u"同名的文件或文件夹已存在")},
        {"a path wider than any box", DeepPath(), CWString(u"没有权限")},
        {"a name of spaces",
         CWString(u"/home/u/旧照片") + CWString(std::u16string(120, u' ')) + u"(空文件夹，删除不影响任何文件)",
         CWString(u"系统错误（错误号 22）")},
        {"a source kept beside its name", CWString(u"/home/u/下载"),
         CWString(u"已复制到新位置，但原文件无法删除（同名的文件或文件夹已存在），留下的文件在 /home/u/下载 (2)"),
         KeptBeside()},
    };
    FailureList failed;
    for (const Failure& f : failures) {
        if (f.result.Ok()) {
            failed.Add(f.name, f.reason);
        } else {
            failed.Add(f.name, f.result);
        }
    }
    // A row done while another program holds a file open: its note follows the failures.
    const CWString heldRow(u"/home/u/照片/2023");
    FileResult held{FileStatus::Ok, EBUSY};
    held.path = CWString(u"/home/u/照片/2023/IMG_0001.jpg");
    ASSERT_TRUE(held.StillOpenElsewhere());
    const CWString heldNote = FileFailureReason(held);
    failed.AddNote(heldRow, heldNote);
    const QString head = QStringLiteral("总共有 5 个文件要移动，成功了 1 个，失败了 4 个");

    rg_ui::seams::StopScriptingMessageBoxes(); // the real box
    MessageBoxLines shown;
    QRect boxArea;
    bool answered = false;
    int polls = 0;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (waited.elapsed() > 30000) {
            // Never a hang: whatever is open goes.
            if (box) {
                box->reject();
            }
            poll.stop();
            return;
        }
        // Let the box's first frames reach the server before reading it.
        if (!box || !box->isVisible() || ++polls < 10) {
            return;
        }
        poll.stop();
        shown = MeasureMessageBox(*box);
        boxArea = box->frameGeometry();
        const QPixmap shot = box->screen()->grabWindow(0, boxArea.x(), boxArea.y(), boxArea.width(), boxArea.height());
        const std::filesystem::path dir = RG_ARTIFACT_DIR;
        std::filesystem::create_directories(dir);
        shot.save(QString::fromStdString((dir / "failure_summary_1920.png").string()));
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        answered = true;
    });
    poll.start();
    EXPECT_TRUE(ShowFailureSummary(nullptr, CWString(head.toStdU16String()), failed));
    poll.stop();
    ASSERT_TRUE(answered) << "the summary never showed";

    ExpectBoxKeepsItsLines(shown);
    EXPECT_TRUE(screen->availableGeometry().contains(boxArea)) << "the box leaves the screen";
    ASSERT_EQ(shown.Lines.size(), 6 + static_cast<qsizetype>(failures.size()));
    EXPECT_EQ(shown.Lines[0], head);
    for (std::size_t i = 0; i < failures.size(); ++i) {
        SCOPED_TRACE(failures[i].what);
        const QString line = shown.Lines[3 + static_cast<qsizetype>(i)];
        EXPECT_TRUE(line.endsWith(QStringLiteral("：") + ToQ(failures[i].reason))) << line.toStdString();
        EXPECT_TRUE(line.startsWith(ToQ(failures[i].name).left(8))) << line.toStdString();
    }
    EXPECT_EQ(shown.Lines[3], ToQ(failures[0].name) + QStringLiteral("：") + ToQ(failures[0].reason))
        << "a path that fits the screen is shown whole";
    const qsizetype notes = 3 + static_cast<qsizetype>(failures.size());
    EXPECT_EQ(shown.Lines[notes], QString()) << "a blank line parts the notes from the failures";
    EXPECT_EQ(shown.Lines[notes + 1], QStringLiteral("已完成，但请留意："));
    EXPECT_EQ(shown.Lines[notes + 2], ToQ(heldRow) + QStringLiteral("：") + ToQ(heldNote));
}

} // namespace
