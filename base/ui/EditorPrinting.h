#pragma once
// Printing a Scintilla editor's text through QScintilla's printer: the print
// dialog (or, under the test seam, a PDF file), then every page of the text
// in the editor's own styles, black on white, long lines wrapped at words.

#include "base/CWString.h"

class CWinControl;
class rg_HuoHuaDaiMaBianJiKuang;

// False when the dialog was cancelled, the editor has no window or the job
// failed.
bool PrintEditorText(const CWinControl* owner, rg_HuoHuaDaiMaBianJiKuang& editor, const CWString& jobName);
