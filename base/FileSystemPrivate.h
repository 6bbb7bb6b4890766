#pragma once
// Helpers shared by the file-system sources of base/ (not for other folders).

#include "base/FileSystem.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace rg_fs_detail {

// Puts entries[first..] in listing order (see FileSystem.h).
void PutInListingOrder(std::vector<FolderEntry>& entries, std::size_t first);

// ListFolderEntries of the open folder `dirFd`, which it takes over and closes.
FileResult ListOpenFolder(int dirFd, const NamePatternList& patterns, std::vector<FolderEntry>& entries,
                          const ListOptions& options);
// The folder part of a native path ("." for a bare name, "/" for a name in the root).
std::string ParentOf(const std::string& path);
// The last component of a native path.
std::string_view NameOf(std::string_view path);
// A name that may be created: not empty, ".", ".." and without "/" or NUL, at most 255 bytes.
bool IsValidNativeName(std::string_view name);
// A look at an entry that keeps its birth time or generation, which struct
// stat has no room for (FileIdentity::bornNs, generation). Every look whose
// identity is compared or kept is one of these, so a number given again is
// told apart.
struct EntryStat : stat {
    std::int64_t bornNs = FileIdentity::kNotSeen;
    std::int64_t generation = FileIdentity::kNotSeen;
};
// fstatat and fstat (an O_PATH descriptor too) as EntryStat: statx, which
// costs what they cost where the disk keeps birth times (see GenerationOf
// for where it does not). 0, or -1 with errno set.
int LookAt(int dirFd, const char* name, EntryStat* st, int flags);
int LookAtFd(int fd, EntryStat* st);
// The generation of the entry `sx` describes, which statx saw as `name` of
// the open folder `dirFd` with `flags` (AT_EMPTY_PATH: `dirFd` itself),
// where it has no birth time and its disk keeps generations (ext2, ext3 and
// ext4, known by device and mount): there the entry is held by O_PATH, `sx`
// looked at anew through the hold, so both describe one entry, and a folder
// or a regular file asked for its file handle (where none is given, it is
// opened for reading instead). kNotSeen anywhere else; where the disk keeps
// generations, or may, one that cannot be read so (the entry not held: gone
// from its name since the look) is FileIdentity::UnknownGeneration().
std::int64_t GenerationOf(int dirFd, const char* name, int flags, struct statx& sx);
// A folder's listing asks its entries' generations as GenerationOf does,
// until one entry has shown the disk keeps them: from then on each entry's
// file handle is asked by name (nothing opened) before the listing looks at
// it, two calls where a hold costs five. The handle's generation stands
// only where the look then shows the handle's number on that disk: a number
// given to a new entry between the two keeps the generation of the entry
// that had it, so the row is never taken for the new one. Anything else
// (another disk below a mount point, a handle refused) goes GenerationOf's road.
class GenerationsByName {
public:
    // Before the look at `name` of `dirFd`.
    void Before(int dirFd, const char* name);
    // After the look `sx` at it (links not followed): its generation, as GenerationOf gives it.
    std::int64_t After(int dirFd, const char* name, struct statx& sx);

private:
    enum class Road { Unknown, ByName, Held };
    Road m_road = Road::Unknown;
    std::uint64_t m_device = 0, m_mount = 0; // the disk handles are asked on
    bool m_asked = false;
    std::uint32_t m_words[2] = {}; // the last handle: number, generation
};
// The statx fields GenerationOf needs besides the birth time: the mount.
inline constexpr unsigned kStatxMountWanted = STATX_MNT_ID | 0x4000U /* STATX_MNT_ID_UNIQUE */;
// The identity of what `st` describes, as GetFileIdentity gives it, with
// what it saw of the entry.
FileIdentity IdentityOf(const EntryStat& st);
FileIdentity IdentityOf(const struct statx& sx);
// `identity` without the time it saw: what an entry is known by once a
// rename of ours may have set its time (fusefat stamps an entry it renames).
inline FileIdentity WithoutTime(FileIdentity identity) {
    identity.modifiedNs = FileIdentity::kNotSeen;
    return identity;
}
// Inode numbers tell entries apart on the file system of the open `fd`:
// not on a FUSE mount that numbers an entry anew at a lookup (fusefat, told
// by its type in the mount table); other FUSE mounts (ntfs-3g, bindfs,
// sshfs) keep them.
bool HasStableInodes(int fd);
// What the open `fd` holds lies on a FUSE mount.
bool IsOnFuse(int fd);
// `a` and `b` are one entry, by one road or by two: the same device and
// inode (a bind mount shows its device's own); or, on two devices, the same
// inode number and kind where one is a FUSE view of a folder on the other
// (bindfs: its source in the mount table), mounted by the user or by root,
// its source reached through no link. Entries only alike are two.
bool IsSameEntryByAnyRoad(const struct stat& a, const struct stat& b);
// A field of /proc/self/mountinfo with its octal escapes ("\040" for a
// space) undone.
std::string UnescapeMountField(std::string_view field);
// The file system of the open `fd` keeps holes in a file written past its
// end: not FAT (fusefat refuses such a write; the kernel's fills it).
bool HoldsHoles(int fd);
// The file system of the open `fd` shows the times an entry is given as
// given: not FUSE, where fusefat away from UTC shifts them by the zone's
// offset (see GiveShownTimes), nor one that does not answer.
bool ShowsTimesAsGiven(int fd);
// The permission bits a file made in the open folder `fd` keeps of the mode
// it is made with (what the umask leaves), where the file system is known to
// keep them so and no default ACL masks them; 0 where that is not known.
mode_t ModeNewFilesGet(int fd);
// The open folder `dirFd` is the one `listed` names; where inode numbers are
// not stable the device is compared, with the kind, and a file's size and
// time, as `listed` saw them.
bool IsListedFolder(int dirFd, const FileIdentity& listed);
// The entry `st` of the open folder `dirFd` (looked at without following a
// link) is the one `listed` names, compared as IsListedFolder compares.
bool IsListedEntry(const EntryStat& st, int dirFd, const FileIdentity& listed);
// What a copy or a move of a listed entry, or a removal of a held one,
// returns in place of an errno when another entry is at its name now.
inline constexpr int kNotTheListedEntry = -1;
// An entry of the open folder `dirFd` was renamed from fromDir/from to
// toDir/to (by any road; `throughTemporary`: the case-only one) as the entry
// `listed` names, but a rename takes whatever the name holds by then: what
// `to` holds now is that entry, or it goes back to `from`, never replacing,
// and NameChanged comes back, with the errno of the way back when that
// failed (what came stays at `to` then).
FileResult ListedOrBackAt(int fromDir, const char* from, int toDir, const char* to, const FileIdentity& listed,
                          bool throughTemporary = false);
