/*
 * Records the program's file system calls as numbered steps and runs a test's swap just before a
 * chosen one, so a test can change the files under the program at each point of an act. Each
 * __wrap_ function is what a call to the plain name reaches when the program is linked with these
 * names wrapped, and the __real_ one reaches the library. Each wrapper notes the call, with its
 * names made absolute, and passes it on. A FileSteps object arms the one global recorder, and Take
 * keeps only names in its world, counts them and fires the swap once at the chosen count.
 * RunAtEveryStep drives this one step after another, and OtherUsersLinks makes the swaps as
 * another user through a forked helper.
 */
#include "tests/support/FileSteps.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
// These reach the library's own functions; the helpers below call them directly so that their own
// look-ups are not noted as steps.
int __real_open(const char* path, int flags, ...);
int __real_openat(int dirFd, const char* path, int flags, ...);
int __real_mkdir(const char* path, mode_t mode);
int __real_mkdirat(int dirFd, const char* path, mode_t mode);
int __real_rename(const char* from, const char* to);
int __real_renameat(int fromDir, const char* from, int toDir, const char* to);
int __real_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
int __real_unlink(const char* path);
int __real_unlinkat(int dirFd, const char* path, int flags);
int __real_rmdir(const char* path);
int __real_linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
int __real_symlink(const char* target, const char* path);
int __real_symlinkat(const char* target, int dirFd, const char* path);
int __real_stat(const char* path, struct stat* st);
int __real_lstat(const char* path, struct stat* st);
int __real_fstatat(int dirFd, const char* path, struct stat* st, int flags);
int __real_statx(int dirFd, const char* path, int flags, unsigned mask, struct statx* sx);
int __real_name_to_handle_at(int dirFd, const char* path, struct file_handle* handle, int* mount, int flags);
ssize_t __real_readlink(const char* path, char* buffer, size_t size);
ssize_t __real_readlinkat(int dirFd, const char* path, char* buffer, size_t size);
int __real_fchmodat(int dirFd, const char* path, mode_t mode, int flags);
int __real_chmod(const char* path, mode_t mode);
int __real_access(const char* path, int mode);
int __real_faccessat(int dirFd, const char* path, int mode, int flags);
DIR* __real_opendir(const char* path);
char* __real_realpath(const char* path, char* resolved);
long __real_syscall(long number, ...);
}

namespace test_support {

namespace {

// The FileSteps whose steps are counted, or null. It is atomic because wrapped calls come from any
// thread of the program.
std::atomic<FileSteps*> g_armed{nullptr};
// The steps' own calls (the swap, reading a descriptor's path) are not steps.
thread_local bool t_inStep = false;

// The native path a call's `path` relative to `dirFd` names.
std::string Joined(int dirFd, const char* path) {
    // A null name stays empty.
    if (path == nullptr)
        return {};
    // A name reached through an open folder's /proc entry is a name in that
    // folder, as it is when given relative to the descriptor.
    const std::string_view through = "/proc/self/fd/";
    // Example: "/proc/self/fd/7/a" reads 7, stops at the slash and joins "a" to what descriptor 7
    // names. "/proc/self/fd/7" joins the empty name, giving the folder itself. Any other text
    // after the number leaves the path as written.
    if (std::string_view(path).starts_with(through)) {
        const char* number = path + through.size();
        char* end = nullptr;
        const long fd = strtol(number, &end, 10);
        if (end != number && fd >= 0 && fd <= INT_MAX && (*end == '\0' || *end == '/'))
            return Joined(static_cast<int>(fd), *end == '/' ? end + 1 : end);
    }
    if (path[0] == '/')
        return path;
    char folder[PATH_MAX];
    ssize_t length = -1;
    // A relative name is joined to the working folder, or to the path the kernel shows for the
    // descriptor. readlink writes no terminating null, and one byte is kept spare.
    if (dirFd == AT_FDCWD) {
        length = getcwd(folder, sizeof folder) ? static_cast<ssize_t>(strlen(folder)) : -1;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
        length = __real_readlink(link, folder, sizeof folder - 1);
    }
    // Where the folder cannot be found, the name is kept as given.
    if (length < 0)
        return path;
    std::string joined(folder, static_cast<std::size_t>(length));
    // An empty name, as in a call on the descriptor itself, stands for the folder alone.
    if (path[0] != '\0')
        joined += std::string("/") + path;
    return joined;
}

// One step when a FileSteps is armed and the call is the program's.
void Note(const char* call, int dirFd, const char* path, int otherDir = AT_FDCWD, const char* other = nullptr) {
    // A swap runs inside Note with the flag set, so its own file calls are not counted.
    if (t_inStep || g_armed.load(std::memory_order_acquire) == nullptr)
        return;
    t_inStep = true;
    // Joining the names and running a swap may change errno; the program sees errno as it was
    // before the note.
    const int saved = errno;
    std::string named = Joined(dirFd, path);
    if (other != nullptr)
        named += " -> " + Joined(otherDir, other);
    FileSteps::Step(call, named);
    errno = saved;
    t_inStep = false;
}

// The mode argument exists only with O_CREAT or O_TMPFILE, and it is read as int after default
// promotion. O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared.
mode_t ModeOf(int flags, va_list& rest) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(rest, int)) : 0;
}

} // namespace

