#include "mainwindow/detail/FileOperations.h"

#include "base/FileNameCodec.h"
#include "base/KnownFolders.h"
#include "base/NumberText.h"
#include "controls/TextMeasure.h"
#include "core/FileHelpers.h"
#include "core/FreeNameTransfer.h"
#include "text/DateTimeFields.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <cstring>

namespace fileops_detail {

namespace {

bool IsRealFolder(std::uint32_t attributes) {
    return attributes != kInvalidAttributes && (attributes & kAttrFolder) != 0 && (attributes & kAttrSymlink) == 0;
}

// A source folder may not land on itself or anywhere inside itself; a
// target may not be a folder that holds the source (trashing it would take
// the source along). Ok when they are apart.
FileResult Overlap(const CWString& source, const CWString& target) {
    if (IsSameFile(source, target)) {
        return {FileStatus::SameFile, 0};
    }
    if (IsRealFolder(GetPathAttributes(source)) && PathLiesWithin(target, source)) {
        return {FileStatus::IntoItself, 0};
    }
    if (IsRealFolder(GetPathAttributes(target)) && PathLiesWithin(source, target)) {
        return {FileStatus::SourceInsideTarget, 0};
    }
    return {};
}

// The folder that holds `path`: "/" for an entry of the root, "." for a bare name.
CWString FolderOf(const CWString& path) {
    const CWString parent = GetParentPath(RemoveTrailingBackslash(path));
    if (!parent.IsEmpty()) {
        return parent;
    }
    return CWString::Const(path.First() == u'/' ? u"/" : u".");
}

} // namespace

CWString JoinPath(const CWString& folder, const CWString& name) {
    return AddTrailingBackslash(folder) + name;
}

CWString FreeNumberedName(const CWString& folder, const CWString& sourceName) {
    for (int k = 1;; ++k) {
        CWString candidate = AutoRenamedName(sourceName, k);
        if (!PathExists(JoinPath(folder, candidate))) {
            return candidate;
        }
    }
}

CWString FreeNumberedName(const FolderHandle& folder, const CWString& sourceName) {
    for (int k = 1;; ++k) {
        CWString candidate = AutoRenamedName(sourceName, k);
        FileStamp stamp;
        // Only a name found is taken: any other answer (too long, no access)
        // is left for the act on it to report.
        if (!folder.Stamp(candidate.View(), stamp).Ok()) {
            return candidate;
        }
    }
}

namespace {

// A folder as the table keys it: the rows' form, without a trailing "/"
// (but the root's own).
std::u16string_view FolderKey(std::u16string_view folder) {
    while (folder.size() > 1 && folder.back() == u'/') {
        folder.remove_suffix(1);
    }
    return folder;
}

// The two folder keys are one: compared as bytes, as a run over rows
// compares its folder for every row.
bool SameKey(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

} // namespace

namespace {

// The part of `folder` below `root` ("a/b"), when it lies strictly below it.
bool RelativeBelow(std::u16string_view root, std::u16string_view folder, std::u16string_view& relative) {
    const std::size_t cut = root == u"/" ? 1 : root.size() + 1;
    if (folder.size() <= cut || folder.substr(0, root.size()) != root || folder[cut - 1] != u'/') {
        return false;
    }
    relative = folder.substr(cut);
    return true;
}

} // namespace

void ListedFolders::Note(const CWString& folder, const FileIdentity* identity) {
    const std::u16string_view key = FolderKey(folder.View());
    if (key.empty() || (identity == nullptr && key == m_last)) {
        return;
    }
    m_last = key;
    Listed now;
    if (identity != nullptr) {
        now.identity = *identity;
        now.read = true;
        // A walk lists its start first, then what lies below it.
        std::u16string_view relative;
        if (!m_roots.empty() && RelativeBelow(m_roots.back().folder, m_last, relative)) {
            now.root = static_cast<int>(m_roots.size()) - 1;
        } else if (m_roots.empty() || m_roots.back().folder != m_last) {
            m_roots.push_back({m_last, now.identity});
        }
    } else if (const auto noted = m_identities.find(m_last); noted != m_identities.end() && noted->second.read) {
        return; // what the listing held stands, whatever the path comes to now
    } else if (!GetFileIdentity(folder, now.identity)) {
        return; // nothing there to act on
    }
    const auto [at, added] = m_identities.emplace(m_last, now);
    if (added) {
        return;
    }
    if (at->second.identity != now.identity) {
        at->second = Listed{}; // two folders were listed under this path
    } else if (now.read && !at->second.read) {
        at->second = now; // the listing's road, not the look's
    }
}

void ListedFolders::NoteHeld(const CWString& folder, const FileIdentity& identity) {
    const std::u16string_view key = FolderKey(folder.View());
    if (key.empty()) {
        return;
    }
    m_last = key;
    // Opened by its path and checked as this folder: an act may reach its
    // target through the user's own link, which no walk's road crosses.
    Listed now;
    now.identity = identity;
    now.read = true;
    const auto [at, added] = m_identities.emplace(m_last, now);
    if (added) {
        return;
    }
    if (at->second.identity != identity) {
        at->second = Listed{}; // two folders were listed under this path
    } else if (!at->second.read) {
        at->second = now; // the act's folder, not a look's
    }
}

void ListedFolders::NoteEntry(const CWString& folder, std::u16string_view name, const FileIdentity& identity,
                              bool replaced) {
    const std::u16string_view key = FolderKey(folder.View());
    if (m_lastEntries == nullptr || !SameKey(key, m_lastEntryFolder)) {
        m_lastEntryFolder = key;
        m_lastEntries = &m_entries.try_emplace(m_lastEntryFolder).first->second;
    }
    const auto [at, added] = m_lastEntries->try_emplace(std::hash<std::u16string_view>{}(name), identity);
    if (!added && at->second != identity) {
        // Two entries were listed under this name (or its hash), unless this
        // one replaced the other.
        at->second = replaced ? identity : FileIdentity{};
    }
}

const FileIdentity* ListedFolders::Entry(const CWString& folder, std::u16string_view name) const {
    const std::u16string_view key = FolderKey(folder.View());
    // Rows come folder by folder: mostly the folder noted last.
    const EntryTable* entries = m_lastEntries != nullptr && SameKey(key, m_lastEntryFolder) ? m_lastEntries : nullptr;
    if (entries == nullptr) {
        const auto listed = m_entries.find(key);
        if (listed == m_entries.end()) {
            return nullptr;
        }
        entries = &listed->second;
    }
    const auto found = entries->find(std::hash<std::u16string_view>{}(name));
    return found == entries->end() ? nullptr : &found->second;
}

void ListedFolders::Clear() {
    m_identities.clear();
    m_roots.clear();
    m_last.clear();
    m_entries.clear();
    m_lastEntries = nullptr;
    m_lastEntryFolder.clear();
}

FileResult ListedFolders::Open(const CWString& folder, FolderHandle& handle) const {
    const auto found = m_identities.find(std::u16string(FolderKey(folder.View())));
    if (found == m_identities.end()) {
        return handle.Open(folder);
    }
    const Listed& listed = found->second;
    if (listed.identity == FileIdentity{}) {
        handle.Close();
        return {FileStatus::FolderChanged, 0};
    }
    if (listed.root < 0) {
        return handle.OpenListed(folder, listed.identity);
    }
    const Root& root = m_roots[static_cast<std::size_t>(listed.root)];
    FolderHandle start;
    if (const FileResult opened = start.OpenListed(CWString(root.folder), root.identity); !opened.Ok()) {
        handle.Close();
        return opened;
    }
    std::u16string_view relative;
    RelativeBelow(root.folder, found->first, relative);
    return handle.OpenListedBelow(start, relative, listed.identity);
}

FileResult HeldRowFolder::Hold(const CWString& folder) {
    if (!m_tried || folder != m_folder) {
        m_tried = true;
        m_folder = folder;
        m_result = m_listed.Open(folder, m_handle);
    }
    return m_result;
}

FileResult DeleteListedEntry(const FolderHandle& folder, const CWString& name, bool permanent, int* mountsLeft,
                             const FileIdentity* listed) {
    if (mountsLeft) {
        *mountsLeft = 0;
    }
    if (name.IsEmpty()) {
        return {FileStatus::NotFound, 0};
    }
    return permanent ? folder.Remove(name.View(), mountsLeft, listed) : folder.Trash(name.View(), listed);
}

FileResult DeleteListedPath(const CWString& path, bool permanent, int* mountsLeft) {
    if (mountsLeft) {
        *mountsLeft = 0;
    }
    const CWString name = GetFileName(RemoveTrailingBackslash(path));
    if (path.IsEmpty() || name.IsEmpty()) {
        return {FileStatus::NotFound, 0};
    }
    FolderHandle folder;
    if (const FileResult opened = folder.Open(FolderOf(path)); !opened.Ok()) {
        return opened;
    }
    return DeleteListedEntry(folder, name, permanent, mountsLeft);
}

namespace {

// Opens the folders of `source` and `target` for a transfer by path.
FileResult OpenEnds(const CWString& source, const CWString& target, FolderHandle& from, FolderHandle& to) {
    if (source.IsEmpty() || target.IsEmpty()) {
        return {FileStatus::NotFound, 0};
    }
    if (const FileResult opened = from.Open(FolderOf(source)); !opened.Ok()) {
        return opened;
    }
    return to.Open(FolderOf(target));
}

// The checks both transfers make before they act: the entry first, so
// nothing is looked up through another entry put at its name.
FileResult TransferChecks(const FolderHandle& from, const CWString& name, const FolderHandle& to,
                          const CWString& newName, const FileIdentity* listed) {
    FileStamp stamp;
    if (name.IsEmpty() || newName.IsEmpty() || !from.Stamp(name.View(), stamp).Ok()) {
        return {FileStatus::NotFound, 0};
    }
    if (listed) {
        if (const FileResult checked = from.IsListedEntry(name.View(), *listed); !checked.Ok()) {
            return checked;
        }
    }
    if (const FileResult apart = Overlap(JoinPath(from.Path(), name), JoinPath(to.Path(), newName)); !apart.Ok()) {
        return apart;
    }
    // The same files by another road (a FUSE view of the folder) look apart by their paths.
    return to.OverlapWith(newName.View(), from, name.View());
}

} // namespace

FileResult TransferWithoutReplacing(const FolderHandle& from, const CWString& name, const FolderHandle& to,
                                    const CWString& newName, bool move, const FileIdentity* listed,
                                    FileIdentity* moved) {
    if (moved) {
        *moved = FileIdentity{};
    }
    if (const FileResult checked = TransferChecks(from, name, to, newName, listed); !checked.Ok()) {
        return checked;
    }
    // The act itself claims the name: one taken meanwhile fails, never merges.
    // It checks the entry again where it acts on it.
    return to.TransferIn(from, name.View(), newName.View(), move, listed, moved);
}

FileResult TransferReplacingToTrash(const FolderHandle& from, const CWString& name, const FolderHandle& to,
                                    const CWString& newName, bool move, const FileIdentity& replaced,
                                    const FileIdentity* listed, FileIdentity* moved, bool* targetFailed) {
    if (targetFailed) {
        *targetFailed = false;
    }
    if (const FileResult checked = TransferChecks(from, name, to, newName, listed); !checked.Ok()) {
        return checked;
    }
    FileStamp stamp;
    if (to.Stamp(newName.View(), stamp).Ok()) {
        // Only the entry the user chose to replace: anything put at the name
        // since is another's, and stays where it is. Never the source, which
        // a road the checks did not tell may reach there.
        if (const FileResult trashed = to.Trash(newName.View(), &replaced, &from, name.View()); !trashed.Ok()) {
            if (trashed.status == FileStatus::NameChanged && targetFailed) {
                *targetFailed = true;
            }
            return trashed.status == FileStatus::NameChanged || trashed.status == FileStatus::SameFile
                       ? trashed
                       : FileResult{FileStatus::TargetNotTrashed, trashed.errorNumber};
        }
    }
    return TransferWithoutReplacing(from, name, to, newName, move, listed, moved);
}

FileResult TransferWithoutReplacing(const CWString& source, const CWString& target, bool move) {
    FolderHandle from;
    FolderHandle to;
    if (const FileResult opened = OpenEnds(source, target, from, to); !opened.Ok()) {
        return opened.status == FileStatus::InvalidName ? FileResult{FileStatus::NotFound, 0} : opened;
    }
    return TransferWithoutReplacing(from, GetFileName(RemoveTrailingBackslash(source)), to, GetFileName(target), move);
}

FileResult TransferReplacingToTrash(const CWString& source, const CWString& target, bool move) {
    FolderHandle from;
    FolderHandle to;
    if (const FileResult opened = OpenEnds(source, target, from, to); !opened.Ok()) {
        return opened.status == FileStatus::InvalidName ? FileResult{FileStatus::NotFound, 0} : opened;
    }
    const CWString newName = GetFileName(target);
    // What the target is now, at this one look (zeros when nothing is there:
    // an entry put there later matches nothing and is never trashed).
    FileIdentity replaced;
    if (!to.EntryIdentity(newName.View(), replaced).Ok()) {
        replaced = FileIdentity{};
    }
    return TransferReplacingToTrash(from, GetFileName(RemoveTrailingBackslash(source)), to, newName, move, replaced);
}

FileResult RenameListedFile(const CWString& folder, const CWString& oldName, const CWString& newName,
                            const ListedFolders* listed) {
    if (folder.IsEmpty()) {
        return {FileStatus::NotFound, 0}; // a row without a folder names nothing here, never "/" + name
    }
    if (!IsValidNewName(newName.View()) || oldName.IsEmpty()) {
        return {FileStatus::InvalidName, 0};
    }
    FolderHandle held;
    if (const FileResult opened = listed ? listed->Open(folder, held) : held.Open(folder); !opened.Ok()) {
        return opened;
    }
    return held.Rename(oldName.View(), newName.View(), nullptr,
                       listed ? listed->Entry(folder, oldName.View()) : nullptr);
}

FileGatherer::FileGatherer(const CWString& folder, bool copy)
    : m_folder(RemoveTrailingBackslash(folder)), m_copy(copy) {
    if (m_folder.IsEmpty()) {
        m_folder = CWString::Const(u"/");
    }
    m_held = m_target.Open(m_folder);
}

FileResult FileGatherer::Gather(const CWString& file, CWString& gotName) {
    FolderHandle from;
    if (const FileResult opened = from.Open(FolderOf(file)); !opened.Ok()) {
        return opened.status == FileStatus::InvalidName ? FileResult{FileStatus::NotFound, 0} : opened;
    }
    return Gather(from, GetFileName(file), gotName);
}

FileResult FileGatherer::Gather(const FolderHandle& from, const CWString& name, CWString& gotName,
                                const FileIdentity* listed, FileIdentity* moved) {
    if (moved) {
        *moved = FileIdentity{};
    }
    if (!m_held.Ok()) {
        return m_held;
    }
    FileStamp stamp;
    if (name.IsEmpty() || !from.Stamp(name.View(), stamp).Ok()) {
        return {FileStatus::NotFound, 0};
    }
    if (listed) {
        if (const FileResult checked = from.IsListedEntry(name.View(), *listed); !checked.Ok()) {
            return checked;
        }
    }
    int& last = m_lastNumber[name.ToU16()];
    for (int k = last;; ++k) {
        CWString candidate = k == 0 ? name : AutoRenamedName(name, k);
        FileStamp there;
        if (const FileResult found = m_target.Stamp(candidate.View(), there); found.Ok()) {
            // Only the source itself by another road; a file alike in size
            // and times is another, and takes the next number.
            if (m_target.OverlapWith(candidate.View(), from, name.View()).status == FileStatus::SameFile) {
                return {FileStatus::SameFile, 0};
            }
            continue;
        } else if (found.status != FileStatus::NotFound) {
            // The name cannot be looked at, so neither taken nor free.
            return k == 0 ? found : NumberedNameResult(found, candidate);
        }
        const FileResult result = m_target.TransferIn(from, name.View(), candidate.View(), !m_copy, listed, moved);
        if (result.status == FileStatus::AlreadyExists) {
            continue; // taken in the meantime
        }
        if (result.Ok()) {
            last = k + 1;
            gotName = std::move(candidate);
        }
        return result;
    }
}

void ExportWriter::Add(const CWString& path) {
    if (!m_first) {
        m_bytes += "\r\n";
    }
    m_first = false;
    m_bytes += PathToNative(path.View());
}

FileResult ExportWriter::Write(const CWString& folder, const CWString& stamp, CWString& written) const {
    if (const FileResult made = CreateFolderWithParents(folder); !made.Ok()) {
        return made;
    }
    const CWString partial = JoinPath(folder, CWString(u".") + stamp + u".txt.partial");
    if (const FileResult wrote = WriteFileAtomically(partial, m_bytes); !wrote.Ok()) {
        return wrote;
    }
    const FileResult moved = CopyOrMoveToFreeName(partial, JoinPath(folder, stamp + u".txt"), true, written);
    if (!moved.Ok()) {
        RemoveFile(partial);
    }
    return moved;
}

CWString ElidePathMiddle(const CWString& path, int maxWidth, const std::function<int(const CWString&)>& width) {
    if (width(path) <= maxWidth) {
        return path;
    }
    std::vector<CWString> parts;
    int start = 0;
    for (int i = 0; i <= path.GetLength(); ++i) {
        if (i == path.GetLength() || path[i] == u'/') {
            parts.push_back(path.Mid(start, i - start));
            start = i + 1;
        }
    }
    const int count = static_cast<int>(parts.size());
    // parts[0] is empty for an absolute path: its first folder is parts[1].
    const int firstKept = parts[0].IsEmpty() ? 1 : 0;
    const CWString head =
        firstKept < count ? path.Left(parts[0].GetLength() + (firstKept ? 1 + parts[1].GetLength() : 0)) : CWString();
    // The most last folders that fit, behind the first folder if it fits too.
    const auto cut = [&](const CWString& front) {
        CWString best;
        CWString tail;
        for (int kept = 1; kept < count - firstKept; ++kept) {
            tail = u"/" + parts[static_cast<std::size_t>(count - kept)] + tail;
            const CWString candidate = front + u"…" + tail;
            if (width(candidate) > maxWidth) {
                break;
            }
            best = candidate;
        }
        return best;
    };
    CWString best = head.IsEmpty() ? CWString() : cut(head + u"/");
    if (best.IsEmpty()) {
        best = cut(CWString());
    }
    return best.IsEmpty() ? ::ElideMiddle(path, maxWidth, width) : best;
}

CWString FileFactsText(const CWString& path) {
    const std::int64_t size = GetPathSize(path);
    if (size < 0) {
        return CWString();
    }
    return FormatByteSize(size) + u"  " + FormatDateTimeText(u"[年]-[月]-[日] [时]:[分]", GetFileWriteTime(path));
}

} // namespace fileops_detail
