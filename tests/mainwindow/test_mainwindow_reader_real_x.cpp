// Reading on a real X server (Xvfb, xcb): a generated folder is read through
// the window's own buttons ("开始读入" with the folder chooser, then "读入" of
// the directory mode), the rows are checked, and the filled list is written
// as a screenshot to the build's artifacts, with pixel checks that show the
// rows' text was drawn.
#include "base/ui/Application.h"
#include "base/ui/ScreenCapture.h"
#include "base/ui/WinDefs.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/ReaderTestSupport.h"
#include "tests/mainwindow/RealXWindowTest.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using mainwindow_test::RealXWindowTest;
namespace fs = std::filesystem;
constexpr int kFiles = 40;

class ReaderRealX : public RealXWindowTest {
protected:
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(platform && std::string(platform) == "xcb") << "run through tests/support/run-on-xvfb.sh";
        RealXWindowTest::SetUp();
        folder = base / "照片 2024";
        fs::create_directories(folder);
        for (int i = 0; i < kFiles; ++i) {
            std::ofstream(folder / ("IMG_" + std::to_string(1000 + i) + ".jpg"), std::ios::binary)
                << std::string(std::size_t(100 * i), 'x');
        }
    }

    [[nodiscard]] testing::AssertionResult ShowAndWaitForFirstPaint(bool filterPanel) {
        return ShowMainWindowAndWaitForFirstPaint(false, filterPanel);
    }

    // A press and release in the middle of the button, as the mouse gives them.
    static void Click(rg_QiaolunAnNiu1& button) {
        const std::intptr_t at = MakeLParam(button.GetWidth() / 2, button.GetHeight() / 2);
        button.DisplayPainter.SendMessage(WM_MOUSEMOVE, 0, at);
        button.DisplayPainter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        button.DisplayPainter.SendMessage(WM_LBUTTONUP, 0, at);
    }

    bool ReadFinished() const {
        return window->FileList.GetRowCount() == kFiles && window->StartReadButton.GetCaption() == u"开始读入";
    }

    // Dark pixels (text) in the list's first rows, name column.
    int TextPixelsInFirstRows(const rg_WeiTuDuiXiangLei& image) {
        rg_QiaolunChaoLieKuang1& list = window->FileList;
        const int top = list.HeaderStripHeight() + 2;
        const int bottom = top + 3 * list.RowPitch();
        int dark = 0;
        for (int y = top; y < bottom && y < list.GetHeight(); ++y) {
            for (int x = 30; x < 250; ++x) {
                const COLORREF c = At(image, list, x, y);
                dark += (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60;
            }
        }
        return dark;
    }

    void CheckRows() {
        rg_QiaolunChaoLieKuang1& list = window->FileList;
        ASSERT_EQ(list.GetRowCount(), kFiles);
        EXPECT_EQ(list.GetColumnTitle(0), u"文件名 (40)");
        for (int r = 0; r < kFiles; ++r) {
            EXPECT_EQ(list.GetCellText(r, 4), mainwindow_test::PathText(folder));
            EXPECT_TRUE(list.GetCellText(r, 0).View().starts_with(u"IMG_"));
        }
    }

    fs::path folder;
};

TEST_F(ReaderRealX, StartButtonReadsTheChosenFolder) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint(true));
    reader_test::PrepareForReading(*window);
    rg_ui::seams::ScriptFileDialogAnswers({{mainwindow_test::PathText(folder)}});
    Click(window->StartReadButton);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ReadFinished(); }, 20000)) << "the read did not end";
    CheckRows();
    WaitWithMessagesUntil([] { return false; }, 300);
    const rg_WeiTuDuiXiangLei image = Capture("reader_filled_list.png");
    EXPECT_GT(TextPixelsInFirstRows(image), 100) << "the rows' names are drawn";
    // The button is idle again: its face in its theme colour.
    rg_QiaolunAnNiu1& read = window->StartReadButton;
    EXPECT_EQ(At(image, read, 3, read.GetHeight() / 2), read.NormalFill);
}

TEST_F(ReaderRealX, PathButtonReadsTheTreesFolder) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint(false));
    reader_test::PrepareForReading(*window);
    window->TreeGoToPath(mainwindow_test::PathText(folder));
    // The real tree went there and its selection reached the path box.
    EXPECT_EQ(window->DirectoryTree.GetSelectedPath(), mainwindow_test::PathText(folder) + u"/");
    EXPECT_EQ(window->PathBox.GetPath(), mainwindow_test::PathText(folder));
    Click(window->PathReadButton);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return ReadFinished(); }, 20000)) << "the read did not end";
    CheckRows();
    EXPECT_EQ(window->PathReadButton.GetCaption(), u"读入");
    WaitWithMessagesUntil([] { return false; }, 300);
    const rg_WeiTuDuiXiangLei image = Capture("reader_directory_mode.png");
    EXPECT_GT(TextPixelsInFirstRows(image), 100) << "the rows' names are drawn";
}

} // namespace
