// A shared team folder dropped on an input box, its whole tree read, run
// once for each step the reading takes there, with another user's link put
// at team/sub (to the user's private folder) or at a file inside it just
// before that step: no name of the private folder is written, and a run
// the other user left alone writes every team file.
#include "base/FileNameCodec.h"
#include "core/FolderListing.h"
#include "tests/support/PrintTo.h"
#include "tests/support/StepWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

using test_support::StepSwap;
using test_support::StepWorld;

class DroppedFoldersSteps : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-drop-steps-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The other user passes through the test's folder to the team folder.
        ASSERT_EQ(chmod(root.c_str(), 0755), 0);
        world = StepWorld(root);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // The lines written, each relative to the test's folder.
    std::vector<std::string> Lines(const CWString& output) const {
        std::vector<std::string> lines;
        const std::string text = PathToNative(output.View());
        const std::string prefix = root + "/";
        for (std::size_t start = 0; !text.empty();) {
            const std::size_t end = text.find("\r\n", start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            lines.push_back(line.starts_with(prefix) ? line.substr(prefix.size()) : line);
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return lines;
    }

    std::string root;
    StepWorld world{std::string()};
};

TEST_F(DroppedFoldersSteps, ATreeReadWritesOnlyTheTeamsNames) {
    // What a run may write: the team's files at team/sub or, moved aside by
    // the other user, at team/sub.old; the other user's links as entries
    // (team/sub itself, or a file's name with the file aside as ".old").
    std::set<std::string> allowed{"team/sub"};
    for (const auto& [name, bytes] : StepWorld::TeamFiles()) {
        const std::string below = name.substr(std::string("sub/").size());
        for (const std::string sub : {"team/sub/", "team/sub.old/"}) {
            allowed.insert(sub + below);
            allowed.insert(sub + below + ".old");
        }
    }
    const std::vector<std::string> everything{"team/sub/plan.txt", "team/sub/aaa/a1.txt", "team/sub/aaa/a2.txt",
                                              "team/sub/aaa/a3.txt", "team/sub/docs/report.txt"};
    CWString output;
    test_support::ShownBySwap shown; // runs that wrote other than the team's files
    const std::vector<int> runs =
        world.RunEverySwap([&] { output = CWString(); },
                           [&] {
                               std::int32_t choice = 2; // whole trees
                               rg_QiaolunWenBenShuZuLei dropped;
                               dropped.Append(NativeToPath(world.Team()));
                               ExpandDroppedFolders(choice, dropped, output, CWString(u"*.*"), 0, false);
                           },
                           [&](const StepSwap& swap, int, bool swapped) {
                               const std::vector<std::string> lines = Lines(output);
                               shown[swap.name] += lines != everything ? 1 : 0;
                               if (!swapped) {
                                   EXPECT_EQ(lines, everything);
                                   return;
                               }
                               for (const std::string& line : lines)
                                   EXPECT_TRUE(allowed.contains(line)) << line << " is not the team's; written:\n"
                                                                       << testing::PrintToString(lines);
                           });
    EXPECT_TRUE(test_support::EachShown(shown));
    std::cout << "drop: runs " << testing::PrintToString(runs) << ", shown " << testing::PrintToString(shown) << "\n";
}

} // namespace