// A move's watch on its source where a write shows in neither a file's size
// nor its times (fusefat): read again right before each file's removal and
// before a folder's, so only a write in the instant after that goes.
class SourceWrites {
public:
    // The entry at `path` below the source's top ("" for the top) was
    // written since its copy began.
    virtual bool Written(const std::string& path) = 0;
    // That, or anything below it was written or put there.
    virtual bool WrittenIn(const std::string& path) = 0;
    virtual ~SourceWrites() = default;
};
// What a move's copy took of one entry, as the copy saw it when it began
// to read it: the source's removal takes only what is still so.
struct CopiedEntry {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    struct timespec changed {}; // st_ctim
    struct timespec written {}; // st_mtim: a new name changes st_ctim, never this
    std::int64_t bornNs = FileIdentity::kNotSeen;
    std::int64_t generation = FileIdentity::kNotSeen;
    bool leftOut = false;            // taken back since: its removal leaves it as one the copy did not take
    std::vector<CopiedEntry> inside; // a folder's entries the copy took, in the order it read them
    std::string missing;             // a failed copy: the entry below (a/b) that went while it was read
    SourceWrites* writes = nullptr;  // the top's alone: what the move watches, when it does

    void Note(const EntryStat& st);
    // Once `inside` is whole: lets Find look by name.
    void Index();
    // The entry of `inside` named `name`, or null: one the copy did not take
    // or left out. Asked in the order the copy read them (a removal reads the
    // same folder), each costs one comparison.
    const CopiedEntry* Find(std::string_view name) const;
    CopiedEntry* Find(std::string_view name) { return const_cast<CopiedEntry*>(std::as_const(*this).Find(name)); }

private:
    mutable std::vector<std::uint32_t> m_byName; // `inside` by name, once asked out of order
    mutable std::size_t m_next = 0;              // where the next name is looked for first
};
// The entry `now` is the one `copied` saw (compared as IsHeldEntry does) and,
// but for a folder, of the size and last change the copy saw: written to,
// renamed over or changed in any way since, it is not.
bool IsAsCopied(const EntryStat& now, const CopiedEntry& copied, bool stableInodes);
// Removes the entry `name` of the open folder `dirFd` only while it is the
// one `listed` names: it takes a fresh hidden name beside it first, is held
// there (HoldEntryAt) and checked on what is held, and removed through that
// hold (RemoveHeldAt); where the file system refuses the no-replace flag, a
// file goes there by a plain rename and is checked and unlinked as
// UnlinkAsideAt does. Anything else the rename took goes back to `name`
// (NameChanged, as ListedOrBackAt says it), and what is left of a folder
// that could not all be removed goes back to its name, or beside it where
// that is taken (PutBackAt; the result's path says where, relative to
// `dirFd`), while the hidden name still holds it; anything else found at the
// hidden name later is left as it is.
// `begun`: the removal began on the entry, so a failure may leave less of
// it than there was (a folder partly emptied). With `copied` (a move's
// source) only what its copy took and is as the copy saw it goes (see
// RemoveHeldAt): a file not so is not touched (ChangedWhileRead). A move's
// source folder keeps its name meanwhile: the user's programs keep reaching
// it. It is held where it is, emptied through the hold, and only its last
// removal goes by its name, while the name holds it.
FileResult RemoveListedAt(int dirFd, const std::string& name, const FileIdentity& listed, int* mountsLeft = nullptr,
                          bool* begun = nullptr, const CopiedEntry* copied = nullptr);
