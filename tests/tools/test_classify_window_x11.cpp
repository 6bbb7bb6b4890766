// The classification window on a real X server (Xvfb, xcb): the window with
// a template, and the summary of a simulated run with its report. Writes
// both screenshots as build artifacts and checks the pixels that show what
// is drawn, so a blank or mis-laid window fails.
#include "base/Clock.h"
#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "tests/support/XvfbServer.h"
#include "tests/tools/ToolWindowTestSupport.h"
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDeadlineMs = 10000;

struct Counts {
    int dark = 0;     // black text strokes
    int green = 0;    // green text (the run buttons' captions, the summary message)
    int coloured = 0; // any strongly coloured pixel (the variable buttons' purple)
};

// Over a rectangle given in client pixels of a window `clientWidth` wide.
Counts CountPixels(const rg_WeiTuDuiXiangLei& image, int clientWidth, int left, int top, int width, int height) {
    const double ratio = static_cast<double>(image.GetWidth()) / clientWidth;
    Counts c;
    const int x0 = static_cast<int>(left * ratio), y0 = static_cast<int>(top * ratio);
    const int x1 = std::min(image.GetWidth(), static_cast<int>((left + width) * ratio));
    const int y1 = std::min(image.GetHeight(), static_cast<int>((top + height) * ratio));
    for (int y = std::max(0, y0); y < y1; ++y) {
        for (int x = std::max(0, x0); x < x1; ++x) {
            const COLORREF p = image.GetPixelColour(x, y);
            const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            if (r < 0x70 && g < 0x70 && b < 0x70)
                ++c.dark;
            if (g > 0x60 && g > r + 40 && g > b + 40)
                ++c.green;
            if (std::max({r, g, b}) - std::min({r, g, b}) > 60)
                ++c.coloured;
        }
    }
    return c;
}

int Dark(const rg_WeiTuDuiXiangLei& image, const CWinForm& form, const CWinControl& control) {
    return CountPixels(image, form.GetClientWidth(), control.GetLeft(), control.GetTop(), control.GetWidth(),
                       control.GetHeight())
        .dark;
}

// Presses the run button; the summary with its report is grabbed once it has
// been on screen for a few rounds of the real message loop, then closed.
std::pair<rg_WeiTuDuiXiangLei, CWString> RunAndGrabReport(rg_QiaolunAnNiu1& button) {
    rg_WeiTuDuiXiangLei summary;
    CWString report;
    int roundsShown = 0;
    rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
    const std::uint64_t start = TickCount64();
    std::function<void()> seam;
    seam = [&] {
        SetMessagePumpForTests({});
        PumpMessages();
        if (box.HasWindow() && box.IsVisible() && ++roundsShown > 30) {
            summary = rg_ui::GrabWindowImage(box);
            report = box.TextEditor.GetText();
            box.DestroyWnd();
        } else if (TickCount64() - start > static_cast<std::uint64_t>(kDeadlineMs) && box.HasWindow()) {
            box.DestroyWnd();
        }
        SetMessagePumpForTests(seam);
    };
    SetMessagePumpForTests(seam);
    button.Clicked.Fire(&button);
    SetMessagePumpForTests({});
    return {summary, report};
}

class ClassifyWindowOnX11 : public ToolWindowTest {};

TEST_F(ClassifyWindowOnX11, TheWindowWithATemplateAndTheSummaryOfASimulatedRun) {
    ASSERT_TRUE(TestXServer().IsRunning());
    SetUpEnvironment("rg_classify_x11_");
    for (const char* sub : {"config", "data/相册/2023"})
        fs::create_directories(base / sub);
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);

    rg_WenJianGuiLeiChuangKouLei window;
    ListAccess access(window);
    MainWindowPointer = &access;
    for (const char* name : {"海边.jpg", "日落.jpg", "合影.png", "说明.txt"}) {
        std::ofstream(base / "data/相册/2023" / name) << name;
        access.Paths.push_back(NativeToPath((base / "data/相册/2023" / name).string()));
    }
    ASSERT_TRUE(window.CreateForm());
    window.Show();
    const CWString pathTemplate = NativeToPath((base / "归类").string()) + u"/[父名]/[扩展名]/[批次]/[文件名]";
    window.TemplateCombo.SelectByText(pathTemplate);
    window.BatchSizeCombo.SelectByText(CWString(u"2"));
    ASSERT_EQ(window.SimulateCheck.Checked, 1);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return window.IsVisible() && window.CopyRunButton.Ready; }, kDeadlineMs));
    PumpMessages();

    const rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(window);
    ASSERT_FALSE(shot.IsEmpty());
    WritePngArtifact(shot, RG_ARTIFACT_DIR, "classify_window_x11.png");
    const int width = window.GetClientWidth();
    for (const rg_QiaolunAnNiu1* run : {&window.CopyRunButton, &window.MoveRunButton}) {
        const Counts c = CountPixels(shot, width, run->GetLeft(), run->GetTop(), run->GetWidth(), run->GetHeight());
        EXPECT_GT(c.green, 200) << "the run buttons' green captions";
    }
    EXPECT_GT(Dark(shot, window, window.TemplateCombo), 200) << "the template's text";
    const CWinControl& variable = window.ParentPathVarButton;
    EXPECT_GT(CountPixels(shot, width, variable.GetLeft(), variable.GetTop(), variable.GetWidth(), variable.GetHeight())
                  .coloured,
              40)
        << "a variable button's purple";
    EXPECT_GT(Dark(shot, window, window.SimulateCheck), 20);

    // The simulated run and its summary.
    rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
    const auto [summary, report] = RunAndGrabReport(window.CopyRunButton);
    ASSERT_FALSE(summary.IsEmpty());
    WritePngArtifact(summary, RG_ARTIFACT_DIR, "classify_summary_x11.png");
    EXPECT_EQ(window.ClassifiedCount, 4);
    EXPECT_FALSE(fs::exists(base / "归类")) << "simulated";
    EXPECT_NE(report.Find(u"/归类/2023/jpg/1/海边.jpg"), -1);
    EXPECT_GT(Dark(summary, box, box.TextEditor), 300) << "the report's text";
    EXPECT_GT(CountPixels(summary, box.GetClientWidth(), box.MessageEdit.GetLeft(), box.MessageEdit.GetTop(),
                          box.MessageEdit.GetWidth(), box.MessageEdit.GetHeight())
                  .green,
              100)
        << "the summary message";

    window.DestroyWnd();
    MainWindowPointer = nullptr;
    TearDownEnvironment();
}

