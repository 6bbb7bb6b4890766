#pragma once
// Copying or moving a file or folder to a new path without ever replacing
// what is there: a taken name makes way for the first free " (k)" name, the
// way the list's automatic renaming names a conflicting file.

#include "base/CWString.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"

// The k-th automatic name for `name`: "报告.txt" -> "报告 (1).txt"; a name
// without an extension gets none ("README" -> "README (1)", ".profile" ->
// ".profile (1)").
CWString AutoRenamedName(const CWString& name, int k);

// What an act on `numbered`, an automatic name, gave: one that failed on a
// name too long for a name's 255 bytes says the number made it so
// (NumberedNameTooLong), as the name itself was valid where it was taken.
FileResult NumberedNameResult(const FileResult& result, const CWString& numbered);

// Remembers the folder that was made or found last, so a run that puts many
// files into one folder asks the file system about it once.
struct FolderMadeCache {
    CWString Folder;
};

// Copies or moves `source` to `target`. When `target` is taken (by a file, a
// folder or a link), the first free AutoRenamedName in the same folder is
// used instead; missing folders on the way are made. A target that is the
// source's own path text succeeds without touching anything. A folder is
// never copied or moved into itself (IntoItself). `usedTarget` receives the
// path the source went to (also when nothing had to be done).
FileResult CopyOrMoveToFreeName(const CWString& source, const CWString& target, bool move, CWString& usedTarget,
                                FolderMadeCache* cache = nullptr);

// The target folder a run over held source folders opened last, kept open
// for the following files that go there.
struct HeldTargetFolder {
    CWString Folder;
    FolderHandle Handle;
};

// CopyOrMoveToFreeName for the entry `name` of the held folder `from` (its
// path is from.Path() + "/" + name, as listed): the entry is taken from the
// held folder whatever its path comes to meanwhile. A target folder at or
// below from.Path() is opened (and made) below the held folder without
// following a link on the way; any other target folder by its path, then
// held in `held` for the files after it. A copy takes the entry itself, a
// link as a link. With `listed`, only while the entry is that one:
// NameChanged, before any folder is made, otherwise. A move hands back in
// `moved` the entry it put at `usedTarget` (see FolderHandle::TransferIn),
// or the source itself where it was found there already by another road to
// its folder (a link onto it, a bind mount, a FUSE view of it: never an
// entry only alike); zeros where nothing was moved or what was cannot be
// told.
FileResult CopyOrMoveToFreeNameAt(const FolderHandle& from, const CWString& name, const CWString& target, bool move,
                                  CWString& usedTarget, HeldTargetFolder& held, const FileIdentity* listed = nullptr,
                                  FileIdentity* moved = nullptr);
