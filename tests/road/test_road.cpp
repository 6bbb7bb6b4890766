// The road a user walks, on the real program: the executable runs on its own
// X server (run-on-xvfb.sh) from a temporary program folder, in a temporary
// home, and is driven only through its own windows with synthesised X input.
// Each step checks the disk, the settings file or the window's own texts
// (titles, the clipboard it fills), and writes a screenshot with a few
// pixels checked, so a blank or misplaced window fails.
//
// Where the controls are is taken from the same window made here, unshown,
// at the same size and scale: the layout code is the program's own, so the
// driver never hard-codes a coordinate. The steps run in order on one run of
// the program (and a second start in the last): each starts where the one
// before left the window.
#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/ScreenCapture.h"
#include "base/ui/UiSeams.h"
#include "controls/ComboLayout.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "controls/SvgIcons.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/ProgramTexts.h"
#include "lists/rg_QiaolunLiuLanWenJianGaLei.h"
#include "lists/rg_QiaolunShuXingKuang.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "rename/RenameRules.h"
#include "rename/rg_WenJianGaiMingBianHaoLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "tests/road/RoadProbe.h"
#include "tests/support/TestFiles.h"
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"
#include "tools/rg_WenJianTongJiChuangKouLei.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using road::Rect;
using road::CopiedAfter;
using road::FolderFiles;
using road::InWindow;
using road::TypeIntoEdit;

// The driver's own windows (the unshown copies) stay off the X server: only
// the program's windows are there to be seen, pressed and read back.
const bool g_driverOffscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

using road::kStartMs;
using road::kWaitMs;

// What the statistics window shows for each folder of a tree, from the disk:
// its own files and sub-folders, then the files and sub-folders of all its
// descendants (both empty for a folder without sub-folders).
std::map<std::string, std::string> CountsOnDisk(const fs::path& root) {
    std::map<std::string, std::pair<int, int>> own; // files, folders
    std::vector<fs::path> folders{root};
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_directory() && !entry.is_symlink())
            folders.push_back(entry.path());
    for (const fs::path& folder : folders) {
        auto& counts = own[folder.string()];
        for (const auto& entry : fs::directory_iterator(folder))
            (entry.is_directory() && !entry.is_symlink() ? counts.second : counts.first)++;
    }
    std::map<std::string, std::string> rows;
    for (const fs::path& folder : folders) {
        const auto& [files, subfolders] = own[folder.string()];
        std::string row = std::to_string(files) + "," + std::to_string(subfolders) + ",";
        if (subfolders > 0) {
            int filesBelow = 0, foldersBelow = 0;
            const std::string prefix = folder.string() + "/";
            for (const auto& [path, counts] : own)
                if (path.rfind(prefix, 0) == 0) {
                    filesBelow += counts.first;
                    foldersBelow += counts.second;
                }
            row += std::to_string(filesBelow) + "," + std::to_string(foldersBelow);
        } else {
            row += ",";
        }
        rows[folder.string()] = row;
    }
    return rows;
}

std::string Utf8(const CWString& text) {
    return text.ToUtf8();
}

// Driving the program's controls. A window's place on the screen is passed
// in; the probe tells where its controls are.

// An edit box's text as its own copy gives it ("ctrl+a", "ctrl+c").
std::string CopyOfEdit(const Rect& frame, const CWinControl& edit, const std::string& want) {
    const Rect r = InWindow(edit);
    road::Click(frame.x + r.CentreX(), frame.y + r.CentreY());
    road::Key("ctrl+a");
    return CopiedAfter("ctrl+c", want);
}

std::string TypeIntoEdit(const Rect& frame, const CWinControl& edit, const std::string& text) {
    return TypeIntoEdit(frame, InWindow(edit), text);
}

