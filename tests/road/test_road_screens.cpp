// The road on other screens: the real program on its own X server with a
// window manager (openbox) that frames its windows, keeps the work area and
// honours size hints. A start at Qt's scale 2 on 1920 x 1080 opens inside the
// work area with its title bar on screen, its directory tree's expand and
// collapse marks apart and its "大小" header whole; the main window resized far below
// its least size stops there, shows nothing of the other mode, and grows back;
// a message box is answered by a click on its Chinese button; the folder
// browser of "开始读入" stays above the main window that a click tries to
// raise, and Esc cancels it. Each step writes a screenshot of the whole
// screen.
#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/UiSeams.h"
#include "controls/IconResources.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/ProgramTexts.h"
#include "lists/rg_QiaolunLiuLanWenJianGaLei.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "tests/road/RoadProbe.h"

#include <gtest/gtest.h>

#include <QProcess>

// Xlib after gtest and Qt, whose names its macros would take.
#include "tests/support/WindowManagerSession.h"
#include "tests/support/Xdotool.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using road::Rect;

// The driver's own windows (the unshown probe) stay off the X server.
const bool g_driverOffscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

using road::kStartMs;
using road::kWaitMs;

Display* X() {
    return road::Connection();
}

std::vector<unsigned long> CardinalsOf(Window window, const char* name, Atom type = XA_CARDINAL) {
    return road::PropertyValues(window, name, type);
}

// A window the window manager manages: its client area on the screen and the
// frame around it (_NET_FRAME_EXTENTS: left, right, top, bottom).
struct Managed {
    Window id = 0;
    Rect client;
    Rect frame;
};

// The managed window of `pid` titled exactly `title` (or starting with it),
// once it is mapped and framed.
Managed FindManaged(qint64 pid, const std::string& title, bool prefix) {
    Managed found;
    const Window root = DefaultRootWindow(X());
    for (unsigned long id : CardinalsOf(root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto pids = CardinalsOf(id, "_NET_WM_PID");
        const std::string name = road::WindowTitle(id);
        if (pids.size() != 1 || static_cast<qint64>(pids[0]) != pid ||
            (prefix ? name.rfind(title, 0) != 0 : name != title))
            continue;
        XWindowAttributes attributes;
        const auto extents = CardinalsOf(id, "_NET_FRAME_EXTENTS");
        if (!XGetWindowAttributes(X(), id, &attributes) || attributes.map_state != IsViewable || extents.size() != 4)
            continue;
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(X(), id, root, 0, 0, &x, &y, &child);
        found.id = id;
        found.client = {x, y, attributes.width, attributes.height};
        const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
        const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
        found.frame = {x - left, y - top, attributes.width + left + right, attributes.height + top + bottom};
    }
    return found;
}

Managed WaitForManaged(qint64 pid, const std::string& title, bool prefix, int timeoutMs) {
    Managed found;
    WaitWithMessagesUntil(
        [&] {
            found = FindManaged(pid, title, prefix);
            return found.id != 0;
        },
        timeoutMs);
    return found;
}

Rect WorkArea() {
    const auto area = CardinalsOf(DefaultRootWindow(X()), "_NET_WORKAREA");
    if (area.size() < 4)
        return road::ScreenRect();
    return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]), static_cast<int>(area[3])};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

std::string Text(const Rect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

int Luminance(std::uint32_t colour) {
    return static_cast<int>((colour & 0xFF) * 3 + ((colour >> 8) & 0xFF) * 6 + ((colour >> 16) & 0xFF)) / 10;
}

// The directory tree's expand marks in `area` of a screenshot: each mark's
// frame (the tree's 0xFF8080) bounds it; its value is the number of black
// pixels of its bars inside.
std::vector<int> ExpandMarkBars(const QImage& shot, const Rect& area) {
    std::vector<int> bars;
    std::vector<char> seen(static_cast<std::size_t>(area.w * area.h), 0);
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            const std::size_t at = static_cast<std::size_t>((y - area.y) * area.w + (x - area.x));
            if (seen[at] || road::ColourAt(shot, x, y) != 0xFF8080u)
                continue;
            // The frame's extent: its pixels joined left, right, up and down.
            int left = x, right = x, top = y, bottom = y;
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen[at] = 1;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx, ny = py + dy;
                    if (nx < area.x || ny < area.y || nx >= area.x + area.w || ny >= area.y + area.h)
                        continue;
                    const std::size_t n = static_cast<std::size_t>((ny - area.y) * area.w + (nx - area.x));
                    if (!seen[n] && road::ColourAt(shot, nx, ny) == 0xFF8080u) {
                        seen[n] = 1;
                        todo.emplace_back(nx, ny);
                    }
                }
            }
            if (right - left < 5 || bottom - top < 5 || right - left > 60)
                continue; // not a mark's frame
            int black = 0;
            for (int my = top; my <= bottom; ++my)
                for (int mx = left; mx <= right; ++mx)
                    black += Luminance(road::ColourAt(shot, mx, my)) < 60 ? 1 : 0;
            bars.push_back(black);
        }
    }
    return bars;
}