// Trailing slashes are dropped so that "/tmp/w/" matches "/tmp/w/a" at the boundary Take checks;
// "/" alone is kept. Arming takes effect at once and replaces any object armed before.
FileSteps::FileSteps(std::string world) : m_world(std::move(world)) {
    while (m_world.size() > 1 && m_world.back() == '/')
        m_world.pop_back();
    g_armed.store(this, std::memory_order_release);
}

FileSteps::~FileSteps() {
    Disarm();
}

void FileSteps::Disarm() {
    FileSteps* self = this;
    // Clears the global only while it still points at this object, so an older FileSteps ending
    // later does not disarm a newer one.
    g_armed.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void FileSteps::Before(int step, std::function<void()> before) {
    std::lock_guard lock(m_mutex);
    // Step 1 means the swap runs before the first counted call. Setting it again replaces the
    // earlier swap.
    m_at = step;
    m_before = std::move(before);
}

int FileSteps::Taken() const {
    std::lock_guard lock(m_mutex);
    return m_taken;
}

int FileSteps::Taken(std::string_view call, const std::function<bool(std::string_view name)>& which) const {
    std::lock_guard lock(m_mutex);
    int taken = 0;
    for (const std::string& line : m_calls) {
        const std::string_view step(line);
        // Each line is "count call names". For "3 openat /w/a", the call starts at 2 and the names
        // at 9, and the call is the 6 characters between them. An empty call matches every line.
        const std::size_t callAt = step.find(' ') + 1;
        const std::size_t nameAt = step.find(' ', callAt) + 1;
        const bool byCall = call.empty() || step.substr(callAt, nameAt - 1 - callAt) == call;
        taken += byCall && which(step.substr(nameAt)) ? 1 : 0;
    }
    return taken;
}

bool FileSteps::Reached() const {
    std::lock_guard lock(m_mutex);
    return m_reached;
}

std::string FileSteps::Calls() const {
    std::lock_guard lock(m_mutex);
    std::string text;
    for (const std::string& call : m_calls)
        text += call + "\n";
    return text;
}

// Wrapped calls land here; with nothing armed, the call is dropped.
void FileSteps::Step(const char* call, const std::string& path) {
    if (FileSteps* armed = g_armed.load(std::memory_order_acquire))
        armed->Take(call, path);
}

void FileSteps::Take(const char* call, const std::string& path) {
    // A name in the world, or a pair of names one of which is there.
    const auto inWorld = [&](std::size_t from) {
        // Looks at the first place the world's text appears. It counts only when followed by the
        // end, a slash, or the space before " -> " in a pair.
        const std::size_t at = path.find(m_world, from);
        return at != std::string::npos && (at + m_world.size() == path.size() || path[at + m_world.size()] == '/' ||
                                           path[at + m_world.size()] == ' ');
    };
    if (!inWorld(0))
        return;
    std::function<void()> before;
    {
        std::lock_guard lock(m_mutex);
        ++m_taken;
        // Numbering starts at 1, so the count matches the step given to Before.
        m_calls.push_back(std::to_string(m_taken) + " " + call + " " + path);
        // RG_FILE_STEPS_LOG=1 shows each step as it is taken, to find which one a failure needs.
        static const bool log = getenv("RG_FILE_STEPS_LOG") != nullptr;
        if (log)
            fprintf(stderr, "step %s%s\n", m_calls.back().c_str(), m_taken == m_at ? "  <- swapped before" : "");
        // The swap is taken out under the lock and cleared, so it runs only once. It runs after
        // the lock is released, so it may call Taken or Calls without deadlocking on the
        // non-recursive mutex.
        if (m_taken == m_at && m_before) {
            m_reached = true;
            before = std::move(m_before);
            m_before = nullptr;
        }
    }
    if (before)
        before();
}

OtherUsersLinks::OtherUsersLinks(uid_t uid) {
    int ask[2];
    int answer[2];
    if (pipe2(ask, O_CLOEXEC) != 0 || pipe2(answer, O_CLOEXEC) != 0)
        return;
    const pid_t parent = getpid();
    m_child = fork();
    if (m_child == 0) {
        // The helper's own calls go through the wrapped functions too; the flag keeps them from
        // being counted.
        t_inStep = true;
        // Drops to the other user only when running as root. The helper dies with the test, and
        // exits at once if the test already ended before the death signal was set.
        if ((geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) ||
            prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(2);
        // "<kind><path>\0<target>\0", at most PIPE_BUF bytes, so one read takes it whole.
        char request[PIPE_BUF];
        char aside[PATH_MAX + 8];
        for (;;) {
            // Each request takes one read, because a write under PIPE_BUF bytes is not split. End
            // of file, seen once the owner closes its end, ends the helper.
            const ssize_t got = read(ask[0], request, sizeof request - 1);
            if (got <= 0)
                _exit(0);
            request[got] = '\0';
            const char kind = request[0];
            const char* path = request + 1;
            const char* target = path + strlen(path) + 1;
            // The entry already at the name is kept as "<path>.old", which LinkSeenAt checks for.
            snprintf(aside, sizeof aside, "%s.old", path);
            char ok = 'n';
            if (kind == 'L') {
                ok = rename(path, aside) == 0 && symlink(target, path) == 0 ? 'y' : 'n';
            } else if (kind == 'R') {
                // Whatever is at the name goes aside first, if anything is.
                const bool cleared = rename(path, aside) == 0 || errno == ENOENT;
                ok = cleared && rename(target, path) == 0 ? 'y' : 'n';
            } else if (kind == 'D') {
                // unlink on a folder fails with EISDIR on Linux or EPERM elsewhere; either error
                // falls back to rmdir.
                ok = unlink(path) == 0 || ((errno == EISDIR || errno == EPERM) && rmdir(path) == 0) ? 'y' : 'n';
            }
            if (write(answer[1], &ok, 1) != 1)
                _exit(3);
        }
    }
    // The parent keeps only the write end for requests and the read end for answers, so the helper
    // sees end of file once m_ask closes.
    close(ask[0]);
    close(answer[1]);
    m_ask = ask[1];
    m_answer = answer[0];
}

OtherUsersLinks::~OtherUsersLinks() {
    if (m_ask >= 0)
        close(m_ask);
    if (m_answer >= 0)
        close(m_answer);
    if (m_child > 0) {
        kill(m_child, SIGKILL);
        waitpid(m_child, nullptr, 0);
    }
}

bool OtherUsersLinks::Swap(const std::string& path, const std::string& target) {
    return Ask('L', path, target);
}

bool OtherUsersLinks::RenameInto(const std::string& path, const std::string& from) {
    return Ask('R', path, from);
}

bool OtherUsersLinks::Remove(const std::string& path) {
    return Ask('D', path, {});
}

bool OtherUsersLinks::Ask(char kind, const std::string& path, const std::string& target) {
    // Example: kind 'L', path "/w/a" and target "/x" give "L/w/a\0/x\0". Requests of PIPE_BUF
    // bytes or more are refused so the helper always reads each one whole.
    const std::string request = kind + path + '\0' + target + '\0';
    if (m_child <= 0 || request.size() >= PIPE_BUF)
        return false;
    // Saves and restores the caller's flag, because Ask may run from inside a swap where the flag
    // is already set.
    const bool inStep = t_inStep;
    t_inStep = true;
    char ok = 'n';
    // A short write or a missing answer counts as failure. The helper answers 'y' only when its
    // whole change took place.
    const bool asked = write(m_ask, request.data(), request.size()) == static_cast<ssize_t>(request.size()) &&
                       read(m_answer, &ok, 1) == 1;
    t_inStep = inStep;
    return asked && ok == 'y';
}

bool LinkSeenAt(const std::string& path, const std::string& target) {
    struct stat st {};
    char text[PATH_MAX];
    // Uses the real functions so a check made during an act is not counted. The result is true
    // only when a link with exactly that text sits at the name and the displaced entry sits at
    // ".old", which is the state Swap leaves.
    const ssize_t length = __real_readlink(path.c_str(), text, sizeof text);
    return __real_lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && length >= 0 &&
           std::string_view(text, static_cast<std::size_t>(length)) == target &&
           __real_lstat((path + ".old").c_str(), &st) == 0;
}

bool EntrySeenAt(const std::string& path, ino_t inode) {
    // InodeAt gives 0 for a missing entry, so zero never matches.
    return inode != 0 && InodeAt(path) == inode;
}

ino_t InodeAt(const std::string& path) {
    struct stat st {};
    return __real_lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

namespace {

// The birth time of the entry `path` (links not followed), -1 where the file
// system keeps none; not a step.
long long BornNsAt(const std::string& path) {
    struct statx sx {};
    if (__real_statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME))
        return -1;
    // Example: 5 s and 7 ns give 5000000007.
    return sx.stx_btime.tv_sec * 1'000'000'000LL + sx.stx_btime.tv_nsec;
}

} // namespace

ino_t PutNumberTakerAt(OtherUsersLinks& other, const std::string& path, const std::vector<std::string>& inside,
                       const std::function<void(const std::string& folder)>& fill, std::string& why) {
    // Takes the folder's number and birth time before the other user removes the listed entries
    // and the folder itself, which frees the inode number for reuse.
    const ino_t number = InodeAt(path);
    const long long born = BornNsAt(path);
    if (number == 0) {
        why = path + " is not there";
        return 0;
    }
    for (const std::string& name : inside) {
        if (!other.Remove(path + "/" + name)) {
            why = "the other user could not remove " + name;
            return 0;
        }
    }
    if (!other.Remove(path)) {
        why = "the other user could not remove " + path;
        return 0;
    }
    // Birth times come from the clock's tick (ext4): past it, a new entry's differs.
    for (int waited = 0; waited < 1000; ++waited) {
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec * 1'000'000'000LL + now.tv_nsec > born)
            break;
        const struct timespec tick { 0, 1'000'000 };
        nanosleep(&tick, nullptr);
    }
    std::vector<std::string> made;
    std::string taker;
    // Makes "<path>.mine", "<path>.mine-1" and so on, up to 64 folders, until one gets the freed
    // number. A failing mkdir ends the search, and the folders that missed are removed again.
    for (int k = 0; k < 64 && taker.empty(); ++k) {
        const std::string folder = path + ".mine" + (k == 0 ? std::string() : "-" + std::to_string(k));
        if (mkdir(folder.c_str(), 0755) != 0)
            break;
        if (InodeAt(folder) == number)
            taker = folder;
        else
            made.push_back(folder);
    }
    for (const std::string& folder : made)
        rmdir(folder.c_str());
    if (taker.empty()) {
        why = "no new folder took the number " + std::to_string(number) + " of " + path;
        return 0;
    }
    // The new folder must differ by birth time, so a check can tell the two entries apart though
    // their number is the same.
    if (born >= 0 && BornNsAt(taker) == born) {
        why = "the new folder has the birth time of " + path;
        return 0;
    }
    fill(taker);
    // The other user moves the new folder to the old name, first putting aside whatever is there.
    // The number is then confirmed at the name.
    if (!other.RenameInto(path, taker) || !EntrySeenAt(path, number)) {
        why = "the other user could not rename " + taker + " to " + path;
        return 0;
    }
    return number;
}

std::string EntryStartingWith(const std::string& folder, const std::string& prefix) {
    // Not a step of the act, even when called from a swap.
    const bool inStep = t_inStep;
    t_inStep = true;
    std::string found;
    // Uses the real opendir and the flag so the search is not counted. It returns the first match
    // in readdir order, which is the file system's own order, and an empty string when there is no
    // match or the folder cannot be opened.
    if (DIR* dir = __real_opendir(folder.c_str())) {
        while (const dirent* de = readdir(dir)) {
            if (std::string_view(de->d_name).starts_with(prefix)) {
                found = folder + "/" + de->d_name;
                break;
            }
        }
        closedir(dir);
    }
    t_inStep = inStep;
    return found;
}

int RunAtEveryStep(const std::string& world, const std::function<void()>& build, const std::function<void()>& act,
                   const std::function<void()>& swap, const std::function<void(int step, bool swapped)>& check,
                   int limit) {
    // Adapts a check that needs no recorder to the form that receives one.
    return RunAtEveryStep(
        world, build, act, swap, [&](int step, bool swapped, const FileSteps&) { check(step, swapped); }, limit);
}

int RunAtEveryStep(const std::string& world, const std::function<void()>& build, const std::function<void()>& act,
                   const std::function<void()>& swap,
                   const std::function<void(int step, bool swapped, const FileSteps& steps)>& check, int limit) {
    int runs = 0;
    // Each run rebuilds the world and swaps before one more step. Once the act ends before
    // reaching the chosen step, that run is the last. Example: an act of 3 steps gives 4 runs,
    // swapped at steps 1, 2 and 3 and unswapped at 4, with at most `limit` runs.
    for (int step = 1; step <= limit; ++step) {
        build();
        FileSteps steps(world);
        steps.Before(step, swap);
        act();
        // Disarmed before the check so the check's own file calls are not counted.
        steps.Disarm();
        ++runs;
        const bool swapped = steps.Reached();
        check(step, swapped, steps);
        if (!swapped)
            break;
    }
    return runs;
}

} // namespace test_support

using test_support::Note;

extern "C" {

int __wrap_open(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = test_support::ModeOf(flags, rest);
    va_end(rest);
    Note("open", AT_FDCWD, path);
    // The mode is always passed on; without O_CREAT or O_TMPFILE it is 0, and open ignores it.
    return __real_open(path, flags, mode);
}

int __wrap_openat(int dirFd, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = test_support::ModeOf(flags, rest);
    va_end(rest);
    Note("openat", dirFd, path);
    return __real_openat(dirFd, path, flags, mode);
}

int __wrap_mkdir(const char* path, mode_t mode) {
    Note("mkdir", AT_FDCWD, path);
    return __real_mkdir(path, mode);
}

int __wrap_mkdirat(int dirFd, const char* path, mode_t mode) {
    Note("mkdirat", dirFd, path);
    return __real_mkdirat(dirFd, path, mode);
}

int __wrap_rename(const char* from, const char* to) {
    // A rename is one step that names both sides as "from -> to".
    Note("rename", AT_FDCWD, from, AT_FDCWD, to);
    return __real_rename(from, to);
}

int __wrap_renameat(int fromDir, const char* from, int toDir, const char* to) {
    Note("renameat", fromDir, from, toDir, to);
    return __real_renameat(fromDir, from, toDir, to);
}

int __wrap_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    Note("renameat2", fromDir, from, toDir, to);
    return __real_renameat2(fromDir, from, toDir, to, flags);
}

int __wrap_unlink(const char* path) {
    Note("unlink", AT_FDCWD, path);
    return __real_unlink(path);
}

int __wrap_unlinkat(int dirFd, const char* path, int flags) {
    Note("unlinkat", dirFd, path);
    return __real_unlinkat(dirFd, path, flags);
}

int __wrap_rmdir(const char* path) {
    Note("rmdir", AT_FDCWD, path);
    return __real_rmdir(path);
}

int __wrap_linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    Note("linkat", fromDir, from, toDir, to);
    return __real_linkat(fromDir, from, toDir, to, flags);
}