// A file whose name holds a tab fails as an invalid name; the failure
// summary and the report spell the tab out in characters the installed
// fonts draw, and each reason ends its own line in the report.
TEST_F(ClassifyWindowOnX11, AFailureWithATabInTheNameIsSpeltOutInBothSummaries) {
    ASSERT_TRUE(TestXServer().IsRunning());
    SetUpEnvironment("rg_classify_x11_");
    for (const char* sub : {"config", "src"})
        fs::create_directories(base / sub);
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    std::ofstream(base / "src" / "发票\t2023.txt") << "tab";

    rg_WenJianGuiLeiChuangKouLei window;
    ListAccess access(window);
    MainWindowPointer = &access;
    access.Paths.push_back(P(base / "src" / "发票\t2023.txt"));
    ASSERT_TRUE(window.CreateForm());
    window.Show();
    window.TemplateCombo.SelectByText(P(base / "归类") + u"/[文件名]");
    window.SimulateCheck.Checked = 0;
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return window.IsVisible() && window.CopyRunButton.Ready; }, kDeadlineMs));
    PumpMessages();

    // The failure summary is a real box here: grabbed once it is up, then closed.
    rg_ui::seams::StopScriptingMessageBoxes();
    QImage failureBox;
    QString failureText;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !failureBox.isNull())
            return;
        failureBox = box->grab().toImage();
        failureText = box->text();
        box->accept();
    });
    poll.start(50);
    rg_QiaolunShuRuKuangLei& inputBox = GetProgramInputBox();
    const auto [summary, report] = RunAndGrabReport(window.CopyRunButton);
    poll.stop();
    rg_ui::seams::ScriptMessageBoxAnswers({});
    EXPECT_EQ(window.ClassifiedCount, 0);
    EXPECT_FALSE(fs::exists(base / "归类"));

    const CWString shownName = P(base / "归类") + u"/发票〈U+0009〉2023.txt";
    ASSERT_FALSE(failureBox.isNull());
    fs::create_directories(RG_ARTIFACT_DIR);
    failureBox.save(QString::fromUtf8(RG_ARTIFACT_DIR "/classify_failure_box_x11.png"));
    // The box shortens a line wider than it can be (the temporary folder's
    // long name) in its middle; the file's name and its reason stay whole.
    const QStringList lines = failureText.split(QStringLiteral("\r\n"));
    ASSERT_FALSE(lines.isEmpty());
    const std::u16string line = lines.back().toStdU16String();
    EXPECT_TRUE(
        line == (shownName + u"：名称无效").ToU16() ||
        (line.starts_with(P(base).ToU16().substr(0, 20)) && line.ends_with(u"/归类/发票〈U+0009〉2023.txt：名称无效")))
        << failureText.toStdString();
    int dark = 0;
    for (int y = 0; y < failureBox.height(); ++y)
        for (int x = 0; x < failureBox.width(); ++x)
            dark += qGray(failureBox.pixel(x, y)) < 0x70 ? 1 : 0;
    EXPECT_GT(dark, 300) << "the box's text";

    ASSERT_FALSE(summary.IsEmpty());
    WritePngArtifact(summary, RG_ARTIFACT_DIR, "classify_failure_report_x11.png");
    EXPECT_NE(report.Find((u"【新文件路径】" + shownName + u"\r\n【归类失败】名称无效").View()), -1) << report.ToUtf8();
    EXPECT_GT(Dark(summary, inputBox, inputBox.TextEditor), 300) << "the report's text";

    window.DestroyWnd();
    MainWindowPointer = nullptr;
    TearDownEnvironment();
}

} // namespace
