// Every failure a file act meets is said in the user's words, from the one
// place that names failures: no caller is left with a bare error number.
#include "core/FileHelpers.h"
#include "core/rg_QiaolunPeiZhiLei.h"
#include "tests/core/SettingsTestFolder.h"
#include "tests/support/Fifo.h"
#include "tests/support/SocketFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// The numbers that reach the reasons in practice, with and without the
// status the file layer gives them.
TEST(FailureReasons, EachErrorNumberHasAPlainReason) {
    struct Row {
        int error;
        const char16_t* reason;
    } const rows[] = {
        {ENOENT, u"文件或文件夹不存在"},
        {EACCES, u"没有权限"},
        {EPERM, u"没有权限"},
        {EEXIST, u"同名的文件或文件夹已存在"},
        {ENOTEMPTY, u"同名的文件或文件夹已存在"},
        {EISDIR, u"这是一个文件夹"},
        {ENOTDIR, u"路径中的某一级不是文件夹"},
        {ELOOP, u"符号链接层数过多"},
        {ENOSPC, u"磁盘空间不足"},
        {EDQUOT, u"超出了磁盘配额"},
        {EFBIG, u"文件太大"},
        {EROFS, u"文件系统只读"},
        {EXDEV, u"不能跨文件系统操作"},
        {EBUSY, u"文件正在使用中"},
        {ETXTBSY, u"文件正在使用中"},
        {EIO, u"读写设备出错"},
        {ENXIO, u"不是普通文件"},
        {ENODEV, u"不是普通文件"},
        {EMFILE, u"同时打开的文件太多"},
        {ENFILE, u"同时打开的文件太多"},
        {ENOMEM, u"内存不足"},
        {ENOTSUP, u"不支持这个操作"},
        {EOVERFLOW, u"文件太大"},
        {EMLINK, u"链接或子文件夹太多"},
        {EAGAIN, u"资源暂时不可用，请稍后再试"},
        {EINTR, u"操作被中断"},
        {ENOSYS, u"系统不支持这个操作"},
        {EINVAL, u"系统不接受这个操作"},
        {ESTALE, u"网络或远程文件系统出错"},
        {ETIMEDOUT, u"网络或远程文件系统出错"},
        {ENOTCONN, u"网络或远程文件系统出错"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(FileFailureReason(FileResult::FromErrno(row.error)).ToU16(), row.reason);
        // A failure the file layer could not name gets the same words.
        EXPECT_EQ(FileFailureReason({FileStatus::Failed, row.error}).ToU16(), row.reason);
    }
    // The status first where it says more: a pipe opened for its content.
    EXPECT_EQ(FileFailureReason({FileStatus::NotAFile, EINVAL}).ToU16(), u"不是普通文件");
    EXPECT_EQ(FileFailureReason({FileStatus::InvalidName, ENAMETOOLONG}).ToU16(), u"名称无效");
    // A number no file act should meet is still said as a number.
    EXPECT_EQ(FileFailureReason({FileStatus::Failed, EBADF}).ToU16(), u"系统错误（错误号 9）");
}

using SettingsFileReasons = SettingsFolderTest;

// A settings file that is no file is said as what it is, in the words the
// notepad uses for the same thing.
TEST_F(SettingsFileReasons, ASettingsFileThatCannotBeReadIsSaidWithItsReason) {
    const std::u16string name = u"软件配置.ini";
    const std::string path = Native(name);
    struct Row {
        const char* what;
        void (*make)(const std::string& path);
        const char16_t* reason;
    } const rows[] = {
        {"a FIFO", [](const std::string& at) { ASSERT_TRUE(test_support::MakeFifo(at)); }, u"不是普通文件"},
        {"a socket",
         [](const std::string& at) {
             const int listener = test_support::ListenAt(at);
             ASSERT_GE(listener, 0);
             close(listener);
         },
         u"不是普通文件"},
        {"a device", [](const std::string& at) { std::filesystem::create_symlink("/dev/null", at); }, u"不是普通文件"},
        {"a link to itself", [](const std::string& at) { std::filesystem::create_symlink(at, at); },
         u"符号链接层数过多"},
        {"a folder", [](const std::string& at) { std::filesystem::create_directory(at); }, u"这是一个文件夹"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(path);
        row.make(path);
        rg_QiaolunPeiZhiLei settings;
        settings.Load(Path(name), rg_QiaolunPeiZhiLei::LoadWithFallback);
        EXPECT_FALSE(settings.LoadFailure().Ok());
        EXPECT_EQ(settings.LoadFailureReason().ToU16(), row.reason);
        EXPECT_EQ(settings.LoadFailurePath(), Path(name));
    }
}

} // namespace
