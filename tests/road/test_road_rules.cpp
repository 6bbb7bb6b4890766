// The road of the rename rules, on the real program run as an ordinary user
// (as "nobody" when the driver is root): functions chosen by clicking their
// items in "改名功能", a regular expression that does not compile typed in,
// renames checked on disk, and a rename in a folder the user may not write.
// Where the controls are is taken from the program's own window made here,
// unshown, at the same size and scale, as test_road.cpp does.
#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/UiSeams.h"
#include "controls/ComboLayout.h"
#include "controls/IconResources.h"
#include "controls/MainWindowAccess.h"
#include "controls/SvgIcons.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/ProgramTexts.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "rename/RenameRules.h"
#include "rename/rg_WenJianGaiMingChaRuLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "rename/rg_WenJianGaiMingZhengZeLei.h"
#include "tests/road/RoadProbe.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using road::Rect;
using road::CopiedAfter;
using road::FolderFiles;
using road::InWindow;
using road::TypeIntoEdit;

const bool g_driverOffscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}();

using road::kStartMs;
using road::kWaitMs;
constexpr unsigned kNobody = 65534;

// Reads `folder` through the path bar's editor (a right click opens it).
void ReadThroughPathBar(const Rect& frame, rg_ZhuChuangKouLei& probe, const fs::path& folder) {
    const Rect bar = InWindow(probe.PathBox);
    const Rect end{bar.x + bar.w - 24, bar.y, 24, bar.h};
    road::RightClick(frame.x + end.CentreX(), frame.y + end.CentreY());
    road::Key("ctrl+a");
    EXPECT_EQ(TypeIntoEdit(frame, end, folder.string()), folder.string());
    road::Key("Return");
}

// Pixels dark enough to be text or lines: a drawn panel has many.
int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 0x60;
    return dark;
}

// Pixels of the warning icon's yellow at the left of a message box; the
// information icon has none.
int WarningIconPixels(const QImage& box) {
    int yellow = 0;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width() / 6; ++x) {
            const QRgb c = box.pixel(x, y);
            yellow += qRed(c) > 200 && qGreen(c) > 170 && qBlue(c) < 90;
        }
    return yellow;
}

// A message box's picture once its warning icon is drawn (or the deadline
// passed), saved to the artifacts.
QImage WarningBoxShot(const road::TopWindow& box, const std::string& name) {
    QImage shot;
    WaitWithMessagesUntil(
        [&] {
            shot = road::Grab(box.frame);
            return WarningIconPixels(shot) > 30;
        },
        kWaitMs);
    road::SaveArtifact(shot, name);
    return shot;
}