// Reads `folder` in directory mode through the path bar. A right click opens
// its editor wherever its segments reach (a left click on a segment opens
// its sub-folder list); the editor holds the path shown. A new folder typed
// there is read once confirmed; the folder already shown is read again by
// "读入" (an unchanged path confirms nothing). The pointer stays on the
// editor while typing: leaving it would confirm the edit.
void ReadThroughPathBar(const Rect& frame, rg_ZhuChuangKouLei& probe, const fs::path& folder) {
    const Rect bar = InWindow(probe.PathBox);
    const Rect end{bar.x + bar.w - 24, bar.y, 24, bar.h};
    road::RightClick(frame.x + end.CentreX(), frame.y + end.CentreY());
    road::Key("ctrl+a");
    std::string shown;
    WaitWithMessagesUntil(
        [&] {
            road::Key("ctrl+c");
            shown = road::ClipboardText(2000);
            return !shown.empty() && shown.front() == '/' && shown.find('\n') == std::string::npos;
        },
        kWaitMs);
    while (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    if (shown == folder.string()) {
        road::Key("Escape");
        const Rect read = InWindow(probe.PathReadButton);
        road::Click(frame.x + read.CentreX(), frame.y + read.CentreY());
        return;
    }
    EXPECT_EQ(TypeIntoEdit(frame, end, folder.string()), folder.string());
    road::Key("Return");
}

// "筛选面板" pressed off the centre of its link, where the steps open the
// panel: two presses at one place within the double-click time are a double
// click, which a link does not take for a press.
void CloseFilterPanel(const Rect& frame, rg_ZhuChuangKouLei& probe) {
    const Rect link = InWindow(probe.Banner.ToolLinks[4]);
    road::Click(frame.x + link.CentreX() - 20, frame.y + link.CentreY());
    road::MoveTo(0, 0);
}

// One item per notch under the wheel over a combo box's face; true once its
// text part, with the pointer gone again, is drawn otherwise than before.
bool StepCombo(const Rect& frame, const rg_QiaolunZuGeKuang1& combo, int notches) {
    const Rect box = InWindow(combo);
    const combo_layout::FaceLayout face = combo.GetFaceLayout();
    const Rect text{box.x + face.LeftPart + 4, box.y + face.Top + face.Height / 4,
                    face.TextPartRight - face.LeftPart - 8, face.Height / 2};
    const auto textPart = [&] { return road::Grab(frame).copy(text.x, text.y, text.w, text.h); };
    const QImage before = textPart();
    road::MoveTo(frame.x + text.CentreX(), frame.y + text.CentreY());
    road::Wheel(frame.x + text.CentreX(), frame.y + text.CentreY(), notches);
    road::MoveTo(0, 0);
    return WaitWithMessagesUntil([&] { return textPart() != before; }, kWaitMs);
}

// Pixels of the list's first header cell in `shot` that differ from
// "文件名 (rows)" as the probe's list draws it: the same code and fonts draw
// both, so the header's count is read back exactly.
int HeaderCellDifference(const QImage& shot, rg_ZhuChuangKouLei& probe, int rows) {
    CWString title(u"文件名 (");
    title.AppendInt(rows);
    title += u")";
    probe.FileList.SetColumnTitle(0, title);
    PumpMessages();
    const Rect header = InWindow(probe.FileList.HeaderPainter);
    const int width = probe.FileList.GetColumn(0)->Width;
    int differ = 0;
    for (int y = 0; y < header.h; ++y)
        for (int x = 0; x < width; ++x)
            differ += road::ColourAt(shot, header.x + x, header.y + y) !=
                      (probe.FileList.HeaderPainter.GetPixel(x, y) & 0xFFFFFFu);
    return differ;
}

struct FilterRead {
    QImage shot;         // the main window once the read is over
    bool over = false;   // the list changed and "开始读入" is idle again
    road::TopWindow box; // a message box that came instead
};

// "开始读入" in filter mode: the folder browser it opens gets `folder` typed
// into its path box and "确定".
FilterRead ReadInFilterMode(qint64 pid, unsigned long main, const Rect& frame, rg_ZhuChuangKouLei& probe,
                            const fs::path& folder) {
    FilterRead read;
    const Rect start = InWindow(probe.StartReadButton);
    const Rect list = InWindow(probe.FileList);
    const auto part = [&](const Rect& r) { return road::Grab(frame).copy(r.x, r.y, r.w, r.h); };
    // Its idle face, and the title's end after a change, tell when the read
    // is over.
    road::MoveTo(0, 0);
    const QImage idle = part(start);
    const QImage listBefore = part(list);
    road::TitleWatch title(main);
    road::Click(frame.x + start.CentreX(), frame.y + start.CentreY());
    const road::TopWindow browser = road::WaitForWindow(pid, "选择文件夹", kWaitMs);
    EXPECT_NE(browser.id, 0u) << "no folder browser";
    if (browser.id == 0)
        return read;
    rg_QiaolunLiuLanWenJianGaLei browserProbe;
    EXPECT_TRUE(browserProbe.CreateForm());
    PumpMessages();
    EXPECT_EQ(browser.frame.w, browserProbe.GetClientWidth());
    const Rect pathEdit = InWindow(browserProbe.PathEdit);
    road::Click(browser.frame.x + pathEdit.CentreX(), browser.frame.y + pathEdit.CentreY());
    road::Key("ctrl+a");
    road::Type(folder.string());
    const Rect ok = InWindow(browserProbe.OkButton);
    road::Click(browser.frame.x + ok.CentreX(), browser.frame.y + ok.CentreY());
    EXPECT_TRUE(road::WaitForWindowGone(pid, browser.id, kWaitMs)) << "the folder browser stayed open";
    road::MoveTo(0, 0);
    read.over = WaitWithMessagesUntil(
        [&] {
            read.box = road::WaitForBox(pid, "信息:", 0);
            return read.box.id != 0 || (title.Changes() > 0 && title.Title().find("读入结束") != std::string::npos &&
                                        part(start) == idle && part(list) != listBefore);
        },
        kWaitMs);
    read.over = read.over && read.box.id == 0;
    read.shot = road::Grab(frame);
    return read;
}

// The list's rows as one of its copy buttons puts them on the clipboard, one
// a line, after "全选" when `selectAll`, once `done` accepts them (rows may
// still be arriving) or the deadline passed; the lines copied last.
// A box that comes up in place of the copy (no rows selected: the list was
// not there yet) fails the step and is closed, so it blocks no later step.
std::vector<std::string> CopiedRows(qint64 pid, const Rect& frame, rg_ZhuChuangKouLei& probe,
                                    const CWinControl& copyButton, bool selectAll,
                                    const std::function<bool(const std::vector<std::string>&)>& done) {
    std::vector<std::string> lines;
    const Rect all = InWindow(probe.SelectAllButton);
    const Rect copy = InWindow(copyButton);
    road::TopWindow box;
    WaitWithMessagesUntil(
        [&] {
            if ((box = road::WaitForBox(pid, "信息:", 0)).id != 0)
                return true;
            if (selectAll)
                road::Click(frame.x + all.CentreX(), frame.y + all.CentreY());
            road::Click(frame.x + copy.CentreX(), frame.y + copy.CentreY());
            std::istringstream in(road::ClipboardText(2000));
            lines.clear();
            for (std::string line; std::getline(in, line);)
                lines.push_back(line.substr(0, line.find('\r')));
            return done(lines);
        },
        kWaitMs);
    if (box.id != 0) {
        const fs::path shot = road::SaveArtifact(road::Grab(road::ScreenRect()), "box_in_place_of_a_copy.png");
        ADD_FAILURE() << "a box came up in place of the copy; see " << shot;
        EXPECT_TRUE(road::AnswerBox(pid, box, "Return", kWaitMs)) << "the box stays";
        lines.clear();
    }
    return lines;
}

// "全选" then "复制路径" (full paths) until the paths are `expected`.
std::vector<std::string> CopiedPaths(qint64 pid, const Rect& frame, rg_ZhuChuangKouLei& probe,
                                     const std::set<std::string>& expected) {
    return CopiedRows(pid, frame, probe, probe.CopyPathsButton, true, [&](const std::vector<std::string>& lines) {
        return std::set<std::string>(lines.begin(), lines.end()) == expected;
    });
}

class Road : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/rg_road_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s = new Shared;
        s->base = pattern;
        s->program = s->base / "program";
        s->probe = s->base / "probe";
        // On the desktop, where the directory tree opens the first time.
        const char* home = std::getenv("HOME");
        ASSERT_TRUE(home && fs::path(home).is_absolute() && fs::path(home) != "/root") << "run through run-on-xvfb.sh";
        s->tree = fs::path(home) / "Desktop" / "road tree"; // typed with xdotool: ASCII only
        fs::create_directories(s->probe);
        MakeTree();
        // The unshown copies that tell where the controls are.
        road::SetUpProbes(s->probe);
    }
    static void TearDownTestSuite() {
        if (s->program_) {
            s->program_->Kill();
        }
        road::TearDownProbes();
        std::error_code ignored;
        fs::remove_all(s->base, ignored);
        delete s;
        s = nullptr;
    }

    // A few hundred files in three levels, Chinese and Latin names, one name
    // whose bytes are not UTF-8, and a pair of equal files per folder.
    static void MakeTree() {
        const char* folders[] = {"", "甲组", "beta", "甲组/子目录", "beta/gamma"};
        for (const char* folder : folders) {
            const fs::path dir = s->tree / folder;
            fs::create_directories(dir);
            s->folderFiles[folder] = 0;
            for (int i = 0; i < 60; ++i) {
                const std::string name = (i % 2 ? "文件" : "file") + std::to_string(i) + ".txt";
                std::ofstream(dir / name, std::ios::binary) << folder << ' ' << i;
                ++s->folderFiles[folder];
            }
            std::ofstream(dir / "same-a.dat", std::ios::binary) << "equal bytes";
            std::ofstream(dir / "same-b.dat", std::ios::binary) << "equal bytes";
            s->folderFiles[folder] += 2;
        }
        std::ofstream(s->tree / "latin1-\xE9t\xE9.txt", std::ios::binary) << "not utf-8";
        ++s->folderFiles[""];
    }

    // A fresh unshown main window in the given panel state.
    static std::unique_ptr<rg_ZhuChuangKouLei> Probe(bool renamePanel, bool filterPanel) {
        auto window = std::make_unique<rg_ZhuChuangKouLei>();
        window->RenamePanelShown = renamePanel ? 1 : 0;
        window->FilterPanelShown = filterPanel ? 1 : 0;
        EXPECT_TRUE(window->CreateForm());
        PumpMessages();
        return window;
    }

    static fs::path Artifacts() { return fs::path(RG_ARTIFACT_DIR) / "road"; }

    // A step that leaves a box or window open fails, and the window goes:
    // it would take the input of every step after.
    void TearDown() override {
        if (!Running())
            return;
        const fs::path shot = Artifacts() / "left_open.png";
        const QImage screen = road::Grab(road::ScreenRect());
        for (const std::string& title : road::CloseWindowsBut(s->program_->Pid(), s->main.id, kWaitMs)) {
            road::SaveArtifact(screen, shot.filename().string());
            ADD_FAILURE() << "the step left \"" << title << "\" open; see " << shot;
        }
        EXPECT_EQ(road::WindowsOf(s->program_->Pid()).size(), 1u) << "a window of the program does not close";
    }

    // Waits until the read begun since `watch` is over with `rows` rows, the
    // header's count; `shot` is saved when it does not come.
    static testing::AssertionResult ReadEnded(road::TitleWatch& watch, rg_ZhuChuangKouLei& probe, int rows,
                                              const std::string& shot) {
        std::string why;
        if (road::WaitForReadEnd(
                watch, [&] { return HeaderCellDifference(GrabMain(), probe, rows) == 0; }, kWaitMs, &why))
            return testing::AssertionSuccess();
        road::SaveArtifact(GrabMain(), shot);
        return testing::AssertionFailure() << why << " (" << rows << " rows expected); see artifacts/road/" << shot;
    }

    // Starts the program and waits for its main window.
    static void StartProgram() {
        s->program_ = std::make_unique<road::Program>();
        fs::create_directories(Artifacts());
        ASSERT_TRUE(s->program_->Start(RG_PROGRAM_EXECUTABLE, s->program, Artifacts() / "program.log"));
        s->main = road::WaitForWindow(s->program_->Pid(), "巧纶·易名坊", kStartMs);
        ASSERT_NE(s->main.id, 0u) << "no main window; see " << (Artifacts() / "program.log");
    }

    // Closes the main window as a window manager would and waits for the
    // process to end.
    static int CloseProgram() {
        road::RequestClose(s->main.id);
        const int code = s->program_->WaitForExit(kStartMs);
        s->main = {};
        return code;
    }

    static QImage GrabMain() { return road::Grab(s->main.frame); }

    // Waits until the main window shows `ready`, then saves its picture.
    static QImage ShotWhen(const std::string& name, const std::function<bool(const QImage&)>& ready) {
        QImage image;
        WaitWithMessagesUntil(
            [&] {
                image = GrabMain();
                return ready(image);
            },
            kWaitMs);
        road::SaveArtifact(image, name);
        return image;
    }

    static std::uint32_t At(const QImage& image, const Rect& r, int dx, int dy) {
        return road::ColourAt(image, r.x + dx, r.y + dy);
    }

    static void ClickAt(const Rect& inWindow) {
        road::Click(s->main.frame.x + inWindow.CentreX(), s->main.frame.y + inWindow.CentreY());
    }

    // The first paint: the banner's white field and its bottom line, "删除"'s
    // face, the grid's header strip and its empty white rows.
    static bool MainWindowDrawn(const QImage& image, rg_ZhuChuangKouLei& probe, bool listEmpty = true) {
        const auto d = [](int v) { return static_cast<int>(v * DisplayScale + 0.5); };
        if (road::ColourAt(image, d(420), d(4)) != 0xFFFFFFu ||
            road::ColourAt(image, d(600), static_cast<int>(91 * DisplayScale)) != 0xA0A0A0u)
            return false;
        const Rect del = InWindow(probe.DeleteButton);
        if (At(image, del, 3, del.h / 2) != probe.DeleteButton.NormalFill)
            return false;
        const Rect list = InWindow(probe.FileList);
        const std::uint32_t header = At(image, list, list.w - 8, 6);
        if (header != probe.FileList.HeaderBackColour && header != probe.FileList.HeaderCellColour)
            return false;
        if (!listEmpty)
            return true;
        int white = 0, samples = 0;
        for (int y = list.h / 4; y < list.h * 3 / 4; ++y, ++samples)
            white += At(image, list, list.w / 3, y) == 0xFFFFFFu;
        return white > samples * 8 / 10;
    }

    // The rename page's controls are drawn below the list.
    static bool RenamePageDrawn(const QImage& image, rg_ZhuChuangKouLei& probe) {
        if (!probe.RenamePage)
            return false;
        const Rect page = InWindow(*probe.RenamePage);
        int coloured = 0;
        for (int x = 0; x < page.w; x += 7)
            for (int y = 0; y < page.h; y += 7) {
                const std::uint32_t c = At(image, page, x, y);
                coloured += c != 0xF0F0F0u && c != 0xFFFFFFu;
            }
        return coloured > 20;
    }

    static bool FilterPanelDrawn(const QImage& image, rg_ZhuChuangKouLei& probe) {
        const Rect start = InWindow(probe.StartReadButton);
        if (At(image, start, 3, start.h / 2) != probe.StartReadButton.NormalFill)
            return false;
        for (const rg_label7* strip :
             {&probe.TextSwitchStrip, &probe.LengthSwitchStrip, &probe.TimeSwitchStrip, &probe.DuplicateSwitchStrip}) {
            const Rect r = InWindow(*strip);
            if (At(image, r, r.w - 4, r.h / 2) != 0xDDFFDDu)
                return false;
        }
        return true;
    }

    // A grid's column line within two pixels of x: a colour other than the
    // row's own a little to the left (white, or the selection's).
    static bool LineNear(const QImage& image, int x, int y) {
        const std::uint32_t row = road::ColourAt(image, x - 30, y);
        for (int dx = -2; dx <= 2; ++dx)
            if (road::ColourAt(image, x + dx, y) != row)
                return true;
        return false;
    }

    // The listed names without extensions, as "全选" then "复制名称" put them on
    // the clipboard, once `done` accepts them (rows may still be arriving) or
    // the deadline passed.
    static std::vector<std::string> ListedNames(rg_ZhuChuangKouLei& probe,
                                                const std::function<bool(const std::vector<std::string>&)>& done) {
        return CopiedRows(s->program_->Pid(), s->main.frame, probe, probe.CopyNamesButton, true, done);
    }

    // Rows drawn: dark text pixels in the name column of the first rows.
    static bool RowsDrawn(const QImage& shot, rg_ZhuChuangKouLei& probe) {
        const Rect list = InWindow(probe.FileList);
        int dark = 0;
        for (int y = list.y + 40; y < list.y + 40 + 3 * 37; ++y)
            for (int x = list.x + 30; x < list.x + 250; ++x)
                dark += (road::ColourAt(shot, x, y) & 0xFF) < 0x60;
        return dark > 100;
    }

    // The filter panel opened by its banner link (the panel was closed);
    // `open` is the probe with the panel.
    static bool OpenFilterPanel(rg_ZhuChuangKouLei& open) {
        auto closed = Probe(open.RenamePanelShown != 0, false);
        ClickAt(ToolLink(*closed, 4));
        road::MoveTo(0, 0);
        return WaitWithMessagesUntil([&] { return FilterPanelDrawn(GrabMain(), open); }, kWaitMs);
    }

    static Rect ToolLink(rg_ZhuChuangKouLei& probe, int index) { return InWindow(probe.Banner.ToolLinks[index]); }

    // Skips the step unless the program runs with its main window.
    static bool Running() { return s->program_ && s->program_->IsRunning() && s->main.id != 0; }

    struct Shared {
        fs::path base, program, probe, tree;
        std::map<std::string, int> folderFiles;
        std::unique_ptr<road::Program> program_;
        road::TopWindow main;
        int firstColumnWidth = 0;
    };
    static Shared* s;
};

