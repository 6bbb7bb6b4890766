// Road steps for what the main window says: the real program on its own X
// server, driven with synthesised input. A folder that does not exist typed
// into the path box is refused in the title, and the path box, the list and
// the disk stay as they were.

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/UiSeams.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "controls/SvgIcons.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/ProgramTexts.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "tests/road/RoadProbe.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using road::Rect;
using road::InWindow;

using road::kStartMs;
using road::kWaitMs;

class RoadWindowTexts : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rg_road_texts_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        const char* home = std::getenv("HOME");
        ASSERT_TRUE(home && fs::path(home).is_absolute() && fs::path(home) != "/root") << "run through run-on-xvfb.sh";
        // Typed with xdotool: ASCII only.
        folder = fs::path(home) / "Desktop" / "road texts";
        fs::create_directories(folder);
        for (const char* name : {"alpha.txt", "beta.txt"}) {
            std::ofstream(folder / name) << name;
        }
        fs::create_directories(base / "probe");
        road::SetUpProbes(base / "probe");
        // The unshown copy that tells where the controls are.
        probe = std::make_unique<rg_ZhuChuangKouLei>();
        ASSERT_TRUE(probe->CreateForm());
        PumpMessages();
        fs::create_directories(Artifacts());
        ASSERT_TRUE(program.Start(RG_PROGRAM_EXECUTABLE, base / "program", Artifacts() / "program_texts.log"));
        main = road::WaitForWindow(program.Pid(), "巧纶·易名坊", kStartMs);
        ASSERT_NE(main.id, 0u) << "no main window; see " << (Artifacts() / "program_texts.log");
    }
    void TearDown() override {
        program.Kill();
        probe.reset();
        road::TearDownProbes();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::remove_all(base, ignored);
    }

    static fs::path Artifacts() { return fs::path(RG_ARTIFACT_DIR) / "road"; }
    void ClickAt(const Rect& r) { road::Click(main.frame.x + r.CentreX(), main.frame.y + r.CentreY()); }

    // The path box's editor, opened by a right press past its segments, with
    // all its text selected; the pointer stays there (leaving confirms).
    void OpenPathEditor() {
        const Rect bar = InWindow(probe->PathBox);
        const Rect end{bar.x + bar.w - 24, bar.y, 24, bar.h};
        road::RightClick(main.frame.x + end.CentreX(), main.frame.y + end.CentreY());
        road::Key("ctrl+a");
    }
    // The path the box shows, as its editor copies it; the editor closed again.
    std::string ShownPath() {
        OpenPathEditor();
        std::string shown;
        WaitWithMessagesUntil(
            [&] {
                road::Key("ctrl+c");
                shown = road::ClipboardText(2000);
                return !shown.empty() && shown.front() == '/' && shown.find('\n') == std::string::npos;
            },
            kWaitMs);
        road::Key("Escape");
        return shown;
    }
    void TypePath(const std::string& path) {
        OpenPathEditor();
        road::Type(path);
        road::Key("Return");
    }
    // "全选" then "复制名称" until `done` accepts the lines.
    std::set<std::string> ListedNames(const std::set<std::string>& want) {
        std::set<std::string> names;
        WaitWithMessagesUntil(
            [&] {
                ClickAt(InWindow(probe->SelectAllButton));
                ClickAt(InWindow(probe->CopyNamesButton));
                std::istringstream in(road::ClipboardText(2000));
                names.clear();
                for (std::string line; std::getline(in, line);)
                    names.insert(line.substr(0, line.find('\r')));
                return names == want;
            },
            kWaitMs);
        return names;
    }
    std::string Title() { return road::WindowTitle(main.id); }

    fs::path base, folder;
    std::unique_ptr<rg_ZhuChuangKouLei> probe;
    road::Program program;
    road::TopWindow main;
};

TEST_F(RoadWindowTexts, AMissingFolderTypedIntoThePathBoxIsRefusedAndChangesNothing) {
    // The folder typed into the path box is read ("点击即读入" is on at first);
    // the list's buttons act on it once the read is over.
    {
        road::TitleWatch read(main.id);
        TypePath(folder.string());
        std::string why;
        ASSERT_TRUE(road::WaitForReadEnd(
            read, [] { return true; }, kWaitMs, &why))
            << why;
    }
    const std::set<std::string> names{"alpha", "beta"};
    ASSERT_EQ(ListedNames(names), names);
    ASSERT_EQ(ShownPath(), folder.string());

    const fs::path missing = folder.parent_path() / "no such folder";
    TypePath(missing.string());
    const std::string hint = "文件夹不存在：" + missing.string();
    std::string title;
    WaitWithMessagesUntil(
        [&] {
            title = Title();
            return title.find(hint) != std::string::npos;
        },
        kWaitMs);
    EXPECT_NE(title.find(hint), std::string::npos) << title;
    EXPECT_EQ(title.find("读入结束"), std::string::npos) << "nothing was read: " << title;
    road::MoveTo(0, 0);
    road::SaveArtifact(road::Grab(main.frame), "texts_missing_folder.png");
    EXPECT_EQ(ShownPath(), folder.string()) << "the path box keeps the folder it showed";
    EXPECT_EQ(ListedNames(names), names) << "the list keeps its rows";
    EXPECT_FALSE(fs::exists(missing)) << "nothing made on disk";
    EXPECT_TRUE(fs::exists(folder / "alpha.txt"));
    EXPECT_TRUE(fs::exists(folder / "beta.txt"));
}

} // namespace
