#pragma once
// The cursor position and the key state, as the program reads them. Tests
// replace both, so no headless test depends on the real pointer or keyboard.
// They live in the runtime layer because the core library polls the cursor too.

#include <functional>

namespace rg_ui {

struct CursorPosition {
    int x = 0;
    int y = 0;
};

// Screen position of the cursor (logical pixels); 0, 0 without a GUI application.
CursorPosition GetCursorPosition();
// Where the cursor was when the mouse message being handled was made (as
// GetMessagePos answers); outside one, where it is now. A message's client
// point pairs only with this: a busy window takes a move after the pointer
// went on.
CursorPosition GetMessageCursorPosition();
// 1 while the virtual key is down, else 0. Ctrl, Shift and Alt are as the
// input event being handled (or the last one handled) carries them, as
// GetKeyState answers; mouse buttons come from the button state, other keys
// from the key events the program has seen.
int IsKeyDown(int virtualKey);

// Test seams: an empty function restores the real source.
void SetCursorPositionForTests(std::function<CursorPosition()> source);
void SetKeyStateForTests(std::function<int(int virtualKey)> source);

namespace detail {
// The window layer holds one while a mouse message is handled.
class MessageCursorScope {
public:
    explicit MessageCursorScope(CursorPosition position) noexcept;
    ~MessageCursorScope();
    MessageCursorScope(const MessageCursorScope&) = delete;
    MessageCursorScope& operator=(const MessageCursorScope&) = delete;

private:
    CursorPosition m_previous;
    bool m_hadPrevious;
};

// The window layer reports every key going down or up here (for IsKeyDown).
void NoteKeyState(int virtualKey, bool down) noexcept;
// While a key press does its work (the focus move of a Tab), the key reads as
// down even when a handler that pumps messages let its release in meanwhile.
class KeyHeldDown {
public:
    explicit KeyHeldDown(int virtualKey) noexcept;
    ~KeyHeldDown();
    KeyHeldDown(const KeyHeldDown&) = delete;
    KeyHeldDown& operator=(const KeyHeldDown&) = delete;

private:
    int m_key;
};
} // namespace detail

} // namespace rg_ui