// `named` learns the file `st` describes: its identity, size and last change.
void DescribeFile(NamedFile& named, const EntryStat& st);
// statx without following a final link (unless `follow`), relative to `dirFd`.
bool StatxAt(int dirFd, const char* name, bool follow, struct statx& sx);
// Every temporary name starts so; `kind` and the writer's process id follow.
inline constexpr char kTempPrefix[] = ".~yimingfang-";
// The kind of the atomic writes' temporaries, which later writes clean up
// when they still carry the mark of an unfinished write (FileMove.cpp).
inline constexpr std::string_view kSaveTempKind = "save-";
// Creates a new empty file with a unique hidden name in `folder`; gives its
// descriptor and full path, or -1 with errno set.
int CreateTempFileIn(const std::string& folder, std::string& tempPath, mode_t mode, std::string_view kind = {});
// A unique hidden name in `folder` that does not exist yet.
std::string UniqueTempName(const std::string& folder, std::string_view kind = {});
// renameat2(RENAME_NOREPLACE): 0 or an errno. Every no-replace rename starts
// here, so a test can make the file system refuse the flag.
int RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to);
// What a removal by a hidden name gives for a file written since its copy
// (or its listing) saw it.
inline constexpr int kWrittenSinceSeen = -3;
// A removal's decision on what its hidden name took, looked at through any
// cache (`now`): 0 when it may go, else why it stays (kNotTheListedEntry,
// kWrittenSinceSeen).
using AsideCheck = std::function<int(const EntryStat& now)>;
// Takes the entry `name` of the open folder `dirFd` to the fresh hidden name
// `hidden` beside it, never replacing. Where the file system refuses the
// flag, a file (or link) goes by a plain rename, which takes atomically
// whatever the name holds, and `plainly` says so: the caller decides on
// what the hidden name holds then (UnlinkAsideAt), never on a look at the
// user's name. On a disk that numbers entries anew, and for a folder, the
// rename goes as RenameWithoutReplacingAt takes it. 0 or an errno.
int TakeAsideAt(int dirFd, const char* name, const char* hidden, bool isFolder, bool& plainly);
// Unlinks the hidden name `hidden` of the open folder `dirFd`, which took
// the entry `name`, only while `ours` accepts what it holds, looked at
// through any cache (a FUSE daemon answers itself, AT_STATX_FORCE_SYNC):
// 0, or the entry goes back to `name` (PutBackAt, beside it where that is
// taken: `placed` says where, `backError` why it could not) and the check's
// answer, or the unlink's errno, comes back. ENOENT: nothing there. The
// unlink is never second-guessed by a link count: a FUSE daemon hides an
// open file it is asked to unlink under a name of its own (".fuse_hidden…").
int UnlinkAsideAt(int dirFd, const char* hidden, const std::string& name, const AsideCheck& ours, std::string& placed,
                  int& backError);
