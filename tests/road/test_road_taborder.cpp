// Tab through the real program's main window on its own X server: from
// "过滤器" round the window and back, in the directory mode and in the
// filter mode, each press must show the focus on the control the window's
// order names next (the pixels of that control change), never on something
// hidden or covered. Screenshots of the control after "过滤器" and of a
// filter group's head holding the focus go to the artifacts.
//
// Where the controls are is taken from the same window made here, unshown,
// as the other road tests do.
#include "base/MessagePump.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "tests/road/RoadDriver.h"
#include "tests/road/RoadProbe.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using road::InWindow;
using road::kStartMs;
using road::Rect;

// The driver's own windows stay off the X server.
const bool g_driverOffscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

constexpr int kStepMs = 5000;

// How many pixels inside `area` differ between the two pictures.
int ChangedIn(const QImage& a, const QImage& b, const Rect& area) {
    int count = 0;
    for (int y = std::max(0, area.y); y < std::min({area.y + area.h, a.height(), b.height()}); ++y)
        for (int x = std::max(0, area.x); x < std::min({area.x + area.w, a.width(), b.width()}); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

struct Stop {
    std::string name; // ASCII, for the log and the artifacts
    Rect place;       // in the window's client area
    // A list-only combo box draws no focus mark of its own yet: the press
    // is made, and the next stop's mark shows the walk kept its step.
    bool marks = true;
};

class RoadTabOrder : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/rg_road_tabs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = new fs::path(pattern);
        const char* home = std::getenv("HOME");
        ASSERT_TRUE(home && fs::path(home).is_absolute() && fs::path(home) != "/root") << "run through run-on-xvfb.sh";
        road::SetUpProbes(*base / "probe");
        fs::create_directories(fs::path(RG_ARTIFACT_DIR) / "road");
        program = new road::Program;
        ASSERT_TRUE(program->Start(RG_PROGRAM_EXECUTABLE, *base / "program",
                                   fs::path(RG_ARTIFACT_DIR) / "road" / "program_taborder.log"));
        main = new road::TopWindow(road::WaitForWindow(program->Pid(), "巧纶·易名坊", kStartMs));
        ASSERT_NE(main->id, 0u) << "no main window";
        probe = new rg_ZhuChuangKouLei;
        ASSERT_TRUE(probe->CreateForm());
        probe->Show();
        PumpMessages();
    }
    static void TearDownTestSuite() {
        if (program) {
            program->Kill();
        }
        delete program;
        delete main;
        delete probe;
        road::TearDownProbes();
        std::error_code ignored;
        fs::remove_all(*base, ignored);
        delete base;
    }

    static void ClickAt(const Rect& inWindow) {
        road::Click(main->frame.x + inWindow.CentreX(), main->frame.y + inWindow.CentreY());
    }

    // Focus in "过滤器", then Tab once per stop: each press must change the
    // pixels of its stop. The steps named in `shots` are saved.
    static void WalkFromPatternBox(const std::vector<Stop>& stops, const std::string& mode,
                                   const std::vector<std::string>& shots) {
        ASSERT_TRUE(program && program->IsRunning());
        road::FocusWindow(main->id);
        ClickAt(InWindow(probe->PatternCombo.EditBox));
        PumpMessages();
        QImage before = road::Grab(main->frame);
        for (std::size_t i = 0; i < stops.size(); ++i) {
            const Stop& stop = stops[i];
            road::Key("Tab");
            QImage after;
            int changed = 0;
            WaitWithMessagesUntil(
                [&] {
                    after = road::Grab(main->frame);
                    changed = ChangedIn(before, after, stop.place);
                    return changed > 0;
                },
                stop.marks ? kStepMs : 500);
            std::printf("%s Tab %zu -> %s: %d pixels changed there\n", mode.c_str(), i + 1, stop.name.c_str(), changed);
            if (std::find(shots.begin(), shots.end(), stop.name) != shots.end()) {
                road::SaveArtifact(after, "taborder_" + mode + "_" + stop.name + ".png");
            }
            if (changed == 0 && stop.marks) {
                road::SaveArtifact(after, "taborder_" + mode + "_lost_" + std::to_string(i + 1) + ".png");
                ADD_FAILURE() << mode << ": Tab " << i + 1 << " showed no focus on " << stop.name
                              << "; see artifacts/road/taborder_" << mode << "_lost_" << i + 1 << ".png";
                return;
            }
            before = after;
        }
    }

    static std::vector<Stop> ListSide() {
        rg_ZhuChuangKouLei& w = *probe;
        std::vector<Stop> stops = {{"walk_depth", InWindow(w.WalkDepthCombo), false}};
        const std::pair<const char*, rg_QiaolunAnNiu1*> buttons[] = {{"select_all", &w.SelectAllButton},
                                                                     {"delete", &w.DeleteButton},
                                                                     {"move_to", &w.MoveToButton},
                                                                     {"copy_to", &w.CopyToButton},
                                                                     {"open", &w.OpenButton},
                                                                     {"locate", &w.LocateButton},
                                                                     {"read", &w.ReadButton},
                                                                     {"copy_names", &w.CopyNamesButton},
                                                                     {"copy_paths", &w.CopyPathsButton},
                                                                     {"export", &w.ExportButton}};
        for (const auto& [name, button] : buttons) {
            stops.push_back({name, InWindow(*button)});
        }
        stops.push_back({"file_list", InWindow(w.FileList.RowsEventSurface)});
        stops.push_back({"help", InWindow(w.Banner.HelpButton)});
        stops.push_back({"logo", InWindow(w.Banner.LogoButton)});
        for (int i = rg_QiaolunPinPaiHengFuLei1::kToolCount - 1; i >= 0; --i) {
            stops.push_back({"tool_" + std::to_string(i), InWindow(w.Banner.ToolButtons[i])});
        }
        return stops;
    }

    static inline fs::path* base = nullptr;
    static inline road::Program* program = nullptr;
    static inline road::TopWindow* main = nullptr;
    static inline rg_ZhuChuangKouLei* probe = nullptr;
};