Road::Shared* Road::s = nullptr;

#define REQUIRE_RUNNING()                                                                                              \
    if (!Running())                                                                                                    \
    GTEST_SKIP() << "the program is not running (an earlier step failed)"

// 1. The main window appears centred at its default size with the banner, the
// tool links, the list buttons and the grid header.
TEST_F(Road, Step1_StartShowsTheMainWindowCentred) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    auto probe = Probe(false, false);
    EXPECT_EQ(s->main.title, Utf8(probe->GetCaption()));
    const Rect screen = road::ScreenRect();
    EXPECT_EQ(s->main.frame.w, probe->GetClientWidth());
    EXPECT_EQ(s->main.frame.h, probe->GetClientHeight());
    EXPECT_NEAR(s->main.frame.x, (screen.w - s->main.frame.w) / 2, 1);
    EXPECT_NEAR(s->main.frame.y, (screen.h - s->main.frame.h) / 2, 1);
    const QImage image = ShotWhen("01_start.png", [&](const QImage& shot) { return MainWindowDrawn(shot, *probe); });
    EXPECT_TRUE(MainWindowDrawn(image, *probe)) << "see artifacts/road/01_start.png";
    // The five tool links are drawn on the banner's white (text pixels in each).
    for (int i = 0; i < rg_QiaolunPinPaiHengFuLei1::kToolCount; ++i) {
        const Rect link = ToolLink(*probe, i);
        int ink = 0;
        for (int x = 0; x < link.w; ++x)
            ink += At(image, link, x, link.h / 2) != 0xFFFFFFu;
        EXPECT_GT(ink, 2) << "tool link " << i;
    }
}

// 2. Reading the tree's folder in directory mode: the folder chosen in the
// directory tree by the mouse, then "读入"; the names the list holds, read
// back through "复制名称", are the names on disk.
TEST_F(Road, Step2_ReadTheTreeInDirectoryMode) {
    REQUIRE_RUNNING();
    auto probe = Probe(false, false);
    // The unshown copy fills its tree like the program's: same home, same disk.
    probe->Show();
    PumpMessages();
    // The path box follows the tree's selection.
    const CWString treePath = NativeToPath(s->tree.string());
    probe->DirectoryTree.GoToPath(treePath);
    PumpMessages();
    ASSERT_EQ(probe->PathBox.GetPath(), treePath);
    rg_QiaolunShuXingKuang& tree = probe->DirectoryTree.TreeBox;
    ASSERT_GT(tree.RowHeight, 0);
    const Rect box = InWindow(tree);
    const auto rowCentre = [&](int row) {
        return Rect{box.x + box.w / 3, box.y + row * tree.RowHeight, 1, tree.RowHeight};
    };
    // The desktop is the first row and current: open it and step to its only
    // folder, which "点击即读入" (on by default) reads at once; a press of
    // "读入" now would stop that read.
    road::TitleWatch title(s->main.id);
    ClickAt(rowCentre(0));
    road::Key("Right");
    road::Key("Down");
    // The list's buttons act on the rows once the read is over.
    ASSERT_TRUE(ReadEnded(title, *probe, s->folderFiles[""], "02_read_not_over.png"));
    const auto rowsDrawn = [&](const QImage& shot) { return RowsDrawn(shot, *probe); };
    const std::vector<std::string> names = ListedNames(*probe, [](const std::vector<std::string>& listed) {
        return static_cast<int>(listed.size()) >= s->folderFiles[""];
    });
    // "复制名称" gives the names without their extensions, one a line.
    const std::set<std::string> lines(names.begin(), names.end());
    EXPECT_EQ(static_cast<int>(names.size()), s->folderFiles[""]);
    EXPECT_EQ(static_cast<int>(lines.size()), s->folderFiles[""]);
    for (const char* name : {"file0", "文件1", "same-a", "same-b", "file58", "文件59"})
        EXPECT_EQ(lines.count(name), 1u) << name;
    // Every row listed: the rows drawn and the header's count.
    road::MoveTo(0, 0);
    const QImage image = ShotWhen("02_directory_mode.png", [&](const QImage& shot) {
        return rowsDrawn(shot) && HeaderCellDifference(shot, *probe, s->folderFiles[""]) == 0;
    });
    EXPECT_TRUE(rowsDrawn(image)) << "no rows; see artifacts/road/02_directory_mode.png";
    EXPECT_EQ(HeaderCellDifference(image, *probe, s->folderFiles[""]), 0) << "the header's count";
}

// 2b. Reading the tree in filter mode: the filter panel opened by its banner
// link, the text filter "文件名" with the keyword "文件", the length filter
// "文件名字数" with the range "4-6" and "遍历" on "所有子目录"; "开始读入" asks
// for the folder in the folder browser. The paths the list holds, read back
// through "复制路径", are the files on disk that pass both filters, in every
// folder of the tree, and the header counts them. The panel closes again with
// its switches on "不" and "遍历" on "仅该目录" (a directory-mode read walks as
// deep as it says).
TEST_F(Road, Step2b_ReadTheTreeInFilterMode) {
    REQUIRE_RUNNING();
    auto panel = Probe(false, true);
    const Rect& frame = s->main.frame;
    const auto panelDrawn = [&] { return FilterPanelDrawn(GrabMain(), *panel); };
    ASSERT_TRUE(OpenFilterPanel(*panel)) << "the filter panel did not open";
    ClickAt(InWindow(panel->FileNameSwitch));
    EXPECT_EQ(TypeIntoEdit(frame, panel->KeywordsCombo.EditBox, "文件"), "文件");
    ClickAt(InWindow(panel->NameLengthSwitch));
    EXPECT_EQ(TypeIntoEdit(frame, panel->LengthCombo.EditBox, "4-6"), "4-6");
    ASSERT_TRUE(StepCombo(frame, panel->WalkDepthCombo, -1)) << "\"遍历\" did not step to \"所有子目录\"";

    // The files of the tree with "文件" in their name and 4 to 6 characters in
    // their name without its extension. Either filter alone keeps more.
    std::set<std::string> expected;
    size_t byTextOnly = 0, byLengthOnly = 0;
    for (const auto& entry : fs::recursive_directory_iterator(s->tree)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        const qsizetype length = QString::fromUtf8(name.substr(0, name.rfind('.'))).size();
        const bool text = name.find("文件") != std::string::npos;
        const bool fits = length >= 4 && length <= 6;
        byTextOnly += text;
        byLengthOnly += fits;
        if (text && fits)
            expected.insert(entry.path().string());
    }
    ASSERT_EQ(expected.size(), 5u * 25u) << "the tree is not as step 2 left it";
    ASSERT_GT(byTextOnly, expected.size());
    ASSERT_GT(byLengthOnly, expected.size());

    const FilterRead read = ReadInFilterMode(s->program_->Pid(), s->main.id, frame, *panel, s->tree);
    road::SaveArtifact(read.shot, "02b_filter_mode.png");
    ASSERT_EQ(read.box.id, 0u) << "a message box; see artifacts/road/02b_filter_mode.png";
    ASSERT_TRUE(read.over) << "the read did not end; see artifacts/road/02b_filter_mode.png";
    EXPECT_TRUE(FilterPanelDrawn(read.shot, *panel));
    const std::vector<std::string> listed = CopiedPaths(s->program_->Pid(), frame, *panel, expected);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
    EXPECT_EQ(listed.size(), expected.size()) << "each file once";
    const int rows = static_cast<int>(expected.size());
    QImage header;
    EXPECT_TRUE(WaitWithMessagesUntil(
        [&] {
            header = GrabMain();
            return HeaderCellDifference(header, *panel, rows) == 0;
        },
        kWaitMs))
        << "the header does not say 文件名 (" << rows << ")";
    EXPECT_GT(HeaderCellDifference(header, *panel, rows + 1), 0) << "the header is not read at all";
    EXPECT_TRUE(RowsDrawn(read.shot, *panel)) << "no rows drawn";

    // Back as step 2 left it.
    ClickAt(InWindow(panel->TextOffSwitch));
    ClickAt(InWindow(panel->LengthOffSwitch));
    EXPECT_TRUE(StepCombo(frame, panel->WalkDepthCombo, 1)) << "\"遍历\" did not step back to \"仅该目录\"";
    CloseFilterPanel(frame, *panel);
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return !panelDrawn(); }, kWaitMs)) << "the filter panel stayed open";
}

// 3. Duplicates by MD5: in filter mode, the duplicate filter "MD5" with
// "重复项" on "列出所有" over every folder of the tree lists exactly the files
// whose bytes another file has (same-a.dat and same-b.dat of each folder),
// read back by full paths through "复制路径", and the header counts them.
// The panel closes again with every switch on "不", "重复项" and "遍历" as
// they were.
TEST_F(Road, Step3_DuplicatesByMd5) {
    REQUIRE_RUNNING();
    auto panel = Probe(false, true);
    const Rect& frame = s->main.frame;
    const auto panelDrawn = [&] { return FilterPanelDrawn(GrabMain(), *panel); };
    ASSERT_TRUE(OpenFilterPanel(*panel)) << "the filter panel did not open";
    ClickAt(InWindow(panel->DuplicateMd5Switch));
    ASSERT_TRUE(StepCombo(frame, panel->DuplicateListingCombo, 1)) << "\"重复项\" did not step to \"列出所有\"";
    ASSERT_TRUE(StepCombo(frame, panel->WalkDepthCombo, -1)) << "\"遍历\" did not step to \"所有子目录\"";

    // Every file whose bytes another file of the tree has.
    std::map<std::string, std::vector<std::string>> byBytes;
    for (const auto& entry : fs::recursive_directory_iterator(s->tree)) {
        if (!entry.is_regular_file())
            continue;
        byBytes[ReadBytes(entry.path())].push_back(entry.path().string());
    }
    std::set<std::string> expected;
    for (const auto& [bytes, paths] : byBytes)
        if (paths.size() > 1)
            expected.insert(paths.begin(), paths.end());
    ASSERT_EQ(expected.size(), 10u) << "the tree is not as step 2 left it";

    const FilterRead read = ReadInFilterMode(s->program_->Pid(), s->main.id, frame, *panel, s->tree);
    road::SaveArtifact(read.shot, "03_duplicates_md5.png");
    ASSERT_EQ(read.box.id, 0u) << "a message box; see artifacts/road/03_duplicates_md5.png";
    ASSERT_TRUE(read.over) << "the read did not end; see artifacts/road/03_duplicates_md5.png";
    EXPECT_TRUE(FilterPanelDrawn(read.shot, *panel));
    const std::vector<std::string> listed = CopiedPaths(s->program_->Pid(), frame, *panel, expected);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
    EXPECT_EQ(listed.size(), expected.size()) << "each file once";
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return HeaderCellDifference(GrabMain(), *panel, 10) == 0; }, kWaitMs))
        << "the header does not say 文件名 (10)";

    // Back as before: "重复项" first (it is usable only while a duplicate
    // switch is on).
    EXPECT_TRUE(StepCombo(frame, panel->DuplicateListingCombo, -1)) << "\"重复项\" did not step back";
    EXPECT_TRUE(StepCombo(frame, panel->WalkDepthCombo, 1)) << "\"遍历\" did not step back to \"仅该目录\"";
    ClickAt(InWindow(panel->DuplicateOffSwitch));
    CloseFilterPanel(frame, *panel);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return !panelDrawn(); }, kWaitMs)) << "the filter panel stayed open";
}

