#pragma once
// The window layer's answer to base/WindowGeometry.h. CApplication installs
// it; tests that make windows under a plain QApplication call it themselves.

namespace rg_ui {
void InstallWindowGeometrySource();
} // namespace rg_ui
