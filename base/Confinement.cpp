#include "base/Confinement.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::atomic<int> g_abiCeiling{0};

// The ruleset as kernels since Landlock's ABI 6 take it; older ones take it
// too, as long as what they do not know is zero. The installed header may
// know fewer fields and rights than the running kernel.
struct RulesetAttributes {
    std::uint64_t HandledFs = 0;
    std::uint64_t HandledNet = 0;
    std::uint64_t Scoped = 0;
};

constexpr std::uint64_t kFsReadRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
constexpr std::uint64_t kFsOtherRights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
    LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR |
    LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
    LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
constexpr std::uint64_t kFsRefer = std::uint64_t{1} << 13;     // ABI 2
constexpr std::uint64_t kFsTruncate = std::uint64_t{1} << 14;  // ABI 3
constexpr std::uint64_t kFsIoctlDev = std::uint64_t{1} << 15;  // ABI 5
constexpr std::uint64_t kNetBindTcp = std::uint64_t{1} << 0;   // ABI 4
constexpr std::uint64_t kNetConnectTcp = std::uint64_t{1} << 1; // ABI 4
constexpr std::uint64_t kScopeAbstractUnixSocket = std::uint64_t{1} << 0; // ABI 6
constexpr std::uint64_t kScopeSignal = std::uint64_t{1} << 1;             // ABI 6

// What drawing reads once confined: the C library's cache of where
// libraries are, the libraries and Qt plugins loaded as the drawing goes,
// and fontconfig's settings, caches and fonts. Nothing else: no picture an
// icon might name, no settings of the system or the user.
std::vector<std::string> WhatDrawingReads() {
    std::vector<std::string> paths = {
        "/etc/ld.so.cache",
        "/usr/lib",
        "/lib",
        "/usr/lib64",
        "/lib64",
        "/usr/local/lib",
        "/usr/share/fonts",
        "/usr/local/share/fonts",
        "/usr/share/fontconfig",
        "/etc/fonts",
        "/var/cache/fontconfig",
    };
    const auto variable = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    const auto eachOf = [&](const std::string& list, const std::string& suffix) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view item = rest.substr(0, colon);
            // Only an absolute entry names a place: "." or "lib" would be
            // wherever the helper happens to run, the user's home as a rule.
            if (!item.empty() && item.front() == '/') {
                paths.push_back(std::string(item) + suffix);
            }
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    };
    if (const std::string home = variable("HOME"); !home.empty()) {
        for (const char* below :
             {"/.fonts", "/.fontconfig", "/.cache/fontconfig", "/.config/fontconfig", "/.local/share/fonts"}) {
            paths.push_back(home + below);
        }
    }
    eachOf(variable("XDG_CACHE_HOME"), "/fontconfig");
    eachOf(variable("XDG_CONFIG_HOME"), "/fontconfig");
    eachOf(variable("XDG_DATA_HOME"), "/fonts");
    eachOf(variable("XDG_DATA_DIRS"), "/fonts");
    eachOf(variable("FONTCONFIG_FILE"), "");
    eachOf(variable("FONTCONFIG_PATH"), "");
    eachOf(variable("QT_PLUGIN_PATH"), "");
    eachOf(variable("LD_LIBRARY_PATH"), "");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer runtime names the libraries of its reports (and matches
    // its suppressions) by its own memory map.
    paths.push_back("/proc/self/maps");
#endif
    return paths;
}

// Reading beneath each path, nothing more. A path that is missing is
// skipped; one that leads to the root would open everything and is skipped too.
bool AllowReading(int ruleset, const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved) || std::string_view(resolved) == "/") {
        return true;
    }
    const int fd = open(resolved, O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    struct stat info {};
    bool added = true;
    if (fstat(fd, &info) == 0) {
        landlock_path_beneath_attr rule{};
        rule.allowed_access = S_ISDIR(info.st_mode) ? kFsReadRights : LANDLOCK_ACCESS_FS_READ_FILE;
        rule.parent_fd = fd;
        added = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
    }
    close(fd);
    return added;
}

