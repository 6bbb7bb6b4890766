/*
 * Installs the geometry lookups that base/WindowGeometry.h uses. It supplies one lookup by control
 * and one by handle, and both return an empty WindowGeometry for a missing window or an unknown
 * handle.
 */
#include "base/ui/WindowGeometrySource.h"

#include "base/WindowGeometry.h"
#include "base/ui/CWinControl.h"

namespace rg_ui {
namespace {

WindowGeometry OfControl(const CWinControl& control) {
    if (!control.HasWindow()) {
        return {};
    }
    return {control.GetHandle(), control.GetLeft(), control.GetTop(), control.GetWidth(), control.GetHeight()};
}

WindowGeometry OfHandle(int handle) {
    const CWinControl* control = CWinControl::FromHandle(handle);
    return control ? OfControl(*control) : WindowGeometry{};
}

} // namespace

void InstallWindowGeometrySource() {
    SetWindowGeometrySource({&OfControl, &OfHandle});
}

} // namespace rg_ui