int __wrap_symlink(const char* target, const char* path) {
    // Only the new link's name is noted; its target text is not looked up by this call.
    Note("symlink", AT_FDCWD, path);
    return __real_symlink(target, path);
}

int __wrap_symlinkat(const char* target, int dirFd, const char* path) {
    Note("symlinkat", dirFd, path);
    return __real_symlinkat(target, dirFd, path);
}

int __wrap_stat(const char* path, struct stat* st) {
    Note("stat", AT_FDCWD, path);
    return __real_stat(path, st);
}

int __wrap_lstat(const char* path, struct stat* st) {
    Note("lstat", AT_FDCWD, path);
    return __real_lstat(path, st);
}

int __wrap_fstatat(int dirFd, const char* path, struct stat* st, int flags) {
    // fstatat(fd, "", AT_EMPTY_PATH) looks at an open descriptor, not a name.
    if (path == nullptr || path[0] != '\0')
        Note("fstatat", dirFd, path);
    return __real_fstatat(dirFd, path, st, flags);
}

int __wrap_statx(int dirFd, const char* path, int flags, unsigned mask, struct statx* sx) {
    if (path == nullptr || path[0] != '\0')
        Note("statx", dirFd, path);
    return __real_statx(dirFd, path, flags, mask, sx);
}

