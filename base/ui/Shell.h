#pragma once
// Small platform services: the opener ("open" with the shell), the
// clipboard's text, beeps, cursors, tooltips' look and window snapshots.

#include "base/CWString.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"

class CWinControl;

namespace rg_ui {

// ShellExecuteW with the verb "open": a web address ("scheme://...") opens
// in the desktop's browser; "browse://" + path shows the path selected in
// the file manager (else opens its folder); a local file or folder opens
// with its default application. Parameters go to an executable file as one
// argument; no shell command line is ever built. Like ShellExecuteW the
// result is above 32 on success: 42, or 2 (file not found) / 31 (no
// application, or no opener at all) / kOpenerFailed on failure. A local
// path or a web address counts as opened only when the desktop's opener
// (xdg-open) says so.
inline constexpr int kOpenerFailed = 29; // the opener ran and reported a failure
int ShellOpen(const CWString& file, const CWString& parameters = {});

// The clipboard's Unicode text (empty when it holds none).
CWString GetClipboardText();
bool ClipboardHasText();
// Replaces the clipboard's content with the text (an empty text empties it).
bool SetClipboardText(const CWString& text);

// MessageBeep.
void Beep(unsigned type = 0);

enum class CursorShape { Arrow, Hand, IBeam, Wait, Cross, SizeWE, SizeNS, SizeAll, No };
// The cursor shown over the control's window (applied when the window exists).
void SetControlCursor(CWinControl& control, CursorShape shape);

// What the control's window shows now, children included (device pixels);
// empty without a window.
rg_WeiTuDuiXiangLei GrabWindowImage(const CWinControl& control);

} // namespace rg_ui
