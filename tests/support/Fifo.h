#pragma once
// A FIFO planted where a program reads a file: a read that opens it without
// O_NONBLOCK waits for a writer for ever. The helpers here let such a read go
// by opening the writing end for a moment, as often as it waits again (a
// broken read may open the FIFO once more at once), so a test of that fault
// fails instead of hanging. They reach the FIFO through a handle of their own
// (O_PATH), never by its name alone, so a read that still holds the FIFO is
// let go even after its name has gone.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

inline bool MakeFifo(const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0;
}

// A handle on a FIFO that lets its waiting readers go.
class FifoHandle {
public:
    explicit FifoHandle(const std::string& fifo) : m_fd(open(fifo.c_str(), O_PATH | O_CLOEXEC)) {}
    ~FifoHandle() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    FifoHandle(const FifoHandle&) = delete;
    FifoHandle& operator=(const FifoHandle&) = delete;

    // True when a reader was waiting on the FIFO: its open returns and its
    // read ends (no writer is left). A reader that opens the FIFO while the
    // writer is held opens at once and reads the same end.
    bool ReleaseReaders() const {
        if (m_fd < 0) {
            return false;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        const int writer = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) {
            return false; // nobody waits (ENXIO)
        }
        close(writer);
        return true;
    }

private:
    int m_fd;
};

// True when `read` returned without anybody writing to the FIFO at `fifo`.
// When it waits, it is let go every time it waits again; a read that still
// has not returned after `limit` (it waits on something else) ends the test
// process with a message: a hung test is worse than a failed one.
template <typename Read>
bool ReturnsWithoutAWriter(const std::string& fifo, Read read,
                           std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const FifoHandle handle(fifo);
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        done.get();
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        handle.ReleaseReaders();
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "a read of the FIFO %s neither returned nor waited on it for %lld ms: ending here\n",
                         fifo.c_str(), static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(1);
        }
    } while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    done.get();
    return false;
}

// Lets reads that wait on the FIFO go while the object lives, when the test's
// own thread is the one that waits (a window that loads a file it names):
// from `patience` on, every read found waiting is let go, again and again.
class FifoRescue {
public:
    explicit FifoRescue(const std::string& fifo, std::chrono::milliseconds patience = std::chrono::seconds(5))
        : m_handle(fifo), m_patience(patience), m_thread([this] { Run(); }) {}
    ~FifoRescue() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoRescue(const FifoRescue&) = delete;
    FifoRescue& operator=(const FifoRescue&) = delete;

    bool Rescued() const { return Releases() > 0; }
    // A read let go may return before this thread has counted its release;
    // the count is read under the lock held from the release to its count.
    int Releases() const {
        std::lock_guard lock(m_mutex);
        return m_releases;
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, m_patience, [this] { return m_done; })) {
            if (m_handle.ReleaseReaders()) {
                ++m_releases;
            }
        }
    }
    FifoHandle m_handle;
    std::chrono::milliseconds m_patience;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    int m_releases = 0;
    std::thread m_thread;
};

} // namespace test_support
