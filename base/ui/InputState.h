#pragma once
// The cursor position and the key state, as the program reads them. Tests
// replace both, so no headless test depends on the real pointer or keyboard.

#include <functional>

namespace rg_ui {

struct CursorPosition {
    int x = 0;
    int y = 0;
};

// Screen position of the cursor (logical pixels).
CursorPosition GetCursorPosition();
// 1 while the virtual key is down (GetAsyncKeyState's answer), else 0. Ctrl,
// Shift and Alt come from the keyboard modifiers, mouse buttons from the
// button state, other keys from the key events the program has seen.
int IsKeyDown(int virtualKey);

// Test seams: an empty function restores the real source.
void SetCursorPositionForTests(std::function<CursorPosition()> source);
void SetKeyStateForTests(std::function<int(int virtualKey)> source);

} // namespace rg_ui