// The file list's header cells in a screenshot (the cell colour 0xDBEAEB
// between the border colour 0xB99D7F), left to right, as [left, right) on the
// header's rows [top, bottom); for each the offset of its rightmost dark
// (text) pixel from its left.
struct HeaderCell {
    int left = 0, right = 0, rightInk = -1;
};
std::vector<HeaderCell> HeaderCells(const QImage& shot, const Rect& client, int& top, int& bottom) {
    top = bottom = -1;
    for (int y = client.y; y < client.y + client.h && bottom < 0; ++y) {
        int cell = 0;
        for (int x = client.x + client.w / 2; x < client.x + client.w; ++x)
            cell += road::ColourAt(shot, x, y) == 0xDBEAEBu ? 1 : 0;
        if (cell > client.w / 4 && top < 0)
            top = y;
        else if (cell <= client.w / 4 && top >= 0)
            bottom = y;
    }
    std::vector<HeaderCell> cells;
    if (top < 0 || bottom < 0)
        return cells;
    const int middle = (top + bottom) / 2;
    int left = -1;
    for (int x = client.x + client.w / 3; x < client.x + client.w; ++x) {
        if (road::ColourAt(shot, x, middle) != 0xB99D7Fu)
            continue;
        if (left >= 0 && x - left > 4) {
            HeaderCell c{left + 1, x};
            for (int cx = c.left; cx < c.right; ++cx)
                for (int cy = top + 2; cy < bottom - 2; ++cy)
                    if (Luminance(road::ColourAt(shot, cx, cy)) < 100)
                        c.rightInk = cx - c.left;
            cells.push_back(c);
        }
        left = x;
    }
    return cells;
}

class RoadScreens : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/rg_road_screens_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s = new Shared;
        s->base = pattern;
        ASSERT_NE(X(), nullptr) << "run through run-on-xvfb.sh";
        // The window manager: frames, the work area, size hints.
        ASSERT_TRUE(s->wm.Start()) << "openbox missing (scripts/packages.txt) or did not start";
        // The unshown probe that tells where the controls are at scale 1.
        road::SetUpProbes(s->base / "probe");
    }
    static void TearDownTestSuite() {
        if (s->program)
            s->program->Kill();
        road::TearDownProbes();
        std::error_code ignored;
        fs::remove_all(s->base, ignored);
        delete s;
        s = nullptr;
    }

    static fs::path Artifacts() { return fs::path(RG_ARTIFACT_DIR) / "road"; }

    // Starts the program from a fresh program folder and waits for its main window.
    static Managed StartProgram(const char* folder) {
        s->program = std::make_unique<road::Program>();
        fs::create_directories(Artifacts());
        EXPECT_TRUE(s->program->Start(RG_PROGRAM_EXECUTABLE, s->base / folder, Artifacts() / "screens_program.log"));
        return WaitForManaged(s->program->Pid(), "巧纶·易名坊", true, kStartMs);
    }

    static int CloseProgram(const Managed& main) {
        road::RequestClose(main.id);
        const int code = s->program->WaitForExit(kStartMs);
        s->program.reset();
        return code;
    }

    static QImage Screen() { return road::Grab(road::ScreenRect()); }

    // Waits until the client area has the size asked for.
    static Managed WaitForClientSize(const Managed& window, int width, int height) {
        Managed now = window;
        WaitWithMessagesUntil(
            [&] {
                now = FindManaged(s->program->Pid(), road::WindowTitle(window.id), false);
                return now.id != 0 && now.client.w == width && now.client.h == height;
            },
            kWaitMs);
        return now;
    }

    static void Resize(const Managed& window, int width, int height) {
        test_support::RunXdotool(
            {"windowsize", QString::number(window.id), QString::number(width), QString::number(height)});
    }

    struct Shared {
        fs::path base;
        wm_session::Openbox wm;
        std::unique_ptr<road::Program> program;
        Managed main; // the program's main window between the steps
    };
    static Shared* s;
};

