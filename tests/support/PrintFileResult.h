/*
 * Prints file statuses by name and file results as their status plus any nonzero errno, so test
 * failure messages read as words.
 */
#pragma once
// Readable test failure output for file statuses and results.
#include "base/FileSystem.h"

#include <cstddef>
#include <iterator>
#include <ostream>

inline void PrintTo(FileStatus status, std::ostream* os) {
    static constexpr const char* kNames[] = {
        "Ok",
        "NotFound",
        "AlreadyExists",
        "InvalidName",
        "SameFile",
        "AccessDenied",
        "IsAFolder",
        "NotAFolder",
        "NoSpace",
        "SourceKept",
        "PartlyCopied",
        "IntoItself",
        "SourceInsideTarget",
        "NoTrash",
        "TargetNotTrashed",
        "NotAFile",
        "Failed",
        "NameChanged",
        "ChangedWhileRead",
        "FolderChanged",
        "NumberedNameTooLong",
        "KeptHidden",
        "NotKept",
    };
    // The enumerator's underlying value indexes kNames, so the table must follow the enum's order;
    // a value past its end prints "FileStatus?".
    const auto index = static_cast<std::size_t>(status);
    *os << (index < std::size(kNames) ? kNames[index] : "FileStatus?");
}

inline void PrintTo(const FileResult& result, std::ostream* os) {
    PrintTo(result.status, os);
    // An errorNumber of 0 prints the status alone, e.g. "NotFound"; otherwise "Failed (errno 5)".
    if (result.errorNumber != 0) {
        *os << " (errno " << result.errorNumber << ")";
    }
}
