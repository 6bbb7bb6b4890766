/*
 * Maps a key and its modifier bits to a notepad command through one fixed table, and separately
 * tells which keys a text box must keep for itself. LookUpNotepadHotKey scans the table first,
 * then decides whether an unbound key still counts as taken; IsTextEditingKey is a plain test with
 * no table.
 */
#include "notepad/NotepadHotKeys.h"

#include "base/ui/WinDefs.h"
#include "notepad/NotepadCommandIds.h"

namespace {

constexpr int kCtrlShift = kModifierCtrl | kModifierShift;

struct HotKeyRow {
    int Modifiers; // -1: any modifiers but Ctrl alone and Ctrl with Shift
    int Key;
    int CommandId;
};

constexpr HotKeyRow kHotKeys[] = {
    {kModifierCtrl, 'F', kCmdFind},         {kModifierCtrl, 'G', kCmdToggleFindPanel},
    {kModifierCtrl, 'H', kCmdReplace},      {kModifierCtrl, 'N', kCmdNewPage},
    {kModifierCtrl, 'S', kCmdSave},         {kModifierCtrl, VK_F1 + 3, kCmdClose},
    {kCtrlShift, 'S', kCmdSaveAs},          {kCtrlShift, 'N', kCmdNewTenPages},
    {-1, VK_F1 + 1, kCmdEvaluateSelection}, {-1, VK_F1 + 2, kCmdFindNext},
    {-1, VK_F1 + 3, kCmdFindPrevious},      {-1, VK_F1 + 4, kCmdReload},
    {-1, VK_F1 + 5, kCmdViewInBrowser},
};

} // namespace

NotepadHotKey LookUpNotepadHotKey(int key, int modifiers) {
    // Exactly Ctrl alone or Ctrl with Shift; Ctrl with Alt is no chord here, so it can still match
    // the rows marked -1.
    const bool ctrlChord = modifiers == kModifierCtrl || modifiers == kCtrlShift;
    for (const HotKeyRow& row : kHotKeys) {
        // A -1 row matches only outside the Ctrl chords, so Ctrl+F2 is never read as F2 and is
        // taken with no command.
        const bool modifiersMatch = row.Modifiers == -1 ? !ctrlChord : row.Modifiers == modifiers;
        if (modifiersMatch && row.Key == key) {
            return {row.CommandId, true, false};
        }
    }
    if (ctrlChord) {
        return {0, true, false};
    }
    if (key == VK_ESCAPE) {
        return {0, true, true};
    }
    return {};
}

bool IsTextEditingKey(int key, int modifiers) {
    const bool ctrl = (modifiers & kModifierCtrl) != 0;
    const bool shift = (modifiers & kModifierShift) != 0;
    const bool alt = (modifiers & kModifierAlt) != 0;
    // Any combination with Alt goes on to the hot keys, even Ctrl+Alt+C.
    if (alt) {
        return false;
    }
    if (ctrl) {
        switch (key) {
        case 'A': // select all
        case 'C': // copy
        case 'V': // paste
        case 'X': // cut
        case 'Z': // undo, and redo with Shift
        case 'Y': // redo
        case VK_INSERT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_BACK:
        case VK_DELETE:
            return true;
        default:
            return false;
        }
    }
    // Shift+Insert pastes, Shift+Delete cuts.
    return shift && (key == VK_INSERT || key == VK_DELETE);
}
