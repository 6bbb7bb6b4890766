#pragma once
// Files and folders on CWString paths ("/" separators). Names are converted
// with the file-name codec, so every name on disk can be listed, moved and
// restored byte for byte. Nothing here follows a symbolic link into a folder
// while walking, and no move ever replaces an existing name.
//
// A folder's entries are listed in the order NTFS, the file system the
// program was designed on, gives them: names compared code unit by code unit
// after upper-casing each UTF-16 code unit by its simple uppercase mapping
// (NTFS's upcase table; surrogates, also the escaped bytes of names that are
// not UTF-8, compare as themselves). So "a10.txt" comes before "a2.txt", "_x"
// after letters, Chinese after ASCII. Names that differ only in case, which
// NTFS would not hold side by side, follow their code units ("A" before
// "a"). readdir's own order (hash order on ext4, reverse creation on tmpfs)
// is never shown.

#include "base/CWString.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Why an operation failed. `errorNumber` keeps the errno behind it (0 when
// the check was our own, such as an invalid name).
enum class FileStatus {
    Ok,
    NotFound,      // the source, or a folder on the way, does not exist
    AlreadyExists, // the target name is taken
    InvalidName,   // empty, ".", "..", holds "/" or NUL, or longer than 255 bytes
    SameFile,      // source and target are the same file
    AccessDenied,
    IsAFolder,          // a file was expected
    NotAFolder,         // a folder was expected
    NoSpace,            // disk full or file size limit
    SourceKept,         // a move across file systems copied everything but could not remove the source
    PartlyCopied,       // a folder copy failed part way (errorNumber says why); it holds only whole files
    IntoItself,         // a folder copied or moved into itself or one of its own sub-folders
    SourceInsideTarget, // the folder to be replaced holds the source
    NoTrash,            // no trash may take files from there (a folder that holds its trash included)
    TargetNotTrashed,   // the file to be replaced could not go to the trash (errorNumber says why); nothing changed
    NotAFile,           // a pipe, socket or device where a file's content was wanted
    Failed,             // anything else; see errorNumber
    NameChanged,        // the name no longer holds what it held when it was looked up; with an errorNumber,
                        // what was put there was moved by the act and could not go back (it stays moved)
    ChangedWhileRead,   // the file changed under every read of its content, or while a move copied it
    FolderChanged,      // the folder's path no longer comes to the folder that was listed there
    // A taken name's automatic " (k)" name would be longer than 255 bytes.
    NumberedNameTooLong,
    // What is left of an entry could not go back to its name nor to a
    // numbered one beside it: it stays under the hidden name `path` says
    // (errorNumber says why).
    KeptHidden,
    // Written, and the name reads back otherwise: the disk kept other bytes
    // (a FAT stick's daemon). The file the name held before is replaced;
    // `path` names it (errorNumber EIO).
    NotKept,
};

struct FileResult {
    FileStatus status = FileStatus::Ok;
    int errorNumber = 0;
    // The path the failure is about where it is not the entry the act was
    // given: where what a move could not remove stays, beside its own name
    // that was taken meanwhile (SourceKept), or an entry inside a folder
    // that went while the folder was copied; with StillOpenElsewhere, the
    // file held; a save NotKept, its file. Empty otherwise.
    CWString path;

    FileResult(FileStatus status = FileStatus::Ok, int errorNumber = 0) noexcept
        : status(status), errorNumber(errorNumber) {}

    bool Ok() const noexcept { return status == FileStatus::Ok; }
    // Done, but a file the act removed is still open in another program: a
    // FUSE disk keeps it, unlinked, under a hidden name of its own
    // (".fuse_hidden…") until it is closed, so the folders that hold it
    // stay, also after that. `path` names that file as it was.
    bool StillOpenElsewhere() const noexcept { return status == FileStatus::Ok && errorNumber == EBUSY; }
    explicit operator bool() const noexcept { return Ok(); }
    static FileResult FromErrno(int error) noexcept;
};

// Why a file act failed, in the user's words ("同名的文件或文件夹已存在", ...): the
// system's error number first where it says more than the status, and a
// plain reason for each number a file act meets. A result StillOpenElsewhere
// says it is done, and what stays for the file still held.
CWString FileFailureReason(const FileResult& result);

