/*
 * Keeps the UI layer's hook functions in one atomic pointer each and forwards every ui_hooks call
 * to the one installed. SetUiHooks stores all six pointers one by one and GetUiHooks loads them
 * back into a UiHooks, so a reader running alongside SetUiHooks may see some old hooks and some
 * new. Each forwarding function loads its pointer once per call and, when it is null, returns 0,
 * false or an empty text, or does nothing.
 */
#include "core/UiHooks.h"

#include <atomic>

namespace {

// One atomic per hook: workers may read them while the UI thread installs.
std::atomic<decltype(UiHooks::OpenAddress)> g_openAddress{nullptr};
std::atomic<decltype(UiHooks::ShowMessageBox)> g_messageBox{nullptr};
std::atomic<decltype(UiHooks::ShowSaveFileDialog)> g_saveDialog{nullptr};
std::atomic<decltype(UiHooks::ShowOwnedMessageBox)> g_ownedMessageBox{nullptr};
std::atomic<decltype(UiHooks::HasMainWindow)> g_hasMainWindow{nullptr};
std::atomic<decltype(UiHooks::SetTitleHint)> g_setTitleHint{nullptr};

} // namespace

void SetUiHooks(const UiHooks& hooks) {
    g_openAddress.store(hooks.OpenAddress);
    g_messageBox.store(hooks.ShowMessageBox);
    g_saveDialog.store(hooks.ShowSaveFileDialog);
    g_ownedMessageBox.store(hooks.ShowOwnedMessageBox);
    g_hasMainWindow.store(hooks.HasMainWindow);
    g_setTitleHint.store(hooks.SetTitleHint);
}

UiHooks GetUiHooks() {
    UiHooks hooks;
    hooks.OpenAddress = g_openAddress.load();
    hooks.ShowMessageBox = g_messageBox.load();
    hooks.ShowSaveFileDialog = g_saveDialog.load();
    hooks.ShowOwnedMessageBox = g_ownedMessageBox.load();
    hooks.HasMainWindow = g_hasMainWindow.load();
    hooks.SetTitleHint = g_setTitleHint.load();
    return hooks;
}

namespace ui_hooks {

int OpenAddress(const CWString& address, const CWString& parameters) {
    // Loaded once into a local, so the null test and the call use the same pointer even if
    // SetUiHooks runs in between.
    const auto hook = g_openAddress.load();
    return hook ? hook(address, parameters) : 0;
}

int ShowMessageBox(const CWString& text, const CWString& caption, unsigned type) {
    const auto hook = g_messageBox.load();
    return hook ? hook(text, caption, type) : 0;
}

CWString ShowSaveFileDialog(const CWinControl* owner, const SaveFileDialogRequest& request, NamedFile* chosen) {
    const auto hook = g_saveDialog.load();
    // The hook always gets a non-null `chosen`: without one from the caller, this local takes the
    // answer, which is then dropped.
    NamedFile unused;
    return hook ? hook(owner, request, chosen ? chosen : &unused) : CWString();
}

int ShowOwnedMessageBox(std::intptr_t ownerWindow, const CWString& text, const CWString& caption, unsigned type) {
    const auto hook = g_ownedMessageBox.load();
    return hook ? hook(ownerWindow, text, caption, type) : 0;
}

bool HasMainWindow() {
    const auto hook = g_hasMainWindow.load();
    // No hook counts as no main window.
    return hook && hook();
}

void SetTitleHint(const CWString& hint, const CWString& waitText) {
    if (const auto hook = g_setTitleHint.load())
        hook(hint, waitText);
}

} // namespace ui_hooks
