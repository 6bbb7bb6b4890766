#pragma once
// The program's own SVG icons (resources/icons/<number>.svg), compiled in as
// a table that scripts/embed_icons.cmake generates at build time.

#include "base/CMemBlock.h"

// Registers every icon as the RCDATA resource of its number. Start-up calls
// it once; calling it again changes nothing.
void RegisterIconResources();
// How many icons the table holds.
int IconResourceCount();
// The SVG bytes of an icon (or any RCDATA) resource; empty when there is none.
CMemBlock IconResourceBytes(int resourceId);
