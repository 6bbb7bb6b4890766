#pragma once
// An open folder that renames and looks up its entries by name, so a run over
// many names of one folder spares the kernel the walk down the folder's path
// at every call.

#include "base/FileSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What tells a file from another one put under its name later: device and
// inode, with the birth time or else the generation where the file system
// keeps one (a number is given again; see FileIdentity), and size and
// modification time where inode numbers are not stable.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int32_t modifiedNanoseconds = 0;
    std::int64_t bornNs = FileIdentity::kNotSeen;
    std::int64_t generation = FileIdentity::kNotSeen;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A file held open for nothing but reading it again by Path(): a read by
// that path opens the very file held, whatever its name holds by then.
class HeldEntry {
public:
    HeldEntry() = default;
    ~HeldEntry();
    HeldEntry(const HeldEntry&) = delete;
    HeldEntry& operator=(const HeldEntry&) = delete;

    // The path a read takes; empty when nothing may be read.
    const CWString& Path() const noexcept { return m_path; }

private:
    friend class FolderHandle;
    int m_fd = -1;
    CWString m_path;
};

class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // Opens `folder` (a trailing "/" is allowed), closing the folder held before.
    FileResult Open(const CWString& folder);
    // Opens the folder the user named by its whole path `folder` (absolute;
    // empty and "." parts pass, ".." is the parent of the folder reached),
    // closing the folder held before. A link on the road is followed only
    // when it is the user's own or the system's (root's), each link of its
    // target too: another user's gives AccessDenied (EPERM), its path in
    // `refusedLink` when given. Path() is `folder`. (FolderHandle_Named.cpp)
    FileResult OpenNamed(const CWString& folder, CWString* refusedLink = nullptr);
    // Open, only while the path still comes to the folder `listed` names
    // (links on the way followed, as when it was listed): a path that comes
    // to another folder now, because it or a folder above it was swapped,
    // gives FolderChanged and holds nothing. Where inode numbers are not
    // stable (fusefat) the device and the kind are compared, and a file's
    // size and time as `listed` saw them.
    FileResult OpenListed(const CWString& folder, const FileIdentity& listed);
    // Opens the entry `name` of the held folder `parent` as a folder, never
    // following a link at that name, closing the folder held before. With
    // `listed` (the entry was listed as that folder) anything else at the
    // name now, a link included, gives FolderChanged, compared as OpenListed
    // does. Path() is the parent's with the name joined.
    FileResult OpenEntry(const FolderHandle& parent, std::u16string_view name, const FileIdentity* listed = nullptr);
    // HasVisibleSubfolder of the entry `name` as OpenEntry with `listed`
    // would open it: false for anything else at the name now.
    bool EntryHasVisibleSubfolder(std::u16string_view name, const FileIdentity& listed) const;
    // ListFolderEntries of the held folder itself, whatever its path comes to.
    FileResult List(const NamePatternList& patterns, std::vector<FolderEntry>& entries,
                    const ListOptions& options = {}) const;
    // Opens the folder `relative` ("a/b"; empty, "." and ".." parts are
    // refused, an empty `relative` is the folder itself) below the folder
    // `from` holds, never following a link on the way that the user does not
    // own: such a link or a file there gives NotAFolder. With `make`, missing folders are made as
    // CreateFolderWithParents makes them. Path() is `from`'s, "/", `relative`.
    FileResult OpenBelow(const FolderHandle& from, std::u16string_view relative, bool make);
    // Opens the folder `relative` below the folder `from` holds as a walk
    // listed it there: through no link at all, and only while it is still
    // the folder `listed` names (compared as OpenListed does); anything else
    // on the road gives FolderChanged. Path() is `from`'s, "/", `relative`.
    FileResult OpenListedBelow(const FolderHandle& from, std::u16string_view relative, const FileIdentity& listed);
    // The held folder's device and inode; zeros when none is held.
    FileIdentity Identity() const noexcept;
    // The held folder is the one `listed` names, compared as OpenListed
    // compares; false when none is held. (FolderHandle_Named.cpp)
    bool IsListedFolder(const FileIdentity& listed) const;
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_fd >= 0; }
    // The folder as given to Open.
    const CWString& Path() const noexcept { return m_path; }
    // A path that comes to the entry `name` of the held folder whatever the
    // folder's own path comes to now (through the process's descriptor
    // table), for reading it; empty when none is held.
    CWString EntryPath(std::u16string_view name) const;

    // The entry `name` (a link itself, not its target) is the one `listed`
    // names: NameChanged when another entry is at the name now; compared as
    // OpenListed compares. The acts below take such a `listed` and make this
    // check first (a rename where its own failure or the file system calls
    // for it); as another may put something at the name just after it,
    // they also look at what their rename took (to its new name, into the
    // trash, or to a fresh hidden name just before a removal) and move
    // anything else back, failing with NameChanged: an entry listed as a
    // file and swapped for a link since is never acted on.
    FileResult IsListedEntry(std::u16string_view name, const FileIdentity& listed) const;

    // Holds the entry `name` for reading its content: a plain file is held
    // itself, so no entry put at the name later is read; with `listed`, only
    // while the entry is that one (NameChanged otherwise). A link is read
    // through only when it is the user's own (AccessDenied otherwise: another
    // user's link may name a file of the user's); anything else is read by
    // its name in this folder.
    FileResult HoldForReading(std::u16string_view name, const FileIdentity* listed, HeldEntry& entry) const;
    // RenameNoReplace of the entry `name` to `newName` within this folder
    // (with `listed`, only that entry: another entry at the name is refused
    // untouched, and what the rename took is looked at under the new name,
    // anything else going back; see IsListedEntry. Past the first renames
    // of a handle, one look over the folder's names stands in for the look
    // at each name, and a name found otherwise there is looked at anew);
    // on success `stamp`, when given, receives the renamed entry's stamp, or
    // an empty one when what the new name holds now is not what the old name
    // held (moved away, or another file put there, at once).
    FileResult Rename(std::u16string_view name, std::u16string_view newName, FileStamp* stamp = nullptr,
                      const FileIdentity* listed = nullptr) const;
    // Copies `source` (a file or a folder tree; a link as a link) to the new
    // entry `name` of this folder, never replacing or merging (see TransferNoReplace).
    FileResult CopyIn(const CWString& source, std::u16string_view name) const;
    // Removes the entry `name` for good: a real folder with its whole tree
    // (links inside removed as links, never crossing into another mount: the
    // mount points left are counted in `mountsLeft`), anything else, a link
    // to a folder included, loses its own name. The entry is held first and
    // only what is held is removed: a folder is emptied through the hold,
    // and a name goes only while it still holds that entry; another entry
    // put at the name meanwhile is never emptied nor removed (NameChanged).
    // Three attempts; a folder that went away while an attempt was removing
    // it counts as removed, one gone after an attempt failed otherwise keeps
    // that failure. With `listed`, the entry goes under a fresh hidden name
    // beside it first and is held and removed there (see IsListedEntry);
    // what a folder keeps comes back, or goes beside its name where that was
    // taken meanwhile (the result's path says where).
    FileResult Remove(std::u16string_view name, int* mountsLeft = nullptr, const FileIdentity* listed = nullptr) const;
    // Makes the new folder `name` in this folder (mode 0777 less the umask);
    // AlreadyExists when the name is taken, by anything. `made`, when given,
    // receives the new folder's identity: a making tells none, so the folder
    // is held at its name at once and taken only as what a making gives, an
    // empty real folder of this user's; anything else put there in between
    // (the user's own private folder above all) gives zeros, which match
    // nothing. An empty one there loses nothing.
    FileResult CreateFolder(std::u16string_view name, FileIdentity* made = nullptr) const;
    // Moves the entry `name` to the desktop trash by a rename from this
    // folder (see MoveToTrash). With `kept`, the entry `keptName` of that
    // folder is never what goes: where that name holds nothing right after
    // the rename, or what the trash took, the trash took it by another road
    // and it goes back, its info file removed (SameFile).
    FileResult Trash(std::u16string_view name, const FileIdentity* listed = nullptr, const FolderHandle* kept = nullptr,
                     std::u16string_view keptName = {}) const;
    // How the entry `name` of this folder, a target, stands to the entry
    // `sourceName` of `source`, by this road or another (a bind mount, a FUSE
    // view the mount table names; entries only alike on two devices are
    // apart): SameFile when they are one entry, IntoItself when the
    // source is a folder that is this folder or holds it, SourceInsideTarget
    // when the target is a folder that holds the source. Ok when they are
    // apart, or the source is not there.
    FileResult OverlapWith(std::u16string_view name, const FolderHandle& source, std::u16string_view sourceName) const;
    // Moves or copies the entry `name` of the folder `source` to the new
    // entry `newName` of this folder, never replacing or merging (see
    // TransferNoReplace): both ends are the folders held, whatever their
    // paths come to meanwhile. A move across file systems copies, then
    // removes the source. A copy takes the entry itself: a link is copied as
    // a link, never what it names; with `listed` it checks the entry on the
    // descriptor it copies from. A move that succeeds hands back in `moved`,
    // when given, the entry it put at `newName`, known from the act itself:
    // the entry its rename took (the one it checked before the rename, and
    // with `listed` found again at the new name), or the copy a move across
    // file systems made; never a look at the new name afterwards, where
    // another may have put anything by then. A move across file systems
    // that failed on an entry inside the folder (one that went while it was
    // copied), or kept some of its source beside the source's name, taken
    // meanwhile, gives that path in the result.
    FileResult TransferIn(const FolderHandle& source, std::u16string_view name, std::u16string_view newName, bool move,
                          const FileIdentity* listed = nullptr, FileIdentity* moved = nullptr) const;
    // The stamp of the entry `name` (a link itself, not its target);
    // NotFound when no entry has that name. `identity` (optional) learns the
    // same look's identity, in the form EntryIdentity gives.
    FileResult Stamp(std::u16string_view name, FileStamp& stamp, FileIdentity* identity = nullptr) const;
    // The identity of the entry `name` (a link itself, not its target), in
    // the form Identity() gives; NotFound when no entry has that name.
    FileResult EntryIdentity(std::u16string_view name, FileIdentity& identity) const;
    // The size and times (local OLE dates) of the entry `name` itself, a
    // link's own and never what it names, as a listing of this folder gives
    // them; NotFound (size -1, every time kMissingFileTime) when no entry has
    // that name. (FolderHandle_EntryTimes.cpp)
    FileResult EntrySizeAndTimes(std::u16string_view name, std::int64_t& size, FileTimes& times) const;
    // Both stamps belong to one file, as far as this folder's file system can
    // tell: birth times differ for a number given again; where a file is
    // numbered anew at a lookup (fusefat) its size and modification time decide.
    bool IsSameFile(const FileStamp& a, const FileStamp& b) const noexcept;

private:
    // Takes over the open folder `fd` as `path`.
    void Adopt(int fd, const CWString& path);
    // Takes over the open folder `fd`, reached from `from` by `relative`.
    void AdoptBelow(int fd, const FolderHandle& from, std::u16string_view relative);

    // Whether the entry `native` was the one `listed` names at the last look
    // over the folder's names, which a handle takes once it has renamed
    // many entries: false where that look says otherwise or tells nothing.
    bool NamesListedEntry(const std::string& native, const FileIdentity& listed) const;

    int m_fd = -1;
    bool m_stableInodes = true;
    CWString m_path;
    // A run of renames: how many this handle made, and the folder's names
    // with their inode numbers as one look over it found them.
    mutable int m_renames = 0;
    mutable std::unique_ptr<std::unordered_map<std::string, std::uint64_t>> m_names;
};

// Test seam: called with the new path of an entry FolderHandle::Rename has
// just renamed (given a stamp to fill), before it looks at the entry or
// stamps it, so a test can move the entry away
// as another user might. Empty: none.
void SetAfterRenameForTests(std::function<void(const CWString& path)> hook);