// The entry `now` is the file `copied` saw, by its identity, and of its size
// and last write, which a new name changes neither of: kWrittenSinceSeen or
// kNotTheListedEntry otherwise (as an AsideCheck answers).
int AsCopiedAside(const EntryStat& now, const CopiedEntry& copied, bool stableInodes);
// The open files `a` and `b` (-1: none) hold the same first `size` bytes,
// read within `budget`, which it spends.
bool SameBytesOf(int a, int b, off_t size, long long& budget);
// The user's home: $HOME when it is an absolute path, else the password
// database's home when that folder exists; "" when there is neither.
std::string HomeFolder();
// Where per-user files go when there is no home: "yimingfang-<uid>" in
// $TMPDIR (else /tmp), made 0700 and taken only when lstat shows a folder of
// ours that nobody else may write to; a folder planted there first by
// another account (or a link) is never used: a fresh mkdtemp folder is.
std::string PrivateFallbackFolder();
// Holds the entry `name` of the open folder `dirFd` for removing it: a
// folder opened for listing, anything else (a link itself included) by
// O_PATH; never through a link at the name, and without triggering an
// automount there. The descriptor, with `st` of what it holds, or -1 with
// errno set.
int HoldEntryAt(int dirFd, const char* name, EntryStat& st);
int HoldEntryAt(int dirFd, const char* name, struct stat& st);
// Removes the name `name` (not a folder's) of the open folder `dirFd` only
// while it holds what `held` holds (`st`), looked at right before the
// unlink, as RemoveHeldAt removes a name: 0, an errno or kNotTheListedEntry.
int RemoveHeldNameAt(int dirFd, const char* name, int held, const struct stat& st);
// Removes the entry `name` of the open folder `dirFd` that `held` holds
// (HoldEntryAt; `st` is what it holds), and never anything else put at the
// name: a folder is emptied through `held`, without following links and
// without crossing into another mount (a mount point inside stays, counted
// in `mountsLeft`; the first failure's errno, EXDEV for a mount left, comes
// back), and the name goes only while it holds the entry held. A folder
// gets three attempts, each through `held` and only while the name holds
// it; one that went away while being removed counts as removed, unless an
// attempt failed otherwise. Another entry at the name, or the held one
// renamed away, gives NameChanged, and the other entry is left as it is.
// `begun`: a folder's emptying began (see RemoveListedAt). `held` stays open.
// With `copied`, what a move's copy took of the entry (or what the start's
// sweep proved of a killed move's piece): a file goes only while not
// written since (ChangedWhileRead otherwise), and inside a folder only
// the entries it took that are as it saw them (IsAsCopied) go; anything else
// stays, with the folders that hold it, and ChangedWhileRead comes back
// unless another failure says more. One attempt then: what stays, stays.
FileResult RemoveHeldAt(int dirFd, const char* name, int held, const struct stat& st, int* mountsLeft = nullptr,
                        bool* begun = nullptr, const CopiedEntry* copied = nullptr);