// 4. The tree's folder read again (the filter steps listed other rows), the
// rename panel opened through its banner link with its default rule,
// numbering; a start number typed in changes the live preview; "改名" gives
// each row's file its number in row order, bytes untouched; "撤销" brings the
// disk back byte for byte and reports in a box.
TEST_F(Road, Step4_RenameAndUndo) {
    REQUIRE_RUNNING();
    auto closed = Probe(false, false);
    road::TitleWatch title(s->main.id);
    ReadThroughPathBar(s->main.frame, *closed, s->tree);
    ASSERT_TRUE(ReadEnded(title, *closed, s->folderFiles[""], "04_read_not_over.png"));
    const std::vector<std::string> rows = ListedNames(*closed, [](const std::vector<std::string>& listed) {
        return static_cast<int>(listed.size()) >= s->folderFiles[""];
    });
    ASSERT_EQ(static_cast<int>(rows.size()), s->folderFiles[""]);
    ClickAt(ToolLink(*closed, 3));
    road::MoveTo(0, 0); // off the window: no hover marks in the pictures
    auto open = Probe(true, false);
    ASSERT_TRUE(open->RenamePage);
    const auto* numbering =
        dynamic_cast<const rg_WenJianGaiMingBianHaoLei*>(open->RenamePage->Panels[RenameNumbering].get());
    ASSERT_NE(numbering, nullptr) << "numbering is the page's first rule";
    const QImage image = ShotWhen("04_rename_panel.png", [&](const QImage& shot) {
        return RenamePageDrawn(shot, *open) && MainWindowDrawn(shot, *open, false);
    });
    EXPECT_TRUE(RenamePageDrawn(image, *open)) << "see artifacts/road/04_rename_panel.png";
    EXPECT_TRUE(MainWindowDrawn(image, *open, false));
    // The README's picture: the list with the rename panel open and its preview.
    // 256 colours keep it small for the repository.
    road::SaveArtifact(image.scaledToWidth(image.width() * 3 / 4, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AutoColor),
                       "readme_main_window.png");

    // The live preview follows the start number typed in: the first row's
    // name cell is drawn anew ("07.txt ← ..." for "01.txt ← ...").
    const Rect list = InWindow(open->FileList);
    const Rect firstRow{list.x + 30, list.y + open->FileList.HeaderStripHeight() + 2,
                        open->FileList.GetColumn(0)->Width - 40, open->FileList.RowHeight - 4};
    const QImage previewBefore = image.copy(firstRow.x, firstRow.y, firstRow.w, firstRow.h);
    ClickAt(InWindow(numbering->StartCombo.EditBox));
    road::Key("ctrl+a");
    road::Type("7");
    const QImage preview = ShotWhen("04_preview.png", [&](const QImage& shot) {
        return shot.copy(firstRow.x, firstRow.y, firstRow.w, firstRow.h) != previewBefore;
    });
    EXPECT_NE(preview.copy(firstRow.x, firstRow.y, firstRow.w, firstRow.h), previewBefore)
        << "the preview did not follow the start number; see artifacts/road/04_preview.png";

    const std::map<std::string, std::string> before = FolderFiles(s->tree);
    // "撤销" as drawn while there is nothing to undo: the run is over once it
    // is drawn otherwise (it turns on after "完成" has shown for a moment).
    const Rect undo = InWindow(open->RenamePage->UndoButton);
    const QImage undoDisabled = GrabMain().copy(undo.x, undo.y, undo.w, undo.h);
    ClickAt(InWindow(open->RenamePage->RenameButton));
    // Row r's file is now "<7 + r>.<its extension>", two digits.
    std::map<std::string, std::string> expected;
    for (size_t r = 0; r < rows.size(); ++r) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", static_cast<int>(7 + r));
        for (const auto& [name, bytes] : before)
            if (name.rfind(rows[r] + ".", 0) == 0 && name.find('.', rows[r].size() + 1) == std::string::npos)
                expected[number + name.substr(rows[r].size())] = bytes;
    }
    EXPECT_GE(expected.size() + 1, before.size()) << "every row but the one whose name is not UTF-8 is known";
    std::map<std::string, std::string> renamed;
    const bool done = WaitWithMessagesUntil(
        [&] {
            renamed = FolderFiles(s->tree);
            if (renamed.size() != before.size())
                return false;
            for (const auto& [name, bytes] : expected) {
                const auto found = renamed.find(name);
                if (found == renamed.end() || found->second != bytes)
                    return false;
            }
            return true;
        },
        kWaitMs);
    ASSERT_TRUE(done) << "names on disk: " << renamed.begin()->first << " ... " << renamed.rbegin()->first;
    std::multiset<std::string> bytesBefore, bytesAfter;
    for (const auto& entry : before)
        bytesBefore.insert(entry.second);
    for (const auto& entry : renamed)
        bytesAfter.insert(entry.second);
    EXPECT_EQ(bytesAfter, bytesBefore) << "renaming changed no file's bytes";
    const auto undoEnabled = [&](const QImage& shot) {
        return shot.copy(undo.x, undo.y, undo.w, undo.h) != undoDisabled;
    };
    ASSERT_TRUE(undoEnabled(ShotWhen("04_renamed.png", undoEnabled))) << "see artifacts/road/04_renamed.png";
    ClickAt(undo);
    // The undo ends with its report in a box; the disk is as before.
    const road::TopWindow report = road::WaitForBox(s->program_->Pid(), "信息:", kWaitMs);
    ASSERT_NE(report.id, 0u) << "no report of the undo";
    road::SaveArtifact(
        road::Grab(road::ScreenRect()).copy(s->main.frame.x, s->main.frame.y, s->main.frame.w, s->main.frame.h),
        "04_undone.png");
    EXPECT_EQ(FolderFiles(s->tree), before) << "the disk is not as before the rename, byte for byte";
    EXPECT_TRUE(road::AnswerBox(s->program_->Pid(), report, "Return", kWaitMs));
    // The start number goes back to 1 for the steps after.
    ClickAt(InWindow(numbering->StartCombo.EditBox));
    road::Key("ctrl+a");
    road::Type("1");
}

