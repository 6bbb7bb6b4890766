#pragma once
// Runs part of a test in a child process whose address space is limited
// (RLIMIT_AS), so a text too large for memory is too large there whatever
// the machine has, and whatever goes wrong ends the child only: the parent
// sees whether it lived and what it reported.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

struct LimitedRun {
    bool Exited = false; // ended by its own exit, not by a signal (an abort)
    int ExitCode = -1;
    int Signal = 0;
    std::string Report; // what the body returned
};

// `budget` bytes of address space on top of what this process holds when it
// forks (a sanitizer build holds terabytes of reserved shadow from its start).
LimitedRun RunWithAddressSpaceLimit(std::size_t budget, const std::function<std::string()>& body);

// A file of `size` bytes that holds no disk block: a hole throughout, after
// `head` (written first).
void MakeSparseFile(const std::filesystem::path& path, std::uintmax_t size, const std::string& head = {});

// A page of `size` bytes in one line (UTF-8: tags, Chinese and Latin text, no
// line break): a file whose one line is as long as the file.
void MakeOneLinePage(const std::filesystem::path& path, std::uintmax_t size);
