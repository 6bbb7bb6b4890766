/*
 * Copies, moves and writes files and folder trees, and wraps file times, the file manager and the
 * save dialog. CopyOrMovePathWithResult sends a folder or a file to its own branch. The folder
 * branch refuses a target inside the source through PathLiesWithin and tries a single rename for a
 * move. When the rename does not happen, it copies with CopyTreeInto and removes the source only
 * after the copy succeeded. Writes create missing parent folders and give a failed atomic write
 * one more attempt.
 */
#include "core/FileHelpers.h"

#include "base/Arrays.h"
#include "base/FileContent.h"
#include "base/FileManager.h"
#include "base/KnownFolders.h"
#include "base/OleDate.h"
#include "base/TextSplit.h"
#include "core/UiHooks.h"
#include "text/PathText.h"

#include <cerrno>
#include <utility>
#include <vector>

namespace {

// Example: Child(u"/a", u"b") and Child(u"/a/", u"b") both give /a/b.
CWString Child(const CWString& folder, const CWString& name) {
    CWString path = folder;
    if (path.Last() != u'/') {
        path += u'/';
    }
    path += name;
    return path;
}

// Makes the folder that will hold `path` (nothing to do when it exists).
void CreateParentOf(const CWString& path) {
    const CWString parent = GetParentPath(path);
    // An empty parent is skipped, so a bare file name creates no folder.
    if (!parent.IsEmpty() && !PathExists(parent)) {
        CreateFolderWithParents(parent);
    }
}

// Copies the contents of `source` into the existing folder `target`, level by
// level with a work list (no recursion, so deep trees cannot overflow the
// stack). Goes on past failures; the result is the first one.
FileResult CopyTreeInto(const CWString& source, const CWString& target) {
    FileResult first;
    // Only the first failure is kept, so the caller sees the earliest cause while the copy goes
    // on.
    const auto note = [&first](const FileResult& r) {
        if (!r.Ok() && first.Ok()) {
            first = r;
        }
    };
    const NamePatternList everything(u"*");
    ListOptions options;
    options.details = false;
    // Each item pairs a source folder with a target folder that already exists; a child is pushed
    // only after its target folder was made.
    std::vector<std::pair<CWString, CWString>> work{{source, target}};
    std::vector<FolderEntry> entries;
    while (!work.empty()) {
        // Taking from the back walks the tree depth-first.
        auto [from, to] = std::move(work.back());
        work.pop_back();
        entries.clear();
        const FileResult listed = ListFolderEntries(from, everything, entries, options);
        // An unreadable folder is recorded and skipped, and the rest of the tree is still copied.
        if (!listed.Ok()) {
            note(listed);
            continue;
        }
        for (const FolderEntry& entry : entries) {
            const CWString src = Child(from, entry.name);
            const CWString dst = Child(to, entry.name);
            // Links are tested before IsFolder, so a link to a folder is copied as a link and
            // never entered.
            if (entry.IsSymlink()) {
                note(CopySymbolicLink(src, dst, true));
            } else if (entry.IsFolder()) {
                const std::uint32_t existing = GetPathAttributes(dst);
                if (existing != kInvalidAttributes && (existing & kAttrSymlink)) {
                    // Merging through a link would write outside the target tree.
                    note({FileStatus::AlreadyExists, 0});
                    continue;
                }
                const FileResult made = CreateFolderWithParents(dst);
                note(made);
                if (made.Ok()) {
                    work.emplace_back(src, dst);
                }
            } else {
                note(CopyFileTo(src, dst, false));
            }
        }
    }
    return first;
}

FileResult CopyOrMoveFolder(const CWString& source, const CWString& target, bool move) {
    // Checked before anything is created or moved, since copying a folder into its own subtree
    // would copy into the tree being read.
    if (PathLiesWithin(target, source)) {
        return {FileStatus::IntoItself, 0};
    }
    if (move && !PathExists(target)) {
        // One rename when it can be done: same result as copy and delete, far cheaper.
        CreateParentOf(target);
        const FileResult moved = MoveFileNoReplace(source, target);
        // SourceKept from the rename is returned as it is; any other failure falls through to copy
        // and delete.
        if (moved.Ok() || moved.status == FileStatus::SourceKept) {
            return moved;
        }
    }
    if (const FileResult made = CreateFolderWithParents(target); !made.Ok()) {
        return made;
    }
    if (const FileResult copied = CopyTreeInto(source, target); !copied.Ok()) {
        return copied;
    }
    if (!move) {
        return {};
    }
    const FileResult removed = RemoveFolderTree(source);
    // A copy that succeeded with a source that could not be fully removed is reported as
    // SourceKept with the removal's error number.
    return removed.Ok() ? FileResult{} : FileResult{FileStatus::SourceKept, removed.errorNumber};
}

FileResult CopyOrMoveFile(const CWString& source, const CWString& target, bool move) {
    if (IsSameFile(source, target)) {
        // Never delete a source that is the target. A name that differs only
        // in case (same entry on a case-insensitive mount) is still renamed.
        if (move && source != target) {
            MoveFileNoReplace(source, target);
        }
        return {};
    }
    CreateParentOf(target);
    if (!move) {
        return CopyFileTo(source, target, false);
    }
    if (MoveFileNoReplace(source, target).Ok()) {
        return {};
    }
    // The target exists (or the move was refused): copy over it, then remove the source.
    if (const FileResult copied = CopyFileTo(source, target, false); !copied.Ok()) {
        return copied;
    }
    const FileResult removed = RemoveFile(source);
    return removed.Ok() ? FileResult{} : FileResult{FileStatus::SourceKept, removed.errorNumber};
}

} // namespace

