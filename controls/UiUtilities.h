#pragma once
// Small user-interface chores shared by every window and control: the main
// window's title hint, waits that keep the windows alive, opening addresses,
// window texts and rectangles, an escape-aware search, menu checks, the key
// state, a backward byte search and bringing a form to the front.

#include "base/BoxedValues.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/MessagePump.h"
#include "base/Records.h"
#include "controls/MainWindowAccess.h"

#include <cstdint>

class CWinControl;
class CWinForm;

// Shows the hint in the main window's title after its plain title; an empty
// hint puts the plain title back. A waitSeconds text that reads as a number
// above 0 puts "等待 n 秒后，" in front of the hint.
void SetTitleHint(const CWString& hint, const CWString& waitSeconds = CWString());

// The platform's wait (base/MessagePump.h) in the argument order the windows
// call it with: sleeps in 10 ms steps (3 ms for waits under 10 ms) while the
// GUI thread's messages keep flowing; a stop flag ends it within one step.
inline void WaitWithMessages(std::int64_t milliseconds) {
    WaitWithMessages(nullptr, milliseconds);
}
inline void WaitWithMessages(std::int64_t milliseconds, rg_LuoJiXingLei& stopFlag) {
    WaitWithMessages(&stopFlag, milliseconds);
}

// Opens a web address in the browser or a local path with its application
// (base/ui/Shell.h; no shell command line is ever built). 1 opened; 0 failed,
// after the address was put on the clipboard and a notice was shown.
int OpenAddress(const CWString& address, const CWString& parameters = CWString());

// Replaces every "[版本名称]" in the window's text by the product version.
void ApplyVersionToTitle(int window);
// The text of the window with that handle; empty for an unknown handle.
CWString GetWindowTextOf(int window);
// Screen coordinates of the window (outer) or its client area; relative to
// the parent's rectangle of the same kind when asked and there is a parent.
// Empty for an unknown handle.
rg_JuXingLei GetWindowRectangle(int window, bool outer, bool relativeToParent);

// The first occurrence of `what` at or after `start` that is not preceded by
// "\"; -1 when there is none.
int FindUnescaped(const CWString& text, const CWString& what, int start, bool ignoreCase);

// Flips the check mark of the menu item of the window's menu; 1 when the item
// now shows its check mark. 0 (and no change) for an unknown item.
int ToggleMenuCheck(int commandId, CWinControl& window);

// 1 while the virtual key is down.
int IsKeyDown(int virtualKey);

// The greatest offset at which the pattern lies wholly within the first
// `start` bytes of the data; -1 when there is none, for an empty pattern or
// a negative start.
int FindBytesBackward(const CMemBlock& data, const CMemBlock& pattern, int start);

// Restores a minimised form, raises it above the other windows and makes it
// the active window, keeping its topmost setting: the one way a window the
// user asks for again comes forward. Nothing happens to a form that is not
// visible.
void BringWindowToFront(CWinForm& form);

// Installs the real user-interface calls behind the hooks of core/UiHooks.h
// (opening addresses, message boxes, the save dialog, the title hint).
void InstallCoreUiHooks();

namespace ui_utilities_detail {
// Forgets the kept plain title (tests that use several main windows).
void ForgetSavedTitle();
} // namespace ui_utilities_detail