// Attribute bits; the values follow the Windows ones the program was built on.
constexpr std::uint32_t kAttrReadOnly = 0x1;            // the owner may not write (mode lacks S_IWUSR)
constexpr std::uint32_t kAttrHidden = 0x2;              // the name starts with "."
constexpr std::uint32_t kAttrFolder = 0x10;             // a real folder, never a link to one
constexpr std::uint32_t kAttrNormal = 0x80;             // a file without other attributes
constexpr std::uint32_t kAttrSymlink = 0x400;           // a symbolic link (reported, never followed)
constexpr std::uint32_t kAttrLinkToFolder = 0x10000000; // with kAttrSymlink: its target is a folder
constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFF;

// A file time as the file system keeps it (UTC); unknown until set.
struct FileTimeStamp {
    static constexpr std::int64_t kUnknown = INT64_MIN;

    std::int64_t seconds = kUnknown;
    std::int32_t nanoseconds = 0;

    bool IsKnown() const noexcept { return seconds != kUnknown; }
    // Local OLE date; kMissingFileTime when unknown.
    double ToOleDate() const;
};

// File times as local OLE dates; kMissingFileTime where unknown.
struct FileTimes {
    double creation; // birth time where the file system keeps it, else the change time
    double write;
    double access;
};

// --- Queries. Paths that are symbolic links: PathExists and GetPathAttributes
// look at the link itself; PathIsFolder, GetPathSize and GetPathTimes at its target.

// The name exists (a dangling symbolic link counts).
bool PathExists(const CWString& path);
// The path exists and is a folder, or a link to one.
bool PathIsFolder(const CWString& path);
// kAttr* bits, kInvalidAttributes when the path does not exist.
std::uint32_t GetPathAttributes(const CWString& path);
// Size in bytes; -1 when the path does not exist.
std::int64_t GetPathSize(const CWString& path);
// False and every time kMissingFileTime when the path does not exist.
bool GetPathTimes(const CWString& path, FileTimes& times);
// Both paths name the same file (same device and inode, links followed).
bool IsSameFile(const CWString& a, const CWString& b);

// Device and inode of a file system object: what tells a folder met again
// through a bind mount from a new one.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // What the look that gave the identity saw of the entry, for the file
    // systems that number their entries anew (a FAT stick through FUSE):
    // there these tell one entry from another where the inode cannot. The
    // kind is the file-type bits of the mode (0: not seen); size and time
    // are a non-folder's (kNotSeen: not seen). Not part of the comparison.
    static constexpr std::int64_t kNotSeen = INT64_MIN;
    std::uint32_t kind = 0;
    std::int64_t size = kNotSeen;
    std::int64_t modifiedNs = kNotSeen;
    // When the entry was made (ns since the epoch; kNotSeen where the file
    // system keeps no birth time, as FUSE mounts here): an inode number
    // freed is given to the next entry made (ext4), and this tells the two
    // apart. Compared where both sides saw it.
    std::int64_t bornNs = kNotSeen;
    // Where the disk keeps no birth time (ext4 made with small inodes), the
    // generation it draws for each inode made does that in its place: read
    // from the file handle of a folder or a file, or where no handle is
    // given, from the entry opened for reading (kNotSeen elsewhere, and
    // wherever there is a birth time). Compared so too.
    std::int64_t generation = kNotSeen;
    // A generation that could not be read where the disk keeps one (an
    // entry the user may not read whose handle tells none): never the same
    // as one that was read.
    static constexpr std::int64_t kUnreadable = INT64_MIN + 1;
    // Any other generation that could not be read where the disk keeps one,
    // or may (the entry gone from its name between the look and its hold,
    // no descriptor left): each such look gets a value of its own, below 0,
    // which only copies of that look share. It is never the same as another
    // look's, read or not: "not seen" there is unknown, not "any".
    static std::int64_t UnknownGeneration() noexcept;
    static constexpr bool IsUnknownGeneration(std::int64_t generation) noexcept {
        return generation < 0 && generation != kNotSeen && generation != kUnreadable;
    }
    static constexpr bool SameBirth(std::int64_t a, std::int64_t b) noexcept {
        return a == kNotSeen || b == kNotSeen || a == b;
    }
    static constexpr bool SameGeneration(std::int64_t a, std::int64_t b) noexcept {
        return a == b || (!IsUnknownGeneration(a) && !IsUnknownGeneration(b) && (a == kNotSeen || b == kNotSeen));
    }
    // Two looks of one device and number (of any kind that keeps bornNs and
    // generation) may be of one entry, as far as either tells.
    template <class A, class B> static constexpr bool SameMaking(const A& a, const B& b) noexcept {
        return SameBirth(a.bornNs, b.bornNs) && SameGeneration(a.generation, b.generation);
    }
    friend bool operator==(const FileIdentity& a, const FileIdentity& b) noexcept {
        return a.device == b.device && a.inode == b.inode && SameMaking(a, b);
    }
};
// False when the path does not exist (links followed).
bool GetFileIdentity(const CWString& path, FileIdentity& identity);
// The same for the entry itself: a link's own identity, never its target's.
bool GetEntryIdentity(const CWString& path, FileIdentity& identity);

