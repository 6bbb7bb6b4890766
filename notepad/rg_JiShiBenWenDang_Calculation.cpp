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

#include <algorithm>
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
            const WritingValues writing(*this);
            Editor.ReplaceSelection(replacement);
        }
    }
    // A control character got in as a space (FilterControlInsertion): take it
    // out. The flag tells the key-up of the key that typed it; an input
    // method's commit comes with no key going up after it.
    if (character >= 0 && character < 32 && character != u'\r' && character != u'\n') {
        ControlCharRemoved = m_chordKey != 0 ? 1 : 0;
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
        // The caret's line is trimmed even when it has no value; one that
        // trimming does not change is left alone, so the page stays as it was.
        if (!calculated && !press.Stopped) {
            result = caretLine;
        }
        // Written only when it changes the line, and paid for as the
        // selection's lines are: a long value costs the editor far more than
        // its calculation.
        bool write = !press.Stopped && result != shownLine;
        if (write && !press.Budget.Spend(kPressRunWork + WritingWork(static_cast<double>(result.ToUtf8().size())))) {
            write = false;
            press.LinesDone = 0;
            press.Stopped = true;
        }
        ShowCalculationNote(CalculationStoppedText(press));
        if (write) {
            const int line = Editor.GetCurrentLine();
            Editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(Editor.PositionFromLine(line)),
                              Editor.GetLineEndPosition(line));
            const WritingValues writing(*this);
            Editor.ReplaceSelection(result);
        }
        return;
    }
    // The selection's lines are walked where the editor holds them, and only
    // those that got a value are written back: a press that changed nothing
    // leaves the page as it was.
    // A rectangle (or several ranges) is its pieces, each walked alone: the
    // text between them is not the user's selection and is not touched.
    const int count = static_cast<int>(Editor.SendEditor(SCI_GETSELECTIONS));
    const bool pieces = count > 1 || Editor.SendEditor(SCI_SELECTIONISRECTANGLE) != 0;
    struct Piece {
        int start;
        int end;
        std::vector<CalculatedRun> runs;
    };
    std::vector<Piece> done;
    for (int n = 0; n < (pieces ? count : 1); ++n) {
        const int start =
            pieces ? static_cast<int>(Editor.SendEditor(SCI_GETSELECTIONNSTART, n)) : Editor.GetSelectionStart();
        const int end =
            pieces ? static_cast<int>(Editor.SendEditor(SCI_GETSELECTIONNEND, n)) : Editor.GetSelectionEnd();
        done.push_back({start, end, CalculateTextRuns(evaluator, Editor.TextView(start, end), press)});
    }
    ShowCalculationNote(CalculationStoppedText(press));
    if (std::all_of(done.begin(), done.end(), [](const Piece& piece) { return piece.runs.empty(); })) {
        return;
    }
    // Last first, so the positions of those before stay; one undo step.
    std::sort(done.begin(), done.end(), [](const Piece& a, const Piece& b) { return a.start > b.start; });
    long long grown = 0;
    const WritingValues writing(*this);
    Editor.SendEditor(SCI_BEGINUNDOACTION);
    for (const Piece& piece : done) {
        for (auto run = piece.runs.rbegin(); run != piece.runs.rend(); ++run) {
            Editor.ReplaceRange(piece.start + static_cast<int>(run->Start), piece.start + static_cast<int>(run->End),
                                run->Text);
            grown += static_cast<long long>(run->Text.size()) - static_cast<long long>(run->End - run->Start);
        }
    }
    Editor.SendEditor(SCI_ENDUNDOACTION);
    if (!pieces) {
        Editor.SetSelection(done.front().start, static_cast<int>(done.front().end + grown));
    }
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