// 5. File operations on listed rows, in "beta" and "beta/gamma": two rows
// (a click, then a ctrl+click) deleted to the trash after the question box;
// a file of "beta/gamma" moved to "beta", chosen in the folder browser, onto
// the file of its name there, answered with "自动改名"; the list exported.
TEST_F(Road, Step5_FileOperations) {
    REQUIRE_RUNNING();
    auto probe = Probe(true, false);
    const qint64 pid = s->program_->Pid();
    const fs::path beta = s->tree / "beta";
    const fs::path gamma = beta / "gamma";
    rg_QiaolunChaoLieKuang1& grid = probe->FileList;
    const Rect rowsArea = InWindow(grid.RowsEventSurface);
    const int pitch = grid.RowPitch();
    ASSERT_GT(pitch, 0);
    const int visibleRows = rowsArea.h / pitch;
    // A point in the name column of a visible row, on the screen.
    const auto rowX = [&] { return s->main.frame.x + rowsArea.x + 40; };
    const auto rowY = [&](int row) { return s->main.frame.y + rowsArea.y + row * pitch + pitch / 2; };
    const auto offTheWindow = [] { road::MoveTo(0, 0); }; // no hover marks in the pictures
    // The selected rows' paths as "复制路径" puts them on the clipboard, once
    // `done` accepts them (a click may still be on its way).
    const auto copiedPaths = [&](bool selectAll, const std::function<bool(const std::vector<std::string>&)>& done) {
        return CopiedRows(pid, s->main.frame, *probe, probe->CopyPathsButton, selectAll, done);
    };
    // The rows once a read of `folder` filled the list: every path in it.
    const auto readFolder = [&](const fs::path& folder) {
        const size_t files = FolderFiles(folder).size();
        road::TitleWatch title(s->main.id);
        ReadThroughPathBar(s->main.frame, *probe, folder);
        const testing::AssertionResult over = ReadEnded(title, *probe, static_cast<int>(files), "05_read_not_over.png");
        EXPECT_TRUE(over) << folder;
        if (!over)
            return std::vector<std::string>{};
        return copiedPaths(true, [&](const std::vector<std::string>& paths) {
            if (paths.size() != files)
                return false;
            for (const std::string& path : paths)
                if (fs::path(path).parent_path() != folder)
                    return false;
            return true;
        });
    };
    // Pixels of a row drawn in the selection's colour, across its free middle.
    const auto selectedPixels = [&](const QImage& shot, int row) {
        int n = 0;
        const int y = rowsArea.y + row * pitch + pitch / 2;
        for (int x = rowsArea.x + rowsArea.w / 2; x < rowsArea.x + rowsArea.w - 20; x += 4)
            n += road::ColourAt(shot, x, y) == grid.SelectedRowColour;
        return n;
    };
    const auto mainWithBoxes = [] {
        return road::Grab(road::ScreenRect()).copy(s->main.frame.x, s->main.frame.y, s->main.frame.w, s->main.frame.h);
    };
    // Distinct colours in a top-level window's area: a drawn box has text,
    // buttons and a face, a blank one one colour.
    const auto colourCount = [](const road::TopWindow& window) {
        const QImage shot = road::Grab(window.frame);
        std::set<std::uint32_t> colours;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(road::ColourAt(shot, x, y));
        return colours.size();
    };

    // --- Delete two rows to the trash.
    std::vector<std::string> listed = readFolder(beta);
    ASSERT_EQ(listed.size(), FolderFiles(beta).size())
        << "beta was not read: " << listed.size() << " rows, first " << (listed.empty() ? "" : listed[0]);
    // Two visible rows with rows between them.
    ASSERT_GT(std::min<int>(visibleRows, static_cast<int>(listed.size())), 5);
    const std::vector<int> doomed{1, 4};
    const fs::path first = listed[static_cast<size_t>(doomed[0])];
    const fs::path second = listed[static_cast<size_t>(doomed[1])];
    const std::map<std::string, std::string> betaBefore = FolderFiles(beta);
    road::Click(rowX(), rowY(doomed[0]));
    road::ClickWithKeys("ctrl", rowX(), rowY(doomed[1]));
    const std::vector<std::string> selected = copiedPaths(false, [&](const std::vector<std::string>& paths) {
        return paths == std::vector<std::string>{first.string(), second.string()};
    });
    ASSERT_EQ(selected, (std::vector<std::string>{first.string(), second.string()})) << "the click and ctrl+click";
    ClickAt(InWindow(probe->DeleteButton));
    const road::TopWindow question = road::WaitForBox(pid, "信息:", kWaitMs);
    ASSERT_NE(question.id, 0u) << "no question before deleting";
    offTheWindow();
    const QImage asked = mainWithBoxes();
    road::SaveArtifact(asked, "05_delete_asked.png");
    EXPECT_GT(selectedPixels(asked, doomed[0]), 20) << "see artifacts/road/05_delete_asked.png";
    EXPECT_GT(selectedPixels(asked, doomed[1]), 20);
    EXPECT_LT(selectedPixels(asked, doomed[0] + 1), 5) << "a row between is not selected";
    EXPECT_GT(colourCount(question), 3u) << "the question box is drawn";
    ASSERT_TRUE(road::AnswerBox(pid, question, "Return", kWaitMs)); // "确定"
    // Into the home trash of the temporary home, each with its record.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(dataHome && *dataHome);
    const fs::path trash = fs::path(dataHome) / "Trash";
    const auto decoded = [](const std::string& escaped) {
        std::string out;
        for (size_t i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == '%' && i + 2 < escaped.size()) {
                out += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += escaped[i];
            }
        }
        return out;
    };
    // Original path -> the entry's name, from the records ("name.trashinfo").
    const auto trashed = [&] {
        std::map<std::string, std::string> entries;
        if (!fs::exists(trash / "info"))
            return entries;
        for (const auto& record : fs::directory_iterator(trash / "info")) {
            const std::string info = ReadBytes(record.path());
            const size_t at = info.find("\nPath=");
            if (info.rfind("[Trash Info]\n", 0) != 0 || at == std::string::npos ||
                info.find("\nDeletionDate=") == std::string::npos)
                continue;
            entries[decoded(info.substr(at + 6, info.find('\n', at + 6) - at - 6))] = record.path().stem().string();
        }
        return entries;
    };
    std::map<std::string, std::string> entries;
    ASSERT_TRUE(WaitWithMessagesUntil(
        [&] {
            entries = trashed();
            return !fs::exists(first) && !fs::exists(second) && entries.count(first.string()) &&
                   entries.count(second.string());
        },
        kWaitMs))
        << "no records in " << trash;
    for (const fs::path& gone : {first, second})
        EXPECT_EQ(FolderFiles(trash / "files")[entries[gone.string()]], betaBefore.at(gone.filename().string()))
            << "the bytes of " << gone << " in the trash";
    std::map<std::string, std::string> betaAfter = betaBefore;
    betaAfter.erase(first.filename().string());
    betaAfter.erase(second.filename().string());
    EXPECT_EQ(FolderFiles(beta), betaAfter) << "only the two files left beta";
    // Their rows left the list; the others stay in their order.
    std::vector<std::string> remaining = listed;
    remaining.erase(remaining.begin() + doomed[1]);
    remaining.erase(remaining.begin() + doomed[0]);
    listed = copiedPaths(true, [&](const std::vector<std::string>& paths) { return paths == remaining; });
    EXPECT_EQ(listed, remaining);
    s->folderFiles["beta"] -= 2;

    // --- Move a file of "beta/gamma" onto the file of its name in "beta".
    listed = readFolder(gamma);
    // A visible row whose name "beta" holds too.
    const std::map<std::string, std::string> betaNow = FolderFiles(beta);
    int movingRow = -1;
    for (int row = 0; row < std::min<int>(visibleRows, static_cast<int>(listed.size())) && movingRow < 0; ++row)
        if (betaNow.count(fs::path(listed[static_cast<size_t>(row)]).filename().string()))
            movingRow = row;
    ASSERT_GE(movingRow, 0) << "no visible row with a name in beta";
    const fs::path moving = listed[static_cast<size_t>(movingRow)];
    const std::string clashing = moving.filename().string();
    road::Click(rowX(), rowY(movingRow));
    ASSERT_EQ(copiedPaths(false,
                          [&](const std::vector<std::string>& paths) {
                              return paths == std::vector<std::string>{moving.string()};
                          }),
              std::vector<std::string>{moving.string()});
    const std::string movingBytes = FolderFiles(gamma).at(clashing);
    const std::string standingBytes = FolderFiles(beta).at(clashing);
    ClickAt(InWindow(probe->MoveToButton));
    // The program's own folder browser: the folder typed into its path box.
    const road::TopWindow browser = road::WaitForWindow(pid, "选择文件夹", kWaitMs);
    ASSERT_NE(browser.id, 0u) << "no folder browser";
    rg_QiaolunLiuLanWenJianGaLei browserProbe;
    ASSERT_TRUE(browserProbe.CreateForm());
    PumpMessages();
    EXPECT_EQ(browser.frame.w, browserProbe.GetClientWidth());
    EXPECT_EQ(browser.frame.h, browserProbe.GetClientHeight());
    const Rect pathBox = InWindow(browserProbe.PathEdit);
    const Rect okButton = InWindow(browserProbe.OkButton);
    const auto inBrowser = [&](const Rect& r, int dx, int dy) {
        return road::ColourAt(road::Grab(browser.frame), r.x + dx, r.y + dy);
    };
    // Drawn (its "确定" face) before it takes the keys.
    ASSERT_TRUE(WaitWithMessagesUntil(
        [&] { return inBrowser(okButton, 3, okButton.h / 2) == browserProbe.OkButton.NormalFill; }, kWaitMs))
        << "the folder browser is not drawn";
    EXPECT_EQ(TypeIntoEdit(browser.frame, pathBox, beta.string()), beta.string());
    road::Key("End"); // no selection in the picture
    offTheWindow();
    // The typed path in its box: dark text pixels.
    QImage browserShot;
    const auto typed = [&] {
        browserShot = road::Grab(browser.frame);
        int dark = 0;
        for (int x = pathBox.x + 4; x < pathBox.x + pathBox.w - 4; ++x)
            dark += (road::ColourAt(browserShot, x, pathBox.CentreY()) & 0xFF) < 0x80;
        return dark > 20;
    };
    EXPECT_TRUE(WaitWithMessagesUntil(typed, kWaitMs)) << "see artifacts/road/05_folder_browser.png";
    road::SaveArtifact(browserShot, "05_folder_browser.png");
    EXPECT_EQ(road::ColourAt(browserShot, okButton.x + 3, okButton.CentreY()), browserProbe.OkButton.NormalFill);
    road::Click(browser.frame.x + okButton.CentreX(), browser.frame.y + okButton.CentreY());
    ASSERT_TRUE(road::WaitForWindowGone(pid, browser.id, kWaitMs)) << "the browser did not take the folder";
    // The name clash is asked on the main window's own panel.
    const Rect clashTitle = InWindow(probe->ConflictTitleLabel);
    const Rect autoRename = InWindow(probe->AutoRenameButton);
    const auto clashShown = [&](const QImage& shot) {
        return At(shot, clashTitle, clashTitle.w / 2, 3) == 0xC06000u &&
               At(shot, autoRename, 3, autoRename.h / 2) == probe->AutoRenameButton.NormalFill;
    };
    offTheWindow();
    const QImage clash = ShotWhen("05_name_clash.png", clashShown);
    ASSERT_TRUE(clashShown(clash)) << "no name-clash panel; see artifacts/road/05_name_clash.png";
    EXPECT_TRUE(fs::exists(moving)) << "moved before the answer";
    ClickAt(autoRename);
    const fs::path arrived = beta / (moving.stem().string() + " (1)" + moving.extension().string());
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return !fs::exists(moving) && fs::exists(arrived); }, kWaitMs))
        << "not moved under the free name " << arrived;
    EXPECT_EQ(FolderFiles(beta).at(arrived.filename().string()), movingBytes);
    EXPECT_EQ(FolderFiles(beta).at(clashing), standingBytes) << "the standing file was touched";
    EXPECT_EQ(FolderFiles(gamma).count(clashing), 0u);
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return !clashShown(GrabMain()); }, kWaitMs)) << "the panel stays";
    s->folderFiles["beta"] += 1;
    s->folderFiles["beta/gamma"] -= 1;

    // --- Export the list: every row's path, one a line (CR LF between), in
    // the program folder's "导出" under a time stamp.
    std::vector<std::string> rowsNow = listed;
    rowsNow[static_cast<size_t>(movingRow)] = arrived.string(); // the row follows its file
    listed = copiedPaths(true, [&](const std::vector<std::string>& paths) { return paths == rowsNow; });
    EXPECT_EQ(listed, rowsNow) << "the moved row names its file where it went";
    const fs::path exports = s->program / "导出";
    std::set<fs::path> earlier;
    if (fs::exists(exports))
        for (const auto& entry : fs::directory_iterator(exports))
            earlier.insert(entry.path());
    ClickAt(InWindow(probe->ExportButton));
    fs::path exported;
    ASSERT_TRUE(WaitWithMessagesUntil(
        [&] {
            if (!fs::exists(exports))
                return false;
            for (const auto& entry : fs::directory_iterator(exports))
                if (!earlier.count(entry.path()) && entry.path().extension() == ".txt")
                    exported = entry.path();
            return !exported.empty();
        },
        kWaitMs))
        << "nothing exported to " << exports;
    std::string joined = "\xEF\xBB\xBF"; // UTF-8, marked as such
    for (const std::string& path : rowsNow)
        joined += (&path == &rowsNow.front() ? "" : "\r\n") + path;
    EXPECT_EQ(ReadBytes(exported), joined) << exported;
    // The disk agrees: the folder's files and the moved one.
    std::set<std::string> onDisk{arrived.string()};
    for (const auto& [name, bytes] : FolderFiles(gamma))
        onDisk.insert((gamma / name).string());
    EXPECT_EQ(std::set<std::string>(rowsNow.begin(), rowsNow.end()), onDisk);
    // Then it shows the file in a file manager; without one or an opener (as
    // on CI) a box says so and the folder is on the clipboard instead. Either
    // the box comes, or the window answers a click again.
    road::TopWindow notice;
    bool answered = false;
    WaitWithMessagesUntil(
        [&] {
            notice = road::WaitForBox(pid, "信息:", 0);
            if (notice.id != 0)
                return true;
            ClickAt(InWindow(probe->CopyNamesButton));
            const std::string names = road::ClipboardText(2000);
            // Names, not the paths copied before nor the folder a box leaves.
            answered = names.find('/') == std::string::npos && names.find(arrived.stem().string()) != std::string::npos;
            return answered;
        },
        kWaitMs);
    ASSERT_TRUE(notice.id != 0 || answered) << "the window hangs after the export";
    offTheWindow();
    const QImage exportShot = mainWithBoxes();
    road::SaveArtifact(exportShot, "05_exported.png");
    EXPECT_GT(selectedPixels(exportShot, 0), 20) << "every row selected; see artifacts/road/05_exported.png";
    EXPECT_GT(selectedPixels(exportShot, visibleRows - 2), 20);
    if (notice.id != 0) {
        EXPECT_GT(colourCount(notice), 3u) << "the notice is drawn";
        EXPECT_EQ(road::ClipboardText(2000), exports.string());
        EXPECT_TRUE(road::AnswerBox(pid, notice, "Return", kWaitMs));
    }
}

