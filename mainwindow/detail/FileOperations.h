#pragma once
// What the main window's file operations do to one file: deleting a listed
// row's file, moving or copying it past a name conflict, renaming it in
// place, gathering it into a folder, and writing the export file. None of
// them ever replaces a user's file: an explicit overwrite first sends the
// old file to the trash.

#include "base/CWString.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace fileops_detail {

// folder + "/" + name, without doubling the separator of the root "/".
CWString JoinPath(const CWString& folder, const CWString& name);

// The automatic name (AutoRenamedName) of `sourceName` for the first k from
// 1 whose name is free in `folder`.
CWString FreeNumberedName(const CWString& folder, const CWString& sourceName);

// The identity of each folder rows were listed from, by the folder as the
// rows keep it: one entry a folder, however many rows it has. An act on a
// row opens its folder through here, so it acts on the folder that was
// listed or on nothing.
class ListedFolders {
public:
    // Notes `folder` as listed: as `identity` when a walk read it (its start
    // first, then the folders below, reached from the start), else as what
    // the path comes to now. Only a walk notes with an identity here; an act
    // notes the folder it held with NoteHeld. A folder noted before as
    // another folder is known as changed from then on: rows of either
    // listing may be there.
    // A folder a listing noted keeps that note: a look at its path later
    // (a row of it put in the list after the walk) tells nothing more, and
    // the same folder noted again keeps the road it was first reached by.
    void Note(const CWString& folder, const FileIdentity* identity = nullptr);
    // Notes `folder` as the folder an act held and put rows' entries in (a
    // move's target, a gathering's, a classification's): as `identity`, the
    // held folder's own, never a look at the path afterwards. It is opened
    // by its path (links on the way followed, as the act reached it) and
    // only while that comes to this folder; it is no walk's start, and no
    // walk's road leads to it, wherever its path lies. The same folder
    // noted before keeps the road it was first reached by; another folder
    // noted before under the path is known as changed, as with Note.
    void NoteHeld(const CWString& folder, const FileIdentity& identity);
    // Notes the entry `name` of `folder` as listed: as `identity`, the
    // entry's own (a link itself, never what it names). An entry noted
    // before as another one matches nothing from then on, unless `replaced`
    // (the program itself put this entry at the name: a move, a rename).
    void NoteEntry(const CWString& folder, std::u16string_view name, const FileIdentity& identity,
                   bool replaced = false);
    // The identity the entry `name` of `folder` was listed as; null for an
    // entry never noted. The window notes each row it puts in the list (an
    // entry that could not be looked at as zeros, which match nothing), so
    // only a row put in the grid by other means is acted on as it is now.
    const FileIdentity* Entry(const CWString& folder, std::u16string_view name) const;
    void Clear();
    // Opens a row's folder for an act: FolderChanged when the path no longer
    // comes to the folder that was listed; a folder never noted (a row put
    // in the list by other means) is opened as it is now. A folder a walk
    // listed below its start is opened from the start, held, by the road the
    // walk took, never through a link; a folder an act noted (NoteHeld) by
    // its path, as that act reached it.
    FileResult Open(const CWString& folder, FolderHandle& handle) const;

private:
    // A folder as listed, and the folder a walk listed it below (an index
    // of m_roots; -1: none, it is opened by its own path).
    struct Listed {
        FileIdentity identity;
        int root = -1;
        // Noted with the identity a listing or an act held, not by a look at
        // the path.
        bool read = false;
    };
    // A folder a walk started from: a folder noted below it is reached from
    // it, held, by the road the walk took and through no link.
    struct Root {
        std::u16string folder;
        FileIdentity identity;
    };
    std::unordered_map<std::u16string, Listed> m_identities;
    std::vector<Root> m_roots;
    // The last folder noted: rows come folder by folder.
    std::u16string m_last;
    // The entries noted, by folder and by the hash of the name: a row costs
    // no copy of its name. Two names of one folder with one hash match
    // nothing, as two entries under one name do: their acts fail, never pass.
    using EntryTable = std::unordered_map<std::size_t, FileIdentity>;
    // Found by the folder's text as it comes: a row's look-up copies nothing.
    struct FolderHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view folder) const noexcept {
            return std::hash<std::u16string_view>{}(folder);
        }
    };
    std::unordered_map<std::u16string, EntryTable, FolderHash, std::equal_to<>> m_entries;
    // The entries of the folder m_lastEntryFolder names, noted last.
    EntryTable* m_lastEntries = nullptr;
    std::u16string m_lastEntryFolder;
};

// The folder of the row in hand during a run over rows, opened once for a
// run of rows of the same folder and held while they are acted on.
class HeldRowFolder {
public:
    explicit HeldRowFolder(const ListedFolders& listed) : m_listed(listed) {}
    // Holds the folder `folder` (Ok), or says why it cannot be acted on.
    FileResult Hold(const CWString& folder);
    const FolderHandle& Folder() const noexcept { return m_handle; }

private:
    const ListedFolders& m_listed;
    FolderHandle m_handle;
    CWString m_folder;
    FileResult m_result{FileStatus::NotFound, 0};
    bool m_tried = false;
};

// Deletes the entry `name` of a row's held folder, as DeleteListedPath;
// with `listed`, only while the entry is that one (NameChanged otherwise).
FileResult DeleteListedEntry(const FolderHandle& folder, const CWString& name, bool permanent,
                             int* mountsLeft = nullptr, const FileIdentity* listed = nullptr);

