// 文件归类 over files of a shared team folder, from the main list and in
// 指定 mode, run once for each step it takes there, with another user's
// link put at team/sub (an ancestor of every file) or at a listed file just
// before that step: no run moves or copies a file of the user's private
// folder, every file said classified is a team file where the template puts
// it, and every file not classified is reported with its reason.
#include "base/MessagePump.h"
#include "base/ui/UiSeams.h"
#include "controls/MainWindowAccess.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "tests/support/PrintTo.h"
#include "tests/support/StepWorld.h"
#include "tests/tools/ToolWindowTestSupport.h"
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
        window->TemplateCombo.SelectByText(CWString(u"[父路径]/1/[文件名]"));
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

    // What lies in a folder "1" of team/ (the template's): regular files
    // holding a team file's bytes, and links (the other user's, classified
    // as the links they are); and regular files holding a team file's bytes
    // anywhere below team/. Links are not followed.
    struct Found {
        int classified = 0;
        int links = 0;
        int all = 0;
    };
    Found TeamFiles() const {
        std::set<std::string> teamBytes;
        for (const auto& [name, bytes] : StepWorld::TeamFiles())
            teamBytes.insert(bytes);
        Found found;
        for (auto it = fs::recursive_directory_iterator(world.Team()); it != decltype(it)(); ++it) {
            const bool inOne = it->path().parent_path().filename() == "1";
            if (it->is_symlink()) {
                found.links += inOne ? 1 : 0;
                continue;
            }
            if (!it->is_regular_file() || !teamBytes.count(StepWorld::Read(it->path().string())))
                continue;
            ++found.all;
            found.classified += inOne ? 1 : 0;
        }
        return found;
    }

    StepWorld world{std::string()};
    std::unique_ptr<rg_WenJianGuiLeiChuangKouLei> window;
    std::unique_ptr<ListAccess> access;
};

TEST_F(ClassifySteps, ClassifiesTheTeamFilesOrSaysWhy) {
    struct Case {
        const char* name;
        bool fromFolder;
        bool move;
        int files;
    } const cases[] = {
        {"list, move", false, true, 2},
        {"list, copy", false, false, 2},
        {"指定, move", true, true, 5},
        {"指定, copy", true, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->UseFolderCheck.Checked = c.fromFolder ? 1 : 0;
        window->DepthCombo.SelectIndex(1); // all sub-folders
        const std::vector<int> runs = world.RunEverySwap(
            [&] {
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
            [&](const StepSwap&, int, bool swapped) {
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
                const Found found = TeamFiles();
                // A listed file is done only on itself; a walk may take a link it meets as the link it is.
                EXPECT_EQ(found.classified + (c.fromFolder ? found.links : 0), done) << said.ToUtf8();
                EXPECT_EQ(found.all, c.move ? 5 : 5 + done - found.links);
            });
        std::cout << c.name << ": runs " << testing::PrintToString(runs) << "\n";
    }
}

} // namespace
