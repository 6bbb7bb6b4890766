#pragma once
// What the rule-panel tests share: a page that counts the live previews its
// panels ask for, and a fixture whose settings file lies in a temporary
// folder (value files of their own go to "ini/" beside it).
#include "base/ui/DisplayScale.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RulePanelHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class CountingPage : public RulePanelHost {
public:
    void LivePreview() override { ++requests; }
    int requests = 0;
};

class PanelSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg_rule_panels_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        store.Reset();
        store.FilePath = CWString::FromUtf8(folder + "/软件配置.ini");
    }
    void TearDown() override {
        store.Reset();
        DisplayScale = 1.0;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    rg_QiaolunMFCZuJianPeiZhiLei& store = SettingsStore;
};