// 6. Classification of the files "甲组" lists in directory mode, in the window
// its banner link opens, to a folder outside the tree by the template
// "<folder>/[扩展名]/[父名]/[文件名]" (the variables put in by the window's own
// buttons), one file a batch so that the summary lists every new path. First
// simulated: the disk stays as it is and the summary's list is the planned
// tree. Then by copying: the new tree holds every file with its bytes and the
// sources stay. Texts are read back by select-all and copy in their boxes.
TEST_F(Road, Step6_Classification) {
    REQUIRE_RUNNING();
    const qint64 pid = s->program_->Pid();
    auto probe = Probe(true, false);
    const fs::path source = s->tree / "甲组";
    const fs::path target = s->base / "classified";
    const std::map<std::string, std::string> sources = FolderFiles(source);
    ASSERT_EQ(static_cast<int>(sources.size()), s->folderFiles["甲组"]);

    // A box's whole text as its own copy puts it on the clipboard, without
    // "\r", once `done` accepts it or `timeoutMs` passed (the copy may not
    // have reached the clipboard at the first asking).
    const auto copiedText = [](const road::TopWindow& w, const Rect& box,
                               const std::function<bool(const std::string&)>& done, int timeoutMs) {
        std::string text;
        WaitWithMessagesUntil(
            [&] {
                road::Click(w.frame.x + box.CentreX(), w.frame.y + box.CentreY());
                road::Key("ctrl+a");
                road::Key("ctrl+c");
                text = road::ClipboardText(2000);
                std::erase(text, '\r');
                return done(text);
            },
            timeoutMs);
        return text;
    };
    const auto click = [](const road::TopWindow& w, const CWinControl& control) {
        const Rect r = InWindow(control);
        road::Click(w.frame.x + r.CentreX(), w.frame.y + r.CentreY());
    };
    // Enters a text with `enter` until the box holds `expected`: a key lost
    // on the way (xdotool maps each Chinese character to a spare key for the
    // moment of its press) shows in the copy and the text is entered again.
    const auto enterUntilHeld = [&](const road::TopWindow& w, const Rect& box, const std::function<void()>& enter,
                                    const std::string& expected) {
        std::string held;
        WaitWithMessagesUntil(
            [&] {
                enter();
                held = copiedText(
                    w, box, [&](const std::string& text) { return text == expected; }, 3000);
                return held == expected;
            },
            kWaitMs);
        return held;
    };

    road::TitleWatch title(s->main.id);
    ReadThroughPathBar(s->main.frame, *probe, source);
    ASSERT_TRUE(ReadEnded(title, *probe, static_cast<int>(sources.size()), "06_read_not_over.png"));
    std::set<std::string> stems;
    for (const auto& entry : sources)
        stems.insert(fs::path(entry.first).stem().string());
    const std::vector<std::string> listed = ListedNames(*probe, [&](const std::vector<std::string>& names) {
        return names.size() == stems.size() && std::set<std::string>(names.begin(), names.end()) == stems;
    });
    ASSERT_EQ(std::set<std::string>(listed.begin(), listed.end()), stems) << "the list is not the folder's files";
    ASSERT_EQ(listed.size(), sources.size());

    ClickAt(ToolLink(*probe, 1));
    const road::TopWindow window = road::WaitForWindow(pid, "文件归类", kWaitMs);
    ASSERT_NE(window.id, 0u) << "no classification window";
    rg_WenJianGuiLeiChuangKouLei classify;
    ASSERT_TRUE(classify.CreateForm(probe.get()));
    PumpMessages();
    EXPECT_EQ(window.frame.w, classify.GetClientWidth());
    EXPECT_EQ(window.frame.h, classify.GetClientHeight());

    // The template: the folder typed, the rest from the variable buttons;
    // then one file a batch.
    const Rect templateBox = InWindow(classify.TemplateCombo.EditBox);
    const std::string pathTemplate = target.string() + "/[扩展名]/[父名]/[文件名]";
    EXPECT_EQ(enterUntilHeld(
                  window, templateBox,
                  [&] {
                      click(window, classify.TemplateCombo.EditBox);
                      road::Key("ctrl+a");
                      road::Type(target.string() + "/");
                      for (const rg_QiaolunAnNiu1* button :
                           {&classify.ExtensionVarButton, &classify.BackslashButton, &classify.ParentNameVarButton,
                            &classify.BackslashButton, &classify.FileNameVarButton})
                          click(window, *button);
                  },
                  pathTemplate),
              pathTemplate);
    const Rect batchBox = InWindow(classify.BatchSizeCombo.EditBox);
    EXPECT_EQ(enterUntilHeld(
                  window, batchBox,
                  [&] {
                      click(window, classify.BatchSizeCombo.EditBox);
                      road::Key("ctrl+a");
                      road::Type("1");
                  },
                  "1"),
              "1");
    road::MoveTo(0, 0); // no hover marks in the pictures

    // The window drawn: both run buttons in their green, the template's text
    // in its box, "模拟归类" checked as it comes by default.
    const Rect copyRun = InWindow(classify.CopyRunButton);
    const Rect moveRun = InWindow(classify.MoveRunButton);
    const auto windowDrawn = [&](const QImage& shot) {
        int ink = 0;
        for (int x = 0; x < templateBox.w; ++x)
            ink += (At(shot, templateBox, x, templateBox.h / 2) & 0xFF) < 0x80;
        return At(shot, copyRun, 4, copyRun.h / 2) == classify.CopyRunButton.NormalFill &&
               At(shot, moveRun, 4, moveRun.h / 2) == classify.MoveRunButton.NormalFill && ink > 20;
    };
    QImage shot;
    WaitWithMessagesUntil(
        [&] {
            shot = road::Grab(window.frame);
            return windowDrawn(shot);
        },
        kWaitMs);
    road::SaveArtifact(shot, "06_classify_window.png");
    EXPECT_TRUE(windowDrawn(shot)) << "see artifacts/road/06_classify_window.png";
    const Rect simulate = InWindow(classify.SimulateCheck);
    const QImage simulateChecked = shot.copy(simulate.x, simulate.y, simulate.w, simulate.h);
    const auto simulatePicture = [&] {
        return road::Grab(window.frame).copy(simulate.x, simulate.y, simulate.w, simulate.h);
    };

    // Each source file's planned new path, and the tree under the target.
    std::map<std::string, std::string> planned;
    std::map<std::string, std::string> expectedTree;
    for (const auto& [name, bytes] : sources) {
        const std::string relative = fs::path(name).extension().string().substr(1) + "/甲组/" + name;
        planned[(source / name).string()] = (target / relative).string();
        expectedTree[relative] = bytes;
    }
    const std::string count = std::to_string(sources.size());
    const std::string simulatedMessage = "读取 " + count + " 个文件，成功模拟归类了 " + count +
                                         " 个文件。\n（注意：当前只是模拟归类，没有实际改动文件路径，"
                                         "需要实操时请取消选中【模拟】）\n\n下面是归类后的新文件路径的部分列表：";
    // The summary is the input box in view mode: an unshown one tells where
    // its message, report and "关闭" are.
    rg_QiaolunShuRuKuangLei summaryProbe;
    summaryProbe.MessageEdit.SetText(CWString::FromUtf8(simulatedMessage));
    summaryProbe.TextEditor.SetReadOnly(true);
    for (CWinControl* hidden : std::initializer_list<CWinControl*>{
             &summaryProbe.OkButton, &summaryProbe.ToolPanel, &summaryProbe.PromptCombo, &summaryProbe.AddButton,
             &summaryProbe.ModifyButton, &summaryProbe.DeleteButton})
        hidden->Hide();
    ASSERT_TRUE(summaryProbe.CreateForm());
    PumpMessages();
    // The report's "【原文件路径】...\n【新文件路径】..." pairs.
    const auto parseReport = [](const std::string& text) {
        std::map<std::string, std::string> pairs;
        const std::string from = "【原文件路径】", to = "\n【新文件路径】";
        for (size_t at = text.find(from); at != std::string::npos;) {
            const size_t next = text.find(from, at + from.size());
            const std::string entry =
                text.substr(at + from.size(), next == std::string::npos ? next : next - at - from.size());
            const size_t arrow = entry.find(to);
            if (arrow != std::string::npos) {
                std::string newPath = entry.substr(arrow + to.size());
                while (!newPath.empty() && newPath.back() == '\n')
                    newPath.pop_back();
                pairs[entry.substr(0, arrow)] = newPath;
            }
            at = next;
        }
        return pairs;
    };
    // "开始复制归类"; the summary's message is `message`, its report lists the
    // planned paths; its picture is saved as `shotName`; "关闭" closes it.
    const auto runAndReadSummary = [&](const std::string& message, const std::string& shotName) {
        click(window, classify.CopyRunButton);
        const road::TopWindow box = road::WaitForBox(pid, "信息：", kWaitMs);
        ASSERT_NE(box.id, 0u) << "no summary after the run";
        EXPECT_EQ(box.frame.w, summaryProbe.GetClientWidth());
        // Drawn: the read-only report on grey with its lines of text.
        const Rect editor = InWindow(summaryProbe.TextEditor);
        const auto summaryDrawn = [&](const QImage& picture) {
            int grey = 0, ink = 0;
            for (int y = 4; y < editor.h - 4; y += 2) {
                grey += At(picture, editor, editor.w - 30, y) == 0xECECECu;
                for (int x = 8; x < editor.w / 2; x += 2)
                    ink += (At(picture, editor, x, y) & 0xFF) < 0x60;
            }
            return grey > editor.h / 4 && ink > 50;
        };
        QImage picture;
        WaitWithMessagesUntil(
            [&] {
                picture = road::Grab(box.frame);
                return summaryDrawn(picture);
            },
            kWaitMs);
        road::SaveArtifact(picture, shotName);
        EXPECT_TRUE(summaryDrawn(picture)) << "see artifacts/road/" << shotName;
        const Rect messageTop = InWindow(summaryProbe.MessageEdit);
        EXPECT_EQ(copiedText(
                      box, {messageTop.x, messageTop.y, messageTop.w, 20},
                      [&](const std::string& text) { return text == message; }, kWaitMs),
                  message);
        std::map<std::string, std::string> reported;
        copiedText(
            box, editor,
            [&](const std::string& text) {
                reported = parseReport(text);
                return reported.size() == planned.size();
            },
            kWaitMs);
        EXPECT_EQ(reported, planned);
        click(box, summaryProbe.CloseButton);
        EXPECT_TRUE(road::WaitForWindowGone(pid, box.id, kWaitMs)) << "the summary stays open";
        road::MoveTo(0, 0);
    };

    // Simulated: nothing on disk changes.
    ASSERT_NO_FATAL_FAILURE(runAndReadSummary(simulatedMessage, "06_simulated.png"));
    EXPECT_FALSE(fs::exists(target)) << "a simulation made the target folder";
    EXPECT_EQ(FolderFiles(source), sources);

    // By copying: "模拟归类" off (its box drawn otherwise), then the same run.
    click(window, classify.SimulateCheck);
    road::MoveTo(0, 0);
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return simulatePicture() != simulateChecked; }, kWaitMs))
        << "\"模拟归类\" did not change";
    ASSERT_NO_FATAL_FAILURE(runAndReadSummary("读取 " + count + " 个文件，成功归类了 " + count +
                                                  " 个文件。下面是归类后的新文件路径的部分列表：",
                                              "06_copied.png"));
    std::map<std::string, std::string> copied;
    for (const auto& entry : fs::recursive_directory_iterator(target))
        if (entry.is_regular_file()) {
            copied[fs::relative(entry.path(), target).string()] = ReadBytes(entry.path());
        }
    EXPECT_EQ(copied, expectedTree);
    EXPECT_EQ(FolderFiles(source), sources) << "copying changed a source file";

    // "模拟归类" on again, as the window came; then the window closes.
    click(window, classify.SimulateCheck);
    road::MoveTo(0, 0);
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return simulatePicture() == simulateChecked; }, kWaitMs))
        << "\"模拟归类\" not checked again";
    road::RequestClose(window.id);
    EXPECT_TRUE(road::WaitForWindowGone(pid, window.id, kWaitMs));
}

