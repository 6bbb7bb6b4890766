/*
 * Wraps the platform rich edit with its own right-click menu. Init sets the default font, binds
 * right-button presses to PopupEditMenu and binds every window message to OnMenuCommand.
 * PopupEditMenu enables or disables the six items from the selection, read-only state and the
 * editor's undo and paste answers, then tracks the menu. A chosen item comes back as WM_COMMAND,
 * which OnMenuCommand turns into the matching standard edit message.
 */
#include "controls/rg_QiaolunChaoJiBianJiKuang1.h"

#include "base/InputState.h"
#include "base/ObjectStream.h"
#include "base/ui/EditMessages.h"
#include "base/ui/WinDefs.h"

rg_QiaolunChaoJiBianJiKuang1::rg_QiaolunChaoJiBianJiKuang1() {
    Init();
}

rg_QiaolunChaoJiBianJiKuang1::~rg_QiaolunChaoJiBianJiKuang1() {
    // The control is marked as being destroyed before Receiver drops the bindings made in Init.
    MarkBeingDestroyed();
    Receiver.Detach();
}

void rg_QiaolunChaoJiBianJiKuang1::Init() {
    SetFontText(CWString::Const(kDefaultFontText));
    // Each handler casts owner back to this class. Receiver ties the binding's lifetime to this
    // object.
    RightButtonDown.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, int, int,
                            int) { return static_cast<rg_QiaolunChaoJiBianJiKuang1*>(owner)->PopupEditMenu(); },
                         Receiver);
    AttachListener();
    AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t wParam,
           std::intptr_t lParam) {
            return static_cast<rg_QiaolunChaoJiBianJiKuang1*>(owner)->OnMenuCommand(message, wParam, lParam);
        },
        Receiver);
    AttachListener();
}

void rg_QiaolunChaoJiBianJiKuang1::CopyFrom(const rg_QiaolunChaoJiBianJiKuang1& other) {
    if (&other == this) {
        return;
    }
    rg_ChaoJiBianJiKuang::CopyFrom(other);
    SavedText = other.SavedText;
    RightClickMenu.CopyFrom(other.RightClickMenu);
    // An assignment detached the listener first; the wrapper's menu needs it.
    AttachListener();
}

void rg_QiaolunChaoJiBianJiKuang1::SaveToStream(ObjectStream& stream) const {
    // A stream already in a failed state writes nothing.
    if (!stream.IsGood()) {
        return;
    }
    stream.WriteText(SavedText.View());
    RightClickMenu.SaveToStream(stream);
}

void rg_QiaolunChaoJiBianJiKuang1::LoadFromStream(ObjectStream& stream) {
    if (!stream.IsGood()) {
        return;
    }
    stream.ReadText(SavedText);
    RightClickMenu.LoadFromStream(stream);
}

int rg_QiaolunChaoJiBianJiKuang1::PopupEditMenu() {
    int start = 0;
    int end = 0;
    GetSelection(start, end);
    // A selection is non-empty when end differs from start. Cut and Delete need a selection and a
    // writable editor, Copy needs only a selection, and Select All is always enabled.
    const bool selection = end - start != 0;
    const bool writable = !IsReadOnly();
    RightClickMenu.SetDisabled(kEditMenuUndo, SendMessage(EM_CANUNDO) == 0);
    RightClickMenu.SetDisabled(kEditMenuCut, !(selection && writable));
    RightClickMenu.SetDisabled(kEditMenuCopy, !selection);
    // With format 0, EM_CANPASTE asks about any clipboard format the editor can take.
    RightClickMenu.SetDisabled(kEditMenuPaste, SendMessage(EM_CANPASTE, 0) == 0);
    RightClickMenu.SetDisabled(kEditMenuDelete, !(selection && writable));
    RightClickMenu.SetDisabled(kEditMenuSelectAll, false);
    // Focus comes first so the chosen command acts on this editor.
    SetFocus();
    // Without a window, a menu or at least one submenu, nothing is shown, though the item states
    // have been set.
    if (!HasWindow() || !RightClickMenu.HasMenu() || RightClickMenu.GetSubmenuCount() < 1) {
        return 0;
    }
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    // Submenu 0 is shown with this control as its owner.
    RightClickMenu.TrackPopup(0, cursor.x + 3, cursor.y + 3, this);
    return 0;
}

int rg_QiaolunChaoJiBianJiKuang1::OnMenuCommand(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    (void)lParam;
    if (message != WM_COMMAND || !HasWindow()) {
        return 0;
    }
    // Only a menu command: notification code 0 in the high word.
    switch (wParam) {
    case kEditMenuUndo:
        SendMessage(EM_UNDO);
        break;
    case kEditMenuCut:
        SendMessage(WM_CUT);
        break;
    case kEditMenuCopy:
        SendMessage(WM_COPY);
        break;
    case kEditMenuPaste:
        SendMessage(WM_PASTE);
        break;
    case kEditMenuDelete:
        SendMessage(WM_CLEAR);
        break;
    case kEditMenuSelectAll:
        SetSelection(0, -1);
        break;
    default:
        break;
    }
    // Every path returns 0.
    return 0;
}
