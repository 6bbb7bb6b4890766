// Another user who watches a folder the user writes into (inotify) and opens
// every temporary the moment it appears never gets hold of one: each writer
// of the program makes its temporary 0600 and gives it the final mode only
// once the bytes are in. Runs as two users: needs root to become them.
#include "core/FileHelpers.h"
#include "core/rg_QiaolunPeiZhiLei.h"

#include "base/CMemBlock.h"
#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kUser = 65534;  // "nobody": the one who saves
constexpr uid_t kOther = 65533; // the one who watches
constexpr gid_t kShared = 65533;
constexpr int kWrites = 200;

// What the watcher got.
struct Watched {
    int temporaries = 0; // temporaries it saw appear
    int read = 0;        // of those, opened for reading
    int written = 0;     // opened for writing
};

class PrivateTemporaries : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rg-private-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // A folder of the user's that the shared group may write in, whose new
    // files get that group.
    std::string SharedFolder(const std::string& name) const {
        const std::string path = m_root + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        EXPECT_EQ(chown(path.c_str(), kUser, kShared), 0);
        EXPECT_EQ(chmod(path.c_str(), 02775), 0);
        return path;
    }

    // Starts the other user's watcher on `folder`; it tries to open each new
    // temporary there for reading and for writing until `stop` is written to.
    pid_t StartWatcher(const std::string& folder, int& stop, int& result) {
        int ready[2], stopPipe[2], resultPipe[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(stopPipe), 0);
        EXPECT_EQ(pipe(resultPipe), 0);
        const pid_t parent = getpid();
        const pid_t watcher = fork();
        if (watcher == 0) {
            close(ready[0]);
            close(stopPipe[1]);
            close(resultPipe[0]);
            if (!test_support::BecomeUserTiedTo(parent, kOther, kShared))
                _exit(2);
            const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0)
                _exit(3);
            if (write(ready[1], "r", 1) != 1)
                _exit(4);
            Watched got;
            alignas(struct inotify_event) char events[64 * 1024];
            for (bool stopping = false;;) {
                struct pollfd fds[2] = {{watch, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
                const int polled = poll(fds, stopping ? 1 : 2, stopping ? 0 : -1);
                if (polled < 0 && errno == EINTR)
                    continue;
                if (fds[1].revents && !stopping)
                    stopping = true;
                const ssize_t n = read(watch, events, sizeof events);
                if (n <= 0) {
                    if (stopping)
                        break;
                    continue;
                }
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
                    at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
                    if (event->len == 0 || (event->mask & IN_ISDIR) ||
                        std::strncmp(event->name, ".~yimingfang-", 13) != 0)
                        continue;
                    ++got.temporaries;
                    const std::string path = folder + "/" + event->name;
                    if (const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
                        ++got.read;
                        close(fd);
                    }
                    if (const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
                        ++got.written;
                        close(fd);
                    }
                }
            }
            _exit(write(resultPipe[1], &got, sizeof got) == sizeof got ? 0 : 5);
        }
        close(ready[1]);
        close(stopPipe[0]);
        close(resultPipe[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the watcher did not start";
        close(ready[0]);
        stop = stopPipe[1];
        result = resultPipe[0];
        return watcher;
    }

    // Runs `act` as the user with `mask`, in a child: what went wrong, or "".
    static std::string AsUser(mode_t mask, const std::function<std::string()>& act) {
        int said[2];
        EXPECT_EQ(pipe(said), 0);
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child == 0) {
            close(said[0]);
            std::string why = "could not become the user";
            if (test_support::BecomeUserTiedTo(parent, kUser, kUser, {kShared})) {
                umask(mask);
                why = act();
            }
            const ssize_t wrote = write(said[1], why.data(), why.size());
            _exit(wrote == static_cast<ssize_t>(why.size()) ? 0 : 1);
        }
        close(said[1]);
        std::string why;
        char buffer[512];
        for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;)
            why.append(buffer, static_cast<std::size_t>(n));
        close(said[0]);
        const std::optional<int> ended = test_support::WaitOrKill(child, std::chrono::seconds(300));
        if (!ended || !WIFEXITED(*ended) || WEXITSTATUS(*ended) != 0)
            why += " (the user's process did not end well)";
        return why;
    }

    std::string m_root;
};

// The mode bits of a path, or -1.
int ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

