#pragma once
// What the banner tests share: a temporary program folder with the icons
// registered, the banner's settings section cleared, a form to put the
// banner on, and a wait that keeps the messages flowing.

#include "base/KnownFolders.h"
#include "base/LimitedChild.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Colour.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/SvgHelper.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"
#include "controls/IconResources.h"
#include "controls/SvgIcons.h"
#include "controls/TextMeasure.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "mainwindow/rg_QiaolunPinPaiHengFuLei1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace banner_test {

constexpr int kDeadlineMs = 10000;
constexpr int kHelperWallClockMs = 8000;

class Form : public CWinForm {
public:
    int DesignedWidth() const override { return 1600; }
    int DesignedHeight() const override { return 300; }
};

inline bool WaitUntil(const std::function<bool()>& done, int ms = kDeadlineMs) {
    return WaitWithMessagesUntil(done, ms);
}

inline void SetBannerSetting(const char16_t* key, const CWString& value) {
    SettingsStore.SetValue(CWString::Const(kBannerSettingsSection), CWString::Const(key), value);
}

// What a painted banner shows: its white background, the shadow row of the
// bottom line, the logo's blue mark, the help picture's green question mark
// and the highlighted text of tool slot 0 (made by FillToolSlots).
inline void ExpectBannerPainted(const rg_WeiTuDuiXiangLei& shot, const rg_QiaolunPinPaiHengFuLei1& banner,
                                double scale) {
    const auto px = [&](int x, int y) { return shot.GetPixelColour(x, y); };
    // White background between the link groups and the logo.
    EXPECT_EQ(px(static_cast<int>(420 * scale), static_cast<int>(4 * scale)), 0xFFFFFFu);
    // The bottom line's shadow row at 91 x scale.
    EXPECT_EQ(px(static_cast<int>(600 * scale), static_cast<int>(91 * scale)), 0xA0A0A0u);
    // The logo's blue mark and the help picture's green question mark are drawn.
    const int logoLeft = banner.LogoButton.GetLeft();
    const int logoTop = banner.LogoButton.GetTop();
    EXPECT_EQ(px(logoLeft + static_cast<int>(12 * scale), logoTop + static_cast<int>(35 * scale)), 0xE5881Eu);
    int greenish = 0;
    for (int y = 1; y < banner.HelpButton.GetHeight(); ++y) {
        for (int x = banner.HelpButton.GetLeft(); x < banner.HelpButton.GetLeft() + banner.HelpButton.GetWidth(); ++x) {
            const COLORREF c = px(x, y);
            greenish += GetGValue(c) > 120 && GetRValue(c) < 80 && GetBValue(c) < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(greenish, 20);
    // Slot 0's link text (COLORREF 0xFF0090: red 0x90, blue 0xFF) under its picture.
    int highlighted = 0;
    const int linkTop = banner.ToolLinks[0].GetTop();
    for (int y = linkTop; y < linkTop + banner.ToolLinks[0].GetHeight(); ++y) {
        for (int x = banner.ToolLinks[0].GetLeft(); x < banner.ToolLinks[0].GetLeft() + banner.ToolLinks[0].GetWidth();
             ++x) {
            const COLORREF c = px(x, y);
            highlighted += GetRValue(c) > 100 && GetRValue(c) < 200 && GetBValue(c) > 200 && GetGValue(c) < 90 ? 1 : 0;
        }
    }
    EXPECT_GT(highlighted, 20);
}

class BannerFixture : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg_banner_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        SetProgramFolderForTests(CWString::FromUtf8(m_folder));
        DisplayScale = 1.0;
        DpiFactor = 0.0;
        RegisterIconResources();
        SettingsStore.ClearSections();
        banner_detail::MarqueeRightwards() = true;
        SetHelperProgramFolderForTests(RG_ICON_HELPER_DIR);
        // A loaded test machine may need more than the helper's 2 s to start
        // it; the tests of its limits set the real clock back.
        rg_ui::SetSvgHelperWallClockForTests(kHelperWallClockMs);
    }
    void TearDown() override {
        SetHelperProgramFolderForTests({});
        rg_ui::SetSvgHelperWallClockForTests(0);
        SettingsStore.ClearSections();
        ResetIconCacheForTests();
        SetProgramFolderForTests(CWString());
        DisplayScale = 1.0;
        DpiFactor = 0.0;
        std::filesystem::remove_all(m_folder);
    }

    // The main window's way: five slots of width 120, then the window at 0, 0, 1278 x 91.
    static void FillToolSlots(rg_QiaolunPinPaiHengFuLei1& banner) {
        const char16_t* captions[] = {u"文件统计", u"文件归类", u"一键归父", u"改名面板", u"筛选面板"};
        for (int i = 0; i < rg_QiaolunPinPaiHengFuLei1::kToolCount; ++i) {
            banner.ToolShown[i] = 1;
            banner.ToolWidth[i] = 120;
            SetHighlightedCaption(banner.ToolLinks[i], CWString::Const(captions[i]));
            StyleToolButton(banner.ToolButtons[i], 500 + i);
        }
    }
    // Every link group shown, the five slots filled, at the given scale; no
    // news host, so nothing is fetched.
    static void PrepareForPicture(rg_QiaolunPinPaiHengFuLei1& banner, double scale) {
        DisplayScale = scale;
        DpiFactor = 0.0;
        SetBannerSetting(kMessengerAddressKey, u"https://service.example/chat");
        SetBannerSetting(kMessengerNumberKey, u"800012345");
        SetBannerSetting(kNewsPageAddressKey, u"https://maker.example/news");
        banner.PickImagesForScale();
        FillToolSlots(banner);
        banner.SetProductPageLink(u"https://maker.example/yimingfang");
    }
    void CreateOnForm(rg_QiaolunPinPaiHengFuLei1& banner, int width = 1278) {
        if (!form.HasWindow()) {
            ASSERT_TRUE(form.Create(nullptr, 0, 0, DesignedPixels(1600), DesignedPixels(300)));
            form.Show();
        }
        ASSERT_TRUE(banner.Create(&form, 0, 0, width, static_cast<int>(91 * DisplayScale)));
        banner.Show();
    }

    std::string m_folder;
    Form form;
};

} // namespace banner_test
