#pragma once
// The read of a large text file as it was done before files were read into
// memory: mapped, detected and decoded straight from the mapping. Kept for the
// benchmarks to weigh what reading the bytes into memory costs beside it; a
// mapping of a file another program cuts short faults, so the program itself
// never reads this way.
#include "base/CWString.h"
#include "core/TextEncodings.h"
#include "core/TextFiles.h"

#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The text of `file`, its encoding detected as the notepad detects it; empty
// when it cannot be mapped.
inline CWString ReadTextFromMapping(const std::string& file, CWString& encoding) {
    CWString text;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    struct stat st {};
    void* map = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    }
    close(fd);
    if (map == MAP_FAILED) {
        return text;
    }
    const std::string_view view(static_cast<const char*>(map), static_cast<size_t>(st.st_size));
    int markLength = 0;
    encoding = DetectEncoding(view, false, &markLength, CWString());
    text_encoding_detail::DecodeBytes(view.substr(static_cast<size_t>(markLength)), encoding, SystemEncodingName(),
                                      text);
    munmap(map, static_cast<size_t>(st.st_size));
    return text;
}
