#pragma once
// The nine special folders of the directory tree ("系统夹"), mapped onto
// their nearest freedesktop places. Paths come without a trailing "/"; a
// folder that does not exist (or has no counterpart here) gives the empty
// text, as the Windows call fails for a folder it would have to create.

#include "base/CWString.h"

enum class SpecialFolder {
    Favourites = 0,  // no counterpart
    Fonts,           // the user's fonts folder when it exists, else the system's
    StartMenu,       // the user's applications folder
    Programs,        // the system's applications folder
    Startup,         // the autostart folder
    ApplicationData, // the user's config folder
    SystemFolder,    // "/"
    SystemBinaries,  // "/usr/bin"
    Temporary,       // the temporary folder
};
inline constexpr int kSpecialFolderCount = 9;

CWString GetSpecialFolderPath(SpecialFolder folder);