std::string Octal(int mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

// One way the program writes a file: `write(k)` writes the k-th version of
// `target` (relative to the row's folder; temporaries appear in its folder).
struct Writer {
    const char* name;
    const char* target;
    std::function<bool(const std::string& folder, int k)> write;
};

TEST_F(PrivateTemporaries, NoOtherUserOpensATemporaryWhileItIsWritten) {
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as two users needs root";
    // The copies' source: the user's secret, in a folder of the user's own.
    const std::string own = m_root + "/own";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(chown(own.c_str(), kUser, kUser), 0);
    const std::string secret = own + "/secret.txt";
    {
        const int fd = open(secret.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "the user's secret", 17), 17);
        ASSERT_EQ(fchown(fd, kUser, kUser), 0);
        close(fd);
    }
    const auto bytes = [](int k) { return "the user's secret, version " + std::to_string(k) + std::string(4096, 's'); };
    const Writer writers[] = {
        {"a page's save", "secret.txt",
         [&](const std::string& folder, int k) {
             const CWString path = NativeToPath(folder + "/secret.txt");
             return WriteFileAtomicallyIfStill(path, bytes(k), LookUpName(path)).Ok();
         }},
        {"an atomic write (icon cache, exports, desktop entries)", "secret.txt",
         [&](const std::string& folder, int k) {
             const std::string text = bytes(k);
             return WriteBytesToFile(NativeToPath(folder + "/secret.txt"),
                                     CMemBlock(text.data(), static_cast<int>(text.size())));
         }},
        {"the settings file", "软件配置.ini",
         [&](const std::string& folder, int k) {
             rg_QiaolunPeiZhiLei settings;
             settings.FilePath = NativeToPath(folder + "/软件配置.ini");
             settings.CurrentSection = u"s";
             settings.SetText(u"k", NativeToPath(bytes(k)), false);
             return settings.Save();
         }},
        {"a value file", "ini/[s]k",
         [&](const std::string& folder, int k) {
             rg_QiaolunPeiZhiLei settings;
             settings.FilePath = NativeToPath(folder + "/软件配置.ini");
             settings.CurrentSection = u"s";
             return settings.SetOwnFileText(u"k", NativeToPath(bytes(k))) == 1;
         }},
        {"a copy over a file", "secret.txt",
         [&](const std::string& folder, int) {
             return CopyFileTo(NativeToPath(secret), NativeToPath(folder + "/secret.txt"), false).Ok();
         }},
        {"a copy to a free name", "secret.txt",
         [&](const std::string& folder, int k) {
             const std::string name = k == 0 ? "secret.txt" : "copy" + std::to_string(k) + ".txt";
             return TransferNoReplace(NativeToPath(secret), NativeToPath(folder + "/" + name), false).Ok();
         }},
    };
    int row = 0;
    for (const mode_t mask : {mode_t{022}, mode_t{002}}) {
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::string(writer.name) + ", umask " + Octal(static_cast<int>(mask)));
            const std::string folder = SharedFolder("row" + std::to_string(++row));
            const std::string target = folder + "/" + writer.target;
            // Where the temporaries appear: beside the target.
            const std::string watched = std::filesystem::path(target).parent_path().string();
            if (watched != folder)
                SharedFolder("row" + std::to_string(row) + "/ini");
            const bool copy = std::string(writer.name).starts_with("a copy");
            // A new file gets what the umask leaves; a copy its source's mode.
            // (Its temporary, once written, may show that mode: it is the file's.)
            const int fresh = copy ? 0600 : static_cast<int>(0666 & ~mask);
            ASSERT_EQ(AsUser(mask, [&]() -> std::string { return writer.write(folder, 0) ? "" : "it failed"; }), "");
            EXPECT_EQ(Octal(ModeOf(target)), Octal(fresh)) << "a new file's mode";
            ASSERT_EQ(chmod(target.c_str(), 0600), 0);

            int stop = -1, result = -1;
            const pid_t watcher = StartWatcher(watched, stop, result);
            const std::string why = AsUser(mask, [&]() -> std::string {
                for (int k = 1; k <= kWrites; ++k) {
                    if (!writer.write(folder, k))
                        return "write " + std::to_string(k) + " failed";
                }
                return {};
            });
            EXPECT_EQ(Octal(ModeOf(target)), "0600") << "the file keeps its mode";
            EXPECT_EQ(why, "");
            EXPECT_EQ(write(stop, "s", 1), 1);
            close(stop);
            Watched got;
            EXPECT_EQ(read(result, &got, sizeof got), static_cast<ssize_t>(sizeof got));
            close(result);
            const std::optional<int> ended = test_support::WaitOrKill(watcher, std::chrono::seconds(60));
            EXPECT_TRUE(ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << ended.value_or(-1);
            EXPECT_GE(got.temporaries, kWrites) << "the watcher did not see the temporaries";
            EXPECT_EQ(got.read, 0) << "of " << got.temporaries << " temporaries";
            EXPECT_EQ(got.written, 0) << "of " << got.temporaries << " temporaries";
        }
    }
}

} // namespace