// Every right the ABI in use knows handled; reading allowed beneath what
// drawing reads, nothing else anywhere.
std::string RestrictFileSystem() {
    int abi = KernelLandlockAbi();
    if (abi < 1) {
        return "the kernel has no Landlock";
    }
    if (const int ceiling = g_abiCeiling.load(); ceiling > 0 && ceiling < abi) {
        abi = ceiling;
    }
    RulesetAttributes attributes;
    attributes.HandledFs = kFsReadRights | kFsOtherRights;
    if (abi >= 2) {
        attributes.HandledFs |= kFsRefer;
    }
    if (abi >= 3) {
        attributes.HandledFs |= kFsTruncate;
    }
    if (abi >= 5) {
        attributes.HandledFs |= kFsIoctlDev;
    }
    if (abi >= 4) {
        attributes.HandledNet = kNetBindTcp | kNetConnectTcp;
    }
    if (abi >= 6) {
        attributes.Scoped = kScopeAbstractUnixSocket | kScopeSignal;
    }
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0) {
        return "Landlock refused the ruleset (errno " + std::to_string(errno) + ")";
    }
    for (const std::string& path : WhatDrawingReads()) {
        if (!AllowReading(ruleset, path)) {
            const int error = errno;
            close(ruleset);
            return "Landlock refused reading " + path + " (errno " + std::to_string(error) + ")";
        }
    }
    const bool restricted = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    const int error = errno;
    close(ruleset);
    return restricted ? std::string() : "Landlock refused to confine (errno " + std::to_string(error) + ")";
}

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kArchitecture = 0; // not known here: never confined, so never run
#endif
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "an argument's low word is read as its first");

// What the filter looks at beside the call's number.
enum class ArgumentCheck {
    None,
    ReadOnlyFlags, // the open flags (argument `Argument`) ask for reading only
    ThreadFlags,   // clone: a thread of this process, no namespace
    OneOf,         // argument `Argument` is one of `Values`
    ThisProcess,   // argument `Argument` is this process's id
};

struct AllowedCall {
    long Number;
    const char* Why;
    ArgumentCheck Check = ArgumentCheck::None;
    int Argument = 0;
    std::vector<std::uint32_t> Values = {};
};

constexpr std::uint32_t kNotAThread = CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER |
                                      CLONE_NEWPID | CLONE_NEWNET | CLONE_VFORK | CLONE_PARENT;
// O_TMPFILE holds O_DIRECTORY, which reading a folder uses. O_PATH opens
// are not checked by Landlock: they would look at any file.
constexpr std::uint32_t kNotReading =
    O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND | O_PATH | (O_TMPFILE & ~O_DIRECTORY);