class RoadRules : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/rg_road_rules_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s = new Shared;
        s->base = pattern;
        fs::permissions(s->base, fs::perms::all);
        s->program = s->base / "program";
        s->home = s->base / "home";
        s->probe = s->base / "probe";
        s->rules = s->base / "rules";
        s->locked = s->base / "locked";
        fs::create_directories(s->probe);
        fs::create_directories(s->rules);
        fs::create_directories(s->locked);
        for (int i = 1; i <= 3; ++i) {
            std::ofstream(s->rules / ("a" + std::to_string(i) + ".txt"), std::ios::binary) << "rules " << i;
            std::ofstream(s->locked / ("b" + std::to_string(i) + ".txt"), std::ios::binary) << "locked " << i;
        }
        // "rules" is the user's; "locked" is not: root's, or read-only.
        if (geteuid() == 0) {
            ASSERT_EQ(chown(s->rules.c_str(), kNobody, kNobody), 0);
            for (const auto& entry : fs::directory_iterator(s->rules))
                ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
        } else {
            fs::permissions(s->locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
        road::SetUpProbes(s->probe);
    }
    static void TearDownTestSuite() {
        if (s->program_)
            s->program_->Kill();
        road::TearDownProbes();
        fs::permissions(s->locked, fs::perms::owner_all, fs::perm_options::add);
        std::error_code ignored;
        fs::remove_all(s->base, ignored);
        delete s;
        s = nullptr;
    }

    // A fresh unshown main window with the rename page, `function` chosen.
    static std::unique_ptr<rg_ZhuChuangKouLei> Probe(int function) {
        auto window = std::make_unique<rg_ZhuChuangKouLei>();
        window->RenamePanelShown = 1;
        EXPECT_TRUE(window->CreateForm());
        PumpMessages();
        if (window->RenamePage) {
            window->RenamePage->FunctionBox.SelectIndex(function);
            PumpMessages();
        }
        return window;
    }

    static fs::path Artifacts() { return fs::path(RG_ARTIFACT_DIR) / "road"; }
    static QImage GrabMain() { return road::Grab(s->main.frame); }
    static void ClickAt(const Rect& r) {
        road::Click(s->main.frame.x + r.CentreX(), s->main.frame.y + r.CentreY());
    }
    static QImage Part(const Rect& r) { return GrabMain().copy(r.x, r.y, r.w, r.h); }
    // The rule panels' area of the page: above the button bar.
    static Rect PanelArea(rg_ZhuChuangKouLei& probe) {
        Rect page = InWindow(*probe.RenamePage);
        page.h = probe.RenamePage->SeparatorLine.GetTop();
        return page;
    }

    // Clicks the face of "改名功能", then the item's row of its open list;
    // where the row is comes from the probe's box opened the same way, from
    // the item the program shows now (`current`). True once the box's text
    // part shows another item.
    static bool ClickFunctionItem(rg_ZhuChuangKouLei& probe, int current, int index) {
        rg_QiaolunZuGeKuang1& box = probe.RenamePage->FunctionBox;
        box.SelectIndex(current);
        PumpMessages();
        const Rect face = InWindow(box);
        const combo_layout::FaceLayout layout = box.GetFaceLayout();
        const Rect text{face.x + layout.LeftPart + 4, face.y + layout.Top + layout.Height / 4,
                        layout.TextPartRight - layout.LeftPart - 8, layout.Height / 2};
        box.ToggleList();
        PumpMessages();
        EXPECT_EQ(box.ListOpen, 1);
        const Rect open = InWindow(box);
        const int rowHeight = box.GetRowHeight();
        EXPECT_GE(index, box.TopIndex);
        EXPECT_LT(index, box.TopIndex + box.GetVisibleRows());
        const int y = open.y + (box.DropUp ? 0 : box.ClosedHeight) + ScaleByDpi(box.Spacing) / 2 +
                      (index - box.TopIndex) * rowHeight + rowHeight / 2;
        const Rect list{open.x, open.y, open.w, open.h - face.h};
        box.ToggleList();
        box.SelectIndex(index);
        PumpMessages();
        const QImage shown = Part(text);
        const QImage closedList = Part(list);
        // The box's list closes itself when it sees the button down before
        // the press reaches it (a watch for a press elsewhere): a user then
        // clicks again, and so does the driver.
        for (int attempt = 0; attempt < 3; ++attempt) {
            ClickAt({face.x, face.y, 40, face.h});
            if (!WaitWithMessagesUntil([&] { return Part(list) != closedList; }, kWaitMs))
                continue;
            road::MoveTo(s->main.frame.x + open.x + 40, s->main.frame.y + y);
            road::MoveTo(s->main.frame.x + open.x + 41, s->main.frame.y + y);
            road::Click(s->main.frame.x + open.x + 41, s->main.frame.y + y);
            road::MoveTo(0, 0);
            if (WaitWithMessagesUntil([&] { return Part(text) != shown; }, 5000))
                return true;
        }
        return false;
    }

    // Presses "改名" and waits for the disk to hold `want` (names only).
    static bool RenameUntil(rg_ZhuChuangKouLei& probe, const fs::path& folder,
                            const std::function<bool(const std::map<std::string, std::string>&)>& want) {
        ClickAt(InWindow(probe.RenamePage->RenameButton));
        road::MoveTo(0, 0);
        return WaitWithMessagesUntil([&] { return want(FolderFiles(folder)); }, kWaitMs);
    }

    static bool Running() { return s->program_ && s->program_->IsRunning() && s->main.id != 0; }

    struct Shared {
        fs::path base, program, home, probe, rules, locked;
        std::unique_ptr<road::Program> program_;
        road::TopWindow main;
        std::string title; // the main window's own title, without a hint
    };
    static Shared* s;
};

