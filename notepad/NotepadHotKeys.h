#pragma once
// The notepad's fixed hot keys: which command a key runs and whether the key
// counts as taken. The editor and the find panel pass keys on to the window's
// DispatchHotKey, which looks them up here.

// What a key means to the notepad.
struct NotepadHotKey {
    int CommandId = 0;   // 0: no command
    bool Taken = false;  // the key message is consumed
    bool Escape = false; // Esc: hides a shown find panel
};

// key: Windows virtual-key code; modifiers: 0x2000 Ctrl, 0x8000 Shift, 0x4000 Alt.
// Every key with Ctrl alone or Ctrl and Shift is taken, bound or not; other
// keys only when they are F2 to F6 or Esc.
NotepadHotKey LookUpNotepadHotKey(int key, int modifiers);

// A key that a text box handles itself (clipboard, undo, select all, moving
// and deleting by word): it must reach the box, never the hot keys.
bool IsTextEditingKey(int key, int modifiers);
