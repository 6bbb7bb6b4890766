/*
 * Prints the text of a rg_HuoHuaDaiMaBianJiKuang editor through QScintilla's printer.
 * PrintEditorText first finds the editor's Scintilla widget. It then takes either the test seam's
 * scripted answer (a PDF path, where an empty answer means cancel) or the user's choice in the
 * print dialog. It prints with the print colour mode switched to black on white and puts the old
 * mode back afterwards.
 */
#include "base/ui/EditorPrinting.h"

#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/Seams.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_HuoHuaDaiMaBianJiKuang.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QPrintDialog>

namespace {

// Scintilla message numbers for the print colour mode, sent through SendEditor because the editor
// is driven by messages.
constexpr unsigned SCI_SETPRINTCOLOURMODE = 2148;
constexpr unsigned SCI_GETPRINTCOLOURMODE = 2149;
constexpr int SC_PRINT_BLACKONWHITE = 2;

} // namespace

bool PrintEditorText(const CWinControl* owner, rg_HuoHuaDaiMaBianJiKuang& editor, const CWString& jobName) {
    // A control without a Scintilla widget behind it cannot be printed, so it answers false, as a
    // cancel does.
    auto* scintilla = dynamic_cast<QsciScintillaBase*>(rg_ui::detail::ControlAccess::Widget(editor));
    if (!scintilla) {
        return false;
    }
    QsciPrinter printer(QPrinter::HighResolution);
    printer.setDocName(rg_ui::detail::ToQString(jobName.View()));
    printer.setWrapMode(QsciScintilla::WrapWord);
    if (auto scripted = rg_ui::detail::ScriptedPrintDialog(rg_ui::detail::IsScreenless())) {
        if (scripted->IsEmpty()) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(rg_ui::detail::ToQString(scripted->View()));
    } else {
        QWidget* parent = owner ? rg_ui::detail::ControlAccess::Widget(*owner) : nullptr;
        QPrintDialog dialog(&printer, parent ? parent->window() : QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
    }
    // The yellow-on-grey line numbers and the caret line are for the screen.
    const std::intptr_t colourMode = editor.SendEditor(SCI_GETPRINTCOLOURMODE);
    editor.SendEditor(SCI_SETPRINTCOLOURMODE, SC_PRINT_BLACKONWHITE);
    const bool printed = printer.printRange(scintilla) != 0;
    // The saved mode is put back whether or not printing succeeded, so the screen keeps its own
    // colours.
    editor.SendEditor(SCI_SETPRINTCOLOURMODE, static_cast<std::uintptr_t>(colourMode));
    // printRange returns zero on failure, and a printer left in its Error state also counts as a
    // failed job.
    return printed && printer.printerState() != QPrinter::Error;
}
