#pragma once
// A temporary program folder, home and XDG folders for main-window tests,
// scripted message boxes, a recording opener, and the main window made and
// shown in them.

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/MountedVolumes.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/UiSeams.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "controls/SvgIcons.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/ProgramTexts.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace mainwindow_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline CWString PathText(const fs::path& path) {
    return NativeToPath(path.string());
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rg_mainwindow_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
        // The test's folder is a drive of its own: the directory tree reaches
        // it without listing the shared temporary folder above it, whatever
        // and however much that holds.
        MountedVolume system;
        system.RootPath = CWString(u"/");
        system.DisplayName = CWString(u"/");
        system.FileSystemType = CWString(u"ext4");
        system.Valid = system.Ready = true;
        MountedVolume own = system;
        own.RootPath = PathText(base);
        own.DisplayName = PathText(base);
        own.Name = CWString(u"Test");
        SetMountedVolumesForTests(std::vector<MountedVolume>{system, own}, {PathText(base.parent_path())});
        program = base / "program";
        home = base / "home";
        fs::create_directories(program);
        fs::create_directories(home / ".config");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        SetProgramFolderForTests(PathText(program));
        RegisterIconResources();
        ResetIconCacheForTests();
        InstallCoreUiHooks();
        ProductName = CWString(u"巧纶·易名坊");
        rg_ui::seams::ScriptMessageBoxAnswers({});
        rg_ui::seams::ScriptFileDialogAnswers({});
        rg_ui::seams::RecordOpenerCalls(true);
        LoadSettings();
    }
    void TearDown() override {
        window.reset();
        MainWindowPointer = nullptr;
        ui_utilities_detail::ForgetSavedTitle();
        DisplayScale = 1.0;
        rg_ui::seams::StopScriptingMessageBoxes();
        rg_ui::seams::StopScriptingFileDialogs();
        rg_ui::seams::RecordOpenerCalls(false);
        SettingsStore.Reset();
        SettingsStore.KeyCache.Clear();
        SetProgramFolderForTests(CWString());
        SetMountedVolumesForTests(std::nullopt);
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    fs::path SettingsPath() const { return program / "软件配置.ini"; }
    void LoadSettings() {
        SettingsStore.Reset();
        SettingsStore.KeyCache.Clear();
        SettingsStore.Load(PathText(SettingsPath()), rg_QiaolunPeiZhiLei::LoadWithFallback);
    }
    // Writes a settings file as UTF-16LE, the way the program keeps it.
    void WriteSettingsText(const fs::path& path, const std::u16string& text) {
        std::ofstream out(path, std::ios::binary);
        for (char16_t unit : text) {
            out.put(static_cast<char>(unit & 0xFF));
            out.put(static_cast<char>(unit >> 8));
        }
    }

    // Makes, creates and shows the main window, then lets its events run.
    void OpenWindow(double scale = 1.0) {
        DisplayScale = scale;
        window = std::make_unique<rg_ZhuChuangKouLei>();
        ASSERT_TRUE(window->CreateForm());
        window->Show();
        PumpMessages();
    }

    fs::path base, program, home;
    std::unique_ptr<rg_ZhuChuangKouLei> window;
};

} // namespace mainwindow_test
