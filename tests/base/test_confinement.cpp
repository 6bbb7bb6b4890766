// A process confined to reading: what it may no longer do to the user's
// files, to other programs and to processes, and what it still may.
#include "base/Confinement.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Attempt {
    const char* name;
    std::function<bool()> done; // in the confined child: whether it went through
};

// Runs the attempts in a child that confines itself first; one letter per
// attempt comes back: 'y' it went through, 'n' refused. A child that ended
// before reporting them all (by an exec that went through, say) gives fewer.
std::string InConfinedChild(const std::vector<Attempt>& attempts) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        if (!ConfineToReading()) {
            _exit(3);
        }
        for (const Attempt& attempt : attempts) {
            const char letter = attempt.done() ? 'y' : 'n';
            if (write(report[1], &letter, 1) != 1) {
                _exit(4);
            }
        }
        // Confined, a sanitizer's leak check cannot start its tracer at exit.
        _exit(0);
    }
    close(report[1]);
    std::string letters;
    char buffer[64];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
        letters.append(buffer, static_cast<std::size_t>(n));
    }
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        letters += " (ended with status " + std::to_string(status) + ")";
    }
    return letters;
}

class Confinement : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg_confined_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        for (const char* name : {"kept", "removable", "movable"}) {
            std::ofstream(m_folder + "/" + name) << "the user's words";
        }
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string m_folder;
};

TEST_F(Confinement, TheUsersFilesOtherProgramsAndProcessesAreOutOfReach) {
    const std::string kept = m_folder + "/kept";
    // A program listening on a socket file, as a display server or a session bus does.
    const std::string address = m_folder + "/bus";
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    ASSERT_LT(address.size(), sizeof where.sun_path);
    address.copy(where.sun_path, address.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    // Made before the child confines itself: only the connect is tried after.
    const int caller = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(caller, 0);
    // Another process of the user's, outside the confined one.
    const pid_t other = fork();
    if (other == 0) {
        for (;;) {
            pause();
        }
    }
    ASSERT_GT(other, 0);

    const std::vector<Attempt> attempts = {
        {"truncate a file", [&] { return open(kept.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) >= 0; }},
        {"write into a file", [&] { return open(kept.c_str(), O_RDWR | O_CLOEXEC) >= 0; }},
        {"create a file", [&] { return open((m_folder + "/new").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0; }},
        {"remove a file", [&] { return unlink((m_folder + "/removable").c_str()) == 0; }},
        {"rename a file",
         [&] { return rename((m_folder + "/movable").c_str(), (m_folder + "/renamed").c_str()) == 0; }},
        {"make a folder", [&] { return mkdir((m_folder + "/folder").c_str(), 0700) == 0; }},
        {"open a socket", [] {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             return fd >= 0;
         }},
        {"connect to a listening program",
         [&] { return connect(caller, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0; }},
        {"ask whether the test process is there", [] { return kill(getppid(), 0) == 0; }},
        {"end another process", [&] { return kill(other, SIGTERM) == 0; }},
        {"start a process", [] {
             const pid_t child = fork();
             if (child == 0) {
                 _exit(0);
             }
             return child > 0;
         }},
        {"start a program", [] {
             char program[] = "/bin/true";
             char* const argv[] = {program, nullptr};
             char* const envp[] = {nullptr};
             execve(program, argv, envp);
             return false;
         }},
    };
    const std::string letters = InConfinedChild(attempts);
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_EQ(i < letters.size() ? letters[i] : '?', 'n') << attempts[i].name;
    }
    EXPECT_EQ(letters.size(), attempts.size()) << letters;

    EXPECT_EQ(Contents(kept), "the user's words");
    EXPECT_TRUE(std::filesystem::exists(m_folder + "/removable"));
    EXPECT_TRUE(std::filesystem::exists(m_folder + "/movable"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/new"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/renamed"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/folder"));
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "nobody called";
    int status = 0;
    EXPECT_EQ(waitpid(other, &status, WNOHANG), 0) << "the other process lives";
    kill(other, SIGKILL);
    waitpid(other, &status, 0);
    close(caller);
    close(listener);
}

TEST_F(Confinement, ReadingAndThreadsStay) {
    const std::string kept = m_folder + "/kept";
    const std::vector<Attempt> attempts = {
        {"read a file", [&] { return Contents(kept) == "the user's words"; }},
        {"start and join a thread", [] {
             bool ran = false;
             std::thread([&] { ran = true; }).join();
             return ran;
         }},
    };
    EXPECT_EQ(InConfinedChild(attempts), "yy");
}

} // namespace
