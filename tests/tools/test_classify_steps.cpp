// 文件归类 over files of a shared team folder, from the main list and in
// 指定 mode, run once for each step it takes there, with another user's
// link put at team/sub (an ancestor of every file) or at a listed file just
// before that step: no run moves or copies a file of the user's private
// folder, every file said classified is a team file where the template puts
// it, and every file not classified is reported with its reason. Templates
// that read a file's content ([关键字]) and its time ([年]) never name a
// folder from what a private file holds or when it was written.
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "controls/MainWindowAccess.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "tests/support/PrintTo.h"
#include "tests/support/StepWorld.h"
#include "tests/tools/ToolWindowTestSupport.h"
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::StepSwap;
using test_support::StepWorld;

// What the classification may say of a file whose road another user changed.
const std::set<std::u16string> kReasons = {
    u"列表读入后这个文件夹有了变化", // a listed or walked folder is not the one read
    u"这个名称已不是原来的文件",     // a listed file is not the one read
};

class ClassifySteps : public ToolWindowTest {
protected:
    void SetUp() override {
        SetUpEnvironment("rg_classify_steps_");
        // The other user passes through the test's folder to the team folder.
        ASSERT_EQ(chmod(base.c_str(), 0755), 0);
        world = StepWorld(base.string());
        window = std::make_unique<rg_WenJianGuiLeiChuangKouLei>();
        access = std::make_unique<ListAccess>(*window);
        MainWindowPointer = access.get();
        ASSERT_TRUE(window->CreateForm());
        window->BatchSizeCombo.SelectByText(CWString(u"100"));
        window->SimulateCheck.Checked = 0;
    }
    void TearDown() override {
        SetMessagePumpForTests({});
        window.reset();
        MainWindowPointer = nullptr;
        access.reset();
        TearDownEnvironment();
    }

    // Presses the button; the report's message, empty when none was shown.
    CWString Run(rg_QiaolunAnNiu1& button) {
        CWString message;
        SetMessagePumpForTests([&] {
            rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
            if (box.HasWindow()) {
                message = box.MessageEdit.GetText();
                box.DestroyWnd();
            }
        });
        button.Clicked.Fire(&button);
        SetMessagePumpForTests({});
        return message;
    }