// Every call a confined helper may make: what Qt, QSvgRenderer, fontconfig,
// FreeType, the C library and a sanitizer runtime make while a picture is
// decoded and drawn (found by tracing the icon helper over icons with text,
// pictures, gradients and large sizes, in sanitizer and release builds).
// Whatever is not here does not exist for it (ENOSYS, so that libraries
// take their old paths); a listed call with arguments outside its check is
// refused (EPERM). Not here, among others: socket, socketpair, connect,
// sendto, io_uring_*, execve, fork, setpgid, setsid, ptrace, process_vm_*,
// pidfd_*, truncate, unlink, rename, mkdir, ioctl (drawing needs no device
// or terminal request; isatty then answers no).
const std::vector<AllowedCall>& AllowedCalls() {
    static const std::vector<AllowedCall> calls = {
        // Memory for the document, the pixels and the libraries loaded as it goes.
        {SYS_brk, "the C library's heap"},
        {SYS_mmap, "memory, and libraries and font files mapped for reading"},
        {SYS_munmap, "memory given back"},
        {SYS_mremap, "a growing buffer"},
        {SYS_mprotect, "the loader's and threads' guard pages"},
        {SYS_madvise, "memory given back to the kernel by malloc and the sanitizer"},
        // Files, opened for reading only (Landlock says which).
        {SYS_openat, "libraries, plugins, fontconfig's files and fonts", ArgumentCheck::ReadOnlyFlags, 2},
#ifdef SYS_open
        {SYS_open, "the same, by older callers", ArgumentCheck::ReadOnlyFlags, 1},
#endif
        {SYS_read, "its input and the files above"},
        {SYS_pread64, "the loader reads library headers"},
        {SYS_readv, "buffered reading"},
        {SYS_lseek, "fontconfig and FreeType seek in their files"},
        {SYS_close, "descriptors it opened"},
        {SYS_fstat, "the size of an open file"},
        {SYS_newfstatat, "fontconfig and Qt look at files and folders"},
        {SYS_statx, "Qt's file information"},
#ifdef SYS_stat
        {SYS_stat, "the same, by older callers"},
        {SYS_lstat, "the same, by older callers"},
#endif
        {SYS_fstatfs, "fontconfig checks where its cache lies"},
        {SYS_statfs, "the same, by path"},
        {SYS_getdents64, "font and plugin folders listed"},
#ifdef SYS_readlink
        {SYS_readlink, "Qt resolves the plugin path"},
        {SYS_access, "fontconfig looks for its settings"},
#endif
        {SYS_readlinkat, "the same, by newer callers"},
        {SYS_faccessat, "the same, by newer callers"},
        {SYS_faccessat2, "the same, by newer callers"},
        {SYS_fadvise64, "fontconfig's advice on its cache files"},
        {SYS_getcwd, "Qt makes a path absolute"},
        // Its own pipes and descriptors.
        {SYS_write, "the pixels on its output and messages on its own error pipe"},
        {SYS_writev, "the same, gathered"},
        {SYS_fcntl,
         "close-on-exec and non-blocking flags; no owner for signals, no lease, no notify",
         ArgumentCheck::OneOf,
         1,
         {F_DUPFD, F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_DUPFD_CLOEXEC}},
        {SYS_pipe2, "Qt's thread wake-ups, within the process"},
        {SYS_eventfd2, "Qt's event loop wake-ups, within the process"},
#ifdef SYS_poll
        {SYS_poll, "Qt's event loop"},
#endif
        {SYS_ppoll, "the same, by newer callers"},
        // Threads: Qt's thread pool converts large pictures.
        {SYS_clone, "threads of this process only", ArgumentCheck::ThreadFlags},
        {SYS_set_robust_list, "a new thread's futex list"},
        {SYS_rseq, "a new thread's restartable sequences"},
        {SYS_set_tid_address, "a new thread's exit notice"},
        {SYS_futex, "locks and waits between its threads"},
        {SYS_exit, "a thread ends"},
        {SYS_exit_group, "the helper ends"},
        {SYS_gettid, "a thread's own id"},
        {SYS_getpid, "its own id"},
        {SYS_sched_yield, "spinning locks"},
        {SYS_sched_getaffinity, "how many threads the pool starts"},
        {SYS_prctl, "thread names only", ArgumentCheck::OneOf, 0, {PR_SET_NAME, PR_GET_NAME}},
        // Signals within itself.
        {SYS_rt_sigaction, "its own handlers"},
        {SYS_rt_sigprocmask, "its threads' signal masks"},
        {SYS_rt_sigreturn, "return from its own handler"},
        {SYS_sigaltstack, "the sanitizer's handler stacks"},
        {SYS_kill, "a signal to itself only (abort)", ArgumentCheck::ThisProcess, 0},
        {SYS_tgkill, "a signal to its own threads only (abort, raise)", ArgumentCheck::ThisProcess, 0},
        // Time, identity and the machine's size.
        {SYS_clock_gettime, "time, where the vDSO is not used"},
        {SYS_clock_getres, "the clock's resolution"},
        {SYS_gettimeofday, "the same"},
        {SYS_nanosleep, "short waits"},
        {SYS_clock_nanosleep, "short waits"},
        {SYS_restart_syscall, "an interrupted wait resumed"},
        {SYS_getuid, "fontconfig's and Qt's owner checks"},
        {SYS_geteuid, "the same"},
        {SYS_getgid, "the same"},
        {SYS_getegid, "the same"},
        {SYS_sysinfo, "Qt's memory size"},
        {SYS_uname, "the kernel's name for Qt"},
        {SYS_getrandom, "hash seeds"},
    };
    return calls;
}

