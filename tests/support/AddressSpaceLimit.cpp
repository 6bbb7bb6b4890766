#include "tests/support/AddressSpaceLimit.h"

#include "base/LimitedChild.h"
#include "tests/support/ChildProcess.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>

// An allocation that fails ends the process under AddressSanitizer unless it
// is told to give back null, as the C library does: the limited child needs
// the ordinary behaviour. Without the sanitizer this hook is never called.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

// Only a guard against a hang: a sanitizer build reading pages of hundreds
// of MiB on a machine loaded several times over takes minutes (the heavy
// cases run as ctest tests of their own, with room for this).
constexpr std::chrono::seconds kBodyLimit{600};

} // namespace

LimitedRun RunWithAddressSpaceLimit(std::size_t budget, const std::function<std::string()>& body) {
    LimitedRun run;
    int fds[2];
    if (pipe(fds) != 0) {
        return run;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (child == 0) {
        close(fds[0]);
        // Threads the body starts (Qt's image pools) must start under the cap.
        KeepThreadsSmall();
        const rlim_t limit = static_cast<rlim_t>(AddressSpaceInUse() + budget);
        const rlimit cap{limit, limit};
        if (setrlimit(RLIMIT_AS, &cap) != 0) {
            _exit(2);
        }
        std::string report;
        try {
            report = body();
        } catch (...) {
            _exit(3);
        }
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t wrote = write(fds[1], report.data() + done, report.size() - done);
            if (wrote <= 0) {
                _exit(4);
            }
            done += static_cast<std::size_t>(wrote);
        }
        close(fds[1]);
        _exit(0); // no exit handlers: they belong to the parent
    }
    close(fds[1]);
    // The body has a long while, not for ever: a child stuck in a broken
    // feature is killed and the run reports the kill.
    const auto deadline = std::chrono::steady_clock::now() + kBodyLimit;
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd ready{fds[0], POLLIN, 0};
        if (left <= 0) {
            break;
        }
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            break;
        }
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        run.Report.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int status = test_support::WaitOrKill(child, std::max(left, std::chrono::milliseconds(1000)))
                           .value_or(SIGKILL); // killed: a status that reads as SIGKILL
    run.Exited = WIFEXITED(status);
    run.ExitCode = run.Exited ? WEXITSTATUS(status) : -1;
    run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

void MakeSparseFile(const std::filesystem::path& path, std::uintmax_t size, const std::string& head) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << head;
    std::filesystem::resize_file(path, size);
}

void MakeOneLinePage(const std::filesystem::path& path, std::uintmax_t size) {
    const std::string head = "<html><head><title>标题</title></head><body>";
    const std::string tail = "</body></html>";
    const std::string piece = "<p>正文 text &amp; more</p>";
    std::string block;
    while (block.size() < (std::size_t{1} << 20)) {
        block += piece;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
    std::uintmax_t written = head.size();
    while (written + tail.size() < size) {
        // Whole pieces only, then spaces to the size.
        const std::uintmax_t room = size - tail.size() - written;
        const std::size_t take = room >= block.size() ? block.size() : static_cast<std::size_t>(room / piece.size() * piece.size());
        if (take == 0) {
            out << std::string(static_cast<std::size_t>(room), ' ');
            written += room;
            break;
        }
        out.write(block.data(), static_cast<std::streamsize>(take));
        written += take;
    }
    out << tail;
}
