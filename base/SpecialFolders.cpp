/*
 * Maps each SpecialFolder value to a path on this system. User folders come from the XDG variables
 * with a fallback under home; the system ones are fixed paths. Each candidate passes through
 * ExistingFolder, so a missing folder gives the empty text.
 */
#include "base/SpecialFolders.h"

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FileSystemPrivate.h"

#include <QDir>
#include <QString>

#include <cstdlib>
#include <string>

namespace {

std::string XdgFolder(const char* variable, const char* homeFallback) {
    return rg_fs_detail::XdgFolder(variable, homeFallback);
}

// Turns the native bytes into a path through NativeToPath and keeps it only when it is a folder,
// so callers test IsEmpty to fall back.
CWString ExistingFolder(const std::string& native) {
    const CWString path = NativeToPath(native);
    return PathIsFolder(path) ? path : CWString();
}

} // namespace

CWString GetSpecialFolderPath(SpecialFolder folder) {
    switch (folder) {
    case SpecialFolder::Favourites:
        return {};
    case SpecialFolder::Fonts: {
        CWString user = ExistingFolder(XdgFolder("XDG_DATA_HOME", "/.local/share") + "/fonts");
        return user.IsEmpty() ? ExistingFolder("/usr/share/fonts") : user;
    }
    case SpecialFolder::StartMenu:
        return ExistingFolder(XdgFolder("XDG_DATA_HOME", "/.local/share") + "/applications");
    case SpecialFolder::Programs:
        return ExistingFolder("/usr/share/applications");
    case SpecialFolder::Startup:
        return ExistingFolder(XdgFolder("XDG_CONFIG_HOME", "/.config") + "/autostart");
    case SpecialFolder::ApplicationData:
        return ExistingFolder(XdgFolder("XDG_CONFIG_HOME", "/.config"));
    case SpecialFolder::SystemFolder:
        return CWString(u"/");
    case SpecialFolder::SystemBinaries:
        return ExistingFolder("/usr/bin");
    case SpecialFolder::Temporary: {
        // Qt gives the temporary path as a QString, so it is turned back into UTF-8 bytes before
        // NativeToPath.
        const QByteArray temp = QDir::tempPath().toUtf8();
        return ExistingFolder(std::string(temp.constData(), static_cast<size_t>(temp.size())));
    }
    }
    // Reached only for a value outside the enum, which gives the empty text.
    return {};
}
