#pragma once
// The desktop's file manager: showing items selected in its window through
// org.freedesktop.FileManager1.ShowItems on the session bus. No command line
// is ever built from a path.

#include "base/CWString.h"

#include <vector>

// Asks the file manager to show the items selected (relative paths are taken
// from the working folder). False when no file manager answered: no session
// bus, no such service, an error reply or a time-out of a few seconds.
bool ShowItemsInFileManager(const std::vector<CWString>& paths);

// Test seam: while a handler is set, ShowItemsInFileManager calls it instead
// of the bus. nullptr restores the bus.
using ShowItemsHandler = bool (*)(const std::vector<CWString>& paths);
void SetShowItemsHandlerForTests(ShowItemsHandler handler);
