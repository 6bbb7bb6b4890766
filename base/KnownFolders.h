#pragma once
// Places the program keeps its own files in, the user's special folders and
// the recycle bin (the freedesktop trash).

#include "base/CWString.h"
#include "base/FileSystem.h"

// The program folder, without a trailing "/": the folder of the executable,
// or, when that is not writable, "$XDG_CONFIG_HOME/yimingfang" (default
// ~/.config/yimingfang, created on first use). Safe to call from any thread.
CWString GetProgramFolder();
// Test seam: makes GetProgramFolder return `path`; an empty path restores the real one.
void SetProgramFolderForTests(const CWString& path);

// The full path of the running executable; empty when unknown.
CWString GetExecutablePath();
// The folder of the files that belong to one user rather than to the
// installation: "$XDG_CONFIG_HOME/yimingfang" (default ~/.config/yimingfang,
// created on first use). While a test set the program folder, that folder.
CWString GetUserFolder();
// GetUserFolder's path, without making the folder.
CWString GetUserFolderPath();

// The user's Desktop and Documents folders (XDG user dirs); empty when unknown.
CWString GetDesktopFolder();
CWString GetDocumentsFolder();
// The user's home folder ($HOME), without a trailing "/"; "/" when unknown.
CWString GetHomeFolder();

// Moves a file or folder (a link as a link) to the freedesktop trash: the
// home trash ($XDG_DATA_HOME/Trash) for paths on its mount, else the mount's
// own ($topdir/.Trash/$uid or $topdir/.Trash-$uid, $topdir the mount point,
// each taken only when it is a real folder of the user's own). Fails, leaving
// the path where it was, when no trash on the path's file system can be used
// or the path holds the trash itself; never copies across file systems.
// (Trash.cpp)
FileResult MoveToTrash(const CWString& path);

// The long-path prefix of the Windows file functions; paths need none here.
inline const CWString& ApplyLongPathPrefix(const CWString& path) {
    return path;
}
