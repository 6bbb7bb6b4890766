// Calculation in the editor: "=" or Enter after an expression appends its
// result to the line; "运算选中文本" calculates the selection's lines.
#include "notepad/rg_JiShiBenWenDang.h"

#include "base/InputState.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/WinDefs.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/NotepadDocumentHost.h"
#include "notepad/detail/Calculation.h"
#include "text/ExpressionEvaluator.h"

#include <optional>
#include <vector>

using namespace notepad_detail;

bool rg_JiShiBenWenDang::IsOptionTicked(int commandId) {
    NotepadDocumentHost* host = GetNotepadDocumentHost();
    return host && host->IsMenuItemChecked(commandId);
}

int rg_JiShiBenWenDang::EvaluateOnKey(int character) {
    const bool equals = character == u'=';
    bool calculate = false;
    if (equals) {
        calculate = IsOptionTicked(kCmdCalculateOnEquals);
    } else if (character == u'\r' || character == u'\n') {
        // A CR LF pair calculates once, on its last character.
        calculate = IsOptionTicked(kCmdCalculateOnEnter) && character == EnterCharacter() &&
                    (!IsOptionTicked(kCmdNoCalculationOnCtrlEnter) || rg_ui::IsKeyDown(VK_CONTROL) == 0) &&
                    EnterAtLineStart == 0;
    }
    NotepadDocumentHost* host = GetNotepadDocumentHost();
    if (calculate && host) {
        // "=": the caret's line. Enter: the line Enter ended and what stood after the caret.
        const int line = Editor.GetCurrentLine();
        const int first = equals ? line : line - 1;
        CWString text;
        if (first >= 0) {
            text = Editor.GetLine(first);
            if (!equals) {
                text += Editor.GetLine(line);
            }
        }
        CWString replacement;
        CalculationPress press;
        bool calculated = first >= 0 && text.GetLength() < kMaxTypedExpressionLength &&
                          CalculateLine(host->GetEvaluator(), text, replacement, press);
        // Writing a long value costs the editor far more than its calculation.
        if (calculated &&
            !press.Budget.Spend(kPressRunWork + WritingWork(static_cast<double>(replacement.ToUtf8().size())))) {
            calculated = false;
            press.LinesDone = 0;
            press.Stopped = true;
        }
        ShowCalculationNote(CalculationStoppedText(press));
        if (calculated) {
            if (!equals) {
                CWString rest = Editor.GetLine(line);
                if (rest.Trim().IsEmpty() && !IsOptionTicked(kCmdNoNewLineAfterCalculation)) {
                    replacement += LineEnd();
                }
            }
            Editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(Editor.PositionFromLine(first)),
                              Editor.GetLineEndPosition(line));
            Editor.ReplaceSelection(replacement);
        }
    }
    // A control character got in as a space (FilterControlInsertion): take it out.
    if (character >= 0 && character < 32 && character != u'\r' && character != u'\n') {
        ControlCharRemoved = 1;
        Editor.SendEditor(SCI_DELETEBACK);
    } else {
        ControlCharRemoved = 0;
    }
    return 0;
}

void rg_JiShiBenWenDang::EvaluateSelection() {
    if (!Editor.HasWindow()) {
        return;
    }
    const bool noSelection = Editor.SendEditor(SCI_GETSELECTIONEMPTY) != 0;
    CWString shownLine; // without its line end
    CWString caretLine; // trimmed
    if (noSelection) {
        shownLine = Editor.GetLine(Editor.GetCurrentLine());
        while (shownLine.EndsWith(u"\n") || shownLine.EndsWith(u"\r")) {
            shownLine = shownLine.Left(shownLine.GetLength() - 1);
        }
        caretLine = shownLine;
        if (caretLine.Trim().IsEmpty()) {
            return;
        }
    }

    NotepadDocumentHost* host = GetNotepadDocumentHost();
    std::optional<rg_QiaolunShuZhiBiaoDaShiYunSuanLei> ownEvaluator;
    if (!host) {
        ownEvaluator.emplace();
    }
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator = host ? host->GetEvaluator() : *ownEvaluator;
    // A page may hold line ends other than its own (a file of mixed line
    // ends): each one ends a line and stays as it was.
    CalculationPress press;
    if (noSelection) {
        CWString result;
        const bool calculated = CalculateLine(evaluator, caretLine, result, press);
        ShowCalculationNote(CalculationStoppedText(press));
        // The caret's line is trimmed even when it has no value; one that
        // trimming does not change is left alone, so the page stays as it was.
        if (!calculated && !press.Stopped) {
            result = caretLine;
        }
        if (calculated || (!press.Stopped && result != shownLine)) {
            const int line = Editor.GetCurrentLine();
            Editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(Editor.PositionFromLine(line)),
                              Editor.GetLineEndPosition(line));
            Editor.ReplaceSelection(result);
        }
        return;
    }
    // The selection's lines are walked where the editor holds them, and only
    // those that got a value are written back: a press that changed nothing
    // leaves the page as it was.
    const int start = Editor.GetSelectionStart();
    const int end = Editor.GetSelectionEnd();
    const std::vector<CalculatedRun> runs = CalculateTextRuns(evaluator, Editor.TextView(start, end), press);
    ShowCalculationNote(CalculationStoppedText(press));
    if (runs.empty()) {
        return;
    }
    // Last run first, so the positions of those before stay; one undo step.
    long long grown = 0;
    Editor.SendEditor(SCI_BEGINUNDOACTION);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        Editor.ReplaceRange(start + static_cast<int>(run->Start), start + static_cast<int>(run->End), run->Text);
        grown += static_cast<long long>(run->Text.size()) - static_cast<long long>(run->End - run->Start);
    }
    Editor.SendEditor(SCI_ENDUNDOACTION);
    Editor.SetSelection(start, static_cast<int>(end + grown));
}

void rg_JiShiBenWenDang::ShowCalculationNote(const CWString& note) {
    if (note == CalculationNote) {
        return;
    }
    CalculationNote = note;
    if (NotepadDocumentHost* host = GetNotepadDocumentHost()) {
        host->UpdateStatusBar(*this, 1);
    }
}
