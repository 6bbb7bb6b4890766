/*
 * Walks folders and reports what it finds through events: FilesListed carries each folder's names,
 * FolderWalked carries counts when counting, and FolderNotEntered reports a folder that could not
 * be opened or read. The public WalkFolder, WalkHeldSubfolders and WalkPaths calls build a
 * WalkContext and go through WalkLevel. WalkLevel lists one open folder handle and recurses
 * through WalkHeldSubfolder, which opens each subfolder relative to its parent's handle. Handlers
 * may destroy the object, so after each event and each message pump the walk checks the shared
 * m_alive flag and, when it is false, returns false at once without touching members. Stopped is
 * checked before every folder.
 */
#include "core/rg_QiaolunBianLiZiMuLuLei.h"

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "core/FileHelpers.h"
#include "core/FolderListing.h"
#include "core/detail/PatternOrder.h"
#include "text/KeywordList.h"
#include "text/PathText.h"

#include <cerrno>
#include <climits>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace folder_listing_detail;

namespace folder_listing_detail {

// What stays the same for every folder of one walk.
struct WalkContext {
    // Comparing them is cheaper than reparsing the patterns for every folder.
    const PatternPieces& pieces;
    bool recurse;
    const CWString& exclusions;
    bool counting;
    std::shared_ptr<bool> alive;
    // Identities of the folders walked so far in this walk, so that a folder reached twice is
    // listed once.
    std::set<FileIdentity, FileIdentityLess> visited;
};

} // namespace folder_listing_detail

namespace {

// The folder as the events carry it: without its trailing "/", except the root.
CWString EventFolderText(const CWString& folder) {
    CWString text = RemoveTrailingBackslash(folder);
    // A text left empty is the root "/", which keeps its slash.
    return text.IsEmpty() ? folder : text;
}

// A sub-folder the walk's exclusions name is not walked.
bool Excluded(const WalkContext& context, const CWString& name) {
    return !context.exclusions.IsEmpty() &&
           MatchKeywordList(name, context.exclusions, KeywordMatchAny, CWString(), CWString::Const(u"|"));
}

// A folder whose path the system could not take: its rows could not be
// acted on, so the walk does not enter it, as a walk by paths could not.
bool PathTooLong(const CWString& dir) {
    // The length is measured on the native form of the path, which is what the system receives.
    return PathToNative(dir.View()).size() >= PATH_MAX;
}

CWString ParentFolderOf(const CWString& path) {
    CWString parent = GetParentPath(path);
    // The root's files would otherwise get an empty parent.
    if (parent.IsEmpty() && path.StartsWith(u"/"))
        parent = CWString::Const(u"/");
    return parent;
}

} // namespace

rg_QiaolunBianLiZiMuLuLei::rg_QiaolunBianLiZiMuLuLei() : m_alive(std::make_shared<bool>(true)) {}

rg_QiaolunBianLiZiMuLuLei::rg_QiaolunBianLiZiMuLuLei(const rg_QiaolunBianLiZiMuLuLei& other)
    : CBaseObject(), m_alive(std::make_shared<bool>(true)) {
    CopyFrom(other);
}

rg_QiaolunBianLiZiMuLuLei& rg_QiaolunBianLiZiMuLuLei::operator=(const rg_QiaolunBianLiZiMuLuLei& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

rg_QiaolunBianLiZiMuLuLei::~rg_QiaolunBianLiZiMuLuLei() {
    // A walk in progress further up the stack sees this and touches nothing more.
    *m_alive = false;
    // Handlers are unbound after the flag is cleared, so an outer walk sees the flag and never
    // fires these events again.
    FilesListed.Unbind();
    FolderWalked.Unbind();
}

// Only the four settings are copied; events and the state of a listing in progress stay with each
// object.
void rg_QiaolunBianLiZiMuLuLei::CopyFrom(const rg_QiaolunBianLiZiMuLuLei& other) {
    CBaseObject::CopyFrom(other);
    Stopped = other.Stopped;
    MaxDepth = other.MaxDepth;
    NamesWithPrefix = other.NamesWithPrefix;
    EntryKind = other.EntryKind;
}

bool rg_QiaolunBianLiZiMuLuLei::Equals(const CBaseObject* other) const {
    const rg_QiaolunBianLiZiMuLuLei* o = SameClass(this, other);
    return o && HeaderEquals(*o) && o->Stopped == Stopped && o->MaxDepth == MaxDepth &&
           o->NamesWithPrefix == NamesWithPrefix && o->EntryKind == EntryKind;
}

void rg_QiaolunBianLiZiMuLuLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(Stopped);
    stream.WriteInt32(MaxDepth);
    stream.WriteInt32(NamesWithPrefix);
    stream.WriteInt32(EntryKind);
}

