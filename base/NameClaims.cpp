#include "base/NameClaims.h"

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"
#include "base/KnownFolders.h"
#include "base/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rg_fs_detail;

namespace {

// A note is the file kTempPrefix + kNoteKind + "<pid>-<start>-<count>.note"
// in the user's folder; a sweep's probe of a file system's clock is a file
// kTempPrefix + kNoteKind + "….tmp" in the folder it looks at.
constexpr std::string_view kNoteKind = "claim-";
constexpr std::string_view kNoteEnd = ".note";
constexpr std::string_view kNoteHead = "name-claim 1\n";

// How far a claim's time may lie from the time of its note, on the file
// system's clock: FAT keeps two-second steps, and the claim is made at once
// after its note unless the file system is slow to answer. One made later
// than that is not taken for the claim.
constexpr long long kSecondNs = 1'000'000'000;
constexpr long long kClaimBeforeNoteNs = 5 * kSecondNs;
constexpr long long kClaimAfterNoteNs = 15 * kSecondNs;

std::atomic<bool> g_hasStepHook{false};
std::function<void(ClaimStep, const CWString&)>& StepHook() {
    static std::function<void(ClaimStep, const CWString&)> hook;
    return hook;
}

void TakeStep(ClaimStep step, const std::string& target) {
    if (g_hasStepHook.load(std::memory_order_relaxed) && !target.empty())
        StepHook()(step, NativeToPath(target));
}

long long Ns(const struct timespec& t) {
    return static_cast<long long>(t.tv_sec) * kSecondNs + t.tv_nsec;
}

long long WallNs() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return Ns(now);
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

bool FromHex(std::string_view hex, std::string& bytes) {
    const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

template <typename Number> bool NumberFrom(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// The first `limit` bytes of a small file; false when it cannot be read.
bool ReadSmall(int fd, std::string& text, std::size_t limit) {
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0 || text.size() + static_cast<std::size_t>(n) > limit)
            return n == 0;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The start of process `pid` (clock ticks after boot, field 22 of its /proc
// stat): 0 when /proc does not say, -1 when there is no such process or it
// has ended (a zombie, or one being reaped: its number stays taken only
// until its parent waits for it).
long long StartOf(pid_t pid) {
    const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ESRCH ? -1 : 0;
    std::string text;
    const bool read = ReadSmall(fd, text, 4096);
    close(fd);
    // "pid (name) state ppid …": the name may hold anything, ")" included.
    const std::size_t nameEnd = text.rfind(')');
    if (!read || nameEnd == std::string::npos)
        return 0;
    std::size_t at = nameEnd + 2;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'X'))
        return -1;
    for (int field = 3; field < 22; ++field) {
        at = text.find(' ', at);
        if (at == std::string::npos)
            return 0;
        ++at;
    }
    long long start = 0;
    return NumberFrom(std::string_view(text).substr(at, text.find(' ', at) - at), start) && start > 0 ? start : 0;
}

// This machine ("run" lines tell whose a note is): its name and boot.
const std::string& HostName() {
    static const std::string host = [] {
        char name[HOST_NAME_MAX + 1] = {};
        return gethostname(name, sizeof name - 1) == 0 ? Hex(name) : std::string("-");
    }();
    return host;
}

const std::string& BootId() {
    static const std::string boot = [] {
        std::string id;
        const int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ReadSmall(fd, id, 128);
            close(fd);
        }
        while (!id.empty() && id.back() == '\n')
            id.pop_back();
        for (const char c : id) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'))
                return std::string("-");
        }
        return id.empty() ? std::string("-") : id;
    }();
    return boot;
}

// This process's start, read once a process (a forked child is another).
long long OwnStart() {
    static std::mutex lock;
    static pid_t known = 0;
    static long long start = 0;
    const std::lock_guard hold(lock);
    if (known != getpid()) {
        known = getpid();
        start = std::max(StartOf(known), 0LL);
    }
    return start;
}

// The run `pid` that started at `start` still goes, or may: only a process
// that is gone, a zombie, or another one under its number, has ended.
bool RunGoesOn(pid_t pid, long long start) {
    if (pid == getpid())
        return true;
    if (OwnStart() > 0) {
        const long long now = StartOf(pid);
        return now == 0 || (now > 0 && (start == 0 || now == start));
    }
    return !(kill(pid, 0) != 0 && errno == ESRCH);
}

// The path of the folder that dirFd/name lies in, as the kernel holds it
// (no link in it), and the last part of `name`; false when there is none
// (a folder removed meanwhile, no /proc).
bool WhereIs(int dirFd, const char* name, std::string& folder, std::string& leaf) {
    const std::string_view whole(name);
    const std::size_t slash = whole.rfind('/');
    leaf = std::string(slash == std::string_view::npos ? whole : whole.substr(slash + 1));
    if (!IsValidNativeName(leaf))
        return false;
    int held = -1;
    std::string link;
    if (slash == std::string_view::npos) {
        link = dirFd == AT_FDCWD ? std::string("/proc/self/cwd") : "/proc/self/fd/" + std::to_string(dirFd);
    } else {
        const std::string part = slash == 0 ? std::string("/") : std::string(whole.substr(0, slash));
        held = openat(dirFd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (held < 0)
            return false;
        link = "/proc/self/fd/" + std::to_string(held);
    }
    char buffer[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    if (held >= 0)
        close(held);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer) || buffer[0] != '/')
        return false;
    folder.assign(buffer, static_cast<std::size_t>(n));
    return !folder.ends_with(" (deleted)");
}

// The path of the folder that holds what the open `fd` holds, and its last
// part, as the kernel names it; false when it has no name (removed) or none
// can be read.
bool WhereIsOpen(int fd, std::string& folder, std::string& leaf) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer);
    if (n <= 1 || n >= static_cast<ssize_t>(sizeof buffer) || buffer[0] != '/')
        return false;
    const std::string_view path(buffer, static_cast<std::size_t>(n));
    if (path.ends_with(" (deleted)"))
        return false;
    const std::size_t slash = path.rfind('/');
    folder = slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
    leaf = std::string(path.substr(slash + 1));
    return IsValidNativeName(leaf);
}

std::string Joined(const std::string& folder, const std::string& name) {
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

// The folder at the absolute path `folder`, opened part by part through no
// link at all; -1 when it cannot be.
int OpenWithoutLinks(const std::string& folder) {
    if (folder.empty() || folder[0] != '/')
        return -1;
    const int root = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return -1;
    int error = 0;
    const int fd = OpenFolderBelow(root, std::string_view(folder).substr(1), LinksBelow::Refused, false, "/", error);
    close(root);
    return fd;
}

std::atomic<unsigned> g_notes{0};
// The move's copy note of this thread, while it stands.
thread_local rg_fs_detail::PartialCopyNote* t_copyNote = nullptr;
thread_local rg_fs_detail::RemovingOwnCopy* t_ownCopy = nullptr;
// The process that swept last: a run's first claim sweeps first.
std::atomic<pid_t> g_sweptIn{0};
std::mutex g_sweeping;

// Starts a new note in the user's folder with `text`: its descriptor and
// path, or -1 when none could be written.
int NewNote(const std::string& text, std::string& path) {
    const std::string folder = PathToNative(GetUserFolderPath().View());
    if (folder.empty() || folder.find('\0') != std::string::npos)
        return -1;
    char name[128];
    std::snprintf(name, sizeof name, "%s%.*s%d-%lld-%u%.*s", kTempPrefix, static_cast<int>(kNoteKind.size()),
                  kNoteKind.data(), static_cast<int>(getpid()), OwnStart(), g_notes.fetch_add(1),
                  static_cast<int>(kNoteEnd.size()), kNoteEnd.data());
    path = Joined(folder, name);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
        GetUserFolder(); // made on its first use
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return -1;
    // One write: a note is whole, or a kill came before it and it is empty.
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        close(fd);
        unlink(path.c_str());
        return -1;
    }
    return fd;
}

