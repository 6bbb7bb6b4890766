#pragma once
// Where the notepad's link between processes lives: the folder "ini" of the
// user's own folder (never the program folder, which all users of one
// installation share). The handle file holds the standalone notepad's window
// handle ("0" when none runs) while the link server listens at the socket;
// a sender writes the passed-text file, then sends message 1991 there.

#include "base/CWString.h"

CWString NotepadLinkFolder();
// "已活动的主窗口句柄.txt": the handle as decimal UTF-16LE text.
CWString NotepadHandleFilePath();
// "传递文本.txt": paths separated by "\r\n", UTF-16LE.
CWString NotepadPassedTextPath();
CWString NotepadLinkSocketPath();

// The desktop entry of the ".txt" association (distinct from the program's own).
inline constexpr char16_t kNotepadDesktopEntryId[] = u"yimingfang-notepad.desktop";