// The first start is in the directory mode: the filter groups lie under the
// path bar and the tree, and Tab never stops there.
TEST_F(RoadTabOrder, DirectoryModeRound) {
    rg_ZhuChuangKouLei& w = *probe;
    std::vector<Stop> stops = ListSide();
    stops.insert(stops.end(), {{"path_box", InWindow(w.PathBox)},
                               {"path_read", InWindow(w.PathReadButton)},
                               {"tree", InWindow(w.DirectoryTree)},
                               {"type", InWindow(w.TypeCombo), false},
                               {"pattern", InWindow(w.PatternCombo.EditBox)}});
    WalkFromPatternBox(stops, "directory", {"walk_depth", "select_all", "file_list", "tree"});
}

// "筛选面板" shows the filter groups: each group's head takes the focus
// (its mark), then its switches; settings of a filter that is off are passed.
TEST_F(RoadTabOrder, FilterModeRound) {
    rg_ZhuChuangKouLei& w = *probe;
    ClickAt(InWindow(w.Banner.ToolButtons[4]));
    w.FilterPanelShown = 1;
    w.LayoutPanels();
    PumpMessages();
    std::vector<Stop> stops = ListSide();
    const auto group = [&](const char* name, rg_QiaolunXuanZeGa6& tab,
                           std::initializer_list<std::pair<const char*, rg_QiaolunAnNiu1*>> members) {
        stops.push_back({name, InWindow(*tab.GetHead(0))});
        for (const auto& [member, box] : members) {
            stops.push_back({std::string(name) + "_" + member, InWindow(*box)});
        }
    };
    group("text_group", w.TextFilterTab,
          {{"off", &w.TextOffSwitch},
           {"name", &w.FileNameSwitch},
           {"content", &w.TextContentSwitch},
           {"name_and_content", &w.NameAndTextSwitch},
           {"paste", &w.PasteButton}});
    group("length_group", w.LengthFilterTab,
          {{"off", &w.LengthOffSwitch},
           {"size", &w.FileSizeSwitch},
           {"text_length", &w.TextLengthSwitch},
           {"name_length", &w.NameLengthSwitch}});
    group("time_group", w.TimeFilterTab,
          {{"off", &w.TimeOffSwitch},
           {"created", &w.CreatedTimeSwitch},
           {"modified", &w.ModifiedTimeSwitch},
           {"accessed", &w.AccessTimeSwitch}});
    stops.push_back({"time_group_compare", InWindow(w.CompareCombo), false});
    group("duplicate_group", w.DuplicateFilterTab,
          {{"off", &w.DuplicateOffSwitch},
           {"md5", &w.DuplicateMd5Switch},
           {"size", &w.DuplicateSizeSwitch},
           {"name", &w.DuplicateNameSwitch},
           {"content", &w.DuplicateTextSwitch}});
    stops.insert(stops.end(), {{"start_read", InWindow(w.StartReadButton)},
                               {"type", InWindow(w.TypeCombo), false},
                               {"pattern", InWindow(w.PatternCombo.EditBox)}});
    WalkFromPatternBox(stops, "filter", {"walk_depth", "select_all", "text_group", "length_group_off"});
}

} // namespace
