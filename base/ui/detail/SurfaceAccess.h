#pragma once
// Private: the image behind a CDrawSurface, for the window that shows it.

#include "base/ui/CDrawSurface.h"

#include <QImage>

namespace rg_ui::detail {

struct SurfaceAccess {
    // The finished image (any painting in progress is ended first).
    static const QImage& Image(const CDrawSurface& surface);
};

} // namespace rg_ui::detail