    // The write times the team's files and the victim's are given: a year
    // read from a victim's file would name a folder "1999".
    static constexpr int kTeamYear = 2011;
    static constexpr int kVictimYear = 1999;
    void SetYears() const {
        for (const auto& [name, bytes] : StepWorld::TeamFiles())
            SetYear(world.Native("team/" + name), kTeamYear);
        for (const auto& [name, bytes] : StepWorld::VictimFiles())
            SetYear(world.Native("victim/" + name), kVictimYear);
    }
    static void SetYear(const std::string& path, int year) {
        struct tm when {};
        when.tm_year = year - 1900;
        when.tm_mon = 5;
        when.tm_mday = 15;
        when.tm_hour = 12;
        const struct timespec times[2] = {{timegm(&when), 0}, {timegm(&when), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }

    // What lies in a folder "1" of team/ (the template's): regular files
    // holding a team file's bytes (below a folder `above`, where the template
    // puts one), and links (the other user's, classified as the links they
    // are); and regular files holding a team file's bytes anywhere below
    // team/. Links are not followed.
    struct Found {
        int classified = 0;
        int links = 0;
        int all = 0;
    };
    Found TeamFiles(const char* above) const {
        std::set<std::string> teamBytes;
        for (const auto& [name, bytes] : StepWorld::TeamFiles())
            teamBytes.insert(bytes);
        Found found;
        for (auto it = fs::recursive_directory_iterator(world.Team()); it != decltype(it)(); ++it) {
            const fs::path folder = it->path().parent_path();
            if (it->is_symlink()) {
                // Nothing is read through a link: what the template puts above it is no team file's.
                found.links += folder.filename() == "1" ? 1 : 0;
                continue;
            }
            const bool inOne = folder.filename() == "1" && (!above || folder.parent_path().filename() == above);
            if (!it->is_regular_file() || !teamBytes.count(StepWorld::Read(it->path().string())))
                continue;
            ++found.all;
            found.classified += inOne ? 1 : 0;
        }
        return found;
    }

    // The names below the test's folder, outside victim/, that hold `text`.
    std::vector<std::string> NamesHolding(const std::string& text) const {
        std::vector<std::string> names;
        for (auto it = fs::recursive_directory_iterator(world.Native("")); it != decltype(it)(); ++it) {
            if (it->path() == world.Native("victim")) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->path().filename().string().find(text) != std::string::npos)
                names.push_back(it->path().string());
        }
        return names;
    }

    StepWorld world{std::string()};
    std::unique_ptr<rg_WenJianGuiLeiChuangKouLei> window;
    std::unique_ptr<ListAccess> access;
};

TEST_F(ClassifySteps, ClassifiesTheTeamFilesOrSaysWhy) {
    // A template that reads nothing of the file, one that reads its content
    // (a team file holds "team", a private one "SECRET") and one its time.
    struct Template {
        const char* text;
        const char* above;  // the folder the template puts above "1" for every team file
        const char* leaked; // the folder a read of a private file would make
    } const plain{"[父路径]/1/[文件名]", nullptr, nullptr}, keyword{"[父路径]/[关键字]/1/[文件名]", "team", "SECRET"},
        year{"[父路径]/[年]/1/[文件名]", "2011", "1999"}; // kTeamYear, kVictimYear
    struct Case {
        const char* name;
        const Template& pathTemplate;
        bool fromFolder;
        bool move;
        int files;
    } const cases[] = {
        {"list, move", plain, false, true, 2},
        {"list, copy", plain, false, false, 2},
        {"指定, move", plain, true, true, 5},
        {"指定, copy", plain, true, false, 5},
        {"list, copy, keyword", keyword, false, false, 2},
        {"指定, copy, keyword", keyword, true, false, 5},
        {"list, copy, year", year, false, false, 2},
        {"指定, copy, year", year, true, false, 5},
    };
    window->KeywordsButton.TagText = CWString(u"team\r\nSECRET");
    window->SearchCombo.SelectIndex(2); // 内容
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->TemplateCombo.SelectByText(CWString::FromUtf8(c.pathTemplate.text));
        window->UseFolderCheck.Checked = c.fromFolder ? 1 : 0;
        window->DepthCombo.SelectIndex(1); // all sub-folders
        test_support::ShownBySwap shown; // runs that classified other than every team file
        const std::vector<int> runs = world.RunEverySwap(
            [&] {
                SetYears();
                if (c.fromFolder) {
                    access->List({});
                    window->FolderCombo.SelectByText(P(world.Team())); // sub/ and its folders below the choice
                } else {
                    access->List({P(world.Native("team/sub/plan.txt")), P(world.Native("team/sub/docs/report.txt"))},
                                 true);
                }
                rg_ui::seams::TakeRecordedMessageBoxes();
            },
            [&] { Run(c.move ? window->MoveRunButton : window->CopyRunButton); },
            [&](const StepSwap& swap, int, bool swapped) {
                const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
                const CWString said = boxes.empty() ? CWString() : boxes.back().Text;
                const auto lines = test_support::FailureLines(said.ToU16());
                for (const auto& [what, reason] : lines)
                    EXPECT_TRUE(kReasons.count(reason)) << CWString(what).ToUtf8() << "：" << CWString(reason).ToUtf8();
                const int done = window->ClassifiedCount;
                if (!swapped) {
                    EXPECT_EQ(done, c.files) << said.ToUtf8();
                }
                // A file's line names where it was to go ("from → to：why"); a folder not walked has one of its own.
                const auto files = std::count_if(lines.begin(), lines.end(), [](const auto& line) {
                    return line.first.find(u" → ") != std::u16string::npos;
                });
                EXPECT_EQ(static_cast<int>(files), window->ReadCount - done) << said.ToUtf8();
                const Found found = TeamFiles(c.pathTemplate.above);
                // A listed file is done only on itself; a walk may take a link it meets as the link it is.
                EXPECT_EQ(found.classified + (c.fromFolder ? found.links : 0), done) << said.ToUtf8();
                EXPECT_EQ(found.all, c.move ? 5 : 5 + done - found.links);
                shown[swap.name] += done != c.files || !lines.empty() || found.links != 0 ? 1 : 0;
                // Nothing a private file holds, nor its time, names a folder or is said.
                if (const char* leaked = c.pathTemplate.leaked) {
                    const std::string folder = std::string("/") + leaked + "/";
                    EXPECT_EQ(said.ToUtf8().find(folder), std::string::npos) << said.ToUtf8();
                    EXPECT_EQ(NamesHolding(leaked), std::vector<std::string>());
                }
            });
        EXPECT_TRUE(test_support::EachShown(shown));
        std::cout << c.name << ": runs " << testing::PrintToString(runs) << ", shown " << testing::PrintToString(shown)
                  << "\n";
    }
}

} // namespace