RoadRules::Shared* RoadRules::s = nullptr;

#define REQUIRE_RUNNING()                                                                                              \
    if (!Running())                                                                                                    \
    GTEST_SKIP() << "the program is not running (an earlier step failed)"

// 1. Started as an ordinary user; "rules" read; the rename panel opened; "正则"
// chosen by a click on its item shows its panel; a pattern that does not
// compile shows the engine's error in the title and "改名" refuses in a box,
// renaming nothing; a good pattern renames every file.
TEST_F(RoadRules, Step1_ClickedRegexShowsItsPanelAndItsErrors) {
    s->program_ = std::make_unique<road::Program>();
    fs::create_directories(Artifacts());
    ASSERT_TRUE(s->program_->StartUnprivileged(RG_PROGRAM_EXECUTABLE, s->program, s->home,
                                               Artifacts() / "rules_program.log"));
    s->main = road::WaitForWindow(s->program_->Pid(), "巧纶·易名坊", kStartMs);
    ASSERT_NE(s->main.id, 0u) << "no main window; see " << (Artifacts() / "rules_program.log");
    s->title = s->main.title;

    auto closed = std::make_unique<rg_ZhuChuangKouLei>();
    ASSERT_TRUE(closed->CreateForm());
    PumpMessages();
    road::TitleWatch read(s->main.id);
    ReadThroughPathBar(s->main.frame, *closed, s->rules);
    std::string why;
    ASSERT_TRUE(road::WaitForReadEnd(
        read, [] { return true; }, kWaitMs, &why))
        << why;
    ClickAt(InWindow(closed->Banner.ToolLinks[3]));
    road::MoveTo(0, 0);

    auto regex = Probe(RenameRegex);
    ASSERT_TRUE(regex->RenamePage);
    const Rect panels = PanelArea(*regex);
    // The numbering panel (the page's default) drawn, then the click.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return DarkPixels(Part(panels)) > 200; }, kWaitMs));
    const QImage numbering = Part(panels);
    ASSERT_TRUE(ClickFunctionItem(*regex, RenameNumbering, RenameRegex)) << "正则 was not chosen";
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return Part(panels) != numbering; }, kWaitMs))
        << "the panel did not change after the click on 正则";
    road::SaveArtifact(GrabMain(), "rules_01_regex_panel.png");

    const auto& regexPanel = static_cast<const rg_WenJianGaiMingZhengZeLei&>(*regex->RenamePage->Panels[RenameRegex]);
    EXPECT_EQ(TypeIntoEdit(s->main.frame, InWindow(regexPanel.MatchField.EditBox), "([a-z"), "([a-z");
    const std::string hint = "正则表达式有误：([a-z（";
    std::string title;
    const auto hinted = [&] {
        title = road::WindowTitle(s->main.id);
        return title.find(hint) != std::string::npos;
    };
    if (!WaitWithMessagesUntil(hinted, 10000)) {
        // Seen once in a few runs on a loaded machine: the live preview kept
        // the hint of a shorter text. "预览" previews the text as it stands.
        std::printf("the live preview showed \"%s\"; pressing 预览\n", title.c_str());
        ClickAt(InWindow(regex->RenamePage->PreviewButton));
        road::MoveTo(0, 0);
    }
    EXPECT_TRUE(WaitWithMessagesUntil(hinted, kWaitMs)) << "title: " << title;

    const auto before = FolderFiles(s->rules);
    ClickAt(InWindow(regex->RenamePage->RenameButton));
    road::MoveTo(0, 0);
    const road::TopWindow refused = road::WaitForBox(s->program_->Pid(), "信息:", kWaitMs);
    ASSERT_NE(refused.id, 0u) << "no box for the bad pattern";
    EXPECT_GT(WarningIconPixels(WarningBoxShot(refused, "rules_02_bad_regex_box.png")), 30)
        << "the refusal comes with the warning icon; see rules_02_bad_regex_box.png";
    EXPECT_TRUE(road::AnswerBox(s->program_->Pid(), refused, "Return", kWaitMs));
    EXPECT_EQ(FolderFiles(s->rules), before) << "a rule that cannot be formed renames nothing";

    EXPECT_EQ(TypeIntoEdit(s->main.frame, InWindow(regexPanel.MatchField.EditBox), "a"), "a");
    EXPECT_EQ(TypeIntoEdit(s->main.frame, InWindow(regexPanel.ReplacementField.EditBox), "x"), "x");
    EXPECT_TRUE(WaitWithMessagesUntil(
        [&] { return road::WindowTitle(s->main.id).find("正则表达式有误") == std::string::npos; }, kWaitMs))
        << "the hint stayed after the pattern was mended";
    const std::map<std::string, std::string> renamed{
        {"x1.txt", "rules 1"}, {"x2.txt", "rules 2"}, {"x3.txt", "rules 3"}};
    EXPECT_TRUE(RenameUntil(*regex, s->rules, [&](const auto& files) { return files == renamed; }))
        << "the files were not renamed by the regex";
}

