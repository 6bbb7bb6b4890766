#include "core/FreeNameTransfer.h"

#include "base/FileNameCodec.h"
#include "base/NumberText.h"
#include "core/FileHelpers.h"
#include "text/PathText.h"

#include <climits>

namespace {

// Far more than any folder holds: a name that is still taken then fails.
constexpr int kMostCandidates = 1000000;

CWString InFolder(const CWString& folder, const CWString& name) {
    CWString path = folder;
    if (path.IsEmpty() || path.Last() != u'/')
        path += u'/';
    path += name;
    return path;
}

FileResult MakeFolder(const CWString& folder, FolderMadeCache* cache) {
    if (folder.IsEmpty())
        return {};
    if (cache && cache->Folder == folder)
        return {};
    const FileResult made = CreateFolderWithParents(folder);
    if (made.Ok() && cache)
        cache->Folder = folder;
    return made;
}

// Copies or moves to the first free name; one call per file when the name
// is free and its folder known. Both calls refuse a taken name themselves,
// so no other program can slip a file in between a check and the write.
FileResult Transfer(const CWString& source, const CWString& target, bool move, CWString& usedTarget,
                    FolderMadeCache* cache) {
    const CWString folder = GetParentPath(target);
    const CWString name = GetFileName(target);
    if (!cache || cache->Folder != folder || folder.IsEmpty()) {
        if (!PathExists(source))
            return {FileStatus::NotFound, 0};
        if (const FileResult made = MakeFolder(folder, cache); !made.Ok())
            return made;
    }
    bool folderMadeAgain = false;
    for (int k = 0; k < kMostCandidates;) {
        const CWString candidate = k == 0 ? target : InFolder(folder, AutoRenamedName(name, k));
        // Copy or move claims the name in the act; a folder is never merged
        // into one that appeared after the name was free.
        const FileResult result = TransferNoReplace(source, candidate, move);
        if (result.status == FileStatus::IntoItself)
            return result; // a folder into itself by another road
        if (result.Ok() || result.status == FileStatus::SameFile) {
            usedTarget = candidate;
            return {};
        }
        if (result.status == FileStatus::AlreadyExists) {
            ++k;
            continue;
        }
        if (result.status == FileStatus::NotFound && !folderMadeAgain && PathExists(source)) {
            // The remembered folder went away meanwhile: make it once more.
            folderMadeAgain = true;
            if (cache)
                cache->Folder.Empty();
            if (const FileResult made = MakeFolder(folder, cache); !made.Ok())
                return made;
            continue;
        }
        return k == 0 ? result : NumberedNameResult(result, GetFileName(candidate));
    }
    return {FileStatus::AlreadyExists, 0};
}

} // namespace

CWString AutoRenamedName(const CWString& name, int k) {
    CWString renamed = GetMainName(name);
    CWString extension = GetExtension(name);
    if (renamed.IsEmpty()) {
        // ".profile" is a name without an extension, not an empty name.
        renamed = name;
        extension.Empty();
    }
    renamed += u" (";
    renamed += IntToText(k);
    renamed += u")";
    if (!extension.IsEmpty()) {
        renamed += u".";
        renamed += extension;
    }
    return renamed;
}

FileResult NumberedNameResult(const FileResult& result, const CWString& numbered) {
    if (!result.Ok() && PathToNative(numbered.View()).size() > NAME_MAX)
        return {FileStatus::NumberedNameTooLong, 0};
    return result;
}

FileResult CopyOrMoveToFreeName(const CWString& source, const CWString& target, bool move, CWString& usedTarget,
                                FolderMadeCache* cache) {
    if (source.IsEmpty() || target.IsEmpty())
        return {FileStatus::NotFound, 0};
    if (source == target) {
        if (!PathExists(source))
            return {FileStatus::NotFound, 0};
        usedTarget = target;
        return {};
    }
    CWString inside = source;
    if (inside.Last() != u'/')
        inside += u'/';
    if (target.StartsWith(inside.View()))
        return {FileStatus::IntoItself, 0};
    return Transfer(source, target, move, usedTarget, cache);
}