void rg_QiaolunBianLiZiMuLuLei::LoadFromStream(ObjectStream& stream) {
    // The values are read into a copy and assigned only when all four reads succeed, so a short
    // stream leaves the object as it was.
    std::int32_t values[4] = {Stopped, MaxDepth, NamesWithPrefix, EntryKind};
    for (std::int32_t& value : values) {
        if (!stream.ReadInt32(value))
            return;
    }
    Stopped = values[0];
    MaxDepth = values[1];
    NamesWithPrefix = values[2];
    EntryKind = values[3];
}

std::int32_t rg_QiaolunBianLiZiMuLuLei::RaiseFilesListed(rg_QiaolunWenBenShuZuLei& entries, const CWString& folder) {
    // The handler's return value is passed back, but the walk does not use it.
    return FilesListed.Fire(this, entries, EventFolderText(folder));
}

const FolderEntry* rg_QiaolunBianLiZiMuLuLei::GetListedEntryDetails(std::int32_t index) const {
    // Works only inside a FilesListed handler of a folder walk, while m_listedDetails points at
    // that folder's entries; the index matches the list's order, with files before folders.
    if (!ListDetails || !m_listedDetails || index < 0 || static_cast<std::size_t>(index) >= m_listedDetails->size())
        return nullptr;
    return (*m_listedDetails)[static_cast<std::size_t>(index)];
}

const FileIdentity* rg_QiaolunBianLiZiMuLuLei::GetListedEntryIdentity(std::int32_t index) const {
    if (!m_listedDetails || index < 0 || static_cast<std::size_t>(index) >= m_listedDetails->size())
        return nullptr;
    const FileIdentity& identity = (*m_listedDetails)[static_cast<std::size_t>(index)]->identity;
    // An identity equal to a default FileIdentity gives null.
    return identity == FileIdentity{} ? nullptr : &identity;
}

bool rg_QiaolunBianLiZiMuLuLei::WalkFolder(const CWString& folder, const CWString& patterns, bool recurse,
                                           const CWString& exclusions, std::int32_t depth, bool counting) {
    const PatternPieces pieces(patterns.View());
    WalkContext context{pieces, recurse, exclusions, counting, m_alive, {}};
    // The chosen folder is the user's: a link there is followed, as named.
    FolderHandle held;
    if (const FileResult opened = held.Open(AddTrailingBackslash(folder)); !opened.Ok()) {
        // A file chosen has no entries to walk; it is no folder left out.
        return opened.status == FileStatus::NotAFolder || NotEntered(context, folder, opened);
    }
    return WalkLevel(context, folder, depth, held);
}

bool rg_QiaolunBianLiZiMuLuLei::WalkFolder(const FolderHandle& folder, const CWString& patterns, bool recurse,
                                           const CWString& exclusions, std::int32_t depth, bool counting) {
    const PatternPieces pieces(patterns.View());
    WalkContext context{pieces, recurse, exclusions, counting, m_alive, {}};
    // Paths longer than one character lose their trailing slash, so "/" stays "/" and "/a/"
    // becomes "/a", the form that WalkLevel joins names onto.
    const CWString path = folder.Path().GetLength() > 1 ? RemoveTrailingBackslash(folder.Path()) : folder.Path();
    return WalkLevel(context, path, depth, folder);
}

bool rg_QiaolunBianLiZiMuLuLei::WalkHeldSubfolders(const FolderHandle& folder,
                                                   const std::vector<ListedSubfolder>& subfolders,
                                                   const CWString& patterns, bool recurse, const CWString& exclusions,
                                                   bool counting) {
    const PatternPieces pieces(patterns.View());
    // All the listed subfolders share one context, so a folder reached through two of them is
    // walked once.
    WalkContext context{pieces, recurse, exclusions, counting, m_alive, {}};
    const CWString dir = AddTrailingBackslash(folder.Path());
    for (const ListedSubfolder& listed : subfolders) {
        if (!Excluded(context, listed.name) && !WalkHeldSubfolder(context, folder, listed, dir + listed.name.View(), 0))
            return false;
    }
    return true;
}

