/*
 * A test fixture that gives each test a new folder under the system temporary directory, made with
 * mkdtemp in SetUp and removed in TearDown. Every helper takes a name relative to that root, so
 * tests can create files with exact bytes, folders and symbolic links, then check contents,
 * existence, link targets and folder listings. Exists, IsLink and LinkTarget use lstat and
 * readlink, so a link is inspected itself and never followed. TearDown first grants all
 * permissions on the root and its non-link subfolders, so folders a test locked can still be
 * deleted; any cleanup error is ignored.
 */
#pragma once
// A fresh temporary folder for file tests: create files with given bytes,
// folders and links, and read back what is on disk afterwards.

#include "base/CWString.h"
#include "base/FileNameCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class FileTestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-files-XXXXXX").string();
        // mkdtemp fills in the six X characters in the buffer, so afterwards pattern holds the
        // created folder's path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(m_root, std::filesystem::perms::all, ignored);
        for (auto it = std::filesystem::recursive_directory_iterator(m_root, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            // Links are skipped so that permissions are never changed on whatever a link points
            // to.
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::all, ignored);
            }
        }
        std::filesystem::remove_all(m_root, ignored);
    }

    const std::string& Root() const { return m_root; }
    // An empty name means the root itself; other names are joined with "/" as given.
    std::string Native(const std::string& name) const { return name.empty() ? m_root : m_root + "/" + name; }
    CWString Path(const std::string& name = {}) const { return NativeToPath(Native(name)); }

    void MakeFile(const std::string& name, const std::string& bytes) const {
        // Parent folders are created first, so a nested name works without a MakeFolder call.
        std::filesystem::create_directories(std::filesystem::path(Native(name)).parent_path());
        std::ofstream out(Native(name), std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << name;
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(Native(name)); }
    void MakeLink(const std::string& name, const std::string& target) const {
        ASSERT_EQ(symlink(target.c_str(), Native(name).c_str()), 0) << name;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        if (!in) {
            // The marker lets one expectation compare contents and absence alike.
            return "<missing>";
        }
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const {
        struct stat st {};
        return lstat(Native(name).c_str(), &st) == 0;
    }
    bool IsLink(const std::string& name) const {
        struct stat st {};
        return lstat(Native(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    std::string LinkTarget(const std::string& name) const {
        char buffer[4096];
        const ssize_t n = readlink(Native(name).c_str(), buffer, sizeof buffer);
        // readlink adds no terminator, so the returned length n bounds the string.
        return n < 0 ? std::string("<not a link>") : std::string(buffer, static_cast<size_t>(n));
    }
    // Names in a folder, sorted, hidden ones included.
    std::vector<std::string> Names(const std::string& folder = {}) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Native(folder))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_root;
};
