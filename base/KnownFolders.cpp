/*
 * Works out where the program keeps its files. The program folder is the executable's folder when
 * that is writable, else the per-user config folder, which is then created. It is found once under
 * a mutex and cached for the rest of the run. A test override, kept under the same mutex, replaces
 * the program folder, the user folder and its path. The desktop, documents and home folders come
 * from Qt's standard paths.
 */
#include "base/KnownFolders.h"

#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"

#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <climits>
#include <unistd.h>

namespace {

std::mutex g_programFolderLock;
std::optional<CWString> g_programFolderOverride;
std::optional<CWString> g_programFolder;

// Copies the UTF-16 code units as they are; size() counts code units, so a surrogate pair passes
// as two.
CWString FromQString(const QString& text) {
    return CWString(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

std::string ExecutableFile() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminator, so the returned length bounds the string; a failure gives an
    // empty string.
    return n <= 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

std::string ExecutableFolder() {
    const std::string path = ExecutableFile();
    // For example, "/opt/app/bin/tool" gives "/opt/app/bin", "/tool" gives "/", and a path with no
    // slash gives an empty string.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string PerUserFolder() {
    // Without a home this lies in a private folder of ours, never in a shared
    // one another account could have made first.
    const std::string config = rg_fs_detail::XdgFolder("XDG_CONFIG_HOME", "/.config");
    // When XdgFolder yields nothing, the result is empty rather than a bare suffix.
    return config.empty() ? std::string() : config + "/yimingfang";
}

CWString FindProgramFolder() {
    const std::string exeFolder = ExecutableFolder();
    if (!exeFolder.empty() && access(exeFolder.c_str(), W_OK) == 0)
        return NativeToPath(exeFolder);
    const CWString folder = NativeToPath(PerUserFolder());
    CreateFolderWithParents(folder);
    return folder;
}

} // namespace

CWString GetProgramFolder() {
    std::lock_guard lock(g_programFolderLock);
    // The override is checked before the cache, so setting or clearing it never touches the cached
    // value, which is computed at most once.
    if (g_programFolderOverride)
        return *g_programFolderOverride;
    if (!g_programFolder)
        g_programFolder = FindProgramFolder();
    return *g_programFolder;
}

CWString GetExecutablePath() {
    const std::string path = ExecutableFile();
    return path.empty() ? CWString() : NativeToPath(path);
}

CWString GetUserFolder() {
    {
        // The lock covers only the override read, so the folder creation below runs without
        // holding it.
        std::lock_guard lock(g_programFolderLock);
        if (g_programFolderOverride)
            return *g_programFolderOverride;
    }
    const CWString folder = NativeToPath(PerUserFolder());
    CreateFolderWithParents(folder);
    return folder;
}

CWString GetUserFolderPath() {
    {
        std::lock_guard lock(g_programFolderLock);
        if (g_programFolderOverride)
            return *g_programFolderOverride;
    }
    return NativeToPath(PerUserFolder());
}

void SetProgramFolderForTests(const CWString& path) {
    std::lock_guard lock(g_programFolderLock);
    if (path.IsEmpty()) {
        g_programFolderOverride.reset();
        return;
    }
    CWString folder = path;
    // Strips trailing slashes but keeps a lone "/": "/tmp/x//" becomes "/tmp/x".
    while (folder.GetLength() > 1 && folder.Last() == u'/')
        folder.Truncate(folder.GetLength() - 1);
    g_programFolderOverride = folder;
}

CWString GetDesktopFolder() {
    return FromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

CWString GetDocumentsFolder() {
    return FromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

CWString GetHomeFolder() {
    CWString home = FromQString(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    while (home.GetLength() > 1 && home.Last() == u'/')
        home = home.Mid(0, home.GetLength() - 1);
    // For example, "/home/u/" becomes "/home/u", and an empty answer becomes "/".
    return home.IsEmpty() ? CWString::Const(u"/") : home;
}
