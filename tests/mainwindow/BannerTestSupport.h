#pragma once
// What the banner tests share: a temporary program folder with the icons
// registered, the banner's settings section cleared, a form to put the
// banner on, and a wait that keeps the messages flowing.

#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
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
    }
    void TearDown() override {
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
