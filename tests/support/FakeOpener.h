#pragma once
// A stand-in xdg-open first on PATH for as long as the object lives: it notes
// every address it is asked to open and exits with the code it was made with,
// so a test sees what the program hands the desktop's opener and how it takes
// a failure, without a browser or a file manager.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

class FakeOpener {
public:
    explicit FakeOpener(int exitCode) {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg_fake_opener_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        m_folder = pattern;
        const std::filesystem::path script = m_folder / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (m_folder / "asked.txt").string()
                              << "'\nexit " << exitCode << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
        std::filesystem::permissions(m_folder, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        const char* path = getenv("PATH");
        m_savedPath = path ? path : "";
        setenv("PATH", (m_folder.string() + ":" + m_savedPath).c_str(), 1);
    }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;
    ~FakeOpener() {
        if (m_folder.empty()) {
            return;
        }
        setenv("PATH", m_savedPath.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    bool Ready() const { return !m_folder.empty(); }
    // The addresses asked for so far, one per line.
    std::string Asked() const {
        std::ifstream in(m_folder / "asked.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_folder;
    std::string m_savedPath;
};

} // namespace test_support