bool rg_QiaolunBianLiZiMuLuLei::NotEntered(const WalkContext& context, const CWString& folder, const FileResult& why) {
    ++FoldersNotEntered;
    FolderNotEntered.Fire(this, EventFolderText(folder), why);
    // Returning the alive flag keeps the walk going after a folder it could not enter, unless the
    // handler destroyed the object.
    return *context.alive;
}

bool rg_QiaolunBianLiZiMuLuLei::WalkHeldSubfolder(WalkContext& context, const FolderHandle& parent,
                                                  const ListedSubfolder& listed, const CWString& path,
                                                  std::int32_t depth) {
    if (Stopped != 0)
        return false;
    if (PathTooLong(AddTrailingBackslash(path)))
        return NotEntered(context, path, FileResult::FromErrno(ENAMETOOLONG));
    FolderHandle folder;
    // The subfolder is opened from its parent's handle by name, together with the identity it was
    // listed with, rather than by its full path.
    if (const FileResult opened = folder.OpenEntry(parent, listed.name.View(), &listed.identity); !opened.Ok())
        return NotEntered(context, path, opened);
    return WalkLevel(context, path, depth, folder);
}

bool rg_QiaolunBianLiZiMuLuLei::WalkLevel(WalkContext& context, const CWString& folder, std::int32_t depth,
                                          const FolderHandle& held) {
    if (Stopped != 0)
        return false;
    // What the entries are read from, whatever the folder's path comes to now.
    const FileIdentity identity = held.Identity();
    // When the identity is the default value, this check is skipped and the folder is always
    // walked.
    if (identity != FileIdentity{} && !context.visited.insert(identity).second)
        return true; // met again through a bind mount: walked already

    bool walkSubfolders = false;
    if (context.recurse) {
        ++depth;
        // MaxDepth 0 means no limit. With MaxDepth 1, a walk started at depth 0 reaches depth 1
        // and lists the subfolders; in those, depth becomes 2, so the walk goes no deeper.
        walkSubfolders = MaxDepth == 0 || MaxDepth >= depth;
    }
    const CWString dir = AddTrailingBackslash(folder);
    std::vector<ListedSubfolder> subfolders;
    {
        std::vector<FolderEntry> entries;
        ListOptions options;
        // Counting needs only names and kinds, so details and identities are not requested.
        options.details = ListDetails && !context.counting;
        options.identities = ListIdentities && !context.counting;
        options.progress = [] { PumpMessages(); };
        static const NamePatternList everything(u"*");
        if (const FileResult read = held.List(everything, entries, options); !read.Ok()) {
            // No permission, gone meanwhile: told, and listed as empty.
            if (!NotEntered(context, folder, read))
                return false;
        }
        if (!*context.alive)
            return false;

        const auto isFile = [](const FolderEntry& entry) { return !entry.IsFolder(); };
        if (context.counting) {
            // A folder whose listing failed is counted as empty, and only a folder that has
            // something to count fires FolderWalked.
            std::int32_t files = 0;
            std::int32_t folders = 0;
            for (const FolderEntry& entry : entries) {
                if (IsVisibleFolder(entry))
                    ++folders;
                else if (isFile(entry) && context.pieces.FirstMatch(entry.name.View()) >= 0)
                    ++files;
            }
            if (files > 0 || folders > 0) {
                FolderWalked.Fire(this, files, folders, EventFolderText(folder));
                if (!*context.alive)
                    return false;
            }
        } else {
            std::vector<const FolderEntry*> listed;
            // EntryKind 0 lists files, 1 lists folders and 2 lists both, files first; each group
            // is in pattern order.
            if (EntryKind == 0 || EntryKind == 2)
                listed = InPatternOrder(entries, context.pieces, isFile);
            if (EntryKind == 1 || EntryKind == 2) {
                const auto folders = InPatternOrder(entries, context.pieces, IsVisibleFolder);
                listed.insert(listed.end(), folders.begin(), folders.end());
            }
            rg_QiaolunWenBenShuZuLei list;
            list.Clear(static_cast<std::int32_t>(listed.size()));
            if (NamesWithPrefix)
                list.Prefix = dir;
            for (const FolderEntry* entry : listed)
                list.Append(NamesWithPrefix ? entry->name : dir + entry->name.View());
            // The pointers below point at locals of this frame and are valid only during the
            // handler. A nested walk from inside the handler replaces them, so the outer values
            // are put back afterwards.
            const auto* outerDetails = m_listedDetails; // a handler may walk again
            const FileIdentity* outerIdentity = m_listedIdentity;
            const FolderHandle* outerFolder = m_listedFolder;
            m_listedDetails = ListDetails || ListIdentities ? &listed : nullptr;
            m_listedIdentity = identity == FileIdentity{} ? nullptr : &identity;
            m_listedFolder = &held;
            RaiseFilesListed(list, folder);
            // If the object is gone, nothing is restored, since its members no longer exist.
            if (!*context.alive)
                return false;
            m_listedDetails = outerDetails;
            m_listedIdentity = outerIdentity;
            m_listedFolder = outerFolder;
        }
        if (walkSubfolders)
            AppendVisibleSubfolders(held, entries, subfolders);
    }
    // The pump runs after the event and before the descent; it may destroy the object, hence the
    // check.
    PumpMessages();
    if (!*context.alive)
        return false;

    for (const ListedSubfolder& listed : subfolders) {
        if (!Excluded(context, listed.name) &&
            !WalkHeldSubfolder(context, held, listed, dir + listed.name.View(), depth))
            return false;
    }
    return true;
}

