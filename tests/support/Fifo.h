#pragma once
// A FIFO planted where a program reads a file: a read that opens it without
// O_NONBLOCK waits for a writer for ever. The helper runs the read on a
// thread and, when it has not returned within a few seconds, opens the writing
// end to let it go, so a test of that fault fails instead of hanging.

#include <chrono>
#include <future>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

inline bool MakeFifo(const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0;
}

// True when `read` returned without anybody writing to the FIFO at `fifo`.
template <typename Read> bool ReturnsWithoutAWriter(const std::string& fifo, Read read) {
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        done.get();
        return true;
    }
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
        close(writer);
    }
    done.get();
    return false;
}

// For a read on the test's own thread (a window's): lets go an open that
// waits on the FIFO for a writer after a few seconds, so a read that blocks
// fails the test instead of hanging it.
class FifoWatch {
public:
    explicit FifoWatch(std::string fifo)
        : m_released(std::async(std::launch::async, [this, fifo = std::move(fifo)] {
              if (m_doneSeen.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
                  return false;
              }
              const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (writer >= 0) {
                  close(writer);
              }
              return true;
          })) {}
    // True when the watched read had to be let go.
    bool Released() {
        m_done.set_value();
        return m_released.get();
    }

private:
    std::promise<void> m_done;
    std::future<void> m_doneSeen = m_done.get_future();
    std::future<bool> m_released;
};

} // namespace test_support