void DropNote(int fd, const std::string& path) {
    unlink(path.c_str());
    close(fd);
}

std::string NoteOpening(dev_t device, const std::string& folder, const std::string& name) {
    std::string text(kNoteHead);
    text +=
        "run " + HostName() + " " + BootId() + " " + std::to_string(getpid()) + " " + std::to_string(OwnStart()) + "\n";
    text += "wall " + std::to_string(WallNs()) + "\n";
    text += "device " + std::to_string(static_cast<unsigned long long>(device)) + "\n";
    text += "folder " + Hex(folder) + "\n";
    text += "name " + Hex(name) + "\n";
    return text;
}

// What a note keeps of an entry: enough to tell it where inode numbers
// are not kept (fusefat), with its inode number for where they are.
struct Seen {
    unsigned long long inode = 0;
    unsigned kind = 0;
    long long size = 0;
    long long modifiedNs = 0;
};

std::string SeenText(const struct stat& st) {
    return std::to_string(static_cast<unsigned long long>(st.st_ino)) + " " + std::to_string(st.st_mode & S_IFMT) +
           " " + std::to_string(static_cast<long long>(st.st_size)) + " " + std::to_string(Ns(st.st_mtim));
}

bool SeenFrom(const std::vector<std::string_view>& words, std::size_t first, Seen& seen) {
    return words.size() == first + 4 && NumberFrom(words[first], seen.inode) &&
           NumberFrom(words[first + 1], seen.kind) && NumberFrom(words[first + 2], seen.size) &&
           NumberFrom(words[first + 3], seen.modifiedNs);
}

// `st` is the entry `seen` describes, on the file system of the open `dirFd`.
bool IsAsSeen(const struct stat& st, unsigned long long device, const Seen& seen, int dirFd) {
    return static_cast<unsigned long long>(st.st_dev) == device && (st.st_mode & S_IFMT) == seen.kind &&
           st.st_size == seen.size && Ns(st.st_mtim) == seen.modifiedNs &&
           (st.st_ino == seen.inode || !HasStableInodes(dirFd));
}

// A generation as a note keeps it: read ones and "none" (kNotSeen) by
// their numbers, one that could not be read as "unknown", which the run that
// reads the note gives a value of its own (see FileIdentity).
std::string GenerationText(std::int64_t generation) {
    return generation >= 0 || generation == FileIdentity::kNotSeen ? std::to_string(generation) : "unknown";
}

bool GenerationFrom(std::string_view text, long long& generation) {
    if (text != "unknown" && !NumberFrom(text, generation))
        return false;
    if (text == "unknown" || (generation < 0 && generation != FileIdentity::kNotSeen))
        generation = FileIdentity::UnknownGeneration();
    return true;
}

struct Note {
    std::string host, boot;
    long long pid = 0, start = 0;
    long long wall = 0;
    unsigned long long device = 0;
    std::string folder, name;
    bool hasSource = false; // none: a sweep's probe at its own hidden name
    std::string sourceFolder, sourceName;
    Seen source;
    bool made = false; // none: the run ended before it noted what the claim was
    Seen claim;
    bool moved = false; // a folder moved away, emptied at the name, its copy at the target
    unsigned long long movedInode = 0, copyDevice = 0, copyInode = 0;
    bool tree = false; // a copy of a folder under its own names, made at the name
    unsigned long long treeInode = 0;
    bool copy = false;      // a move's partial copy at the name, not a claim
    bool atItsName = false; // that copy made at the name it keeps, not a hidden one
    bool copied = false;    // the copy was whole: what it held
    unsigned long long copiedEntries = 0, copiedBytes = 0;
    bool placing = false; // a folder made for it at the new name, its entries to move in (or a moved one's copy)
    std::string targetFolder, targetName;
    bool proven = false;  // a sweep proved the two pieces the run's and began to remove them
    bool removal = false; // an entry removed for good under the hidden name, from the source name
    bool ownCopy = false; // that entry a move's own copy
    long long bornNs = FileIdentity::kNotSeen;
    long long generation = FileIdentity::kNotSeen; // none in a note of an older run
    bool hasFrom = false;                          // that copy's source: where it was once the removal began
    std::string fromFolder, fromName;
    Seen from;
    bool into = false; // a copy written into the claim, its source on `sourceDevice`
    unsigned long long sourceDevice = 0;
};

// Only whole lines count: a line a kill cut short is not there.
bool ParseNote(std::string_view text, Note& note) {
    if (!text.starts_with(kNoteHead))
        return false;
    text.remove_prefix(kNoteHead.size());
    bool run = false, wall = false, device = false, folder = false, name = false;
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
        std::vector<std::string_view> words;
        for (std::string_view line = text.substr(0, end); !line.empty();) {
            const std::size_t space = line.find(' ');
            words.push_back(line.substr(0, space));
            line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
        }
        if (words.empty())
            return false;
        const std::string_view key = words[0];
        if (key == "run" && words.size() == 5) {
            note.host = words[1];
            note.boot = words[2];
            run = NumberFrom(words[3], note.pid) && NumberFrom(words[4], note.start);
        } else if (key == "wall" && words.size() == 2) {
            wall = NumberFrom(words[1], note.wall);
        } else if (key == "device" && words.size() == 2) {
            device = NumberFrom(words[1], note.device);
        } else if (key == "folder" && words.size() == 2) {
            folder = FromHex(words[1], note.folder);
        } else if (key == "name" && words.size() == 2) {
            name = FromHex(words[1], note.name) && IsValidNativeName(note.name);
        } else if (key == "source" && words.size() == 7) {
            note.hasSource = FromHex(words[1], note.sourceFolder) && FromHex(words[2], note.sourceName) &&
                             IsValidNativeName(note.sourceName) && SeenFrom(words, 3, note.source);
            if (!note.hasSource)
                return false;
        } else if (key == "copy" && words.size() == 1) {
            note.copy = true;
        } else if (key == "named" && words.size() == 1) {
            note.atItsName = true;
        } else if (key == "moved" && words.size() == 4) {
            note.moved = NumberFrom(words[1], note.movedInode) && NumberFrom(words[2], note.copyDevice) &&
                         NumberFrom(words[3], note.copyInode);
            if (!note.moved)
                return false;
        } else if (key == "tree" && words.size() == 2) {
            note.tree = NumberFrom(words[1], note.treeInode);
            if (!note.tree)
                return false;
        } else if (key == "copied" && words.size() == 3) {
            note.copied = NumberFrom(words[1], note.copiedEntries) && NumberFrom(words[2], note.copiedBytes);
            if (!note.copied)
                return false;
        } else if (key == "target" && words.size() == 3) {
            note.placing = FromHex(words[1], note.targetFolder) && FromHex(words[2], note.targetName) &&
                           IsValidNativeName(note.targetName);
            if (!note.placing)
                return false;
        } else if (key == "proven" && words.size() == 1) {
            note.proven = true;
        } else if (key == "remove" && (words.size() == 3 || words.size() == 4)) {
            note.ownCopy = words[2] == "copy";
            note.removal = NumberFrom(words[1], note.bornNs) && (note.ownCopy || words[2] == "entry");
            if (words.size() == 4)
                note.removal = note.removal && GenerationFrom(words[3], note.generation);
            if (!note.removal)
                return false;
        } else if (key == "from" && words.size() == 7) {
            note.hasFrom = FromHex(words[1], note.fromFolder) && FromHex(words[2], note.fromName) &&
                           IsValidNativeName(note.fromName) && SeenFrom(words, 3, note.from);
            if (!note.hasFrom)
                return false;
        } else if (key == "into" && words.size() == 2) {
            note.into = NumberFrom(words[1], note.sourceDevice);
            if (!note.into)
                return false;
        } else if (key == "made" && words.size() == 5) {
            note.made = SeenFrom(words, 1, note.claim);
            if (!note.made)
                return false;
        } else {
            return false;
        }
    }
    return run && wall && device && folder && name;
}