int __wrap_name_to_handle_at(int dirFd, const char* path, struct file_handle* handle, int* mount, int flags) {
    if (path == nullptr || path[0] != '\0')
        Note("name_to_handle_at", dirFd, path);
    return __real_name_to_handle_at(dirFd, path, handle, mount, flags);
}

ssize_t __wrap_readlink(const char* path, char* buffer, size_t size) {
    Note("readlink", AT_FDCWD, path);
    return __real_readlink(path, buffer, size);
}

ssize_t __wrap_readlinkat(int dirFd, const char* path, char* buffer, size_t size) {
    Note("readlinkat", dirFd, path);
    return __real_readlinkat(dirFd, path, buffer, size);
}

int __wrap_fchmodat(int dirFd, const char* path, mode_t mode, int flags) {
    Note("fchmodat", dirFd, path);
    return __real_fchmodat(dirFd, path, mode, flags);
}

int __wrap_chmod(const char* path, mode_t mode) {
    Note("chmod", AT_FDCWD, path);
    return __real_chmod(path, mode);
}

int __wrap_access(const char* path, int mode) {
    Note("access", AT_FDCWD, path);
    return __real_access(path, mode);
}

int __wrap_faccessat(int dirFd, const char* path, int mode, int flags) {
    Note("faccessat", dirFd, path);
    return __real_faccessat(dirFd, path, mode, flags);
}

DIR* __wrap_opendir(const char* path) {
    Note("opendir", AT_FDCWD, path);
    return __real_opendir(path);
}

char* __wrap_realpath(const char* path, char* resolved) {
    Note("realpath", AT_FDCWD, path);
    return __real_realpath(path, resolved);
}

// Only openat2 is a step; every other call passes its six words on.
long __wrap_syscall(long number, ...) {
    va_list rest;
    va_start(rest, number);
    // Six words are read whatever the call, because the wrapper cannot know how many were passed.
    // openat2 takes the folder descriptor and the path first.
    long words[6];
    for (long& word : words)
        word = va_arg(rest, long);
    va_end(rest);
    if (number == SYS_openat2)
        Note("openat2", static_cast<int>(words[0]), reinterpret_cast<const char*>(words[1]));
    return __real_syscall(number, words[0], words[1], words[2], words[3], words[4], words[5]);
}

} // extern "C"
