#pragma once
// A FIFO planted where a program reads a file: a read that opens it without
// O_NONBLOCK waits for a writer for ever. The helper runs the read on a
// thread and, when it has not returned within a few seconds, opens the writing
// end to let it go, so a test of that fault fails instead of hanging.

#include <chrono>
#include <future>
#include <string>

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

} // namespace test_support
