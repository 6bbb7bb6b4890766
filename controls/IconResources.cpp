/*
 * Walks the generated kIconTable to register each embedded SVG as an RCDATA resource under its
 * number, and reads any RCDATA resource back as a CMemBlock.
 */
#include "controls/IconResources.h"

#include "base/ui/Resources.h"

#include <cstddef>

namespace {

struct IconEntry {
    int Number;
    const unsigned char* Data;
    std::size_t Size;
};

#include "IconResourceTable.inc"

} // namespace

void RegisterIconResources() {
    for (const IconEntry& icon : kIconTable) {
        rg_ui::RegisterStaticResource(rg_ui::ResourceKind::RcData, icon.Number, icon.Data, icon.Size);
    }
}

int IconResourceCount() {
    // The element count comes from sizeof at compile time.
    return static_cast<int>(sizeof kIconTable / sizeof kIconTable[0]);
}

CMemBlock IconResourceBytes(int resourceId) {
    const auto bytes = rg_ui::FindResource(rg_ui::ResourceKind::RcData, resourceId);
    return CMemBlock(bytes.data(), static_cast<int>(bytes.size()));
}