// How far this file system's clock, as its entries show it, lies from the
// wall clock: a file made, looked at and removed again at a hidden name of
// the sweep's own in `folderFd` (noted first, like a claim). fusefat shows
// times shifted by its time zone, and FAT keeps two-second steps.
std::optional<long long> ClockOffset(int folderFd, const std::string& folder, unsigned long long device) {
    const std::string name(NameOf(UniqueTempName(".", kNoteKind)));
    std::string notePath;
    const int note = NewNote(NoteOpening(static_cast<dev_t>(device), folder, name), notePath);
    if (note < 0)
        return std::nullopt;
    std::optional<long long> offset;
    const long long before = WallNs();
    const int fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat made {};
        if (fstat(fd, &made) == 0 && static_cast<unsigned long long>(made.st_dev) == device)
            offset = Ns(made.st_mtim) - before;
        close(fd);
        unlinkat(folderFd, name.c_str(), 0);
    }
    DropNote(note, notePath);
    return offset;
}

// Ended while the claim was being made: it is the file made then, on this
// file system's clock, or it is not taken for the claim.
bool MadeWhenNoted(const Note& note, int folderFd, const struct stat& st,
                   std::unordered_map<unsigned long long, std::optional<long long>>& offsets) {
    auto known = offsets.find(note.device);
    if (known == offsets.end())
        known = offsets.emplace(note.device, ClockOffset(folderFd, note.folder, note.device)).first;
    if (!known->second)
        return false;
    const long long late = Ns(st.st_mtim) - note.wall - *known->second;
    return late >= -kClaimBeforeNoteNs && late <= kClaimAfterNoteNs;
}

// The empty regular file `st` at the noted name is the claim as noted.
bool IsTheClaim(const Note& note, int folderFd, const struct stat& st,
                std::unordered_map<unsigned long long, std::optional<long long>>& offsets) {
    // A probe's name is its own: made by that run, and no one else's.
    if (!note.hasSource)
        return std::string_view(note.name).starts_with(std::string(kTempPrefix) + std::string(kNoteKind));
    // The entry that was to move is still where it was, as it was: the run
    // ended before the rename (after it, the name holds the entry itself).
    const int sourceFd = OpenWithoutLinks(note.sourceFolder);
    if (sourceFd < 0)
        return false;
    struct stat source {};
    const bool stays = fstatat(sourceFd, note.sourceName.c_str(), &source, AT_SYMLINK_NOFOLLOW) == 0 &&
                       IsAsSeen(source, note.device, note.source, sourceFd);
    close(sourceFd);
    if (!stays)
        return false;
    if (note.made)
        return IsAsSeen(st, note.device, note.claim, folderFd);
    return MadeWhenNoted(note, folderFd, st, offsets);
}

// How much a sweep reads to prove a piece of a killed move's copy whole, at
// most: beyond that the piece stays as it is, and nothing is lost.
constexpr long long kWholeBytesToRead = 64LL << 20;