// Gives what stays at the hidden name `hidden` of the open folder `dirFd`
// its own name `name` back, never replacing; where another entry took that
// name meanwhile, the first free " (k)" name beside it ("下载 (2)",
// "a (1).txt"), so nothing is left where the user would not look. 0 with
// `placed` the name it got, or the errno of the way back (it stays hidden).
int PutBackAt(int dirFd, const char* hidden, const std::string& name, bool isFolder, std::string& placed);
// Moves what the folder `hidden` of the open folder `dirFd` holds into the
// open folder `into` (the folder it was being taken out of entry by entry),
// never replacing: a folder both hold is entered and filled the same way,
// anything else goes as a folder move takes its entries. The folders it
// empties go, `hidden` too. 0 once `hidden` is gone, else the first errno
// (what could not go stays there).
int PutBackInto(int dirFd, const char* hidden, int into, int depth = 0);
// Holds the entry `name` of the open folder `dirFd` and removes it through
// that hold (see both above): a folder with its tree, anything else, a link
// to a folder included, loses its own name.
FileResult RemoveTreeAt(int dirFd, const char* name, int* mountsLeft = nullptr);
// The kind of the temporaries a copy writes before it gives them their names.
inline constexpr std::string_view kCopyTempKind = "copy-";
// The kind of the names an entry takes just before it is removed for good.
inline constexpr std::string_view kRemoveTempKind = "remove-";
// Removes the partial copies (kCopyTempKind) in the open folder `dirFd` whose
// writer no longer runs, once per `folder` and run, and of those only what a
// copy made and marked so (FileMove.cpp): where files keep no marks, nothing.
// Counted for TakeRemovedPartialCopies.
void RemoveStalePartialCopies(int dirFd, const std::string& folder);
// The same in the open folder `dirFd` each time it is asked.
void RemoveDeadCopiesIn(int dirFd);
// MoveFileNoReplace; without `mayCopy` a move across file systems fails
// (EXDEV) instead of copying.
FileResult MoveNoReplace(const CWString& from, const CWString& to, bool mayCopy);
// Tells the listeners that this folder's sub-folders changed.
void SubfoldersChanged(const std::string& nativeFolder);
// Calls the test's hook, if any, with the path whose name is about to be claimed.
void BeforeClaim(const std::string& nativePath);
// Copies `from` to the free entry dstDir/dstName: a folder is claimed by
// making it, a file is written under a temporary name and given its name
// without replacing, and a link at `from` is copied as a link (never what it
// names). `shownTarget` is the target's path for the claim hook. Returns 0 or
// an errno (EEXIST: the name is taken; ELOOP: a folder into itself). A folder
// goes on past entries that fail and keeps what was copied whole;
// `partlyCopied` then says the folder was left so.
int CopyNoReplaceAt(const std::string& from, int dstDir, const char* dstName, const std::string& shownTarget,
                    bool* partlyCopied = nullptr);
// The same for the entry `srcName` of the open folder `srcDir`; with
// `listed`, only while the entry is that one (kNotTheListedEntry otherwise).
int CopyNoReplaceAt(int srcDir, const char* srcName, int dstDir, const char* dstName, const std::string& shownTarget,
                    bool* partlyCopied = nullptr, const FileIdentity* listed = nullptr);