// --- Folder listing (one level).

// "|"-separated wildcard patterns matched the way the Windows search did:
// "*" any run, "?" one code unit, ASCII letters without regard to case; each
// pattern is trimmed of blanks and empty ones are dropped; a pattern ending
// in ".*" also matches names without that dot ("*.*" matches every name, and
// "readme.*" matches "readme"). An empty list matches nothing.
class NamePatternList {
public:
    NamePatternList() = default;
    explicit NamePatternList(std::u16string_view patterns);

    bool Matches(std::u16string_view name) const;
    bool IsEmpty() const noexcept { return m_patterns.empty(); }
    bool MatchesEverything() const noexcept { return m_matchesEverything; }

private:
    std::vector<std::u16string> m_patterns;
    bool m_matchesEverything = false;
};

struct FolderEntry {
    CWString name; // bare name
    std::uint32_t attributes = 0;
    std::int64_t size = 0; // of the entry itself (a link's own size)
    FileTimeStamp creationTime;
    FileTimeStamp writeTime;
    FileTimeStamp accessTime;
    // The entry's own identity (a link itself, never what it names), where
    // the listing looked at the entry (details or identities); zeros elsewhere.
    FileIdentity identity;

    bool IsFolder() const noexcept { return (attributes & kAttrFolder) != 0; }
    bool IsSymlink() const noexcept { return (attributes & kAttrSymlink) != 0; }
};

enum class ListKind {
    All,
    FilesOnly,   // everything that is not a real folder (links to folders included)
    FoldersOnly, // real folders only
};

struct ListOptions {
    ListKind kind = ListKind::All;
    // Size, times, read-only and link-target flags; without them only the name,
    // folder, link and hidden bits are filled (no stat call per entry).
    bool details = true;
    // Each entry's own identity, also without details (then one stat call
    // per entry): what a later act on an entry checks is still at its name.
    bool identities = false;
    // Called after every `progressEvery` appended entries (long listings keep the UI alive).
    std::function<void()> progress;
    int progressEvery = 5000;
    // When given, receives the identity of the folder the entries were read
    // from: what a later act on them checks the path still comes to.
    FileIdentity* identity = nullptr;
};

// Appends the entries of `folder` whose names match `patterns` to `entries`,
// in listing order (see the top; "." and ".." never). Entries that vanish
// while listing are skipped. When the folder cannot be read, `entries` is
// left as it was.
FileResult ListFolderEntries(const CWString& folder, const NamePatternList& patterns, std::vector<FolderEntry>& entries,
                             const ListOptions& options = {});
FileResult ListFolderEntries(const CWString& folder, std::u16string_view patterns, std::vector<FolderEntry>& entries,
                             const ListOptions& options = {});

// Negative, zero or positive as `a` is listed before, as or after `b`
// (zero only for the same name).
int CompareListedNames(std::u16string_view a, std::u16string_view b) noexcept;
// The code unit a listing compares in place of `c`: its simple uppercase.
char16_t ListingUpcase(char16_t c) noexcept;