// The file `name` of the open folders `copy` and `source` holds the same
// bytes in both (`size` each), read within `budget`, which it spends. A
// stick through fusefat changes no size nor time when a file is written in
// place, so only its bytes tell a user's edit since the move.
bool SameBytes(int copy, int source, const char* name, off_t size, long long& budget) {
    const int a = openat(copy, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int b = openat(source, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const bool same = SameBytesOf(a, b, size, budget);
    if (a >= 0)
        close(a);
    if (b >= 0)
        close(b);
    return same;
}

// The names the open folder `fd` (held by a path too) lists; none where
// it cannot be read.
std::optional<std::vector<std::string>> NamesOf(int fd) {
    const int listFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* de = readdir(dir)) {
        const std::string_view n = de->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    closedir(dir);
    return names;
}

// The tree the open folder `copy` holds is part of the open folder
// `source`'s: each entry there by name, of the same kind, no file larger.
// With `budget` each file there is whole, of its source's size and bytes,
// as every file moved out of a copy is; one the user wrote to since is not.
// `seen` learns each entry as it was looked at, before its bytes were read:
// a removal then takes only those, as they were (see RemoveHeldAt).
// With `cut`, a file may be cut short, its bytes those its source begins
// with, as a copy killed while it writes leaves one.
bool MirrorsPartOf(int copy, int source, long long* budget = nullptr, CopiedEntry* seen = nullptr, int depth = 0,
                   bool cut = false) {
    const std::optional<std::vector<std::string>> names = NamesOf(copy);
    if (!names)
        return false;
    for (const std::string& name : *names) {
        EntryStat made{};
        struct stat was {};
        if (LookAt(copy, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0 ||
            fstatat(source, name.c_str(), &was, AT_SYMLINK_NOFOLLOW) != 0 ||
            (made.st_mode & S_IFMT) != (was.st_mode & S_IFMT) || (S_ISREG(made.st_mode) && made.st_size > was.st_size))
            return false;
        CopiedEntry* entry = seen ? &seen->inside.emplace_back() : nullptr;
        if (entry) {
            entry->name = name;
            entry->Note(made);
        }
        if (budget && S_ISREG(made.st_mode) &&
            ((made.st_size != was.st_size && !cut) || !SameBytes(copy, source, name.c_str(), made.st_size, *budget)))
            return false;
        if (!S_ISDIR(made.st_mode))
            continue;
        const int inner = openat(copy, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int innerSource = openat(source, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool mirrors = inner >= 0 && innerSource >= 0 && depth < 256 &&
                             MirrorsPartOf(inner, innerSource, budget, entry, depth + 1, cut);
        if (inner >= 0)
            close(inner);
        if (innerSource >= 0)
            close(innerSource);
        if (!mirrors)
            return false;
    }
    if (seen)
        seen->Index();
    return true;
}

// The entry of the open folder `sourceFolder` that is the source a copy
// note names: the one at its noted name, while of the noted kind and inode
// (where kept); else, where inode numbers are kept, the one another program
// renamed it to within that folder: there with the noted inode, kind, size
// and time. Its name, "" for neither; `renamed` tells the second.
std::string SourceOfCopy(const Note& note, int sourceFolder, bool& renamed) {
    renamed = false;
    struct stat st {};
    const bool stable = HasStableInodes(sourceFolder);
    if (fstatat(sourceFolder, note.sourceName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (st.st_mode & S_IFMT) == note.source.kind && (st.st_ino == note.source.inode || !stable))
        return note.sourceName;
    struct stat folder {};
    const int listFd = stable && fstat(sourceFolder, &folder) == 0 ? dup(sourceFolder) : -1;
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        return {};
    }
    rewinddir(dir); // the offset is the held folder's
    std::string found;
    while (const dirent* de = readdir(dir)) {
        if (de->d_ino == note.source.inode && fstatat(sourceFolder, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            IsAsSeen(st, static_cast<unsigned long long>(folder.st_dev), note.source, sourceFolder)) {
            found = de->d_name;
            break;
        }
    }
    closedir(dir);
    renamed = !found.empty();
    return found;
}

// The entry `held` holds (`st`) at the noted name is the partial copy the
// note's run was making (see PartialCopyNote). Its source renamed away
// meanwhile, found where it went (SourceOfCopy), it is that copy only while
// each of its files holds the bytes its source begins with. One made at the
// name it keeps (`note.atItsName`) is a folder, and goes only while each file
// in it holds the bytes its source's begins with: `checked` learns what was
// so proven, as it was looked at.
bool IsTheCopy(const Note& note, int folderFd, int held, const EntryStat& st,
               std::unordered_map<unsigned long long, std::optional<long long>>& offsets, CopiedEntry& checked) {
    if (!note.hasSource || static_cast<unsigned long long>(st.st_dev) != note.device ||
        (st.st_mode & S_IFMT) != note.source.kind || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) ||
        (note.atItsName
             ? !S_ISDIR(st.st_mode)
             : !std::string_view(note.name).starts_with(std::string(kTempPrefix) + std::string(kCopyTempKind))))
        return false;
    const int sourceFolder = OpenWithoutLinks(note.sourceFolder);
    if (sourceFolder < 0)
        return false;
    bool renamed = false;
    const std::string sourceName = SourceOfCopy(note, sourceFolder, renamed);
    // Made or written to since the note: a copy's folder changes with each
    // entry made in it, a file with each write. A whole copy takes its
    // source's times, and is known by what it holds (see SweepCopy), as one
    // of a source renamed away is by its bytes.
    if (!note.copied && !renamed && !sourceName.empty()) {
        auto known = offsets.find(note.device);
        if (known == offsets.end())
            known = offsets.emplace(note.device, ClockOffset(folderFd, note.folder, note.device)).first;
        if (!known->second || Ns(st.st_mtim) - note.wall - *known->second < -kClaimBeforeNoteNs) {
            close(sourceFolder);
            return false;
        }
    }
    bool mirrors = false;
    struct stat source {};
    long long budget = kWholeBytesToRead;
    if (sourceName.empty() || fstatat(sourceFolder, sourceName.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0 ||
        (source.st_mode & S_IFMT) != note.source.kind) {
        // Neither at its name nor found where it went: nothing tells the copy.
    } else if (S_ISREG(st.st_mode)) {
        mirrors = st.st_size <= source.st_size &&
                  (!note.copied || static_cast<unsigned long long>(st.st_size) == note.copiedBytes);
        if (mirrors && renamed) {
            // The very file held, opened again to be read.
            const int copy =
                open(("/proc/self/fd/" + std::to_string(held)).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            const int sourceFd =
                openat(sourceFolder, sourceName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            struct stat opened {};
            mirrors = sourceFd >= 0 && fstat(sourceFd, &opened) == 0 && opened.st_ino == source.st_ino &&
                      opened.st_dev == source.st_dev && SameBytesOf(copy, sourceFd, st.st_size, budget);
            if (copy >= 0)
                close(copy);
            if (sourceFd >= 0)
                close(sourceFd);
        }
    } else {
        const int sourceFd = openat(sourceFolder, sourceName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        checked.name = note.name;
        checked.Note(st);
        mirrors = sourceFd >= 0 &&
                  MirrorsPartOf(held, sourceFd, renamed || note.atItsName ? &budget : nullptr, &checked, 0, true);
        if (sourceFd >= 0)
            close(sourceFd);
    }
    close(sourceFolder);
    return mirrors;
}

// What the open folders `copy` and `target` (-1: none) hold together,
// counted into `entries` and `bytes`: false where an entry other than a
// folder is in both, as no entry that moves is.
bool CountPieces(int copy, int target, unsigned long long& entries, unsigned long long& bytes, int depth = 0) {
    std::vector<std::string> names;
    for (const int fd : {copy, target}) {
        if (fd < 0)
            continue;
        const std::optional<std::vector<std::string>> listed = NamesOf(fd);
        if (!listed)
            return false;
        names.insert(names.end(), listed->begin(), listed->end());
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        struct stat inCopy {};
        struct stat inTarget {};
        const bool a = copy >= 0 && fstatat(copy, name.c_str(), &inCopy, AT_SYMLINK_NOFOLLOW) == 0;
        const bool b = target >= 0 && fstatat(target, name.c_str(), &inTarget, AT_SYMLINK_NOFOLLOW) == 0;
        const struct stat& st = a ? inCopy : inTarget;
        if (!a && !b)
            return false;
        ++entries;
        if (!S_ISDIR(st.st_mode)) {
            if (a && b)
                return false;
            bytes += S_ISREG(st.st_mode) ? static_cast<unsigned long long>(st.st_size) : 0;
            continue;
        }
        if (a && b && !S_ISDIR(inTarget.st_mode))
            return false;
        const int innerCopy = a ? openat(copy, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
        const int innerTarget = b ? openat(target, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
        const bool counted = (!a || innerCopy >= 0) && (!b || innerTarget >= 0) && depth < 256 &&
                             CountPieces(innerCopy, innerTarget, entries, bytes, depth + 1);
        if (innerCopy >= 0)
            close(innerCopy);
        if (innerTarget >= 0)
            close(innerTarget);
        if (!counted)
            return false;
    }
    return true;
}

// The folder the note's run made at the new name for its copy, held (`st`)
// in its open folder `*targetFolder`, while, with the copy `copy`, it holds
// just what the copy held once whole and nothing the source (SourceOfCopy)
// does not: the other piece of that copy. -1 when it is not, or not there. `checked`
// learns what was found so, as it was looked at: all of the piece that may go.
int HoldTargetPiece(const Note& note, int copy, int& targetFolder, EntryStat& st, CopiedEntry& checked) {
    targetFolder = note.placing ? OpenWithoutLinks(note.targetFolder) : -1;
    if (targetFolder < 0)
        return -1;
    const int held = HoldEntryAt(targetFolder, note.targetName.c_str(), st);
    checked.name = note.targetName;
    checked.Note(st);
    bool piece = false;
    if (held >= 0 && S_ISDIR(st.st_mode) && static_cast<unsigned long long>(st.st_dev) == note.device) {
        const int sourceFolder = OpenWithoutLinks(note.sourceFolder);
        bool renamed = false;
        const std::string sourceName = sourceFolder < 0 ? std::string() : SourceOfCopy(note, sourceFolder, renamed);
        const int source = sourceName.empty() ? -1
                                              : openat(sourceFolder, sourceName.c_str(),
                                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        unsigned long long entries = 0, bytes = 0;
        long long budget = kWholeBytesToRead;
        piece = source >= 0 && MirrorsPartOf(held, source, &budget, &checked) &&
                (note.proven || (CountPieces(copy, held, entries, bytes) && entries == note.copiedEntries &&
                                 bytes == note.copiedBytes));
        if (source >= 0)
            close(source);
        if (sourceFolder >= 0)
            close(sourceFolder);
    }
    if (piece)
        return held;
    if (held >= 0)
        close(held);
    return -1;
}

// Removes the partial copy a note names while it is provably that copy,
// through a hold on what was looked at (see RemoveHeldAt), and the folder
// made for it at the new name while that is provably the copy's other piece
// (`notePath`: the note, which learns that before either goes).
void SweepCopy(const Note& note, const std::string& notePath,
               std::unordered_map<unsigned long long, std::optional<long long>>& offsets) {
    const int folderFd = OpenWithoutLinks(note.folder);
    if (folderFd < 0)
        return;
    EntryStat st{};
    const int held = HoldEntryAt(folderFd, note.name.c_str(), st);
    if (held >= 0) {
        CopiedEntry proven;
        if (IsTheCopy(note, folderFd, held, st, offsets, proven)) {
            int targetFolder = -1;
            EntryStat targetSt{};
            CopiedEntry checked;
            const int target =
                note.copied && S_ISDIR(st.st_mode) ? HoldTargetPiece(note, held, targetFolder, targetSt, checked) : -1;
            if (target >= 0) {
                // A sweep killed while it removes them finds them proven.
                if (!note.proven) {
                    const int fd = open(notePath.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
                    if (fd >= 0) {
                        [[maybe_unused]] const ssize_t written = write(fd, "proven\n", 7);
                        close(fd);
                    }
                }
                // Only what was proven, as it was: a file saved there
                // since, or one changed, stays with its folders.
                RemoveHeldAt(targetFolder, note.targetName.c_str(), target, targetSt, nullptr, nullptr, &checked);
                close(target);
            }
            if (targetFolder >= 0)
                close(targetFolder);
            // At its own name, only what was proven, as it was.
            RemoveHeldAt(folderFd, note.name.c_str(), held, st, nullptr, nullptr, note.atItsName ? &proven : nullptr);
        }
        close(held);
    }
    close(folderFd);
}

// The entry `name` that `held` holds (`st`) mirrors the source of the
// note's own copy, held where the note found it once the removal began: a
// folder holds part of it, each file whole with its source's bytes; a file
// has all of its source's bytes. `checked` learns what was found so, as it
// was looked at: all that may go. Proven so by what it holds, it is that
// run's copy.
bool MirrorsNotedSource(const Note& note, const std::string& name, int held, const EntryStat& st,
                        CopiedEntry& checked) {
    checked.name = name;
    checked.Note(st);
    if (!note.hasFrom || (st.st_mode & S_IFMT) != note.from.kind || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
        return false;
    const int sourceFolder = OpenWithoutLinks(note.fromFolder);
    // The source as looked at is the one read: held first, opened through the hold.
    const int fromHeld =
        sourceFolder >= 0 ? openat(sourceFolder, note.fromName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    struct stat from {};
    bool part = fromHeld >= 0 && fstat(fromHeld, &from) == 0 && (from.st_mode & S_IFMT) == note.from.kind &&
                (from.st_ino == note.from.inode || !HasStableInodes(sourceFolder));
    const auto reopened = [](int fd) {
        return open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    };
    if (part) {
        long long budget = kWholeBytesToRead;
        const int source =
            S_ISDIR(st.st_mode) ? openat(fromHeld, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : reopened(fromHeld);
        if (S_ISDIR(st.st_mode)) {
            part = source >= 0 && MirrorsPartOf(held, source, &budget, &checked);
        } else {
            // The very file held, opened again to be read.
            const int copy = reopened(held);
            part = st.st_size == from.st_size && SameBytesOf(copy, source, st.st_size, budget);
            if (copy >= 0)
                close(copy);
        }
        if (source >= 0)
            close(source);
    }
    if (fromHeld >= 0)
        close(fromHeld);
    if (sourceFolder >= 0)
        close(sourceFolder);
    return part;
}

// What a killed removal of a move's own copy left at the copy's own name in
// the open folder `folderFd` (its rename aside went entry by entry, or had
// only claimed the hidden name) goes, through a hold, while it is provably
// part of that copy: of the noted kind, on the noted file system, with the
// time noted (taking entries out of a folder on the stick leaves its time),
// and mirroring part of the source where the note found it, each file whole
// with its source's bytes. Anything else at the name stays, and of that
// entry only what was checked, as it was: a file saved there since stays.
void RemoveRestOfOwnCopy(const Note& note, int folderFd) {
    EntryStat st{};
    const int held = HoldEntryAt(folderFd, note.sourceName.c_str(), st);
    if (held < 0)
        return;
    CopiedEntry checked;
    const bool part = static_cast<unsigned long long>(st.st_dev) == note.device &&
                      (st.st_mode & S_IFMT) == note.source.kind && Ns(st.st_mtim) == note.source.modifiedNs &&
                      (S_ISDIR(st.st_mode) || st.st_size == note.source.size) &&
                      MirrorsNotedSource(note, note.sourceName, held, st, checked);
    if (part)
        RemoveHeldAt(folderFd, note.sourceName.c_str(), held, st, nullptr, nullptr, &checked);
    close(held);
}

// What the entry `st` at a removal's hidden name is to the entry the note
// took there, by identity, as the acts tell entries apart: another entry
// where anything tells them apart (device, kind, an inode number where
// numbers are kept, a birth time or a generation both looks saw), the same
// only where a birth time or a generation both saw says so. Unknown
// otherwise: through FUSE, which shows neither, and where a generation was
// not read, or not noted (a note of an older run keeps none).
enum class Making { Same, Other, Unknown };
Making MakingAsNoted(const EntryStat& st, const Note& note, bool stableInodes) {
    if (static_cast<unsigned long long>(st.st_dev) != note.device || (st.st_mode & S_IFMT) != note.source.kind ||
        (stableInodes && st.st_ino != note.source.inode))
        return Making::Other;
    const bool bornTells = st.bornNs != FileIdentity::kNotSeen && note.bornNs != FileIdentity::kNotSeen;
    const bool generationTells = st.generation >= 0 && note.generation >= 0;
    if ((bornTells && st.bornNs != note.bornNs) || (generationTells && st.generation != note.generation))
        return Making::Other;
    return stableInodes && (bornTells || generationTells) ? Making::Same : Making::Unknown;
}

// A move's own copy that a killed removal left under its hidden name goes,
// through a hold, while it is provably that copy: by its identity where the
// disk keeps one that tells, else by what it holds (MirrorsNotedSource).
// What is provably another entry stays as it is. What nothing proves the
// copy goes back to the copy's name, or beside it, and the log says where:
// the sweep never removes what it cannot prove the run's.
void SweepOwnCopyAside(const Note& note, int folderFd, bool stableInodes) {
    EntryStat st{};
    const int held = HoldEntryAt(folderFd, note.name.c_str(), st);
    if (held < 0)
        return;
    const Making making = MakingAsNoted(st, note, stableInodes);
    CopiedEntry checked;
    if (making == Making::Same) {
        RemoveHeldAt(folderFd, note.name.c_str(), held, st);
    } else if (making == Making::Unknown && MirrorsNotedSource(note, note.name, held, st, checked)) {
        RemoveHeldAt(folderFd, note.name.c_str(), held, st, nullptr, nullptr, &checked);
    } else if (making == Making::Unknown) {
        const std::string hidden = Joined(note.folder, note.name);
        const std::string what = ", which a killed move was removing as its own copy";
        std::string said = "the start left " + hidden + what;
        // The copy's own hidden name (it had not taken its name yet) is no
        // name to go back to: a sweep of copies takes what it finds there.
        std::string placed;
        if (!std::string_view(note.sourceName).starts_with(kTempPrefix) &&
            PutBackAt(folderFd, note.name.c_str(), note.sourceName, S_ISDIR(st.st_mode), placed) == 0)
            said = "the start put " + hidden + what + ", back at " + Joined(note.folder, placed);
        LogWarning("rg.base", said + ": nothing proves it that copy");
    }
    close(held);
}

// What a removal for good left under its hidden name goes back to its own
// name, or a free numbered one beside it, while nothing tells it from the
// entry that run took there: as a killed rm -r leaves the rest at their
// names. A move's own copy goes instead (SweepOwnCopyAside).
void PutBackRemoved(const Note& note) {
    if (!note.hasSource || note.sourceFolder != note.folder ||
        !std::string_view(note.name).starts_with(std::string(kTempPrefix) + std::string(kRemoveTempKind)))
        return;
    const int folderFd = OpenWithoutLinks(note.folder);
    if (folderFd < 0)
        return;
    const bool stableInodes = HasStableInodes(folderFd);
    EntryStat st{};
    if (note.ownCopy) {
        SweepOwnCopyAside(note, folderFd, stableInodes);
    } else if (LookAt(folderFd, note.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               MakingAsNoted(st, note, stableInodes) != Making::Other) {
        // A folder a FAT stick would not rename went aside entry by entry:
        // a run killed meanwhile left it in two pieces. What had gone goes
        // back into the folder still at its name, while that is the one
        // noted; anything else found there is another's, and what stays
        // goes beside it.
        const int source = S_ISDIR(st.st_mode) ? openat(folderFd, note.sourceName.c_str(),
                                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                               : -1;
        struct stat at {};
        const int merged = source >= 0 && fstat(source, &at) == 0 && IsAsSeen(at, note.device, note.source, folderFd)
                               ? PutBackInto(folderFd, note.name.c_str(), source)
                               : -1;
        if (source >= 0)
            close(source);
        std::string placed;
        if (merged != 0)
            PutBackAt(folderFd, note.name.c_str(), note.sourceName, S_ISDIR(st.st_mode), placed);
    }
    if (note.ownCopy && note.hasFrom)
        RemoveRestOfOwnCopy(note, folderFd);
    close(folderFd);
}

// A copy killed while it was written into its claim: the file at the noted
// name goes while it holds only the first bytes of the source, which is
// still where it was, as it was; a file the user wrote to or put there
// since holds other bytes, or more, and stays. Killed before the claim was
// known made, the name may hold the user's own file that refused it: only
// an empty file made then goes. However large, the file is read whole: what
// stays would be a truncated copy under the user's name.
void SweepWrittenClaim(const Note& note, std::unordered_map<unsigned long long, std::optional<long long>>& offsets) {
    if (!note.hasSource)
        return;
    const int folderFd = OpenWithoutLinks(note.folder);
    if (folderFd < 0)
        return;
    const int sourceFolder = OpenWithoutLinks(note.sourceFolder);
    EntryStat st{};
    struct stat source {};
    // Renamed away by another program meanwhile, it is looked for in its folder.
    bool renamed = false;
    const std::string sourceName = sourceFolder < 0 ? std::string() : SourceOfCopy(note, sourceFolder, renamed);
    const int in = sourceName.empty() ? -1
                                      : openat(sourceFolder, sourceName.c_str(),
                                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int out = openat(folderFd, note.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    long long budget = std::numeric_limits<long long>::max();
    const bool ours = in >= 0 && out >= 0 && fstat(in, &source) == 0 && S_ISREG(source.st_mode) &&
                      IsAsSeen(source, note.sourceDevice, note.source, sourceFolder) && LookAtFd(out, &st) == 0 &&
                      S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_dev) == note.device &&
                      st.st_size <= source.st_size &&
                      (note.made || (st.st_size == 0 && MadeWhenNoted(note, folderFd, st, offsets))) &&
                      SameBytesOf(out, in, st.st_size, budget);
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
    if (sourceFolder >= 0)
        close(sourceFolder);
    // Taken aside and checked on what was taken before it goes.
    if (ours)
        RemoveListedAt(folderFd, note.name, IdentityOf(st));
    close(folderFd);
}

// Below the open folder `fd` (on `device`), each folder that holds a
// hidden copy's name of `prefix` (the run's) is swept of the dead copies'
// own (RemoveDeadCopiesIn). No link is followed, no mount entered.
void SweepDeadCopiesBelow(int fd, dev_t device, const std::string& prefix, int depth = 0) {
    const int listFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        return;
    }
    bool holds = false;
    std::vector<std::string> folders;
    while (const dirent* de = readdir(dir)) {
        const std::string_view n = de->d_name;
        if (n == "." || n == "..")
            continue;
        holds = holds || (n.starts_with(prefix) && n.ends_with(".tmp"));
        if (de->d_type == DT_DIR || de->d_type == DT_UNKNOWN)
            folders.emplace_back(n);
    }
    closedir(dir);
    if (holds)
        RemoveDeadCopiesIn(fd);
    for (const std::string& name : folders) {
        const int inner = depth < 256 ? openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
        struct stat st {};
        if (inner >= 0 && fstat(inner, &st) == 0 && st.st_dev == device)
            SweepDeadCopiesBelow(inner, device, prefix, depth + 1);
        if (inner >= 0)
            close(inner);
    }
}

// What a killed copy of a folder left of its hidden files inside it (see CopyTreeNote).
void SweepCopiedTree(const Note& note) {
    const int folderFd = OpenWithoutLinks(note.folder);
    if (folderFd < 0)
        return;
    const int top = openat(folderFd, note.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (top >= 0 && fstat(top, &st) == 0 && static_cast<unsigned long long>(st.st_dev) == note.device &&
        (st.st_ino == note.treeInode || !HasStableInodes(top))) {
        const std::string prefix =
            std::string(kTempPrefix) + std::string(kCopyTempKind) + std::to_string(note.pid) + "-";
        SweepDeadCopiesBelow(top, st.st_dev, prefix);
    }
    if (top >= 0)
        close(top);
    close(folderFd);
}

// In the open folders `source` (a moved folder as its removal left it) and
// `copy` (its copy, at the same place below both), the files a killed
// removal took aside under its hidden names (`prefix`: the run's) go where
// the copy holds a file of the same bytes under a name the source no longer
// has. Then the same in each folder both hold. Nothing is followed, no
// mount entered.
void SweepMovedAside(int source, int copy, const std::string& prefix, long long& budget, int depth = 0) {
    struct stat sourceSt {};
    struct stat copySt {};
    if (fstat(source, &sourceSt) != 0 || fstat(copy, &copySt) != 0)
        return;
    const std::vector<std::string> here = NamesOf(source).value_or(std::vector<std::string>{});
    std::vector<std::string> there = NamesOf(copy).value_or(std::vector<std::string>{});
    std::sort(there.begin(), there.end());
    std::vector<std::string> sorted = here;
    std::sort(sorted.begin(), sorted.end());
    // The copy's files whose names went from the source.
    std::vector<std::string> gone;
    std::set_difference(there.begin(), there.end(), sorted.begin(), sorted.end(), std::back_inserter(gone));
    for (const std::string& name : here) {
        EntryStat st{};
        if (LookAt(source, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != sourceSt.st_dev)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth >= 256 || !std::binary_search(there.begin(), there.end(), name))
                continue;
            const int inner = openat(source, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int innerCopy = openat(copy, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat a {};
            struct stat b {};
            if (inner >= 0 && innerCopy >= 0 && fstat(inner, &a) == 0 && fstat(innerCopy, &b) == 0 &&
                a.st_ino == st.st_ino && a.st_dev == st.st_dev && b.st_dev == copySt.st_dev)
                SweepMovedAside(inner, innerCopy, prefix, budget, depth + 1);
            if (inner >= 0)
                close(inner);
            if (innerCopy >= 0)
                close(innerCopy);
            continue;
        }
        if (!S_ISREG(st.st_mode) || !name.starts_with(prefix) || !name.ends_with(".tmp"))
            continue;
        const int hidden = openat(source, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat opened {};
        bool copied = false;
        if (hidden >= 0 && fstat(hidden, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev) {
            for (const std::string& other : gone) {
                const int fd = openat(copy, other.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
                struct stat made {};
                copied = fd >= 0 && fstat(fd, &made) == 0 && S_ISREG(made.st_mode) && made.st_dev == copySt.st_dev &&
                         made.st_size == st.st_size && SameBytesOf(hidden, fd, st.st_size, budget);
                if (fd >= 0)
                    close(fd);
                if (copied)
                    break;
            }
        }
        if (hidden >= 0)
            close(hidden);
        // Only while it is still what was read: taken aside and checked on what was taken.
        if (copied)
            RemoveListedAt(source, name, IdentityOf(st));
    }
}

// What a killed move left of its folder's files under hidden names in the
// source (see MovedTreeNote).
void SweepMovedTree(const Note& note) {
    const int sourceFolder = OpenWithoutLinks(note.folder);
    const int targetFolder = note.placing ? OpenWithoutLinks(note.targetFolder) : -1;
    const int source = sourceFolder < 0
                           ? -1
                           : openat(sourceFolder, note.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int copy = targetFolder < 0 ? -1
                                      : openat(targetFolder, note.targetName.c_str(),
                                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat a {};
    struct stat b {};
    if (source >= 0 && copy >= 0 && fstat(source, &a) == 0 && fstat(copy, &b) == 0 &&
        static_cast<unsigned long long>(a.st_dev) == note.device && a.st_ino == note.movedInode &&
        HasStableInodes(source) && static_cast<unsigned long long>(b.st_dev) == note.copyDevice &&
        (b.st_ino == note.copyInode || !HasStableInodes(copy))) {
        long long budget = kWholeBytesToRead;
        SweepMovedAside(source, copy,
                        std::string(kTempPrefix) + std::string(kRemoveTempKind) + std::to_string(note.pid) + "-",
                        budget);
    }
    for (const int fd : {source, copy, sourceFolder, targetFolder}) {
        if (fd >= 0)
            close(fd);
    }
}

void SweepNote(const Note& note, const std::string& notePath,
               std::unordered_map<unsigned long long, std::optional<long long>>& offsets) {
    if (note.moved) {
        SweepMovedTree(note);
        return;
    }
    if (note.tree) {
        SweepCopiedTree(note);
        return;
    }
    if (note.copy) {
        SweepCopy(note, notePath, offsets);
        return;
    }
    if (note.removal) {
        PutBackRemoved(note);
        return;
    }
    if (note.into) {
        SweepWrittenClaim(note, offsets);
        return;
    }
    const int folderFd = OpenWithoutLinks(note.folder);
    if (folderFd < 0)
        return;
    EntryStat st{};
    if (LookAt(folderFd, note.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
        static_cast<unsigned long long>(st.st_dev) == note.device && IsTheClaim(note, folderFd, st, offsets)) {
        // Taken aside and checked on what was taken before it goes: what
        // another put at the name meanwhile stays.
        RemoveListedAt(folderFd, note.name, IdentityOf(st));
    }
    close(folderFd);
}

// The run a note's name says wrote it: "<pid>-<start>-<count>.note".
bool RunOfName(std::string_view name, long long& pid, long long& start) {
    const std::string prefix = std::string(kTempPrefix) + std::string(kNoteKind);
    if (!name.starts_with(prefix) || !name.ends_with(kNoteEnd))
        return false;
    name = name.substr(prefix.size(), name.size() - prefix.size() - kNoteEnd.size());
    const std::size_t first = name.find('-');
    const std::size_t second = first == std::string_view::npos ? first : name.find('-', first + 1);
    unsigned count = 0;
    return second != std::string_view::npos && NumberFrom(name.substr(0, first), pid) && pid > 0 &&
           NumberFrom(name.substr(first + 1, second - first - 1), start) && NumberFrom(name.substr(second + 1), count);
}

} // namespace

bool rg_fs_detail::HoldsOnlyCopiesOf(int dirFd, const char* name, int source) {
    const int copy = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (copy < 0)
        return false;
    long long budget = std::numeric_limits<long long>::max();
    const bool only = MirrorsPartOf(copy, source, &budget, nullptr, 0, true);
    close(copy);
    return only;
}

bool rg_fs_detail::SameBytesOf(int a, int b, off_t size, long long& budget) {
    budget -= size;
    bool same = budget >= 0 && a >= 0 && b >= 0;
    std::vector<char> left(1 << 16), right(1 << 16);
    for (off_t at = 0; same && at < size;) {
        const ssize_t got = pread(a, left.data(), left.size(), at);
        same = got > 0 && pread(b, right.data(), static_cast<std::size_t>(got), at) == got &&
               std::memcmp(left.data(), right.data(), static_cast<std::size_t>(got)) == 0;
        at += got > 0 ? got : 0;
    }
    return same;
}

void SetClaimStepsForTests(std::function<void(ClaimStep step, const CWString& target)> hook) {
    g_hasStepHook.store(static_cast<bool>(hook));
    StepHook() = std::move(hook);
}

void SweepNameClaimsOfEndedRuns() {
    // One sweep at a time; the removals of a sweep claim names themselves.
    const std::unique_lock hold(g_sweeping, std::try_to_lock);
    if (!hold.owns_lock())
        return;
    g_sweptIn.store(getpid());
    const std::string folder = PathToNative(GetUserFolderPath().View());
    const int dirFd = folder.empty() ? -1 : open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = dirFd < 0 ? nullptr : fdopendir(dirFd);
    if (!dir) {
        if (dirFd >= 0)
            close(dirFd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* de = readdir(dir)) {
        long long pid = 0, start = 0;
        if (RunOfName(de->d_name, pid, start))
            names.emplace_back(de->d_name);
    }
    std::unordered_map<unsigned long long, std::optional<long long>> offsets;
    // Claims first: the placeholder a killed run left at a name is gone
    // before a removal's entry goes back to that name. Partial copies last: a
    // claim a run left inside a copy's new folder is gone by then, and tells
    // nothing of what the copy held.
    const auto passOf = [](const Note& note) {
        return note.copy || note.tree || note.moved ? 2 : note.removal ? 1 : 0;
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::string& name : names) {
            long long pid = 0, start = 0;
            RunOfName(name, pid, start);
            const int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat st {};
            std::string text;
            const bool read =
                fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && ReadSmall(fd, text, 65536);
            close(fd);
            if (!read)
                continue;
            Note note;
            const bool parsed = ParseNote(text, note) && note.pid == pid && note.start == start;
            // Another machine's, or a run that still goes: not this sweep's.
            if (parsed && note.host != HostName())
                continue;
            if ((!parsed || note.boot == BootId()) && RunGoesOn(static_cast<pid_t>(pid), start))
                continue;
            if (parsed && passOf(note) != pass)
                continue;
            if (parsed)
                SweepNote(note, Joined(folder, name), offsets);
            unlinkat(dirfd(dir), name.c_str(), 0);
        }
    }
    closedir(dir);
}

rg_fs_detail::NameClaimNote::NameClaimNote(int fromDir, const char* from, const struct stat& source, int toDir,
                                           const char* to) {
    if (g_sweptIn.load() != getpid())
        SweepNameClaimsOfEndedRuns();
    std::string folder, name, sourceFolder, sourceName;
    if (!WhereIs(toDir, to, folder, name))
        return;
    m_target = Joined(folder, name);
    if (WhereIs(fromDir, from, sourceFolder, sourceName)) {
        const std::string text = NoteOpening(source.st_dev, folder, name) + "source " + Hex(sourceFolder) + " " +
                                 Hex(sourceName) + " " + SeenText(source) + "\n";
        m_fd = NewNote(text, m_note);
    }
    TakeStep(ClaimStep::Noted, m_target);
}

rg_fs_detail::NameClaimNote::NameClaimNote(int in, const struct stat& source, int toDir, const char* to) {
    if (g_sweptIn.load() != getpid())
        SweepNameClaimsOfEndedRuns();
    std::string folder, name, sourceFolder, sourceName;
    struct stat target {};
    if (fstat(toDir, &target) != 0 || !WhereIs(toDir, to, folder, name))
        return;
    m_target = Joined(folder, name);
    if (WhereIsOpen(in, sourceFolder, sourceName)) {
        const std::string text = NoteOpening(target.st_dev, folder, name) + "source " + Hex(sourceFolder) + " " +
                                 Hex(sourceName) + " " + SeenText(source) + "\ninto " +
                                 std::to_string(static_cast<unsigned long long>(source.st_dev)) + "\n";
        m_fd = NewNote(text, m_note);
    }
    TakeStep(ClaimStep::Noted, m_target);
}

rg_fs_detail::NameClaimNote::~NameClaimNote() {
    if (m_fd >= 0)
        DropNote(m_fd, m_note);
}

void rg_fs_detail::NameClaimNote::Made(const struct stat& claim) {
    TakeStep(ClaimStep::Made, m_target);
    // A line a failed write cut short is no line: the note stays as it was.
    const std::string line = "made " + SeenText(claim) + "\n";
    [[maybe_unused]] const ssize_t written = m_fd >= 0 ? write(m_fd, line.data(), line.size()) : 0;
    TakeStep(ClaimStep::Identified, m_target);
}

void rg_fs_detail::NameClaimNote::RenamedOver() {
    TakeStep(ClaimStep::RenamedOver, m_target);
}

void rg_fs_detail::NameClaimNote::Keep() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

int rg_fs_detail::ClaimAsMade(int toDir, const char* to, const struct stat& made) {
    EntryStat now{};
    if (LookAt(toDir, to, &now, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC) != 0)
        return errno == ENOENT ? EEXIST : errno; // taken away by another's hand: not ours to rename onto
    return now.st_dev == made.st_dev && now.st_ino == made.st_ino &&
                   (now.st_mode & S_IFMT) == (made.st_mode & S_IFMT) && now.st_size == made.st_size
               ? 0
               : EEXIST;
}

rg_fs_detail::PartialCopyNote::PartialCopyNote(int fromDir, const char* from, const struct stat& source, int toDir,
                                               const char* temp, bool atItsName) {
    std::string folder, name, sourceFolder, sourceName;
    struct stat target {};
    if (fstat(toDir, &target) != 0 || !WhereIs(toDir, temp, folder, name) ||
        !WhereIs(fromDir, from, sourceFolder, sourceName))
        return;
    const std::string text = NoteOpening(target.st_dev, folder, name) + "source " + Hex(sourceFolder) + " " +
                             Hex(sourceName) + " " + SeenText(source) + "\ncopy\n" + (atItsName ? "named\n" : "");
    m_fd = NewNote(text, m_note);
    if (m_fd < 0)
        return;
    m_temp = name;
    m_outer = t_copyNote;
    t_copyNote = this;
}

rg_fs_detail::PartialCopyNote::~PartialCopyNote() {
    if (m_fd < 0)
        return;
    DropNote(m_fd, m_note);
    t_copyNote = m_outer;
}

void rg_fs_detail::PartialCopyNote::Copied(const CopiedEntry& taken) {
    unsigned long long entries = 0, bytes = 0;
    const std::function<void(const CopiedEntry&)> count = [&](const CopiedEntry& entry) {
        for (const CopiedEntry& inside : entry.inside) {
            if (inside.leftOut)
                continue;
            ++entries;
            bytes += S_ISREG(inside.mode) ? static_cast<unsigned long long>(inside.size) : 0;
            count(inside);
        }
    };
    count(taken);
    if (S_ISREG(taken.mode))
        bytes = static_cast<unsigned long long>(taken.size);
    const std::string line = "copied " + std::to_string(entries) + " " + std::to_string(bytes) + "\n";
    [[maybe_unused]] const ssize_t written = m_fd >= 0 ? write(m_fd, line.data(), line.size()) : 0;
}

void rg_fs_detail::CopyTakesItsNameIn(const char* from, int toDir, const char* to) {
    PartialCopyNote* note = t_copyNote;
    std::string folder, name;
    if (!note || note->m_temp != from || !WhereIs(toDir, to, folder, name))
        return;
    const std::string line = "target " + Hex(folder) + " " + Hex(name) + "\n";
    [[maybe_unused]] const ssize_t written = write(note->m_fd, line.data(), line.size());
}

rg_fs_detail::MovedTreeNote::MovedTreeNote(int fromDir, const char* from, const struct stat& source, int toDir,
                                           const char* to, const struct stat& copy) {
    std::string folder, name, targetFolder, targetName;
    if (!WhereIs(fromDir, from, folder, name) || !WhereIs(toDir, to, targetFolder, targetName))
        return;
    m_fd = NewNote(NoteOpening(source.st_dev, folder, name) + "moved " +
                       std::to_string(static_cast<unsigned long long>(source.st_ino)) + " " +
                       std::to_string(static_cast<unsigned long long>(copy.st_dev)) + " " +
                       std::to_string(static_cast<unsigned long long>(copy.st_ino)) + "\ntarget " + Hex(targetFolder) +
                       " " + Hex(targetName) + "\n",
                   m_note);
}

rg_fs_detail::MovedTreeNote::~MovedTreeNote() {
    if (m_fd >= 0)
        DropNote(m_fd, m_note);
}

rg_fs_detail::CopyTreeNote::CopyTreeNote(int toDir, const char* to, const struct stat& made) {
    std::string folder, name;
    if (!WhereIs(toDir, to, folder, name))
        return;
    m_fd = NewNote(NoteOpening(made.st_dev, folder, name) + "tree " +
                       std::to_string(static_cast<unsigned long long>(made.st_ino)) + "\n",
                   m_note);
}

rg_fs_detail::CopyTreeNote::~CopyTreeNote() {
    if (m_fd >= 0)
        DropNote(m_fd, m_note);
}

rg_fs_detail::RemovalNote::RemovalNote(int dirFd, const std::string& name, const EntryStat& entry,
                                       const std::string& hidden) {
    std::string folder, leaf;
    if (!WhereIs(dirFd, hidden.c_str(), folder, leaf) || name.find('/') != std::string::npos)
        return;
    const std::string text = NoteOpening(entry.st_dev, folder, leaf) + "source " + Hex(folder) + " " + Hex(name) + " " +
                             SeenText(entry) + "\nremove " + std::to_string(entry.bornNs) +
                             (t_ownCopy ? " copy " : " entry ") + GenerationText(entry.generation) + "\n" +
                             (t_ownCopy ? t_ownCopy->m_from : std::string());
    m_fd = NewNote(text, m_note);
}

rg_fs_detail::RemovalNote::~RemovalNote() {
    if (m_fd >= 0)
        DropNote(m_fd, m_note);
}

rg_fs_detail::RemovingOwnCopy::RemovingOwnCopy(int source) : m_outer(t_ownCopy) {
    t_ownCopy = this;
    // Where the source is now, as the kernel holds it: renamed away
    // meanwhile, it is there, not at its old name.
    std::string folder, name;
    struct stat st {};
    if (WhereIsOpen(source, folder, name) && fstat(source, &st) == 0)
        m_from = "from " + Hex(folder) + " " + Hex(name) + " " + SeenText(st) + "\n";
}

rg_fs_detail::RemovingOwnCopy::~RemovingOwnCopy() {
    t_ownCopy = m_outer;
}