// 7. The statistics window, opened by its banner link, counts the tree; its
// counts are read back through its own "copy with counts" button.
TEST_F(Road, Step7_StatisticsCountTheTree) {
    REQUIRE_RUNNING();
    auto probe = Probe(true, false);
    ClickAt(ToolLink(*probe, 0));
    const road::TopWindow stats = road::WaitForWindow(s->program_->Pid(), "文件统计", kWaitMs);
    ASSERT_NE(stats.id, 0u) << "no statistics window";
    rg_WenJianTongJiChuangKouLei statsProbe;
    ASSERT_TRUE(statsProbe.CreateForm(probe.get()));
    PumpMessages();
    EXPECT_EQ(stats.frame.w, statsProbe.GetClientWidth());
    const auto click = [&](const CWinControl& control) {
        const Rect r = InWindow(control);
        road::Click(stats.frame.x + r.CentreX(), stats.frame.y + r.CentreY());
    };
    // The folder box: replace its text with the tree's path, then count.
    const Rect folderBox = InWindow(statsProbe.FolderCombo);
    road::Click(stats.frame.x + folderBox.x + folderBox.w / 3, stats.frame.y + folderBox.CentreY());
    road::Key("ctrl+a");
    road::Type(s->tree.string());
    click(statsProbe.StartButton);
    // Rows land in the list; the copy button puts them on the clipboard. Each
    // row: folder,files,folders,files below,folders below. The count is done
    // once the tree's own row has its sums.
    std::string copied;
    std::map<std::string, std::string> rows;
    const auto parse = [&] {
        rows.clear();
        std::istringstream lines(copied);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t comma = line.find(',');
            rows[line.substr(0, comma)] = comma == std::string::npos ? "" : line.substr(comma + 1);
        }
    };
    const bool gotRows = WaitWithMessagesUntil(
        [&] {
            click(statsProbe.CopyCountsButton);
            copied = road::ClipboardText(2000);
            parse();
            const auto root = rows.find(s->tree.string());
            return rows.size() == CountsOnDisk(s->tree).size() && root != rows.end() &&
                   root->second.find(",,") == std::string::npos && root->second.back() != ',';
        },
        kWaitMs);
    const QImage image = road::Grab(stats.frame);
    road::SaveArtifact(image, "07_statistics.png");
    ASSERT_TRUE(gotRows) << "clipboard: " << copied;
    // Each folder: its own files and sub-folders, then the sums over its
    // descendants; the tree as the earlier steps left it.
    const std::map<std::string, std::string> expected = CountsOnDisk(s->tree);
    EXPECT_EQ(rows, expected) << copied;
    // The window's list is drawn: white rows with the grid lines, not a blank.
    const Rect list = InWindow(statsProbe.FolderList);
    int white = 0, other = 0;
    for (int y = 30; y < list.h; y += 3) {
        const std::uint32_t c = At(image, list, list.w / 4, y);
        (c == 0xFFFFFFu ? white : other)++;
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(other, 0) << "row texts or lines";
    road::RequestClose(stats.id);
    EXPECT_TRUE(road::WaitForWindowGone(s->program_->Pid(), stats.id, kWaitMs));
}

// 8. "阅读" on a listed file opens it in the notepad, which shows its text;
// "1+2=" typed on a new line becomes "1+2=3"; Ctrl+S writes the file: its
// bytes are the old ones, the line end the notepad keeps and "1+2=3". The
// editor's text is read back through its own select-all and copy.
TEST_F(Road, Step8_NotepadCalculates) {
    REQUIRE_RUNNING();
    auto probe = Probe(true, false);
    probe->Show(); // the grid places its rows under the header once shown
    PumpMessages();
    const fs::path folder = s->tree / "甲组" / "子目录";
    // The list is this folder once "复制路径" gives its files (other folders
    // of the tree hold the same names).
    std::set<std::string> onDisk;
    for (const auto& entry : FolderFiles(folder))
        onDisk.insert((folder / entry.first).string());
    road::TitleWatch title(s->main.id);
    ReadThroughPathBar(s->main.frame, *probe, folder);
    ASSERT_TRUE(ReadEnded(title, *probe, static_cast<int>(onDisk.size()), "08_read_not_over.png"));
    const std::vector<std::string> paths = CopiedPaths(s->program_->Pid(), s->main.frame, *probe, onDisk);
    ASSERT_EQ(std::set<std::string>(paths.begin(), paths.end()), onDisk) << "the list is not the folder";
    ASSERT_EQ(paths.size(), onDisk.size());
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(fs::path(path).stem().string());

    // The clipboard has the rows in the list's order: a ".txt" row shown
    // without scrolling, file0 where it is one of them.
    const rg_QiaolunChaoLieKuang1& grid = probe->FileList;
    const int pitch = grid.RowPitch();
    ASSERT_GT(pitch, 0);
    const Rect rows = InWindow(grid.RowsEventSurface);
    const int shownRows = std::min(static_cast<int>(names.size()), rows.h / pitch);
    int row = -1;
    for (int i = 0; i < shownRows; ++i)
        if (fs::is_regular_file(folder / (names[i] + ".txt")) && (row < 0 || names[i] == "file0"))
            row = i;
    ASSERT_GE(row, 0) << "no text file among the first " << shownRows << " rows";
    const std::string fileName = names[row] + ".txt";
    const std::string original = FolderFiles(folder)[fileName];
    ClickAt(Rect{rows.x + rows.w / 3, rows.y + row * pitch, 1, pitch});
    ClickAt(InWindow(probe->ReadButton));
    const road::TopWindow notepad = road::WaitForWindow(s->program_->Pid(), "巧纶·多标签记事本", kWaitMs);
    ASSERT_NE(notepad.id, 0u) << "no notepad window";

    // The same window made by the unshown main window: where its tab strip
    // and editor lie, and the editor's line height.
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepadProbe = probe->GetNotepadWindow();
    ASSERT_TRUE(notepadProbe && notepadProbe->CurrentEditor());
    PumpMessages();
    EXPECT_EQ(notepad.title, Utf8(notepadProbe->GetCaption()));
    EXPECT_EQ(notepad.frame.w, notepadProbe->GetClientWidth());
    EXPECT_EQ(notepad.frame.h, notepadProbe->GetClientHeight());
    const Rect tabs = InWindow(notepadProbe->Tabs);
    const Rect editor = InWindow(*notepadProbe->CurrentEditor());
    constexpr unsigned kSciTextHeight = 2279;
    const int lineHeight = static_cast<int>(notepadProbe->CurrentEditor()->SendEditor(kSciTextHeight, 0));
    ASSERT_GT(lineHeight, 0);
    // Text pixels (dark) in the editor's line `line`; the tab strip's picture.
    const auto inkOnLine = [&](const QImage& image, int line) {
        int ink = 0;
        for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
            for (int x = 0; x < editor.w; ++x) {
                const std::uint32_t c = At(image, editor, x, y);
                ink += (c & 0xFF) < 0x60 && (c >> 8 & 0xFF) < 0x60 && (c >> 16 & 0xFF) < 0x60;
            }
        return ink;
    };
    const auto strip = [&](const QImage& image) { return image.copy(tabs.x, tabs.y, tabs.w, tabs.h); };
    const auto shotWhen = [&](const std::string& name, const std::function<bool(const QImage&)>& ready) {
        QImage image;
        WaitWithMessagesUntil(
            [&] {
                image = road::Grab(notepad.frame);
                return ready(image);
            },
            kWaitMs);
        road::SaveArtifact(image, name);
        return image;
    };
    // The editor's text through its own copy.
    const auto editorText = [&] {
        road::Key("ctrl+a");
        road::Key("ctrl+c");
        return road::ClipboardText(2000);
    };
    std::string text;
    const auto editorShows = [&](const std::string& wanted) {
        return WaitWithMessagesUntil([&] { return (text = editorText()) == wanted; }, kWaitMs);
    };

    // Keys go to the window under the pointer: it stays over the editor.
    road::Click(notepad.frame.x + editor.CentreX(), notepad.frame.y + editor.CentreY());
    EXPECT_TRUE(editorShows(original)) << "the notepad shows " << text << ", not " << fileName;
    road::Key("ctrl+End"); // no selection in the picture
    const QImage opened =
        shotWhen("08_notepad_opened.png", [&](const QImage& shot) { return inkOnLine(shot, 0) > 50; });
    EXPECT_GT(inkOnLine(opened, 0), 50) << "no text; see artifacts/road/08_notepad_opened.png";
    EXPECT_LT(inkOnLine(opened, 1), 10) << "a second line before typing";

    // "=" after an expression appends its value (on by default).
    road::Key("Return");
    road::Type("1+2=");
    const std::string calculated = original + "\r\n1+2=3"; // a file without line ends gets Windows ones
    EXPECT_TRUE(editorShows(calculated)) << text;
    road::Key("ctrl+End");
    const QImage typed = shotWhen("08_notepad_calculated.png", [&](const QImage& shot) {
        return inkOnLine(shot, 1) > 30 && strip(shot) != strip(opened);
    });
    EXPECT_GT(inkOnLine(typed, 1), 30) << "see artifacts/road/08_notepad_calculated.png";
    EXPECT_NE(strip(typed), strip(opened)) << "the tab does not show the change";

    road::Chord("ctrl", "s");
    std::string bytes;
    WaitWithMessagesUntil([&] { return (bytes = FolderFiles(folder)[fileName]) == calculated; }, kWaitMs);
    EXPECT_EQ(bytes, calculated) << "kept as UTF-8 without a byte-order mark";
    // Saved: the tab head as it was when the file was opened.
    const QImage saved =
        shotWhen("08_notepad_saved.png", [&](const QImage& shot) { return strip(shot) == strip(opened); });
    EXPECT_EQ(strip(saved), strip(opened)) << "the tab still shows a change; see artifacts/road/08_notepad_saved.png";
    EXPECT_GT(inkOnLine(saved, 1), 30);

    // Saved, so closing asks nothing: the window goes.
    road::RequestClose(notepad.id);
    EXPECT_TRUE(road::WaitForWindowGone(s->program_->Pid(), notepad.id, kWaitMs)) << "a box asks to save?";
}

