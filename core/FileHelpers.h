#pragma once
// File helpers on CWString paths: folder test, file times, writing a byte
// block, copying or moving a file or a folder tree, showing a file in the
// file manager and asking for a file name to save under. The path texts
// themselves are taken apart by text/PathText.h.

#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/FileSystem.h"

class CWinControl;


// The path exists and is a folder (a link to a folder counts).
bool IsFolder(const CWString& path);

// Local OLE dates; kMissingFileTime (-657434.0) for a missing file. The
// creation time is the birth time where the file system keeps one, else the
// change time.
double GetFileCreationTime(const CWString& path);
double GetFileWriteTime(const CWString& path);
double GetFileAccessTime(const CWString& path);

// Writes the bytes as the file's whole content, creating missing folders on
// the way. The file is replaced all at once, so a failed write (tried twice)
// leaves the old file as it was. An empty path fails; an empty block gives
// an empty file.
bool WriteBytesToFile(const CWString& path, const CMemBlock& bytes);
// The same, saying why it failed. With `newFileOnly` nothing at the name is
// ever replaced: a name taken before or during the write gives AlreadyExists.
FileResult WriteBytesToFileWithResult(const CWString& path, const CMemBlock& bytes, bool newFileOnly);

// True when `target` is `folder` or lies anywhere below it, by device and
// inode: textual tricks (links, "..", a second mount) cannot hide it. A
// target that does not exist yet is judged by its deepest existing part.
bool PathLiesWithin(const CWString& target, const CWString& folder);

// Copies or moves `source` to `target`; 1 on success, 0 on failure.
// A file replaces an existing file at `target`; missing folders are created.
// A folder's contents go into `target` (created when missing), merging with
// what is there; links inside are copied as links, never followed. Nothing
// is ever deleted that is not safely elsewhere: a move onto the same file
// (same device and inode) keeps it; a folder is never copied into itself or
// one of its sub-folders; a move that cannot remove all of its source reports
// failure.
int CopyOrMovePath(const CWString& source, const CWString& target, bool move);
// The same with the reason of a failure (IntoItself: a folder into itself).
FileResult CopyOrMovePathWithResult(const CWString& source, const CWString& target, bool move);

// Shows the file or folder selected in the desktop's file manager, else opens
// its folder through OpenAddress (which reports its own failure). 1 when
// something was shown, 0 otherwise.
int ShowInExplorer(const CWString& path);

// The modal save-file dialog. `filter` is "description|*.x;*.y|...", whose
// first pattern gives the default extension ("txt" when there is none or it
// is "*"). On confirmation `path` receives the chosen full path and the
// result is true; otherwise `path` stays as it was. No overwrite question.
// `chosen` (optional) learns what the name held when the user chose it.
bool ShowSaveFileDialog(const CWinControl* owner, CWString& path, const CWString& filter, const CWString& title,
                        NamedFile* chosen = nullptr);

namespace file_helpers_detail {
// The default extension ShowSaveFileDialog proposes for a filter.
CWString SaveDialogDefaultExtension(const CWString& filter);
} // namespace file_helpers_detail
