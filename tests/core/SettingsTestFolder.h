/*
 * Sets up a settings test folder. SetUp makes a unique folder under the system temp directory,
 * points the program folder at it and sets ProductName to a non-ASCII name. TearDown clears both
 * file seams before deleting the tree. Tests name files by UTF-16 name: Native gives the UTF-8
 * path that std streams and stat need, while Path gives the program's own path form for the code
 * under test.
 */
#pragma once
// A fresh temporary program folder for settings tests, with byte-level
// helpers; the file seams are restored afterwards.

#include "core/ProgramTexts.h"
#include "core/detail/SettingsFileIo.h"

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable buffer
        // that ends in exactly those six characters.
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        SetProgramFolderForTests(NativeToPath(m_root));
        ProductName = u"巧纶·易名坊";
    }
    void TearDown() override {
        // Empty values clear the test hooks, so the next test starts from the default file I/O and
        // program folder.
        settings_detail::SetFileIoForTests({});
        SetProgramFolderForTests({});
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing inside TearDown.
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string Native(const std::u16string& name) const { return m_root + "/" + CWString(name).ToUtf8(); }
    CWString Path(const std::u16string& name) const { return NativeToPath(m_root) + u"/" + std::u16string_view(name); }

    void WriteBytes(const std::u16string& name, const std::string& bytes) const {
        std::ofstream out(Native(name), std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good());
    }
    std::string ReadBytes(const std::u16string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        if (!in) {
            // The sentinel keeps a missing file distinct from an empty one, which reads as "".
            return "<missing>";
        }
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::u16string& name) const {
        struct stat st {};
        // lstat does not follow links, so a dangling symlink still counts as existing.
        return lstat(Native(name).c_str(), &st) == 0;
    }
    // Inode and modification time: an atomic rewrite changes the inode.
    struct FileIdentity {
        ino_t inode = 0;
        long long mtimeNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    FileIdentity Identity(const std::u16string& name) const {
        struct stat st {};
        EXPECT_EQ(stat(Native(name).c_str(), &st), 0) << CWString(name).ToUtf8();
        // Seconds and nanoseconds are folded into one count, so tv_sec 2 with tv_nsec 5 gives
        // 2000000005.
        return {st.st_ino, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    }

    static std::string Utf16le(std::u16string_view text) { return std::string(settings_detail::Utf16Bytes(text)); }

    std::string m_root;
};
