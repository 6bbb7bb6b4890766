#pragma once
// Private: one set of text operations over the two Qt editors that stand in
// for the edit and rich-edit controls (QLineEdit, QPlainTextEdit), and the
// edit messages answered on top of them.

#include "base/CWString.h"
#include "base/ui/Colour.h"
#include "base/ui/WinDefs.h"

#include <cstdint>

class QWidget;

namespace rg_ui::detail {

CWString EditText(const QWidget* editor);
void SetEditText(QWidget* editor, const CWString& text);
// Positions count a line break as one unit (as a rich edit does), or with
// crlfUnits as the two units of "\r\n" (as a multi-line edit box does).
void GetEditSelection(const QWidget* editor, int& start, int& end, bool crlfUnits = false);
// start -1: no selection (the caret stays); end -1 or past the text: to the end.
void SetEditSelection(QWidget* editor, int start, int end, bool crlfUnits = false);
void ReplaceEditSelection(QWidget* editor, const CWString& text);
bool EditCanUndo(const QWidget* editor);
bool EditCanPaste(const QWidget* editor);
bool EditIsReadOnly(const QWidget* editor);
void SetEditReadOnly(QWidget* editor, bool readOnly);
// WM_UNDO/EM_UNDO, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR and select all.
void EditCommand(QWidget* editor, unsigned message);
void SelectAllText(QWidget* editor);
// Text and background colours; 0xFF000000 and 0xFFFFFFFF mean the button face.
void SetEditColours(QWidget* editor, COLORREF text, COLORREF background);
// Answers the edit messages; false for any other message.
bool HandleEditMessage(QWidget* editor, const WindowMessage& message, std::intptr_t& result, bool crlfUnits = false);

} // namespace rg_ui::detail
