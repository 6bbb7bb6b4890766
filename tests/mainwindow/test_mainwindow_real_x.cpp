// The main window on a real X server (Xvfb, xcb): shown at scale 1 and 1.5,
// waited for until its first frame is painted, then read back from the
// server. The screenshots go to the build's artifacts; a few pixels show
// that the server has what the window draws, so a blank or mis-laid window
// fails. Run through tests/support/run-on-xvfb.sh, once at 96 dpi and once
// with QT_FONT_DPI=144 (scale 1.5, fonts included).
#include "base/ui/Application.h"
#include "base/ui/ScreenCapture.h"
#include "base/ui/Shell.h"
#include "mainwindow/detail/BannerHooks.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/mainwindow/RealXWindowTest.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using mainwindow_test::RealXWindowTest;
namespace fs = std::filesystem;

class RealX : public RealXWindowTest {
protected:
    void SetUp() override {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(platform && std::string(platform) == "xcb") << "run through tests/support/run-on-xvfb.sh";
        RealXWindowTest::SetUp();
    }

    // Creates and shows the window at the screen's scale and waits for its
    // first painted frame.
    [[nodiscard]] testing::AssertionResult ShowAndWaitForFirstPaint(bool renamePanel, bool filterPanel = false) {
        return ShowMainWindowAndWaitForFirstPaint(renamePanel, filterPanel);
    }

    // The colour the screen shows at a point of a control, in window pixels.
    void CheckWhatIsDrawn(const rg_WeiTuDuiXiangLei& image, double scale) {
        ASSERT_EQ(image.GetWidth(), window->GetClientWidth());
        ASSERT_EQ(image.GetHeight(), window->GetClientHeight());
        const auto d = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
        // The banner's white background above the sliding logo's path, and its bottom line.
        EXPECT_EQ(image.GetPixelColour(d(420), d(4)), 0xFFFFFFu);
        EXPECT_EQ(image.GetPixelColour(d(600), static_cast<int>(91 * scale)), 0xA0A0A0u);
        // The server shows what the banner draws (away from the sliding logo).
        const rg_WeiTuDuiXiangLei banner = rg_ui::GrabWindowImage(window->Banner);
        ASSERT_EQ(banner.GetWidth(), window->GetClientWidth());
        for (int x : {d(20), window->GetClientWidth() - d(20)})
            EXPECT_EQ(image.GetPixelColour(x, d(45)), banner.GetPixelColour(x, d(45))) << x;
        // "删除" at its designed place: border and face of its theme colour.
        rg_QiaolunAnNiu1& del = window->DeleteButton;
        ASSERT_EQ(del.GetLeft(), d(678));
        EXPECT_EQ(At(image, del, 0, del.GetHeight() / 2), del.NormalBorder);
        EXPECT_EQ(At(image, del, 3, del.GetHeight() / 2), del.NormalFill);
        // The grid's header strip over the file list, then the white rows.
        rg_QiaolunChaoLieKuang1& list = window->FileList;
        const COLORREF header = At(image, list, list.GetWidth() - 8, 6);
        EXPECT_TRUE(header == list.HeaderBackColour || header == list.HeaderCellColour) << std::hex << header;
        int white = 0, samples = 0;
        for (int y = list.GetHeight() / 4; y < list.GetHeight() * 3 / 4; ++y, ++samples)
            white += At(image, list, list.GetWidth() / 3, y) == 0xFFFFFFu;
        EXPECT_GT(white, samples * 8 / 10) << "empty rows between the grid lines";
        if (!window->FilterPanelShown) {
            // The directory mode's path bar: the read button's face.
            EXPECT_EQ(At(image, window->PathReadButton, 3, window->PathReadButton.GetHeight() / 2),
                      window->PathReadButton.NormalFill);
        }
    }
};

TEST_F(RealX, MainWindowAtTheScreensScale) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint(false));
    const double scale = DisplayScale;
    ASSERT_TRUE(scale == 1.0 || scale == 1.5) << scale;
    ASSERT_EQ(window->GetClientWidth(), scale == 1.0 ? 1280 : 1920);
    const rg_WeiTuDuiXiangLei image = Capture(scale == 1.0 ? "mainwindow_scale1.png" : "mainwindow_scale1.5.png");
    CheckWhatIsDrawn(image, scale);
}

TEST_F(RealX, RenamePageShownBelowTheList) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint(true));
    ASSERT_NE(window->RenamePage, nullptr);
    const rg_WeiTuDuiXiangLei image =
        Capture(DisplayScale == 1.0 ? "mainwindow_rename_page.png" : "mainwindow_rename_page_scale1.5.png");
    CheckWhatIsDrawn(image, DisplayScale);
    // The page sits right under the list and is not blank.
    rg_WenJianGaiMingJieMianLei& page = *window->RenamePage;
    EXPECT_EQ(page.GetTop(), window->FileList.GetTop() + window->FileList.GetHeight());
    int coloured = 0;
    for (int x = 0; x < page.GetWidth(); x += 7)
        for (int y = 0; y < page.GetHeight(); y += 7)
            coloured += At(image, page, x, y) != 0xF0F0F0u && At(image, page, x, y) != 0xFFFFFFu;
    EXPECT_GT(coloured, 20) << "the page's controls are drawn";
}

TEST_F(RealX, FilterPanelShowsTheFourGroups) {
    ASSERT_TRUE(ShowAndWaitForFirstPaint(false, true));
    const rg_WeiTuDuiXiangLei image =
        Capture(DisplayScale == 1.0 ? "mainwindow_filter_panel.png" : "mainwindow_filter_panel_scale1.5.png");
    CheckWhatIsDrawn(image, DisplayScale);
    EXPECT_FALSE(window->PathBox.HasWindow());
    rg_QiaolunAnNiu1& start = window->StartReadButton;
    EXPECT_EQ(At(image, start, 3, start.GetHeight() / 2), start.NormalFill);
    // Each group's switch strip, green behind its switches.
    for (const rg_label7* strip : {&window->TextSwitchStrip, &window->LengthSwitchStrip, &window->TimeSwitchStrip,
                                   &window->DuplicateSwitchStrip})
        EXPECT_EQ(At(image, *strip, strip->GetWidth() - 4, strip->GetHeight() / 2), 0xDDFFDDu);
}

} // namespace