bool rg_QiaolunBianLiZiMuLuLei::WalkPaths(const CMStringArray& paths, const CWString& patterns, bool recurse,
                                          const CWString& exclusions,
                                          const std::vector<std::unique_ptr<FolderHandle>>* held) {
    // A local copy of the flag stays readable after a handler destroys the object.
    const std::shared_ptr<bool> alive = m_alive;
    std::vector<CWString> folders;
    std::vector<const FolderHandle*> heldFolders;
    // A held handle is used only when one exists at the same index as the path and is open;
    // otherwise the path is tested as a folder.
    const auto heldAt = [held](std::size_t index) -> const FolderHandle* {
        return held && index < held->size() && (*held)[index] && (*held)[index]->IsOpen() ? (*held)[index].get()
                                                                                          : nullptr;
    };
    std::size_t index = 0;
    // Plain files, grouped by their own folder in the order the folders first appear.
    std::vector<std::pair<CWString, std::vector<CWString>>> groups;
    std::unordered_map<std::u16string, std::size_t> groupOf;
    for (const CWString& path : paths) {
        const FolderHandle* heldFolder = heldAt(index++);
        if (heldFolder || IsFolder(path)) {
            folders.push_back(path);
            heldFolders.push_back(heldFolder);
            continue;
        }
        CWString parent = ParentFolderOf(path);
        auto [it, added] = groupOf.emplace(parent.ToU16(), groups.size());
        if (added)
            groups.emplace_back(std::move(parent), std::vector<CWString>());
        groups[it->second].second.push_back(path);
    }

    for (const auto& [parent, files] : groups) {
        rg_QiaolunWenBenShuZuLei list;
        list.Clear(static_cast<std::int32_t>(files.size()));
        // A file with no parent keeps its whole path as its entry, even with NamesWithPrefix.
        const bool prefixForm = NamesWithPrefix && !parent.IsEmpty();
        if (prefixForm)
            list.Prefix = AddTrailingBackslash(parent);
        for (const CWString& file : files)
            list.Append(prefixForm ? file.Mid(list.Prefix.GetLength()) : file);
        RaiseFilesListed(list, parent);
        if (!*alive)
            return false;
    }
    PumpMessages();
    if (!*alive)
        return false;

    // Folders are walked after all the file groups, each from depth 0, in the order of the paths.
    for (std::size_t k = 0; k < folders.size(); ++k) {
        if (!(heldFolders[k] ? WalkFolder(*heldFolders[k], patterns, recurse, exclusions, 0, false)
                             : WalkFolder(folders[k], patterns, recurse, exclusions, 0, false)))
            return false;
    }
    return true;
}
