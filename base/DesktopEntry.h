#pragma once
// Desktop entries and default applications of one user (freedesktop): the
// entry goes into the user's applications folder and the default into the
// user's mimeapps.list. System-wide files are never touched.

#include "base/CWString.h"
#include "base/FileSystem.h"

// $XDG_DATA_HOME/applications (default ~/.local/share/applications).
CWString GetUserApplicationsFolder();
// $XDG_CONFIG_HOME/mimeapps.list (default ~/.config/mimeapps.list).
CWString GetUserMimeAppsListPath();

// One argument of an Exec key, quoted the freedesktop desktop-entry way:
// in double quotes, with '"', '`', '$' and '\' escaped by a backslash and
// '%' doubled. The string escape of the value (a second '\') is the writer's.
CWString QuoteDesktopExecArgument(const CWString& argument);

// Writes the entry `id` ("name.desktop") for `mimeType` and makes it the
// user's default for that type. The default it replaces is kept in the entry,
// so UninstallDefaultApplication can put it back; installing again keeps the
// first one kept. `exec` is the Exec value before the string escape.
FileResult InstallDefaultApplication(const CWString& id, const CWString& name, const CWString& exec,
                                     const CWString& mimeType);
// Removes the entry `id` and, where it is still the default for `mimeType`,
// puts back the default it replaced (or none). Other entries stay as they are.
FileResult UninstallDefaultApplication(const CWString& id, const CWString& mimeType);