// Moves the entry `fromName` of the open folder `srcDir` to the free entry
// toName of `dstDir` on another file system: a marked copy under a temporary
// name there, renamed to `toName` without replacing once whole, then the
// source goes, of it only what the copy took as it took it (SourceKept: a
// folder whose source could not all be removed, its error number 0 when it
// changed during the move; a file changed since its copy began stays, its
// copy goes, ChangedWhileRead). A source that may not leave its folder is
// refused before anything is copied.
// `shownTarget` is the target's path for the claim hook.
// With `listed`, only while the entry is that one (NameChanged otherwise);
// in any case only the entry copied is removed (see RemoveListedAt): another
// one put at its name meanwhile stays. The copy goes again only where the
// source is found at its name (looked at through any cache), or keeps a
// name elsewhere (its held link count, where that tells: not through FUSE),
// or the copy took another entry put at the name; NameChanged then. Else
// the copy stays (SourceKept); a single file removed by the user meanwhile
// leaves the move done. The copy is known by the identity it got when it was made: the
// target name is taken as done only while it holds that, and a failed move
// removes only that (see RemoveListedAt); anything else at the copy's
// hidden name is left there, and the move fails with its reason. On
// success `moved`, when given, receives that identity: the entry the move
// put at the target name.
FileResult MoveAcrossFileSystemsAt(int srcDir, const std::string& fromName, int dstDir, const std::string& toName,
                                   const std::string& shownTarget, const FileIdentity* listed = nullptr,
                                   FileIdentity* moved = nullptr);
// A rename between two open folders that never replaces the target, also
// where the file system refuses the flag: 0 or an errno (EXDEV is the
// caller's).
int RenameWithoutReplacingAt(int fromDir, const char* from, int toDir, const char* to, bool isFolder);
// The same entry under a name that differs only in case: `from` goes through
// a temporary name beside it to `to` (both relative to `dirFd`), and back to
// its old name when the second step fails.
FileResult RenameThroughTemporaryAt(int dirFd, const std::string& from, const std::string& to, bool isFolder);
// How the road to a folder below a held one treats a link on the way.
enum class LinksBelow {
    Refused, // any link there is not the folder meant (a walk never follows one)
    UsersOwn // the user's own link is followed; another's may lead anywhere
};
// The one road to a folder below the open folder `dirFd`: `relative` ("a/b";
// an empty one is dirFd itself) opened part by part from dirFd, never
// through a link another user owns (nor any link when Refused). Empty, "."
// and ".." parts are refused, so the road never leaves dirFd. With `make`
// missing folders are made, their listeners told through `shown` (dirFd's
// native path). A new descriptor, or -1 with `error` set (ELOOP or ENOTDIR:
// a link or a file where a folder was meant; EINVAL: a part refused).
int OpenFolderBelow(int dirFd, std::string_view relative, LinksBelow links, bool make, const std::string& shown,
                    int& error);
// Tests: false takes every road part by part, as where the kernel has no
// openat2; true lets the kernel take a road without links in one call.
void TakeWholeRoadsInOneCall(bool allowed);
// HasVisibleSubfolder of the open folder `dirFd`, which it reads and closes.
bool HasVisibleSubfolderAt(int dirFd);
// Reads the open folder `dirFd` through a descriptor of its own (a listing
// of it under way keeps its place) until `wanted` takes a name ("." and ".."
// are never offered): 1 when one was taken, 0 when none, -1 when the folder
// could not be read.
int FindEntryName(int dirFd, const std::function<bool(std::string_view name)>& wanted);
// The folder `folder` is the open folder `dirFd` or one of its parents, by
// any road (IsSameEntryByAnyRoad): a folder seen through a view is the one
// it shows.
bool FolderHolds(const struct stat& folder, int dirFd);
// Moves the entry `name` of the open folder `dirFd` (whose path is `folder`)
// to the desktop trash, by a rename from that folder: never by its path.
// With `listed`, only while the entry is that one: what the rename took into
// the trash is looked at there, and anything else goes back, its info file
// removed (see ListedOrBackAt). With `keptName`, the entry of the open
// folder `keptDir` that must not go: where that name holds nothing right
// after the rename (looked at anew through any FUSE cache), or what the
// rename took, it took that entry by another road, which goes back, its
// info file removed (SameFile).
FileResult MoveToTrashAt(int dirFd, const std::string& folder, const std::string& name,
                         const FileIdentity* listed = nullptr, int keptDir = -1, const char* keptName = nullptr);
// An XDG base folder: the variable when it holds an absolute path, else
// HomeFolder() + `homeFallback`, else PrivateFallbackFolder() + `homeFallback`.
std::string XdgFolder(const char* variable, const char* homeFallback);

} // namespace rg_fs_detail
