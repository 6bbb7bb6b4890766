/*
 * Takes "/"-separated path texts apart by finding the last "/" or "." with ReverseFind and cutting
 * the text there; the folder-name and trailing-separator helpers reuse these cuts.
 */
#include "text/PathText.h"

namespace {

constexpr char16_t kSeparator = u'/';

} // namespace

CWString GetParentPath(const CWString& path, bool url, bool dropRoot) {
    const int cut = path.ReverseFind(kSeparator);
    if (cut < 0) {
        return {};
    }
    if (!dropRoot) {
        return path.Left(cut);
    }
    int from = -1;
    if (url) {
        const int mark = path.Find(u"://");
        if (mark >= 0) {
            from = mark + 3;
        }
    } else if (path.First() == kSeparator) {
        // No drive letters here: the file system's root is the leading "/".
        from = 1;
    }
    if (from < 0) {
        return path.Left(cut);
    }
    if (from >= cut) {
        return {};
    }
    return path.Mid(from, cut - from);
}

CWString GetFileName(const CWString& path, bool /*url*/) {
    const int cut = path.ReverseFind(kSeparator);
    return cut < 0 ? path : path.Mid(cut + 1);
}

CWString GetMainName(const CWString& path) {
    CWString name = GetFileName(path);
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? name : name.Left(dot);
}

CWString GetExtension(const CWString& path) {
    CWString name = GetFileName(path);
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CWString() : name.Mid(dot + 1);
}

CWString GetParentFolderName(const CWString& path) {
    // Example: "/a/b/c.txt" has parent "/a/b", whose file name "b" is returned.
    return GetFileName(GetParentPath(path));
}

CWString AddTrailingBackslash(const CWString& path) {
    if (path.Last() == kSeparator) {
        return path;
    }
    return path + kSeparator;
}

CWString RemoveTrailingBackslash(const CWString& path) {
    if (path.Last() == kSeparator) {
        return path.Left(path.GetLength() - 1);
    }
    return path;
}
