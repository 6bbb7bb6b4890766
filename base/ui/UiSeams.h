#pragma once
// Test seams of the window layer: scripted message-box, file-dialog, font
// and print answers, and an opener that records instead of opening. While a
// script is on, no dialog is shown: the next scripted answer is returned
// (or, once the script is used up, the dialog's default answer) and what
// would have been shown is recorded.

#include "base/CWString.h"

#include <functional>
#include <vector>

class CWinControl;

namespace rg_ui::seams {

struct RecordedMessageBox {
    CWString Text;
    CWString Caption;
    unsigned Type = 0;
    int Answer = 0;
    // The window the box was given as its owner (nullptr: none given).
    const CWinControl* Owner = nullptr;
};

void ScriptMessageBoxAnswers(std::vector<int> answers);
void StopScriptingMessageBoxes();
bool IsScriptingMessageBoxes();
// The message boxes asked for since the last call, oldest first.
std::vector<RecordedMessageBox> TakeRecordedMessageBoxes();

struct RecordedFileDialog {
    bool Save = false;
    CWString Title;
    CWString Filter;
    CWString Folder; // where a folder chooser would have opened
};
// Each answer is the list of chosen paths; an empty list cancels.
void ScriptFileDialogAnswers(std::vector<std::vector<CWString>> answers);
void StopScriptingFileDialogs();
bool IsScriptingFileDialogs();
std::vector<RecordedFileDialog> TakeRecordedFileDialogs();
// Called with the chosen path once a save dialog has looked the name up (and
// asked about it), right before the dialog returns, so a test can change
// what the name holds between the choice and the save. Empty: none.
void SetAfterSaveChoiceForTests(std::function<void(const CWString& path)> hook);

// Each answer is a FontText; an empty text cancels.
void ScriptFontDialogAnswers(std::vector<CWString> answers);
void StopScriptingFontDialogs();
bool IsScriptingFontDialogs();

// Each answer is the path of a PDF file the job prints to; an empty text cancels.
void ScriptPrintDialogAnswers(std::vector<CWString> answers);
void StopScriptingPrintDialogs();
bool IsScriptingPrintDialogs();

struct RecordedOpen {
    CWString File;
    CWString Parameters;
};
// While recording, the opener opens nothing and reports success (42), or the
// result set with SetRecordedOpenerResult (e.g. 2, file not found, to test a
// failed open). Every RecordOpenerCalls puts the result back to 42.
void RecordOpenerCalls(bool record);
void SetRecordedOpenerResult(int result);
bool IsRecordingOpenerCalls();
std::vector<RecordedOpen> TakeRecordedOpenerCalls();

} // namespace rg_ui::seams
