#pragma once
// What every window shows while a folder moves or goes to the trash entry
// by entry (a FAT stick through FUSE, about a tenth of a second an entry):
// the main window's title says how far it is, the windows answer, and the
// act's own stop ends it (what moved goes back; see FolderMoveSteps).

#include "base/CWString.h"
#include "base/FileSystem.h"

#include <cstdint>
#include <memory>

// The step for a FolderMoveSteps scope: the title says `head`, `done`, the
// count of entries gone, " 项" and `tail` (while they go back, how many are
// left to put back of `name`), at most about ten times a second, and the
// messages waiting are handled then. It answers stop once `stop` is set or
// `*alive` is false. `stop` is read where it lives: it outlives the scope.
// `shownTitle` (optional, outliving the scope too) learns the main window's
// title as each step set it, before the messages waiting are handled: a run
// those messages start and end may leave its own outcome there.
FolderMoveSteps::Step EntryMoveSteps(const std::shared_ptr<bool>& alive, CWString head, CWString done, CWString name,
                                     const std::int32_t& stop, CWString tail = CWString(),
                                     CWString* shownTitle = nullptr);
