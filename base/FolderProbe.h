#pragma once
// Whether a folder has a sub-folder worth an expand mark: reads entries only
// until the first real folder whose name does not start with "." (links to
// folders do not count, as folder listings never descend into them).

#include "base/CWString.h"

// False for a missing or unreadable folder and for an empty path.
bool HasVisibleSubfolder(const CWString& folder);
