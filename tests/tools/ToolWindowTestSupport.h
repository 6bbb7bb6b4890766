#pragma once
// What the tool window tests share: the temporary program folder and HOME,
// a main window that is only a list of paths, the check that a window places its controls at the designed
// rectangles at each display scale, and screenshots written as artifacts.
#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/UiSeams.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

// A tool window test's surroundings: a program folder and HOME under a
// temporary folder named after the test, empty settings loaded from there,
// message boxes answered by script and openers recorded.
class ToolWindowTest : public testing::Test {
protected:
    void SetUpEnvironment(const std::string& prefix) {
        base = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base / "program");
        std::filesystem::create_directories(base / "home");
        setenv("HOME", (base / "home").c_str(), 1);
        SetProgramFolderForTests(P(base / "program"));
        RegisterIconResources();
        settingsPath = GetProgramFolder() + u"/软件配置.ini";
        SettingsStore.Reset();
        SettingsStore.Load(settingsPath, 0);
        rg_ui::seams::ScriptMessageBoxAnswers({});
        rg_ui::seams::RecordOpenerCalls(true);
    }
    // After the window is gone.
    void TearDownEnvironment() {
        rg_ui::seams::StopScriptingMessageBoxes();
        rg_ui::seams::StopScriptingFileDialogs();
        rg_ui::seams::RecordOpenerCalls(false);
        SettingsStore.Reset();
        SetProgramFolderForTests(CWString());
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    static CWString P(const std::filesystem::path& path) { return NativeToPath(path.string()); }

    std::filesystem::path base;
    CWString settingsPath;
};

// The main window as a tool window sees it: a list of paths, and the
// folders they were listed from where a test lists them.
class ListAccess final : public rg_MainWindowAccess {
public:
    explicit ListAccess(CWinForm& form) : m_form(form) {}
    CWinForm& MainForm() override { return m_form; }
    void GetListFilePaths(rg_QiaolunWenBenShuZuLei& paths) override {
        paths.Clear(static_cast<std::int32_t>(Paths.size()));
        for (const CWString& path : Paths)
            paths.Append(path);
    }
    CWinForm* GetNotepadForm() override { return nullptr; }
    // As the main window's list: a folder listed is opened only while its
    // path comes to the folder it was then; any other as it is now.
    FileResult OpenListedFolder(const CWString& folder, FolderHandle& handle) override {
        for (const auto& [listed, identity] : Listed) {
            if (listed == folder)
                return handle.OpenListed(folder, identity);
        }
        return handle.Open(folder);
    }
    // As the main window's list: the identity the row's entry was listed as.
    bool ListedEntry(const CWString& folder, std::u16string_view name, FileIdentity& identity) override {
        for (const auto& [path, listed] : Entries) {
            if (path == folder + u"/" + name) {
                identity = listed;
                return true;
            }
        }
        return false;
    }
    // Lists `paths` as a read of their folders does: each folder's identity
    // is taken now, and with `entries` each entry's own too.
    void List(std::vector<CWString> paths, bool entries = false) {
        Paths = std::move(paths);
        Listed.clear();
        Entries.clear();
        for (const CWString& path : Paths) {
            const CWString folder =
                NativeToPath(std::filesystem::path(PathToNative(path.View())).parent_path().string());
            FileIdentity identity;
            if (GetFileIdentity(folder, identity))
                Listed.emplace_back(folder, identity);
            if (entries && GetEntryIdentity(path, identity))
                Entries.emplace_back(path, identity);
        }
    }
    std::vector<CWString> Paths;
    std::vector<std::pair<CWString, FileIdentity>> Listed;
    std::vector<std::pair<CWString, FileIdentity>> Entries;

private:
    CWinForm& m_form;
};

// A control and its designed rectangle.
struct DesignedPlace {
    const char* name;
    CWinControl& control;
    int left, top, width, height;
};

// Creates a `Form` at 1.0 and 1.5 and checks its designed size and the
// rectangles `places(form)` lists, each scaled.
template <typename Form, typename Places> void ExpectPlacedAtEachScale(int width, int height, Places places) {
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        DisplayScale = scale;
        Form scaled;
        ASSERT_TRUE(scaled.CreateForm());
        const auto at = [scale](int value) { return static_cast<int>(value * scale + 0.5); };
        EXPECT_EQ(scaled.DesignedWidth(), at(width));
        EXPECT_EQ(scaled.DesignedHeight(), at(height));
        for (const DesignedPlace& p : places(scaled)) {
            SCOPED_TRACE(p.name);
            EXPECT_EQ(p.control.GetLeft(), at(p.left));
            EXPECT_EQ(p.control.GetTop(), at(p.top));
            EXPECT_EQ(p.control.GetWidth(), at(p.width));
            EXPECT_EQ(p.control.GetHeight(), at(p.height));
        }
    }
    DisplayScale = 1.0;
}

// Writes `image` as `name` into `folder` (made when missing); the path written.
inline std::filesystem::path WritePngArtifact(const rg_WeiTuDuiXiangLei& image, const std::filesystem::path& folder,
                                              const std::string& name) {
    std::filesystem::create_directories(folder);
    const std::vector<std::uint8_t> png = image.ToPng();
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return folder / name;
}