RoadScreens::Shared* RoadScreens::s = nullptr;

// Qt's scale 2 leaves a 960 x 540 screen: the layout scale steps down until
// the window fits, and it opens centred inside the work area, title bar and
// all, its banner drawn.
TEST_F(RoadScreens, Step1_AStartAtScaleTwoFitsTheWorkArea) {
    setenv("QT_SCALE_FACTOR", "2", 1);
    const Managed main = StartProgram("scale2");
    unsetenv("QT_SCALE_FACTOR");
    ASSERT_NE(main.id, 0u) << "no main window; see " << (Artifacts() / "screens_program.log");
    const Rect area = WorkArea();
    EXPECT_TRUE(Inside(main.frame, area)) << "frame " << Text(main.frame) << " area " << Text(area);
    EXPECT_GT(main.client.y, main.frame.y) << "a title bar above the client area";
    EXPECT_GE(main.frame.y, area.y) << "the title bar is on the screen";
    QImage shot;
    WaitWithMessagesUntil(
        [&] {
            shot = Screen();
            // The banner's white field near the client area's top-left corner.
            return road::ColourAt(shot, main.client.x + main.client.w / 3, main.client.y + 6) == 0xFFFFFFu;
        },
        kWaitMs);
    road::SaveArtifact(shot, "screens_01_scale2.png");
    EXPECT_EQ(road::ColourAt(shot, main.client.x + main.client.w / 3, main.client.y + 6), 0xFFFFFFu)
        << "see artifacts/road/screens_01_scale2.png";
    // Drawn at the lowered layout scale, twice over: the directory tree's
    // marks are bars, not dots, and "我的电脑" (expanded) has a minus where
    // the collapsed nodes have a plus.
    const Rect treeSide{main.client.x, main.client.y, main.client.w * 45 / 100, main.client.h};
    std::vector<int> bars;
    WaitWithMessagesUntil(
        [&] {
            shot = Screen();
            bars = ExpandMarkBars(shot, treeSide);
            return bars.size() >= 2;
        },
        kWaitMs);
    road::SaveArtifact(shot, "screens_01_scale2.png");
    ASSERT_GE(bars.size(), 2u) << "no expand marks in the directory tree; see screens_01_scale2.png";
    const auto [fewest, most] = std::minmax_element(bars.begin(), bars.end());
    EXPECT_GE(*fewest, 8) << "a mark's bar is a dot; see screens_01_scale2.png";
    EXPECT_GT(*most, *fewest) << "expand and collapse marks look alike; see screens_01_scale2.png";
    // The "大小" header is whole: its text reaches as far right in its cell
    // as the two characters of "时间" do in theirs (both after the same icon
    // room; the two differ by a pixel or two of ink), where "大.." stops
    // short by the dots' lesser width.
    int top = 0, bottom = 0;
    const std::vector<HeaderCell> cells = HeaderCells(shot, main.client, top, bottom);
    ASSERT_GE(cells.size(), 3u) << "no header cells found; see screens_01_scale2.png";
    EXPECT_GE(cells[1].rightInk, cells[2].rightInk - 3) << "\"大小\" ends at " << cells[1].rightInk << ", \"时间\" at "
                                                        << cells[2].rightInk << "; see screens_01_scale2.png";
    EXPECT_EQ(CloseProgram(main), 0);
}

