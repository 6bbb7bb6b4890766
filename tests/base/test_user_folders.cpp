// Per-user folders without HOME: the account's own home from the password
// database, else a private folder of ours in the temporary folder, never one
// another account made first (where it would read the notepad link's
// messages, or plant a link that a save follows into someone's file).
#include "base/DesktopEntry.h"
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/KnownFolders.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Native(const CWString& path) {
    return PathToNative(path.View());
}

bool Inside(const std::string& path, const std::string& folder) {
    return path.rfind(folder + "/", 0) == 0;
}

class UserFolders : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFolderForTests(CWString());
        char pattern[] = "/tmp/rg-user-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_tmp = pattern;
        // Like /tmp: anyone may add, nobody may take another's.
        ASSERT_EQ(chmod(m_tmp.c_str(), 01777), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_tmp, ignored);
    }

    std::string m_tmp;
    ScopedEnv m_home{"HOME", nullptr};
    ScopedEnv m_config{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv m_data{"XDG_DATA_HOME", nullptr};
};

TEST_F(UserFolders, WithoutHomeTheAccountsHomeFromThePasswordDatabase) {
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    struct stat st {};
    if (stat(account->pw_dir, &st) != 0) {
        GTEST_SKIP() << "this account's home does not exist"; // root's /root always does on CI
    }
    EXPECT_EQ(Native(GetUserApplicationsFolder()), std::string(account->pw_dir) + "/.local/share/applications");
    EXPECT_EQ(Native(GetUserMimeAppsListPath()), std::string(account->pw_dir) + "/.config/mimeapps.list");
}

TEST_F(UserFolders, WithoutAnyHomeAFolderPlantedByAnotherAccountIsNeverUsed) {
    // "nobody" has no home folder; another account made its fallback folder
    // first, open to all, with a link where the per-user folder goes.
    const std::string planted = m_tmp + "/yimingfang-65534";
    const std::string victim = m_tmp + "/victim";
    ASSERT_EQ(mkdir(planted.c_str(), 0777), 0);
    ASSERT_EQ(chmod(planted.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(victim.c_str(), 0777), 0);
    ASSERT_EQ(chmod(victim.c_str(), 0777), 0);
    ASSERT_EQ(symlink(victim.c_str(), (planted + "/.config").c_str()), 0);
    ScopedEnv tmpdir("TMPDIR", m_tmp.c_str());

    std::string userFolder;
    std::string applications;
    {
        Unprivileged nobody;
        ASSERT_EQ(geteuid(), 65534u) << "the test runs as root, as CI does";
        userFolder = Native(GetUserFolder());
        applications = Native(GetUserApplicationsFolder());
        EXPECT_TRUE(CreateFolderWithParents(GetUserFolder() + u"/ini").Ok());
        EXPECT_TRUE(WriteFileAtomically(GetUserFolder() + u"/ini/已活动的主窗口句柄.txt", std::string_view("1")).Ok());
    }
    EXPECT_FALSE(Inside(userFolder, planted)) << userFolder;
    EXPECT_FALSE(Inside(applications, planted)) << applications;
    EXPECT_TRUE(fs::is_empty(victim)) << "nothing reached the planted link's target";

    // What is used instead is a folder of nobody's that nobody else may enter.
    const std::string privateFolder = userFolder.substr(0, userFolder.find("/.config/yimingfang"));
    ASSERT_TRUE(Inside(userFolder, m_tmp)) << userFolder;
    struct stat st {};
    ASSERT_EQ(lstat(privateFolder.c_str(), &st), 0) << privateFolder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(Inside(applications, privateFolder)) << applications;
}

} // namespace
