#pragma once
// Taking path texts apart. "/" separates path components; "\" is an
// ordinary name character. The functions never touch the file system and
// never change their arguments, so they are safe on any thread.

#include "base/CWString.h"
#include "base/ShownName.h"

// The text before the last "/"; empty when there is none. With dropRoot the
// root is left out as well: "://" of a URL, or the leading "/" of a path.
CWString GetParentPath(const CWString& path, bool url = false, bool dropRoot = false);
// The text after the last "/" (the whole path when there is none).
CWString GetFileName(const CWString& path, bool url = false);
// The file name without its last "." and what follows.
CWString GetMainName(const CWString& path);
// What follows the last "." of the file name, without the dot.
CWString GetExtension(const CWString& path);
// Name of the folder that holds the path.
CWString GetParentFolderName(const CWString& path);
// The names keep the design's wording; the separator they add or drop is "/".
CWString AddTrailingBackslash(const CWString& path);
CWString RemoveTrailingBackslash(const CWString& path);
// The name as it is shown (base/ShownName.h): the path helpers' callers
// reach it under this name.
inline CWString VisibleName(const CWString& name) {
    return ShownName(name);
}