// The least size is the window manager's: a resize to 800 x 500 stops at it,
// the size hint says so, the directory tree still covers the filter groups
// (no green switch strip anywhere), and the window grows back.
TEST_F(RoadScreens, Step2_AResizeStopsAtTheLeastSizeAndGrowsBack) {
    const Managed main = StartProgram("least");
    ASSERT_NE(main.id, 0u);
    ASSERT_EQ(main.client.w, 1280);
    ASSERT_EQ(main.client.h, 720);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(X(), main.id, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, DesignedPixels(1280));
    EXPECT_EQ(hints.min_height, DesignedPixels(696));

    Resize(main, 800, 500);
    const Managed least = WaitForClientSize(main, hints.min_width, hints.min_height);
    EXPECT_EQ(least.client.w, hints.min_width) << Text(least.client);
    EXPECT_EQ(least.client.h, hints.min_height) << Text(least.client);
    auto probe = std::make_unique<rg_ZhuChuangKouLei>();
    ASSERT_TRUE(probe->CreateForm());
    // Drawn again at the new size: the banner's white, and the file list's
    // bottom-right corner (it follows the size) no longer the server's black.
    const Rect list = {least.client.x + probe->FileList.GetLeft(), least.client.y + probe->FileList.GetTop(),
                       least.client.w - probe->FileList.GetLeft(), least.client.h - probe->FileList.GetTop()};
    QImage shot;
    const bool drawn = WaitWithMessagesUntil(
        [&] {
            shot = Screen();
            return road::ColourAt(shot, least.client.x + least.client.w / 3, least.client.y + 6) == 0xFFFFFFu &&
                   road::ColourAt(shot, list.x + list.w - 20, list.y + list.h - 20) != 0 &&
                   road::ColourAt(shot, least.client.x + 20, least.client.y + least.client.h - 20) != 0;
        },
        kWaitMs);
    road::SaveArtifact(shot, "screens_02_least_size.png");
    ASSERT_TRUE(drawn) << "not drawn at the least size; see screens_02_least_size.png";
    int green = 0;
    const Rect column{least.client.x, least.client.y + probe->TextFilterTab.GetTop(),
                      probe->TextFilterTab.GetLeft() + probe->TextFilterTab.GetWidth(),
                      least.client.h - probe->TextFilterTab.GetTop()};
    for (int y = column.y; y < column.y + column.h; ++y)
        for (int x = column.x; x < column.x + column.w; ++x)
            green += road::ColourAt(shot, x, y) == 0xDDFFDDu;
    EXPECT_EQ(green, 0) << "a filter group shows beside the directory tree; see screens_02_least_size.png";

    Resize(least, 1280, 720);
    const Managed back = WaitForClientSize(least, 1280, 720);
    EXPECT_EQ(back.client.w, 1280);
    EXPECT_EQ(back.client.h, 720);
    QImage grown;
    WaitWithMessagesUntil(
        [&] {
            grown = Screen();
            return road::ColourAt(grown, back.client.x + back.client.w - 30, back.client.y + back.client.h - 30) != 0;
        },
        kWaitMs);
    road::SaveArtifact(grown, "screens_03_back_to_design.png");
    s->main = back;
}

// A box answered by a click on its Chinese button: "删除" with an empty list
// asks for a selection; its one button reads "确定" and ends the box.
TEST_F(RoadScreens, Step3_ABoxAnsweredByItsChineseButton) {
    ASSERT_TRUE(s->program && s->main.id) << "an earlier step failed";
    auto probe = std::make_unique<rg_ZhuChuangKouLei>();
    ASSERT_TRUE(probe->CreateForm());
    const CWinControl& del = probe->DeleteButton;
    road::Click(s->main.client.x + del.GetLeft() + del.GetWidth() / 2,
                s->main.client.y + del.GetTop() + del.GetHeight() / 2);
    const Managed box = WaitForManaged(s->program->Pid(), "信息:", false, kWaitMs);
    ASSERT_NE(box.id, 0u) << "no box";
    WaitWithMessagesUntil([] { return false; }, 300); // its first paint
    const QImage shot = road::Grab(box.client);
    road::SaveArtifact(Screen(), "screens_04_box.png");
    // The button is the lowest thing drawn on the box's face.
    const std::uint32_t face = road::ColourAt(shot, 1, shot.height() - 2);
    int bottom = -1, leftmost = shot.width(), rightmost = -1;
    for (int y = shot.height() - 1; y >= 0 && bottom < 0; --y)
        for (int x = 0; x < shot.width(); ++x)
            if (road::ColourAt(shot, x, y) != face) {
                bottom = y;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    ASSERT_GE(bottom, 0) << "an empty box; see screens_04_box.png";
    road::Click(box.client.x + (leftmost + rightmost) / 2, box.client.y + bottom - DesignedPixels(10));
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return FindManaged(s->program->Pid(), "信息:", false).id == 0; }, kWaitMs))
        << "the click on the button did not answer the box";
    EXPECT_TRUE(s->program->IsRunning());
    EXPECT_EQ(CloseProgram(s->main), 0);
}

