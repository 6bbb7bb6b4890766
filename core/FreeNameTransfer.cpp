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

// Puts the source at `target` (`name` in `folder`), else at the first free
// automatic name there, by `act` (candidate name, its path, its number),
// which claims the name in the act: a folder is never merged into one that
// appeared after the name was free. SameFile from `act` means the source is
// there already. A folder gone meanwhile is made once more by `makeAgain`
// while `sourceThere` still holds.
template <typename Act, typename SourceThere, typename MakeAgain>
FileResult TakeFreeName(const CWString& target, const CWString& folder, const CWString& name, CWString& usedTarget,
                        Act act, SourceThere sourceThere, MakeAgain makeAgain) {
    bool folderMadeAgain = false;
    for (int k = 0; k < kMostCandidates;) {
        const CWString candidateName = k == 0 ? name : AutoRenamedName(name, k);
        const CWString candidate = k == 0 ? target : InFolder(folder, candidateName);
        const FileResult result = act(candidateName, candidate, k);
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
        if (result.status == FileStatus::NotFound && !folderMadeAgain && sourceThere()) {
            folderMadeAgain = true;
            if (const FileResult made = makeAgain(); !made.Ok())
                return made;
            continue;
        }
        return k == 0 ? result : NumberedNameResult(result, candidateName);
    }
    return {FileStatus::AlreadyExists, 0};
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
    return TakeFreeName(
        target, folder, name, usedTarget,
        [&](const CWString&, const CWString& candidate, int) { return TransferNoReplace(source, candidate, move); },
        [&] { return PathExists(source); },
        [&] {
            if (cache)
                cache->Folder.Empty();
            return MakeFolder(folder, cache);
        });
}

// The part of `folder` below `root` ("" for `root` itself); false when
// `folder` is not at or below `root` as its text goes, or climbs with "..".
bool PathBelow(const CWString& root, const CWString& folder, CWString& relative) {
    CWString inside = root;
    while (inside.GetLength() > 1 && inside.Last() == u'/')
        inside = inside.Left(inside.GetLength() - 1);
    if (inside.IsEmpty())
        return false;
    CWString rest;
    if (folder == inside)
        rest.Empty();
    else if (inside == u"/" && folder.StartsWith(u"/"))
        rest = folder.Mid(1);
    else if (folder.StartsWith((inside + u"/").View()))
        rest = folder.Mid(inside.GetLength() + 1);
    else
        return false;
    // Empty and "." parts say nothing; ".." leaves the held folder.
    relative.Empty();
    for (int at = 0; at <= rest.GetLength();) {
        int end = rest.Find(u"/", at);
        if (end < 0)
            end = rest.GetLength();
        const CWString part = rest.Mid(at, end - at);
        at = end + 1;
        if (part.IsEmpty() || part == u".")
            continue;
        if (part == u"..")
            return false;
        if (!relative.IsEmpty())
            relative += u'/';
        relative += part;
    }
    return true;
}

FileResult OpenTarget(const FolderHandle& from, const CWString& folder, HeldTargetFolder& held) {
    held.Folder.Empty();
    CWString relative;
    FileResult opened;
    if (!PathBelow(from.Path(), folder, relative)) {
        if (const FileResult made = CreateFolderWithParents(folder); !made.Ok())
            return made;
        opened = held.Handle.Open(folder);
    } else {
        opened = held.Handle.OpenBelow(from, relative.View(), true);
    }
    if (opened.Ok())
        held.Folder = folder;
    return opened;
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

FileResult CopyOrMoveToFreeNameAt(const FolderHandle& from, const CWString& name, const CWString& target, bool move,
                                  CWString& usedTarget, HeldTargetFolder& held, const FileIdentity* listed,
                                  FileIdentity* moved) {
    if (moved)
        *moved = FileIdentity{};
    if (name.IsEmpty() || target.IsEmpty())
        return {FileStatus::NotFound, 0};
    if (listed) {
        if (const FileResult checked = from.IsListedEntry(name.View(), *listed); !checked.Ok())
            return checked;
    }
    CWString source = from.Path();
    if (source.IsEmpty() || source.Last() != u'/')
        source += u'/';
    source += name;
    FileStamp stamp;
    if (source == target) {
        if (const FileResult there = from.Stamp(name.View(), stamp); !there.Ok())
            return there;
        usedTarget = target;
        return {};
    }
    if (target.StartsWith((source + u"/").View()))
        return {FileStatus::IntoItself, 0};
    CWString folder = GetParentPath(target);
    if (folder.IsEmpty())
        folder = CWString(u"/");
    const CWString targetName = GetFileName(target);
    if (held.Folder != folder || !held.Handle.IsOpen()) {
        // A missing source makes no folder.
        if (const FileResult there = from.Stamp(name.View(), stamp); !there.Ok())
            return there;
        if (const FileResult opened = OpenTarget(from, folder, held); !opened.Ok())
            return opened;
    }
    return TakeFreeName(
        target, folder, targetName, usedTarget,
        [&](const CWString& candidateName, const CWString&, int k) {
            const FileResult result =
                held.Handle.TransferIn(from, name.View(), candidateName.View(), move, listed, moved);
            // The source itself under another road to its folder (a link, a
            // bind mount, a FUSE view of it under other numbers): done, and
            // the entry at the target name is the one that same look found.
            // An entry only alike in size and times is another file, and the
            // source goes to the next free name.
            FileStamp there;
            FileIdentity found;
            if (result.status == FileStatus::AlreadyExists && k == 0 &&
                held.Handle.Stamp(candidateName.View(), there, &found).Ok() &&
                held.Handle.OverlapWith(candidateName.View(), from, name.View()).status == FileStatus::SameFile) {
                // On one device it is the source's own entry, never one put
                // there since: else nothing is handed back.
                FileIdentity own;
                if (moved && from.EntryIdentity(name.View(), own).Ok() && (own.device != found.device || own == found))
                    *moved = found;
                return FileResult{FileStatus::SameFile, 0};
            }
            return result;
        },
        [&] { return from.Stamp(name.View(), stamp).Ok(); }, [&] { return OpenTarget(from, folder, held); });
}