// Deletes a listed row's path. Permanent: a real folder goes with its whole
// tree (links inside removed as links, never followed), anything else,
// links to folders included, loses only its own name; three attempts, and a
// folder already gone counts as deleted. Otherwise the path goes to the
// desktop trash, and a trash that refuses fails the row: nothing ever falls
// back to a permanent delete. A permanent delete never crosses into another
// file system or mount: the mount points it left are counted in `mountsLeft`.
FileResult DeleteListedPath(const CWString& path, bool permanent, int* mountsLeft = nullptr);

// Moves or copies `source` to the free name `target`; an existing target is
// refused (AlreadyExists), never replaced. A target that is the source
// itself (SameFile), or lies inside the source folder (IntoItself), by its
// path or by another road (a FUSE view of the same files), is refused.
FileResult TransferWithoutReplacing(const CWString& source, const CWString& target, bool move);
// The explicit overwrite: the existing `target` first goes to the trash (a
// refusal fails the row with both files unchanged: TargetNotTrashed), then
// the source takes the freed name as above. A target folder that holds the
// source is refused (SourceInsideTarget).
FileResult TransferReplacingToTrash(const CWString& source, const CWString& target, bool move);
// Both for the entry `name` of the held folder `from` and the entry `newName`
// of the held folder `to`; with `listed`, only while the entry is that one:
// NameChanged, before anything is trashed or written, otherwise. A move
// hands back in `moved` the entry it put at `newName` (see
// FolderHandle::TransferIn).
FileResult TransferWithoutReplacing(const FolderHandle& from, const CWString& name, const FolderHandle& to,
                                    const CWString& newName, bool move, const FileIdentity* listed = nullptr,
                                    FileIdentity* moved = nullptr);
// The overwrite trashes only `replaced`, the entry the user was asked about
// (as the look that raised the question found it): another entry at
// `newName` by then is left as it is and the row fails (NameChanged), with
// nothing trashed or written. A name found free by then is simply taken.
// `targetFailed`, when given, says the failure is the target's (its name
// holds another entry now), not the source's. A trash that took the source
// by another road puts it back (SameFile).
FileResult TransferReplacingToTrash(const FolderHandle& from, const CWString& name, const FolderHandle& to,
                                    const CWString& newName, bool move, const FileIdentity& replaced,
                                    const FileIdentity* listed = nullptr, FileIdentity* moved = nullptr,
                                    bool* targetFailed = nullptr);
// FreeNumberedName in a held folder.
CWString FreeNumberedName(const FolderHandle& folder, const CWString& sourceName);

// In-place rename of a listed file: the new name must be a valid name
// (IsValidNewName) and free; nothing is ever replaced. A row without a
// folder is refused (NotFound).
// The folder is opened through `listed` when given, so the rename acts in
// the folder that was listed or fails (FolderChanged), on the entry that was
// listed or on none (NameChanged).
FileResult RenameListedFile(const CWString& folder, const CWString& oldName, const CWString& newName,
                            const ListedFolders* listed = nullptr);

// Gathers files into one folder without losing any: a name that is taken
// gets the first free " (k)" name. Remembers the last k per name, so many
// files of one name cost no quadratic search.
class FileGatherer {
public:
    // `folder` with or without its trailing "/": held open from here on, so
    // every file lands in it whatever its path comes to meanwhile.
    FileGatherer(const CWString& folder, bool copy);
    // Why the folder cannot take files; Ok while it is held.
    const FileResult& Held() const noexcept { return m_held; }
    // The held folder's identity.
    FileIdentity Identity() const noexcept { return m_target.Identity(); }
    // The held folder.
    const FolderHandle& Folder() const noexcept { return m_target; }
    // Moves or copies `file` in; `gotName` receives the name it took.
    FileResult Gather(const CWString& file, CWString& gotName);
    // The same for the entry `name` of the held folder `from`; with
    // `listed`, only while the entry is that one (NameChanged otherwise). A
    // move hands back in `moved` the entry it put at `gotName` (see
    // FolderHandle::TransferIn).
    FileResult Gather(const FolderHandle& from, const CWString& name, CWString& gotName,
                      const FileIdentity* listed = nullptr, FileIdentity* moved = nullptr);

private:
    CWString m_folder;
    FolderHandle m_target;
    FileResult m_held;
    bool m_copy;
    std::unordered_map<std::u16string, int> m_lastNumber;
};

// The export file: the UTF-8 byte-order mark, then the paths (their bytes on
// disk, so any name round-trips) separated by CR LF, no final break.
class ExportWriter {
public:
    void Add(const CWString& path);
    const std::string& Bytes() const noexcept { return m_bytes; }
    // Writes the file as a new file named by `stamp` (".txt" appended) in
    // `folder`, created when missing; a name already taken gets " (k)", so
    // two exports in one second both survive. `written` receives the path.
    FileResult Write(const CWString& folder, const CWString& stamp, CWString& written) const;

private:
    std::string m_bytes{"\xEF\xBB\xBF"};
    bool m_first = true;
};

// A path cut to fit: whole folders are taken out of its middle ("/home/…/
// trip/day-one"), keeping its first folder and as many of its last ones as
// fit; when not even the last one fits, ElideMiddle (controls/TextMeasure.h).
CWString ElidePathMiddle(const CWString& path, int maxWidth, const std::function<int(const CWString&)>& width);
// A file's size and last write time, as the conflict panel shows them
// ("1.5 KB  2024-01-02 03:04"); empty when the file cannot be read.
CWString FileFactsText(const CWString& path);

} // namespace fileops_detail