// The folder browser of "开始读入" belongs to the main window: it names it in
// WM_TRANSIENT_FOR, a click on the main window leaves the browser on top of
// the stacking and acts on nothing there, and Esc cancels the browser, after
// which the big button is idle again.
TEST_F(RoadScreens, Step4_TheFolderBrowserStaysAboveItsOwnerAndEscCancelsIt) {
    const Managed main = StartProgram("modal");
    ASSERT_NE(main.id, 0u) << "no main window; see " << (Artifacts() / "screens_program.log");
    const qint64 pid = s->program->Pid();
    auto closed = std::make_unique<rg_ZhuChuangKouLei>();
    ASSERT_TRUE(closed->CreateForm());
    auto open = std::make_unique<rg_ZhuChuangKouLei>();
    open->FilterPanelShown = 1;
    ASSERT_TRUE(open->CreateForm());
    const auto at = [&](const CWinControl& control, int dx = 0) {
        const Rect r = road::InWindow(control);
        return std::pair{main.client.x + r.CentreX() + dx, main.client.y + r.CentreY()};
    };
    // The filter mode, from its banner link.
    const auto [linkX, linkY] = at(closed->Banner.ToolLinks[4]);
    road::Click(linkX, linkY);
    road::MoveTo(0, 0);
    const Rect start = road::InWindow(open->StartReadButton);
    // The part of the big button left of where the browser opens.
    const Rect startFace{main.client.x + start.x, main.client.y + start.y, std::min(start.w, 300), start.h};
    ASSERT_TRUE(WaitWithMessagesUntil(
        [&] {
            return road::ColourAt(road::Grab(startFace), 3, start.h / 2) == open->StartReadButton.NormalFill;
        },
        kWaitMs))
        << "the filter panel did not open";
    WaitWithMessagesUntil([] { return false; }, 500);
    const QImage idle = road::Grab(startFace);

    const auto [startX, startY] = at(open->StartReadButton, -start.w / 2 + 40);
    road::Click(startX, startY);
    const Managed browser = WaitForManaged(pid, "选择文件夹", false, kWaitMs);
    ASSERT_NE(browser.id, 0u) << "no folder browser";
    Window owner = 0;
    EXPECT_TRUE(XGetTransientForHint(X(), browser.id, &owner));
    EXPECT_EQ(owner, main.id) << "the browser is not transient for the main window";
    // The pointer away, so no hover colours the button.
    road::MoveTo(0, 0);
    WaitWithMessagesUntil([] { return false; }, 1000);
    road::SaveArtifact(Screen(), "screens_05_browser_open.png");
    const QImage choosing = road::Grab(startFace);
    EXPECT_NE(choosing, idle) << "the big button does not tell that a folder is being chosen";

    // A click on the main window: on the big button, where a stop would be.
    road::Click(startX, startY);
    road::MoveTo(0, 0);
    WaitWithMessagesUntil([] { return false; }, 1000);
    const auto stacking = CardinalsOf(DefaultRootWindow(X()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const auto position = [&](unsigned long id) { return std::find(stacking.begin(), stacking.end(), id) - stacking.begin(); };
    ASSERT_LT(position(main.id), static_cast<long>(stacking.size()));
    ASSERT_LT(position(browser.id), static_cast<long>(stacking.size()));
    EXPECT_GT(position(browser.id), position(main.id)) << "the click put the main window above its browser";
    const QImage afterClick = Screen();
    road::SaveArtifact(afterClick, "screens_06_browser_after_click_on_owner.png");
    EXPECT_EQ(road::Grab(startFace), choosing) << "the big button acted on a click under its browser";
    EXPECT_NE(FindManaged(pid, "选择文件夹", false).id, 0u) << "the browser went away";

    // Esc with the focus in the browser's tree: "取消".
    rg_QiaolunLiuLanWenJianGaLei probe;
    ASSERT_TRUE(probe.CreateForm());
    const Managed shown = FindManaged(pid, "选择文件夹", false);
    const Rect tree = road::InWindow(probe.DirectoryTree);
    road::Click(shown.client.x + tree.x + 40, shown.client.y + tree.y + tree.h - 20);
    road::Key("Escape");
    EXPECT_TRUE(road::WaitForWindowGone(pid, browser.id, kWaitMs)) << "Esc left the browser open";
    road::MoveTo(0, 0);
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return road::Grab(startFace) == idle; }, kWaitMs))
        << "the big button is not idle again";
    // Where the browser was, the main window is drawn again: its list's white.
    const Rect list = road::InWindow(open->FileList);
    const int listX = main.client.x + list.x + 40, listY = main.client.y + list.y + list.h / 2;
    QImage after;
    EXPECT_TRUE(WaitWithMessagesUntil(
        [&] {
            after = Screen();
            return road::ColourAt(after, listX, listY) == 0xFFFFFFu;
        },
        kWaitMs))
        << "the browser's place is not drawn again; see screens_07_after_escape.png";
    road::SaveArtifact(after, "screens_07_after_escape.png");
    EXPECT_EQ(CloseProgram(main), 0);
}

} // namespace
