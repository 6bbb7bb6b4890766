#pragma once
// A disk image served through FUSE (fusefat): unmounting it and reading the
// image after. fusermount returns once the kernel lets the mount go, but the
// server writes its file allocation table back only as it exits; fsck or a
// new mount read before that sees clusters no entry owns.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace test_support {

// True while some process holds `image` open.
inline bool ImageHeldOpen(const std::string& image) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(image, ec);
    if (ec)
        return false;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
        std::error_code each;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", each)) {
            std::error_code link;
            if (std::filesystem::read_symlink(fd.path(), link) == target)
                return true;
        }
    }
    return false;
}

// Unmounts the FUSE mount at `point` and waits (up to a minute) until no
// process holds `image` open: its server has written it and gone.
inline bool UnmountedAndReleased(const std::string& point, const std::string& image) {
    if (std::system(("fusermount -u '" + point + "'").c_str()) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (ImageHeldOpen(image)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// fsck.fat's findings on `image`, "" when it is whole.
inline std::string FatDamage(const std::string& image) {
    const std::string report = image + ".fsck";
    if (std::system(("fsck.fat -n '" + image + "' >'" + report + "' 2>&1").c_str()) == 0)
        return "";
    std::string text = "fsck.fat found damage:\n";
    if (FILE* file = std::fopen(report.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

} // namespace test_support
