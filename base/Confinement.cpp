#include "base/Confinement.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The ruleset as kernels since Landlock's ABI 6 take it; older ones take it
// too, as long as what they do not know is zero. The installed header may
// know fewer fields and rights than the running kernel.
struct RulesetAttributes {
    std::uint64_t HandledFs = 0;
    std::uint64_t HandledNet = 0;
    std::uint64_t Scoped = 0;
};

constexpr std::uint64_t kFsWriteRights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                         LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                                         LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                                         LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                                         LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
constexpr std::uint64_t kFsRefer = std::uint64_t{1} << 13;     // ABI 2
constexpr std::uint64_t kFsTruncate = std::uint64_t{1} << 14;  // ABI 3
constexpr std::uint64_t kFsIoctlDev = std::uint64_t{1} << 15;  // ABI 5
constexpr std::uint64_t kNetBindTcp = std::uint64_t{1} << 0;   // ABI 4
constexpr std::uint64_t kNetConnectTcp = std::uint64_t{1} << 1; // ABI 4
constexpr std::uint64_t kScopeAbstractUnixSocket = std::uint64_t{1} << 0; // ABI 6
constexpr std::uint64_t kScopeSignal = std::uint64_t{1} << 1;             // ABI 6

// Every write right the running kernel knows handled, and no rule: nothing
// may be written anywhere, while reading is not handled and so stays.
bool RestrictFileSystem() {
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        return false;
    }
    RulesetAttributes attributes;
    attributes.HandledFs = kFsWriteRights;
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
        return false;
    }
    const bool restricted = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(ruleset);
    return restricted;
}

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kArchitecture = 0; // not known here: never confined, so never run
#endif
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the clone flags are read as the low word of the argument");

sock_filter Statement(std::uint16_t code, std::uint32_t k) {
    return {code, 0, 0, k};
}
sock_filter Jump(std::uint16_t code, std::uint32_t k, std::uint8_t ifTrue, std::uint8_t ifFalse) {
    return {code, ifTrue, ifFalse, k};
}

// Refuses the calls that reach out or start something: sockets, new
// processes and programs. clone3 says it does not exist, so that the C
// library starts threads through clone, whose flags the filter can read.
bool FilterSystemCalls() {
    if (kArchitecture == 0) {
        return false;
    }
    const std::uint32_t refuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    const std::uint32_t absent = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);
    const std::vector<long> refused = {
        SYS_socket, SYS_connect, SYS_execve, SYS_execveat,
#ifdef SYS_fork
        SYS_fork,
#endif
#ifdef SYS_vfork
        SYS_vfork,
#endif
    };
    std::vector<sock_filter> program;
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0));
    program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
#if defined(__x86_64__)
    // The x32 numbers reach the same calls under other numbers.
    program.push_back(Jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
    program.push_back(Statement(BPF_RET | BPF_K, refuse));
#endif
    for (const long call : refused) {
        program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
        program.push_back(Statement(BPF_RET | BPF_K, refuse));
    }
    program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(SYS_clone3), 0, 1));
    program.push_back(Statement(BPF_RET | BPF_K, absent));
    program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(SYS_clone), 0, 3));
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
    program.push_back(Jump(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0));
    program.push_back(Statement(BPF_RET | BPF_K, refuse));
    program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

} // namespace

bool ConfineToReading() {
    // Both need it unless the process could raise its privileges anyway.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
    // No core dump (the CPU limit's signal would make one, even to a
    // system's dump collector) and no reading of its memory from outside.
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        return false;
    }
    return RestrictFileSystem() && FilterSystemCalls();
}