sock_filter Statement(std::uint16_t code, std::uint32_t k) {
    return {code, 0, 0, k};
}
sock_filter Jump(std::uint16_t code, std::uint32_t k, std::uint8_t ifTrue, std::uint8_t ifFalse) {
    return {code, ifTrue, ifFalse, k};
}
constexpr std::uint32_t ArgumentAt(int index) {
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + sizeof(std::uint64_t) * index);
}

// The instructions that decide a listed call, run with its number matched.
std::vector<sock_filter> Decision(const AllowedCall& call, std::uint32_t refuse) {
    const sock_filter allow = Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const sock_filter no = Statement(BPF_RET | BPF_K, refuse);
    const sock_filter load = Statement(BPF_LD | BPF_W | BPF_ABS, ArgumentAt(call.Argument));
    switch (call.Check) {
    case ArgumentCheck::None:
        return {allow};
    case ArgumentCheck::ReadOnlyFlags:
        return {load, Jump(BPF_JMP | BPF_JSET | BPF_K, kNotReading, 0, 1), no, allow};
    case ArgumentCheck::ThreadFlags:
        return {load, Jump(BPF_JMP | BPF_JSET | BPF_K, kNotAThread, 2, 0),
                Jump(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1), allow, no};
    case ArgumentCheck::OneOf:
    case ArgumentCheck::ThisProcess: {
        const std::vector<std::uint32_t> values = call.Check == ArgumentCheck::ThisProcess
                                                      ? std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())}
                                                      : call.Values;
        std::vector<sock_filter> block{load};
        const std::size_t n = values.size();
        for (std::size_t j = 0; j < n; ++j) {
            block.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, values[j], static_cast<std::uint8_t>(n - j), 0));
        }
        block.push_back(no);
        block.push_back(allow);
        return block;
    }
    }
    return {no};
}

std::string FilterSystemCalls() {
    if (kArchitecture == 0) {
        return "no list of system calls for this processor";
    }
    const std::uint32_t refuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    const std::uint32_t absent = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);
    std::vector<sock_filter> program;
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0));
    program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // Each listed call: its number, then its decision; a decision always
    // returns, so the number stays loaded for the next test.
    for (const AllowedCall& call : AllowedCalls()) {
        const std::vector<sock_filter> decision = Decision(call, refuse);
        program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call.Number), 0,
                               static_cast<std::uint8_t>(decision.size())));
        program.insert(program.end(), decision.begin(), decision.end());
    }
    // clone3 among them: its flags lie in memory the filter cannot read, and
    // the C library then starts threads through clone. The x32 numbers of
    // x86-64 are other numbers, so they end here too.
    program.push_back(Statement(BPF_RET | BPF_K, absent));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // On every thread: a sanitizer runtime may have started one before main.
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) != 0) {
        return "the kernel refused the system call filter (errno " + std::to_string(errno) + ")";
    }
    return {};
}

} // namespace

int KernelLandlockAbi() {
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi < 1 ? 0 : static_cast<int>(abi);
}

void SetLandlockAbiCeilingForTests(int abi) {
    g_abiCeiling.store(abi);
}

Confined ConfineToReading() {
    Confined result;
    // Both need it unless the process could raise its privileges anyway.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        result.Failure = "no_new_privs could not be set";
        return result;
    }
    // No core dump (the CPU limit's signal would make one, even to a
    // system's dump collector) and no reading of its memory from outside.
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        result.Failure = "the process could not be made undumpable";
        return result;
    }
    // Landlock first: the call list leaves no call to make a ruleset.
    result.Failure = RestrictFileSystem();
    if (result.Failure.empty()) {
        result.Failure = FilterSystemCalls();
    }
    result.Done = result.Failure.empty();
    return result;
}