// Benchmark seam: false leaves listings in readdir's order, so the cost of
// the order can be measured beside the same read without it.
void SetListingOrderForTests(bool nameOrder);

// --- Changes.

// Creates the folder and every missing parent; Ok when it already is a folder.
FileResult CreateFolderWithParents(const CWString& path);
// Creates one new folder in an existing one; AlreadyExists when anything
// stands at `path` already, so the folder is surely the caller's own.
FileResult CreateNewFolder(const CWString& path);
// Listeners hear, on the thread that acted, of each folder that gained a
// sub-folder through the program (one made, or a folder copied or moved in;
// for a move, also the folder it left): its path, without a trailing "/".
// Views of the folder tree list that folder again. The id is for removal.
int AddSubfoldersChangedListener(std::function<void(const CWString& folder)> listener);
void RemoveSubfoldersChangedListener(int id);
// Removes a file or a symbolic link (never its target); a folder is refused.
FileResult RemoveFile(const CWString& path);
// Removes a folder with everything in it. Links inside are removed as links,
// never followed; a path that is itself a link loses only the link. Never
// crosses into another file system or mount: a mount point inside is left
// with everything in it and counted in `mountsLeft` (the result then fails).
// Goes on past entries it cannot remove and reports the first failure.
FileResult RemoveFolderTree(const CWString& path, int* mountsLeft = nullptr);

// A name for a new entry: not empty, not "." or "..", without "/" or a
// control character (U+0000-U+001F, U+007F), at most 255 bytes on disk. Every
// name the program makes passes here; names already on disk are never held
// to it.
bool IsValidNewName(std::u16string_view name);
// The name holds a character U+0000-U+001F or U+007F.
bool HoldsControlCharacter(std::u16string_view name) noexcept;

// Moves a file or folder to `to`, never replacing anything there. Within one
// file system it is a rename; across file systems a copy (links copied as
// links) followed by removing the source. A failure leaves the source as it
// was and removes any partial target. A case-only change of the name goes
// through a temporary name, so it works on case-insensitive mounts too.
FileResult MoveFileNoReplace(const CWString& from, const CWString& to);
// MoveFileNoReplace within the folder of `path`, to `newName`.
FileResult RenameNoReplace(const CWString& path, std::u16string_view newName);

// Copies or moves a file or folder to `to`, never replacing or merging: a
// move is MoveFileNoReplace; a copy (links copied as links, at the top as
// inside) claims a folder target by making it and gives a file its
// name with a no-replace rename, and every entry inside is made exclusively.
// A name taken by anything, also just before the act, gives AlreadyExists;
// a folder copied into itself gives IntoItself. A file is written under a
// temporary name and given its name only when whole, also deep inside a
// copied folder, and what fails is removed. A folder copy goes on past
// entries that fail: PartlyCopied, with the first failure's errno, leaves
// the new folder holding whole files only; a failed move leaves nothing.
FileResult TransferNoReplace(const CWString& from, const CWString& to, bool move);

// The steps of a long move of one folder on this thread, for as long as the
// scope lives: where the file system renames no folder (FAT through FUSE) a
// folder moves entry by entry, and after each entry the step is told how
// many have moved (`goingBack` while they are put back). A step that answers
// false stops the move: every entry moved so far goes back where it was and
// the move fails with ECANCELED. Steps while entries go back cannot stop that.
class FolderMoveSteps {
public:
    using Step = std::function<bool(long long entries, bool goingBack)>;
    explicit FolderMoveSteps(Step step);
    ~FolderMoveSteps();
    FolderMoveSteps(const FolderMoveSteps&) = delete;
    FolderMoveSteps& operator=(const FolderMoveSteps&) = delete;

    // The scope's own step after an entry moved or went back: whether the
    // move goes on. True with no scope.
    static bool Taken(bool goingBack);

private:
    Step m_step;
    long long m_entries = 0;
    FolderMoveSteps* m_outer;
};

// How many partial copies of interrupted moves and copies of runs that are
// gone were removed since the last call (they are swept, once per folder and
// run, by the moves and copies into that folder).
int TakeRemovedPartialCopies();

