// The opener of local files on a real X server, where the desktop services
// start xdg-open and report success whatever it then does: an open counts as
// done only when the opener's exit says so. A stand-in xdg-open first on
// PATH exits with the code each case gives and notes what it was asked.

#include "base/FileNameCodec.h"
#include "base/ui/Shell.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class DesktopOpener : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rg_opener_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_directories(folder / "bin");
        const fs::path opener = folder / "bin/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (folder / "asked.txt").string()
                              << "'\nexit \"${RG_FAKE_OPENER_EXIT:-0}\"\n";
        fs::permissions(opener, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        const char* path = getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", ((folder / "bin").string() + ":" + savedPath).c_str(), 1);
        std::ofstream(folder / "note.txt") << "x";
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        unsetenv("RG_FAKE_OPENER_EXIT");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string Asked() {
        std::ifstream in(folder / "asked.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder;
    std::string savedPath;
};

TEST_F(DesktopOpener, CountsAnOpenOnlyWhenTheOpenerSucceeds) {
    struct Row {
        const char* name;
        const char* exitCode;
        int result;
    };
    const Row rows[] = {
        {"opened", "0", 42},
        {"file not found", "2", 2},
        {"no program for it", "3", 31},
        {"the action failed", "4", rg_ui::kOpenerFailed},
        {"syntax error", "1", rg_ui::kOpenerFailed},
    };
    const std::string file = (folder / "note.txt").string();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(folder / "asked.txt");
        setenv("RG_FAKE_OPENER_EXIT", row.exitCode, 1);
        EXPECT_EQ(rg_ui::ShellOpen(NativeToPath(file)), row.result);
        EXPECT_EQ(Asked(), file + "\n") << "the path goes to the opener as one argument";
    }
}

// A web address goes the same way: a browser that could not be started is
// a failed open, not one the desktop services took for done.
TEST_F(DesktopOpener, AWebAddressCountsAsOpenedOnlyWhenTheOpenerSucceeds) {
    struct Row {
        const char* name;
        const char* exitCode;
        int result;
    };
    const Row rows[] = {
        {"opened", "0", 42},
        {"no browser for it", "3", 31},
        {"the browser failed", "4", rg_ui::kOpenerFailed},
    };
    const std::string address = "https://maker.example/yimingfang?a=1";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(folder / "asked.txt");
        setenv("RG_FAKE_OPENER_EXIT", row.exitCode, 1);
        EXPECT_EQ(rg_ui::ShellOpen(CWString::FromUtf8(address)), row.result);
        EXPECT_EQ(Asked(), address + "\n") << "the address goes to the opener as one argument";
    }

    // No opener on PATH at all.
    fs::remove(folder / "asked.txt");
    setenv("PATH", (folder / "empty").string().c_str(), 1);
    EXPECT_EQ(rg_ui::ShellOpen(CWString::FromUtf8(address)), 31);
    EXPECT_EQ(Asked(), "");
}

} // namespace
