#pragma once
// The folder walker: depth-first, pre-order, with a stop flag, a depth limit,
// a pattern list for the entries and exclusion keywords for sub-folder
// names. In listing mode it raises FilesListed once per folder with its
// entries; in counting mode FolderWalked with the numbers of files and
// sub-folders.
//
// A walk holds each folder it lists open and opens each sub-folder from the
// folder that listed it, never through a link (links to folders are entries
// like files) and only while it is still the folder listed there, so what it
// lists is what it read whatever is put at a path meanwhile. It walks a
// folder met again through a bind mount only once. It
// processes the caller's messages after each folder, so handlers may stop
// the walk, destroy the walker's owner or the walker itself: after each
// event and each pump the walker checks that it still exists, and events of
// an owner whose receiver is detached reach nobody.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/Event.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"
#include "core/FolderListing.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace folder_listing_detail {
class PatternPieces;
struct WalkContext;
} // namespace folder_listing_detail

class rg_QiaolunBianLiZiMuLuLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunBianLiZiMuLuLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunBianLiZiMuLuLei")

public:
    rg_QiaolunBianLiZiMuLuLei();
    // Copies carry the four settings, never the event bindings.
    rg_QiaolunBianLiZiMuLuLei(const rg_QiaolunBianLiZiMuLuLei& other);
    rg_QiaolunBianLiZiMuLuLei& operator=(const rg_QiaolunBianLiZiMuLuLei& other);
    ~rg_QiaolunBianLiZiMuLuLei() override;

    // Walks `folder` (depth 0 for the starting folder), opened as named, a
    // link followed. Sub-folders are walked with `recurse` up to MaxDepth
    // levels below the start; sub-folders whose names hold one of the
    // "|"-separated exclusion keywords (ASCII letters without regard to case)
    // are skipped with everything below them. A folder not entered is told
    // through FolderNotEntered. False when the walk was stopped.
    bool WalkFolder(const CWString& folder, const CWString& patterns, bool recurse, const CWString& exclusions,
                    std::int32_t depth, bool counting);
    // WalkFolder of the held `folder` itself, whatever its path comes to now:
    // the events carry paths joined to folder.Path().
    bool WalkFolder(const FolderHandle& folder, const CWString& patterns, bool recurse, const CWString& exclusions,
                    std::int32_t depth, bool counting);
    // A sub-folder of a held folder as ListHeldSubfolders listed it: what a
    // walk from the held folder checks is still at its name.
    using ListedSubfolder = ::ListedSubfolder;
    // Walks each of `subfolders` (listed from the held `folder`) from depth 0
    // as WalkFolder walks the folders below its start. The events carry paths
    // joined to folder.Path(). False when the walk was stopped.
    bool WalkHeldSubfolders(const FolderHandle& folder, const std::vector<ListedSubfolder>& subfolders,
                            const CWString& patterns, bool recurse, const CWString& exclusions, bool counting);
    // Raises FilesListed for the plain files among `paths`, once per parent
    // folder, then walks each folder among them (listing mode). A path that
    // is a link to a folder counts as the folder. False when stopped.
    // `held`, when given, holds for each path (by index) the folder it was
    // chosen as, or null: such a folder is walked as held, never by its path.
    bool WalkPaths(const CMStringArray& paths, const CWString& patterns, bool recurse, const CWString& exclusions,
                   const std::vector<std::unique_ptr<FolderHandle>>* held = nullptr);
    // FilesListed with the folder passed without its trailing "/"; the
    // handler's result, 0 when none is bound.
    std::int32_t RaiseFilesListed(rg_QiaolunWenBenShuZuLei& entries, const CWString& folder);

    // While FilesListed runs for a folder of a walk with ListDetails set: size,
    // times and attributes of entry `index` of the list, else nullptr. Saves a
    // handler that shows them one file system call per entry.
    const FolderEntry* GetListedEntryDetails(std::int32_t index) const;
    // While FilesListed runs for a folder of a walk with ListDetails or
    // ListIdentities set: the identity entry `index` of the list was listed
    // as (the entry's own, a link itself), else nullptr.
    const FileIdentity* GetListedEntryIdentity(std::int32_t index) const;
    // While FilesListed runs for a folder of a walk: the identity of the
    // folder its entries were read from (GetListedFolder's), else nullptr
    // (the files of WalkPaths were not read from a folder).
    const FileIdentity* GetListedFolderIdentity() const noexcept { return m_listedIdentity; }
    // While FilesListed runs for a folder of a walk: the folder its entries
    // were read from, held, else nullptr (the files of WalkPaths).
    const FolderHandle* GetListedFolder() const noexcept { return m_listedFolder; }

    void CopyFrom(const rg_QiaolunBianLiZiMuLuLei& other);
    bool Equals(const CBaseObject* other) const override;
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;

    // Non-zero ends every walk at the next folder; set and cleared by the owner.
    std::int32_t Stopped = 0;
    // Sub-folder levels walked below the starting folder; 0 no limit.
    std::int32_t MaxDepth = 0;
    // Non-zero: entry lists in prefix form (Prefix is the folder, items bare names).
    std::int32_t NamesWithPrefix = 1;
    // Listing mode carries 0 files, 1 sub-folders, 2 files then sub-folders.
    std::int32_t EntryKind = 0;
    // Not one of the stored settings: walks read sizes and times with the names.
    bool ListDetails = false;
    // Not one of the stored settings: walks read each entry's identity with
    // the names, for a handler that acts on the entries.
    bool ListIdentities = false;
    // Folders the walks could not list (a path past the system's length
    // limit, no permission, no longer the folder listed): counted, never
    // reset by a walk, so a caller can report what a read left out. Not one
    // of the streamed fields.
    std::int32_t FoldersNotEntered = 0;
    // Counting mode: file count, sub-folder count, folder.
    EventSlot<int, std::int32_t, std::int32_t, const CWString&> FolderWalked;
    // Listing mode: the folder's entries (valid for the call only) and the folder.
    EventSlot<int, rg_QiaolunWenBenShuZuLei&, const CWString&> FilesListed;
    // A folder not entered (or not listed) and why: FolderChanged for one
    // that is no longer the folder listed at its name.
    EventSlot<int, const CWString&, const FileResult&> FolderNotEntered;

private:
    using AliveToken = std::shared_ptr<bool>;

    // `held` is `folder` open: the level is read from it and its sub-folders
    // opened from it.
    bool WalkLevel(folder_listing_detail::WalkContext& context, const CWString& folder, std::int32_t depth,
                   const FolderHandle& held);
    // Opens the sub-folder `listed` of the held `parent` (at `path`) and walks it.
    bool WalkHeldSubfolder(folder_listing_detail::WalkContext& context, const FolderHandle& parent,
                           const ListedSubfolder& listed, const CWString& path, std::int32_t depth);
    // Counts and tells the folder not entered; false once the walker is gone.
    bool NotEntered(const folder_listing_detail::WalkContext& context, const CWString& folder, const FileResult& why);

    // False once this walker has been destroyed; frames of a walk hold a copy.
    AliveToken m_alive;
    // The entries behind the list being raised (ListDetails or ListIdentities), else null.
    const std::vector<const FolderEntry*>* m_listedDetails = nullptr;
    // The identity of the folder behind the list being raised, else null.
    const FileIdentity* m_listedIdentity = nullptr;
    // The held folder behind the list being raised, else null.
    const FolderHandle* m_listedFolder = nullptr;
};
