// The brand banner as a user sees it: on a real X server (xcb), after the
// first frame reached the screen, at scale 1 and 1.5. The screenshots go to
// the build's artifacts; a few pixels show that the banner was drawn.
#include "base/ui/ScreenCapture.h"
#include "tests/mainwindow/BannerTestSupport.h"
#include "tests/support/PrintTo.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace banner_test;
using Banner = rg_QiaolunPinPaiHengFuLei1;

class BannerOnX : public BannerFixture {};

TEST_F(BannerOnX, FirstPaintShowsTheBannerAtScaleOneAndOneAndAHalf) {
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        Banner banner;
        PrepareForPicture(banner, scale);
        Form window;
        ASSERT_TRUE(window.Create(nullptr, 0, 0, static_cast<int>(1300 * scale), static_cast<int>(160 * scale)));
        ASSERT_TRUE(banner.Create(&window, 0, 0, static_cast<int>(1278 * scale), static_cast<int>(91 * scale)));
        banner.MarqueeClock.SetInterval(0); // a still logo for the picture
        banner.Show();
        bool painted = false;
        rg_ui::CallAfterFirstPaint(window, [&] { painted = true; });
        window.Show();
        ASSERT_TRUE(WaitUntil([&] { return painted; }));

        const rg_WeiTuDuiXiangLei shot = rg_ui::GrabScreenImage(banner);
        ASSERT_EQ(shot.GetWidth(), banner.GetWidth());
        std::filesystem::create_directories(RG_ARTIFACT_DIR);
        const std::vector<std::uint8_t> png = shot.ToPng();
        std::ofstream(std::string(RG_ARTIFACT_DIR) + "/mainwindow_banner_x11_" +
                          std::to_string(static_cast<int>(scale * 100)) + ".png",
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        ExpectBannerPainted(shot, banner, scale);

        banner.DestroyWnd();
        window.DestroyWnd();
        SettingsStore.ClearSections();
    }
}

} // namespace