// Copies a file (links followed) keeping its mode and times. The copy is
// written under a temporary name and only then given the target name, so a
// half copy never appears there. With failIfExists an existing target makes
// the copy fail; otherwise it is replaced. Copying a file onto itself
// succeeds without change unless failIfExists is set.
FileResult CopyFileTo(const CWString& from, const CWString& to, bool failIfExists);

// Replaces the file's content all at once: a temporary file in the same
// folder is written, synced and renamed over the target (a link is written
// through to its target), keeping the target's mode and, where we may, its
// owner. A target an ordinary write could not change (a read-only file) is
// refused as that write would be. On failure the old file is untouched and
// the temporary file removed.
FileResult WriteFileAtomically(const CWString& path, const void* data, std::size_t size);
inline FileResult WriteFileAtomically(const CWString& path, std::string_view bytes) {
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}
// The same for a name that must be new: AlreadyExists when anything holds the
// name, also when it appears while the temporary file is written.
FileResult WriteNewFileAtomically(const CWString& path, const void* data, std::size_t size);

// What a name comes to at one moment: nothing, or something, the name itself
// being a symbolic link or not, and the file it comes to (links followed).
// Kept from a read or a write, so a later write can tell whether the name
// still holds that very file.
struct NamedFile {
    bool exists = false;   // anything holds the name (a dangling link too)
    bool link = false;     // the name itself is a symbolic link
    bool file = false;     // it comes to a regular file, whose identity follows
    FileIdentity identity; // of that file
    CWString resolved;     // the path it comes to, every link followed; empty when it comes to nothing
    // The file's size and the time of its last change (nanoseconds since the
    // epoch) at that moment: what another program's write to it alters.
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
};
NamedFile LookUpName(const CWString& path);

// WriteFileAtomically, only while the name is still what `expected` says it
// was: nothing at it, or a regular file of that identity reached the same
// way (through a link or not). Otherwise nothing is written and the result is
// NameChanged. The check is made on the folder held open for the write, and
// again on the file the final rename replaces: a file swapped in meanwhile is
// put back as it was. `written` (optional) learns what the name holds after
// a write. Another's file the swaps leave at the write's hidden temporary
// name (one that came to the name between the swap and the swap back, or
// the one swapped in when the swap back fails) is never removed nor left
// there: it gets the name itself when that is free, else a free " (k)" name
// beside it; the write then fails and `setAside` (optional) learns where
// that file is. With `folder`, the folder held for the write must be the one
// of that identity (a folder the user chose, which someone sharing its parent
// may have swapped since): FolderChanged otherwise. Where the disk keeps no
// inode numbers (a FAT stick through fusefat) the file is read back once it
// has the name: other bytes fail the write with EIO and `path` in the result.
FileResult WriteFileAtomicallyIfStill(const CWString& path, std::string_view bytes, const NamedFile& expected,
                                      NamedFile* written = nullptr, CWString* setAside = nullptr,
                                      const FileIdentity* folder = nullptr);

// Test seam: makes the file system refuse RENAME_NOREPLACE (EINVAL), and with
// FlagAndLinks hard links too (EPERM), so the fallbacks run anywhere.
enum class NoReplaceRefusal { None, Flag, FlagAndLinks };
void SetNoReplaceRefusalForTests(NoReplaceRefusal refusal);
// Test seam: called with a target path just before a move, a copy, a new
// folder or a new file's atomic write claims that name, or a checked write
// replaces what holds it, so a test can take or change the name first.
// Empty: none.
void SetBeforeClaimForTests(std::function<void(const CWString& path)> hook);
// Test seam: called with a checked write's target when its swap has found
// another file than the expected one, just before it swaps back. Empty: none.
void SetBetweenSwapsForTests(std::function<void(const CWString& path)> hook);
// Test seam: where the file system refuses the no-replace flag, called with
// the path of a file's name just before that name goes aside by a plain
// rename (a move by a new link, once that link is made; a removal), so a
// test can put another entry there or write to the file. Empty: none.
void SetBeforeOldNameGoesForTests(std::function<void(const CWString& path)> hook);
// Test seam: while set, every checked write gives this answer and does
// nothing, so a caller can be shown any answer of the file layer. Empty: none.
void SetCheckedWriteAnswerForTests(std::function<FileResult(const CWString& path)> answer);