// 9. The panels (rename from step 4, filter opened here), the filter switches
// and texts set here ("文件名" with two lines of "关键文字", "文件名字数" with
// its "字数"), the directory tree's folder (where step 2 left it) and the
// first column's dragged width survive a restart; the window comes back
// centred at its default size.
TEST_F(Road, Step9_CloseAndStartAgainKeepsTheState) {
    REQUIRE_RUNNING();
    auto renameOnly = Probe(true, false);
    const Rect& frame = s->main.frame;
    // The path bar's folder: a click on its free end opens its editor on the
    // path (a folder of the tree ends in "/"), the editor's own copy reads
    // it, Escape closes it unchanged.
    const auto pathBarText = [&](const std::string& want) {
        const Rect bar = InWindow(renameOnly->PathBox);
        road::Click(frame.x + bar.x + bar.w - 12, frame.y + bar.CentreY());
        road::Key("ctrl+a");
        std::string text;
        WaitWithMessagesUntil(
            [&] {
                road::Key("ctrl+c");
                text = road::ClipboardText(2000);
                if (text.size() > 1 && text.back() == '/')
                    text.pop_back();
                return text == want;
            },
            kWaitMs);
        road::Key("Escape");
        return text;
    };
    // Where the tree was left (step 2 read the tree's folder); the rest
    // checks that folder, whatever it is.
    const std::string treeFolder = pathBarText(s->tree.string());
    EXPECT_EQ(treeFolder, s->tree.string()) << "the tree is not on the folder step 2 read";
    ASSERT_TRUE(fs::is_directory(treeFolder)) << "the path bar: " << treeFolder;
    ClickAt(ToolLink(*renameOnly, 4));
    auto now = Probe(true, true);
    const QImage panel =
        ShotWhen("09_filter_panel.png", [&](const QImage& shot) { return FilterPanelDrawn(shot, *now); });
    ASSERT_TRUE(FilterPanelDrawn(panel, *now)) << "see artifacts/road/09_filter_panel.png";
    // The text filter's "文件名" switch and its keywords; the length filter's
    // "文件名字数" and its range.
    ClickAt(InWindow(now->FileNameSwitch));
    const std::string keywords = "第九步\nroad 9";
    EXPECT_EQ(TypeIntoEdit(frame, now->KeywordsCombo.EditBox, keywords), keywords);
    ClickAt(InWindow(now->NameLengthSwitch));
    EXPECT_EQ(TypeIntoEdit(frame, now->LengthCombo.EditBox, "7-9"), "7-9");
    // Widen the first column by dragging its header edge.
    const Rect list = InWindow(now->FileList);
    const int width = now->FileList.GetColumn(0)->Width;
    const int edgeX = s->main.frame.x + list.x + width - 1;
    const int edgeY = s->main.frame.y + list.y + 8;
    road::Press(edgeX, edgeY);
    road::MoveTo(edgeX + 80, edgeY);
    // The grid follows the pointer on its own clock while the button is down.
    const int rowY = list.y + list.h / 2;
    const bool followed = WaitWithMessagesUntil(
        [&] {
            const QImage shot = GrabMain();
            return !LineNear(shot, list.x + width, rowY) && LineNear(shot, list.x + width + 80, rowY);
        },
        kWaitMs);
    road::Release();
    EXPECT_TRUE(followed) << "the column edge did not follow the drag";
    road::SaveArtifact(GrabMain(), "09_before_close.png");
    ASSERT_EQ(CloseProgram(), 0) << "see artifacts/road/program.log";

    const fs::path settings = s->program / "软件配置.ini";
    ASSERT_TRUE(fs::exists(settings));
    std::string text = road::ReadSettingsText(settings);
    std::ofstream(Artifacts() / "settings_after_first_run.ini") << text;
    const char* shown = "真";
    EXPECT_EQ(road::SettingValue(text, "主界面", "已显示改名面板"), shown) << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "筛选面板"), shown) << text;
    const std::string savedWidth = road::SettingValue(text, "主界面", "首列宽度");
    EXPECT_GT(std::atoi(savedWidth.c_str()), width + 40) << text;
    const std::string textSwitch = road::SettingValue(text, "主界面", "巧纶选中框单选类文字筛选");
    EXPECT_EQ(textSwitch, "1") << text;
    const std::string lengthSwitch = road::SettingValue(text, "主界面", "巧纶选中框单选类长度筛选");
    EXPECT_EQ(lengthSwitch, "3") << text;
    // Line breaks are kept as U+001E.
    EXPECT_EQ(road::SettingValue(text, "主界面", "组合框关键文字.内容"), "第九步\x1Eroad 9") << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "组合框长度.内容"), "7-9") << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "目录树默认路径"), treeFolder) << text;

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const Rect screen = road::ScreenRect();
    EXPECT_EQ(s->main.frame.w, now->GetClientWidth());
    EXPECT_EQ(s->main.frame.h, now->GetClientHeight());
    EXPECT_NEAR(s->main.frame.x, (screen.w - s->main.frame.w) / 2, 1);
    EXPECT_NEAR(s->main.frame.y, (screen.h - s->main.frame.h) / 2, 1);
    const QImage again = ShotWhen("09_started_again.png", [&](const QImage& shot) {
        return MainWindowDrawn(shot, *now) && RenamePageDrawn(shot, *now) && FilterPanelDrawn(shot, *now);
    });
    EXPECT_TRUE(MainWindowDrawn(again, *now)) << "see artifacts/road/09_started_again.png";
    EXPECT_TRUE(RenamePageDrawn(again, *now));
    EXPECT_TRUE(FilterPanelDrawn(again, *now));
    // The header's separator stands where the widened column ends.
    const int restoredEdge = list.x + std::atoi(savedWidth.c_str());
    EXPECT_TRUE(LineNear(again, restoredEdge, list.y + list.h / 2)) << "no column line at x " << restoredEdge;
    EXPECT_FALSE(LineNear(again, list.x + width, list.y + list.h / 2)) << "a line at the default width";
    // The texts are shown again: the boxes' own copies give them back.
    EXPECT_EQ(CopyOfEdit(frame, now->KeywordsCombo.EditBox, keywords), keywords);
    EXPECT_EQ(CopyOfEdit(frame, now->LengthCombo.EditBox, "7-9"), "7-9");

    // Without the filter panel the directory tree shows, on the saved folder:
    // the path bar says it, and its row is drawn selected where the tree,
    // made here and sent to that folder, has it.
    CloseFilterPanel(frame, *now);
    auto tree = Probe(true, false);
    tree->Show();
    PumpMessages();
    tree->DirectoryTree.GoToPath(NativeToPath(treeFolder));
    PumpMessages();
    rg_QiaolunShuXingKuang& treeBox = tree->DirectoryTree.TreeBox;
    const Rect canvas = InWindow(treeBox.Canvas);
    constexpr std::uint32_t kSelected = 0xC06000;
    Rect selected{canvas.w, canvas.h, 0, 0}; // the selected label's bounds in the canvas
    for (int y = 0; y < canvas.h; ++y)
        for (int x = 0; x < canvas.w; ++x)
            if ((treeBox.Canvas.GetPixel(x, y) & 0xFFFFFFu) == kSelected) {
                selected.x = std::min(selected.x, x);
                selected.y = std::min(selected.y, y);
                selected.w = std::max(selected.w, x + 1);
                selected.h = std::max(selected.h, y + 1);
            }
    selected.w -= selected.x;
    selected.h -= selected.y;
    ASSERT_GT(selected.w, 10) << "the tree made here selects no row";
    const auto rowAsMade = [&](const QImage& shot) {
        int differ = 0;
        for (int y = selected.y; y < selected.y + selected.h; ++y)
            for (int x = selected.x; x < selected.x + selected.w; ++x)
                differ +=
                    road::ColourAt(shot, canvas.x + x, canvas.y + y) != (treeBox.Canvas.GetPixel(x, y) & 0xFFFFFFu);
        return differ;
    };
    const QImage treeShot = ShotWhen(
        "09_tree_again.png", [&](const QImage& shot) { return !FilterPanelDrawn(shot, *now) && rowAsMade(shot) == 0; });
    EXPECT_EQ(rowAsMade(treeShot), 0) << "the tree's selected row differs; see artifacts/road/09_tree_again.png";
    EXPECT_EQ(road::ColourAt(treeShot, canvas.x + selected.x + 1, canvas.y + selected.CentreY()), kSelected);
    EXPECT_EQ(pathBarText(treeFolder), treeFolder);
    ClickAt(ToolLink(*tree, 4));
    road::MoveTo(0, 0);
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return FilterPanelDrawn(GrabMain(), *now); }, kWaitMs))
        << "the filter panel did not open again";

    // Closing again writes back what was restored, not the defaults.
    ASSERT_EQ(CloseProgram(), 0) << "see artifacts/road/program.log";
    text = road::ReadSettingsText(settings);
    EXPECT_EQ(road::SettingValue(text, "主界面", "首列宽度"), savedWidth) << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "巧纶选中框单选类文字筛选"), textSwitch) << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "巧纶选中框单选类长度筛选"), lengthSwitch) << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "组合框关键文字.内容"), "第九步\x1Eroad 9") << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "组合框长度.内容"), "7-9") << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "目录树默认路径"), treeFolder) << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "已显示改名面板"), shown) << text;
    EXPECT_EQ(road::SettingValue(text, "主界面", "筛选面板"), shown) << text;
}

} // namespace
