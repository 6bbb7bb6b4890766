#pragma once
// Where a window is and how big it is, for code below the window layer (the
// core library's enter/leave tracker). The window layer installs the source
// (rg_ui::InstallWindowGeometrySource); without one every control counts as
// having no window. Read on the GUI thread.

class CWinControl;

struct WindowGeometry {
    int Handle = 0; // 0: no window
    // The window rectangle's top-left corner in the parent's client area (on
    // the screen for a window without a parent), and its size.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

struct WindowGeometrySource {
    WindowGeometry (*OfControl)(const CWinControl& control) = nullptr;
    // By handle, so a window that went away meanwhile reads as none.
    WindowGeometry (*OfHandle)(int handle) = nullptr;
};

void SetWindowGeometrySource(const WindowGeometrySource& source);
WindowGeometry GetControlGeometry(const CWinControl& control);
WindowGeometry GetWindowGeometry(int handle);
