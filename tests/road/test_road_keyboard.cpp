// The keyboard on the real program, on its own X server: Tab walks through
// the main window with a visible focus mark that moves from control to
// control, and a quick Ctrl+S in the notepad (Ctrl let go before the S, each
// key held well under 30 ms) saves the file. Screenshots of both go to the
// artifacts.
//
// Where the controls are is taken from the same windows made here, unshown,
// as the road test does.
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
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "tests/road/RoadProbe.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;
using road::Rect;
using road::InWindow;

// The driver's own windows stay off the X server.
const bool g_driverOffscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

using road::kStartMs;
using road::kWaitMs;

// The box around the pixels below the banner (which moves by itself) that
// differ; w is 0 when none do.
Rect Changed(const QImage& a, const QImage& b) {
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = static_cast<int>(92 * DisplayScale); y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
}

class RoadKeyboard : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/rg_road_keys_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = new fs::path(pattern);
        const char* home = std::getenv("HOME");
        ASSERT_TRUE(home && fs::path(home).is_absolute() && fs::path(home) != "/root") << "run through run-on-xvfb.sh";
        folder = new fs::path(fs::path(home) / "Desktop" / "keys"); // typed with xdotool: ASCII only
        fs::create_directories(*folder);
        std::ofstream(*folder / "note.txt", std::ios::binary) << "abc";
        fs::create_directories(*base / "probe");
        road::SetUpProbes(*base / "probe");
        fs::create_directories(Artifacts());
        program = new road::Program;
        ASSERT_TRUE(program->Start(RG_PROGRAM_EXECUTABLE, *base / "program", Artifacts() / "program_keys.log"));
        main = new road::TopWindow(road::WaitForWindow(program->Pid(), "巧纶·易名坊", kStartMs));
        ASSERT_NE(main->id, 0u) << "no main window";
    }
    static void TearDownTestSuite() {
        if (program) {
            program->Kill();
        }
        delete program;
        delete main;
        road::TearDownProbes();
        std::error_code ignored;
        fs::remove_all(*base, ignored);
        fs::remove_all(*folder, ignored);
        delete base;
        delete folder;
    }
    static fs::path Artifacts() { return fs::path(RG_ARTIFACT_DIR) / "road"; }
    static void ClickAt(const Rect& inWindow) {
        road::Click(main->frame.x + inWindow.CentreX(), main->frame.y + inWindow.CentreY());
    }

    static inline fs::path* base = nullptr;
    static inline fs::path* folder = nullptr;
    static inline road::Program* program = nullptr;
    static inline road::TopWindow* main = nullptr;
};

// Tab, pressed in the main window, changes the picture each time, and the
// change (the focus mark leaving one control and showing on the next) is
// not always at one place.
TEST_F(RoadKeyboard, TabWalkMovesTheFocusMark) {
    ASSERT_TRUE(program && program->IsRunning());
    road::FocusWindow(main->id);
    QImage before = road::Grab(main->frame);
    std::set<std::pair<int, int>> places;
    for (int i = 1; i <= 6; ++i) {
        road::Key("Tab");
        QImage after;
        Rect changed;
        WaitWithMessagesUntil(
            [&] {
                after = road::Grab(main->frame);
                changed = Changed(before, after);
                return changed.w > 0;
            },
            5000);
        road::SaveArtifact(after, "keyboard_tab_" + std::to_string(i) + ".png");
        std::printf("Tab %d: changed %d,%d %dx%d\n", i, changed.x, changed.y, changed.w, changed.h);
        if (changed.w > 0) {
            places.insert({changed.CentreX() / 20, changed.CentreY() / 20});
        }
        before = after;
    }
    EXPECT_GE(places.size(), 2u) << "no mark moved; see artifacts/road/keyboard_tab_*.png";
}

// A file read into the list, opened with "阅读", typed in, and saved with a
// quick Ctrl+S whose Ctrl goes up before the S.
TEST_F(RoadKeyboard, QuickCtrlSSavesInTheNotepad) {
    ASSERT_TRUE(program && program->IsRunning());
    auto probe = std::make_unique<rg_ZhuChuangKouLei>();
    ASSERT_TRUE(probe->CreateForm());
    probe->Show();
    PumpMessages();

    // The folder through the path box: a right click at its end edits it.
    const Rect bar = InWindow(probe->PathBox);
    road::TitleWatch read(main->id);
    road::RightClick(main->frame.x + bar.x + bar.w - 12, main->frame.y + bar.CentreY());
    road::Key("ctrl+a");
    road::Type(folder->string());
    road::Key("Return");

    const rg_QiaolunChaoLieKuang1& grid = probe->FileList;
    const Rect rows = InWindow(grid.RowsEventSurface);
    const int pitch = grid.RowPitch();
    ASSERT_GT(pitch, 0);
    const Rect firstRow{rows.x, rows.y, rows.w / 3, pitch};
    // The row shows once the folder is read: dark text in it.
    const bool listed = WaitWithMessagesUntil(
        [&] {
            const QImage image = road::Grab(main->frame);
            int ink = 0;
            for (int y = firstRow.y; y < firstRow.y + firstRow.h; ++y)
                for (int x = firstRow.x; x < firstRow.x + firstRow.w; ++x)
                    ink += (road::ColourAt(image, x, y) & 0xFF) < 0x60;
            return ink > 20;
        },
        kWaitMs);
    ASSERT_TRUE(listed) << "the folder was not read";
    std::string why;
    ASSERT_TRUE(road::WaitForReadEnd(
        read, [] { return true; }, kWaitMs, &why))
        << why;
    ClickAt(firstRow);
    ClickAt(InWindow(probe->ReadButton));
    const road::TopWindow notepad = road::WaitForWindow(program->Pid(), "巧纶·多标签记事本", kWaitMs);
    ASSERT_NE(notepad.id, 0u) << "no notepad window";
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepadProbe = probe->GetNotepadWindow();
    ASSERT_TRUE(notepadProbe && notepadProbe->CurrentEditor());
    PumpMessages();
    const Rect editor = InWindow(*notepadProbe->CurrentEditor());
    road::Click(notepad.frame.x + editor.CentreX(), notepad.frame.y + editor.CentreY());
    road::Key("ctrl+End");
    road::Type("x");
    // Typed: the text reaches the editor before the save.
    WaitWithMessagesUntil(
        [&] {
            road::Key("ctrl+a");
            road::Key("ctrl+c");
            return road::ClipboardText(2000) == "abcx";
        },
        kWaitMs);
    road::Key("ctrl+End");

    road::QuickChordModifierFirstUp("ctrl", "s");
    std::string bytes;
    const QImage unsaved = road::Grab(notepad.frame);
    WaitWithMessagesUntil([&] { return (bytes = ReadBytes(*folder / "note.txt")) == "abcx"; }, 20000);
    // Saved: the tab head loses its "*" (the picture changes there).
    const Rect tabs = InWindow(notepadProbe->Tabs);
    QImage saved;
    WaitWithMessagesUntil(
        [&] {
            saved = road::Grab(notepad.frame);
            return saved.copy(tabs.x, tabs.y, tabs.w, tabs.h) != unsaved.copy(tabs.x, tabs.y, tabs.w, tabs.h);
        },
        5000);
    road::SaveArtifact(saved, "keyboard_quick_ctrl_s.png");
    EXPECT_EQ(bytes, "abcx") << "the quick Ctrl+S was lost";
    road::RequestClose(notepad.id);
    road::WaitForWindowGone(program->Pid(), notepad.id, kWaitMs);
}

} // namespace
