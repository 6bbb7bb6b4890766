// The duplicate comparison on a real X server (Xvfb, xcb): the read button
// while the comparison runs (the queue progress at the left margin over its
// bar) and the list afterwards with the "特征值" column, written as
// screenshots to the build's artifacts with pixel checks.
#include "base/MessagePump.h"
#include "base/ui/Application.h"
#include "base/ui/ScreenCapture.h"
#include "base/ui/WinDefs.h"
#include "tests/mainwindow/DuplicateTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/mainwindow/RealXWindowTest.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using mainwindow_test::RealXWindowTest;
namespace fs = std::filesystem;

using duplicate_test::g_pumpAction;
using duplicate_test::PumpWithAction;

class DuplicatesRealX : public RealXWindowTest {
protected:
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(platform && std::string(platform) == "xcb") << "run through tests/support/run-on-xvfb.sh";
        RealXWindowTest::SetUp();
        folder = base / "文档";
        fs::create_directories(folder);
        // Three groups of copies among texts that share nothing.
        for (int f = 0; f < 60; ++f) {
            std::string text = "<p>第" + std::to_string(f % 20 < 3 ? f % 3 : f) + "篇 ";
            for (int w = 0; w < 300; ++w)
                text += "w" + std::to_string(f % 20 < 3 ? f % 3 : f) + "x" + std::to_string(w) + " ";
            std::ofstream(folder / ("稿件_" + std::to_string(100 + f) + ".txt"), std::ios::binary) << text;
        }
    }
    void TearDown() override {
        SetMessagePumpForTests({});
        g_pumpAction = nullptr;
        RealXWindowTest::TearDown();
    }

    [[nodiscard]] testing::AssertionResult ShowAndWaitForFirstPaint() {
        return ShowMainWindowAndWaitForFirstPaint(false, true);
    }

    static bool Dark(COLORREF c) { return (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60; }

    fs::path folder;
};

TEST_F(DuplicatesRealX, ProgressOnTheButtonThenGroupsWithTheirFeatureValue) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint());
    reader_test::PrepareForReading(*window);
    reader_test::Choose(window->DuplicateSwitchGroup, 4);
    window->DuplicateListingCombo.SelectIndex(1);
    window->SimilarityCombo.SelectIndex(4);

    // During the queue: the button as the user sees it.
    rg_QiaolunAnNiu1& button = window->StartReadButton;
    bool captured = false;
    int barPixels = 0;
    int barWanted = 0;
    int captionPixels = 0;
    g_pumpAction = [&] {
        if (captured || button.GetCaption().Find(u"文件队列(60:") != 0)
            return;
        captured = true;
        // Let the X server show what was painted (the comparison waits meanwhile).
        button.Redraw();
        WaitWithMessagesUntil([] { return false; }, 200);
        barWanted = std::max(1, (button.Progress - 1) * (button.GetWidth() - 4) / 100);
        const rg_WeiTuDuiXiangLei image = Capture("duplicates_progress_button.png");
        const int y = button.GetHeight() - 4;
        for (int x = 2; x < button.GetWidth() - 2; ++x)
            barPixels += At(image, button, x, y) == button.ProgressColour;
        // The caption's glyphs in the first sixth of the face: a centred
        // caption of this length would leave it empty.
        for (int x = 3; x < button.GetWidth() / 6; ++x) {
            for (int yy = 5; yy < button.GetHeight() - 5; ++yy) {
                const COLORREF c = At(image, button, x, yy);
                captionPixels += c != button.NormalFill && c != button.ProgressColour;
            }
        }
    };
    SetMessagePumpForTests(PumpWithAction);
    rg_ui::seams::ScriptFileDialogAnswers({{mainwindow_test::PathText(folder)}});
    button.Clicked.Fire(&button);
    SetMessagePumpForTests({});

    ASSERT_TRUE(captured) << "the queue progress was never shown";
    EXPECT_GE(barPixels, barWanted) << "the bar covers the share done";
    EXPECT_GT(captionPixels, 50) << "the caption starts at the left margin";

    rg_QiaolunChaoLieKuang1& list = window->FileList;
    ASSERT_EQ(list.GetRowCount(), 9);
    EXPECT_EQ(list.GetColumnTitle(3), u"特征值");
    const int widths[] = {150, 70, 160, 200};
    for (int c = 0; c < 4; ++c)
        list.SetColumnWidth(c, widths[c]);
    list.PaintRows(-1, -1, 1, 0, 0, 0);
    list.PaintHeader(0, 0);
    WaitWithMessagesUntil([] { return false; }, 300);
    const rg_WeiTuDuiXiangLei image = Capture("duplicates_feature_column.png");
    const int featureLeft = widths[0] + widths[1] + widths[2];
    const int top = list.HeaderStripHeight() + 2;
    int dark = 0;
    for (int y = top; y < top + 3 * list.RowPitch(); ++y)
        for (int x = featureLeft + 2; x < featureLeft + widths[3] - 2; ++x)
            dark += Dark(At(image, list, x, y));
    EXPECT_GT(dark, 50) << "the feature values are drawn";
    EXPECT_EQ(button.GetCaption(), u"开始读入");
    EXPECT_EQ(At(image, button, 3, button.GetHeight() / 2), button.NormalFill) << "the bar is gone";
}

} // namespace