// 2. "插入" chosen by a click shows its panel; its text renames every file.
TEST_F(RoadRules, Step2_ClickedInsertShowsItsPanelAndRenames) {
    REQUIRE_RUNNING();
    auto insert = Probe(RenameInsert);
    const Rect panels = PanelArea(*insert);
    const QImage regexShown = Part(panels);
    ASSERT_TRUE(ClickFunctionItem(*insert, RenameRegex, RenameInsert)) << "插入 was not chosen";
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return Part(panels) != regexShown; }, kWaitMs))
        << "the panel did not change after the click on 插入";
    road::SaveArtifact(GrabMain(), "rules_03_insert_panel.png");
    const auto& insertPanel = static_cast<const rg_WenJianGaiMingChaRuLei&>(*insert->RenamePage->Panels[RenameInsert]);
    EXPECT_EQ(TypeIntoEdit(s->main.frame, InWindow(insertPanel.InsertTextField.EditBox), "ins"), "ins");
    EXPECT_TRUE(RenameUntil(*insert, s->rules, [](const auto& files) {
        if (files.size() != 3)
            return false;
        for (const auto& [name, bytes] : files)
            if (name.find("ins") == std::string::npos || name.find('x') == std::string::npos)
                return false;
        return true;
    })) << "the insert rule did not rename every file";
}

// 3. In a folder the user may not write, "改名" renames nothing and its
// summary box (with the reasons) comes up.
TEST_F(RoadRules, Step3_ARenameInAReadOnlyFolderReportsIt) {
    REQUIRE_RUNNING();
    auto insert = Probe(RenameInsert);
    // "改名" renames the rows listed: those of this read, once it is over
    // (the title still holds the end of the read before it).
    road::TitleWatch read(s->main.id);
    ReadThroughPathBar(s->main.frame, *insert, s->locked);
    std::string why;
    ASSERT_TRUE(road::WaitForReadEnd(
        read, [] { return true; }, kWaitMs, &why))
        << why;
    const auto before = FolderFiles(s->locked);
    ClickAt(InWindow(insert->RenamePage->RenameButton));
    road::MoveTo(0, 0);
    const road::TopWindow report = road::WaitForBox(s->program_->Pid(), "信息:", kWaitMs);
    ASSERT_NE(report.id, 0u) << "no summary of the failed rename";
    const QImage box = WarningBoxShot(report, "rules_04_read_only_report.png");
    EXPECT_GT(WarningIconPixels(box), 30)
        << "the failed rename is reported with the warning icon; see rules_04_read_only_report.png";
    EXPECT_EQ(FolderFiles(s->locked), before);
    EXPECT_TRUE(road::AnswerBox(s->program_->Pid(), report, "Return", kWaitMs));
    road::RequestClose(s->main.id);
    EXPECT_GE(s->program_->WaitForExit(kStartMs), 0);
}

} // namespace