bool PathLiesWithin(const CWString& target, const CWString& folder) {
    CWString existing = target;
    // Climbs to the deepest existing part: /home/u/new/x with only /home/u present ends at
    // /home/u.
    while (!existing.IsEmpty() && !PathExists(existing)) {
        existing = GetParentPath(existing);
    }
    if (existing.IsEmpty()) {
        existing = target.StartsWith(u"/") ? CWString::Const(u"/") : CWString::Const(u".");
    }
    // Each step appends ".." and compares device and inode, so it follows the real parent rather
    // than the text; 4096 bounds the climb.
    for (int depth = 0; depth < 4096; ++depth) {
        if (IsSameFile(existing, folder)) {
            return true;
        }
        if (!PathIsFolder(existing)) {
            // A file has no "..": its folder is the one that names it.
            const CWString parent = GetParentPath(existing);
            existing = !parent.IsEmpty() ? parent
                                         : (existing.StartsWith(u"/") ? CWString::Const(u"/") : CWString::Const(u"."));
            continue;
        }
        const CWString up = Child(existing, CWString::Const(u".."));
        // A ".." that names the same entry as the folder, or does not exist, means there is no
        // further parent.
        if (IsSameFile(up, existing) || !PathExists(up)) {
            return false; // the root
        }
        existing = up;
    }
    return true; // deeper than any real tree: refuse rather than guess
}

bool IsFolder(const CWString& path) {
    return PathIsFolder(path);
}

double GetFileCreationTime(const CWString& path) {
    FileTimes times{};
    GetPathTimes(path, times);
    return times.creation;
}

double GetFileWriteTime(const CWString& path) {
    FileTimes times{};
    GetPathTimes(path, times);
    return times.write;
}

double GetFileAccessTime(const CWString& path) {
    FileTimes times{};
    GetPathTimes(path, times);
    return times.access;
}

bool WriteBytesToFile(const CWString& path, const CMemBlock& bytes) {
    return WriteBytesToFileWithResult(path, bytes, false).Ok();
}

FileResult WriteBytesToFileWithResult(const CWString& path, const CMemBlock& bytes, bool newFileOnly) {
    if (path.IsEmpty()) {
        // ENOENT goes with InvalidName, so a caller reading errorNumber still gets an errno value.
        return {FileStatus::InvalidName, ENOENT};
    }
    CreateParentOf(path);
    const CWString target = ApplyLongPathPrefix(path);
    const std::string_view view = bytes.View();
    FileResult result;
    // Atomic: a failed attempt leaves the old file whole, so retrying is safe.
    for (int attempt = 0; attempt < 2; ++attempt) {
        result =
            newFileOnly ? WriteNewFileAtomically(target, view.data(), view.size()) : WriteFileAtomically(target, view);
        // AddressExists and InvalidName end the loop at once; any other failure gets one more
        // attempt, and the second result is returned.
        if (result.Ok() || result.status == FileStatus::AlreadyExists || result.status == FileStatus::InvalidName) {
            break;
        }
    }
    return result;
}

FileResult CopyOrMovePathWithResult(const CWString& source, const CWString& target, bool move) {
    // A missing or empty path gives NotFound with error number 0, before any folder or file branch
    // runs.
    if (source.IsEmpty() || target.IsEmpty() || !PathExists(source)) {
        return {FileStatus::NotFound, 0};
    }
    if (IsFolder(source)) {
        return CopyOrMoveFolder(source, target, move);
    }
    return CopyOrMoveFile(source, target, move);
}

int CopyOrMovePath(const CWString& source, const CWString& target, bool move) {
    return CopyOrMovePathWithResult(source, target, move).Ok() ? 1 : 0;
}

int ShowInExplorer(const CWString& path) {
    // Falls back to opening the parent folder when the path is empty or missing, or when the file
    // manager could not select it.
    if (!path.IsEmpty() && PathExists(path) && ShowItemsInFileManager({path})) {
        return 1;
    }
    CWString folder = GetParentPath(path);
    if (folder.IsEmpty()) {
        // A path with no parent text falls back to "/" if it is absolute and "." otherwise.
        folder = path.StartsWith(u"/") ? CWString::Const(u"/") : CWString::Const(u".");
    }
    return ui_hooks::OpenAddress(folder, CWString()) ? 1 : 0;
}

namespace file_helpers_detail {

CWString SaveDialogDefaultExtension(const CWString& filter) {
    CMStringArray pieces;
    CWString extension;
    // Example: "Text|*.txt;*.log" gives the second piece "*.txt;*.log". Split at "." its second
    // part is "txt;*", and the text before the first ";" is "txt".
    if (SplitText(filter.View(), u"|", pieces, true, true) >= 2) {
        CMStringArray parts;
        if (SplitText(pieces.GetAt(1).View(), u".", parts, true, true) >= 2) {
            CMStringArray patterns;
            SplitText(parts.GetAt(1).View(), u";", patterns, true, true);
            extension = patterns.GetAt(0);
        }
    }
    // A pattern such as "*.*" yields "*" here and becomes "txt".
    if (extension.IsEmpty() || extension == u"*") {
        extension = CWString::Const(u"txt");
    }
    return extension;
}

} // namespace file_helpers_detail

bool ShowSaveFileDialog(const CWinControl* owner, CWString& path, const CWString& filter, const CWString& title,
                        NamedFile* chosen) {
    SaveFileDialogRequest request;
    request.Title = title;
    request.Filter = filter;
    request.DefaultExtension = file_helpers_detail::SaveDialogDefaultExtension(filter);
    request.FileName = path;
    CWString answer = ui_hooks::ShowSaveFileDialog(owner, request, chosen);
    // An empty answer counts as no confirmation, and path is left as it was.
    if (answer.IsEmpty()) {
        return false;
    }
    path = std::move(answer);
    return true;
}
