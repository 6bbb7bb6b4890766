/*
 * Gives one set of Win32-style edit operations over two Qt editor kinds: the single-line QLineEdit
 * and the multi-line QPlainTextEdit. Each function casts the widget and acts on whichever kind it
 * is; for any other widget it does nothing or returns empty, false or zero. Multi-line text
 * crosses this layer with "\r\n" line breaks while the editor holds "\n", so text, and selection
 * positions when asked, are converted in both directions. HandleEditMessage maps EM_ and WM_ edit
 * messages onto the other functions and fills in the message result.
 */
#include "base/ui/detail/TextEditing.h"

#include "base/ui/EditMessages.h"
#include "base/ui/detail/QtConvert.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace rg_ui::detail {
namespace {

// Const and non-const casts, each yielding nullptr for a widget of another kind; every function
// below picks its branch by these results.
const QLineEdit* Line(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w);
}
QLineEdit* Line(QWidget* w) {
    return qobject_cast<QLineEdit*>(w);
}
const QPlainTextEdit* Plain(const QWidget* w) {
    return qobject_cast<const QPlainTextEdit*>(w);
}
QPlainTextEdit* Plain(QWidget* w) {
    return qobject_cast<QPlainTextEdit*>(w);
}

// Plain-text editors count a line break as one unit; the program's texts
// carry "\r\n", so positions convert between the two.
QString ToEditorText(const CWString& text) {
    // Only "\r\n" pairs are joined, so "a\r\nb" becomes "a\nb" (3 units), while a lone "\r" stays
    // in the text.
    QString q = ToQString(text.View());
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

} // namespace

CWString EditText(const QWidget* editor) {
    if (const QLineEdit* line = Line(editor)) {
        return FromQString(line->text());
    }
    if (const QPlainTextEdit* plain = Plain(editor)) {
        QString text = plain->toPlainText();
        // Each "\n" goes back to "\r\n", so "a\nb" returns as "a\r\nb", 4 units long; line edits
        // return their text unchanged.
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return FromQString(text);
    }
    return {};
}

void SetEditText(QWidget* editor, const CWString& text) {
    if (QLineEdit* line = Line(editor)) {
        line->setText(ToQString(text.View()));
    } else if (QPlainTextEdit* plain = Plain(editor)) {
        plain->setPlainText(ToEditorText(text));
    }
}

namespace {

// Editor position (one unit per line break) to "\r\n" units and back.
int ToCrlfUnits(const QPlainTextEdit* plain, int position) {
    const QString text = plain->toPlainText();
    // Adds one unit per line break before the position, e.g. text "ab\ncd" at position 4 has one
    // break before it and gives 5; the count never reads past the text.
    const int limit = std::min(position, static_cast<int>(text.size()));
    return position + static_cast<int>(QStringView(text).left(limit).count(QLatin1Char('\n')));
}

int FromCrlfUnits(const QPlainTextEdit* plain, int units) {
    const QString text = plain->toPlainText();
    int position = 0;
    // Walks the text counting two units per "\n", e.g. in "ab\ncd" units 5 give 4; a value inside
    // a break pair, such as 3, lands after the break, and values past the end give the text
    // length.
    for (int u = 0; position < text.size() && u < units; ++position) {
        u += text[position] == QLatin1Char('\n') ? 2 : 1;
    }
    return position;
}

} // namespace

void GetEditSelection(const QWidget* editor, int& start, int& end, bool crlfUnits) {
    // Both stay 0 for a widget of neither kind.
    start = end = 0;
    if (const QLineEdit* line = Line(editor)) {
        // QLineEdit reports -1 as selection start when nothing is selected, so the caret is used
        // as an empty selection instead; line positions are never converted.
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = line->selectionEnd();
        } else {
            start = end = line->cursorPosition();
        }
    } else if (const QPlainTextEdit* plain = Plain(editor)) {
        const QTextCursor cursor = plain->textCursor();
        // A QTextCursor reports start <= end whichever way the selection was made.
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
        if (crlfUnits) {
            start = ToCrlfUnits(plain, start);
            end = ToCrlfUnits(plain, end);
        }
    }
}

void SetEditSelection(QWidget* editor, int start, int end, bool crlfUnits) {
    if (QLineEdit* line = Line(editor)) {
        const int length = static_cast<int>(line->text().size());
        // A negative start only drops the selection and leaves the caret and text as they are.
        if (start < 0) {
            line->deselect();
            return;
        }
        if (end < 0 || end > length) {
            end = length;
        }
        start = std::min(start, length);
        // Win32 puts the caret at the end position, also when it is before the start.
        line->setCursorPosition(start);
        // A negative count moves back, e.g. start 5 and end 2 put the caret at 5, then select back
        // to 2.
        line->cursorForward(true, end - start);
    } else if (QPlainTextEdit* plain = Plain(editor)) {
        QTextCursor cursor = plain->textCursor();
        // characterCount includes the final paragraph separator, so one less is the text length.
        const int length = plain->document()->characterCount() - 1;
        if (start < 0) {
            cursor.clearSelection();
            plain->setTextCursor(cursor);
            return;
        }
        if (crlfUnits) {
            start = FromCrlfUnits(plain, start);
            // A negative end stays -1 so it still means "to the end" after the conversion.
            end = end < 0 ? -1 : FromCrlfUnits(plain, end);
        }
        if (end < 0 || end > length) {
            end = length;
        }
        // Anchor at the start and caret at the end, matching the line branch for reversed ranges.
        cursor.setPosition(std::min(start, length));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
}

void ReplaceEditSelection(QWidget* editor, const CWString& text) {
    if (QLineEdit* line = Line(editor)) {
        // Replaces the selection, or inserts at the caret when there is none.
        line->insert(ToQString(text.View()));
    } else if (QPlainTextEdit* plain = Plain(editor)) {
        plain->insertPlainText(ToEditorText(text));
    }
}

bool EditCanUndo(const QWidget* editor) {
    if (const QLineEdit* line = Line(editor)) {
        return line->isUndoAvailable();
    }
    if (const QPlainTextEdit* plain = Plain(editor)) {
        return plain->document()->isUndoAvailable();
    }
    return false;
}

bool EditCanPaste(const QWidget* editor) {
    // Multi-line editors ask their own canPaste; line edits only check whether the clipboard holds
    // text.
    if (const QPlainTextEdit* plain = Plain(editor)) {
        return plain->canPaste();
    }
    if (Line(editor)) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText();
    }
    return false;
}

bool EditIsReadOnly(const QWidget* editor) {
    if (const QLineEdit* line = Line(editor)) {
        return line->isReadOnly();
    }
    if (const QPlainTextEdit* plain = Plain(editor)) {
        return plain->isReadOnly();
    }
    return false;
}

void SetEditReadOnly(QWidget* editor, bool readOnly) {
    if (QLineEdit* line = Line(editor)) {
        line->setReadOnly(readOnly);
    } else if (QPlainTextEdit* plain = Plain(editor)) {
        plain->setReadOnly(readOnly);
    }
}

void EditCommand(QWidget* editor, unsigned message) {
    QLineEdit* line = Line(editor);
    QPlainTextEdit* plain = Plain(editor);
    switch (message) {
    case WM_UNDO:
    case EM_UNDO:
        // Calls whichever editor the widget is; void() does nothing for any other widget.
        line ? line->undo() : plain ? plain->undo() : void();
        break;
    case WM_CUT:
        line ? line->cut() : plain ? plain->cut() : void();
        break;
    case WM_COPY:
        line ? line->copy() : plain ? plain->copy() : void();
        break;
    case WM_PASTE:
        line ? line->paste() : plain ? plain->paste() : void();
        break;
    case WM_CLEAR:
        // Deletes only in an editable box.
        if (line && !line->isReadOnly()) {
            line->del();
        } else if (plain && !plain->isReadOnly()) {
            plain->textCursor().removeSelectedText();
        }
        break;
    default:
        break;
    }
}

void SelectAllText(QWidget* editor) {
    if (QLineEdit* line = Line(editor)) {
        line->selectAll();
    } else if (QPlainTextEdit* plain = Plain(editor)) {
        plain->selectAll();
    }
}

void SetEditColours(QWidget* editor, COLORREF text, COLORREF background) {
    // Both 0xFF000000 and 0xFFFFFFFF are replaced by kButtonFaceColour; any other value is used as
    // given.
    auto resolve = [](COLORREF c) { return c == 0xFF000000u || c == 0xFFFFFFFFu ? kButtonFaceColour : c; };
    QPalette palette = editor->palette();
    // The owner's text colour only while the box is usable: a disabled edit
    // draws its text grey whatever its owner asked for, as on Windows.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, ToQColor(resolve(text)));
    }
    // Set without a group, so the background holds in every state, disabled included.
    palette.setColor(QPalette::Base, ToQColor(resolve(background)));
    editor->setPalette(palette);
}

bool HandleEditMessage(QWidget* editor, const WindowMessage& message, std::intptr_t& result, bool crlfUnits) {
    // Returns true with result set for each listed message; any other message returns false with
    // result 0.
    result = 0;
    switch (message.Message) {
    case EM_GETSEL: {
        int start = 0;
        int end = 0;
        GetEditSelection(editor, start, end, crlfUnits);
        if (message.WParam) {
            *reinterpret_cast<int*>(message.WParam) = start;
        }
        if (message.LParam) {
            *reinterpret_cast<int*>(message.LParam) = end;
        }
        // Each half is capped at 0xFFFF, e.g. start 3 and end 70000 pack as 3 | (0xFFFF << 16);
        // the pointers in WParam and LParam receive the full values.
        result = static_cast<std::intptr_t>((std::min(start, 0xFFFF)) | (std::min(end, 0xFFFF) << 16));
        return true;
    }
    case EM_SETSEL:
        // Going through intptr_t keeps a WParam of -1 as -1, which deselects.
        SetEditSelection(editor, static_cast<int>(static_cast<std::intptr_t>(message.WParam)),
                         static_cast<int>(message.LParam), crlfUnits);
        return true;
    case EM_REPLACESEL:
        if (message.LParam) {
            // LParam is read as zero-terminated UTF-16 text; a null LParam changes nothing.
            ReplaceEditSelection(editor, CWString(reinterpret_cast<const char16_t*>(message.LParam)));
        }
        return true;
    case EM_SCROLLCARET:
        if (QPlainTextEdit* plain = Plain(editor)) {
            plain->ensureCursorVisible();
        }
        result = 1;
        return true;
    case EM_GETLINECOUNT:
        // Line edits report one line; multi-line editors report one line per text block.
        result = Plain(editor) ? Plain(editor)->document()->blockCount() : 1;
        return true;
    case EM_CANUNDO:
        result = EditCanUndo(editor) ? 1 : 0;
        return true;
    case EM_CANPASTE:
        result = EditCanPaste(editor) ? 1 : 0;
        return true;
    case EM_EMPTYUNDOBUFFER:
        if (QPlainTextEdit* plain = Plain(editor)) {
            plain->document()->clearUndoRedoStacks();
        }
        return true;
    case EM_SETREADONLY:
        SetEditReadOnly(editor, message.WParam != 0);
        result = 1;
        return true;
    case EM_LIMITTEXT:
        if (QLineEdit* line = Line(editor)) {
            // A WParam of 0 sets the limit to 32767.
            line->setMaxLength(message.WParam ? static_cast<int>(message.WParam) : 32767);
        }
        return true;
    case WM_GETTEXTLENGTH:
        // For multi-line editors this counts "\r\n" as two, since EditText converts the breaks.
        result = EditText(editor).GetLength();
        return true;
    case WM_UNDO:
    case EM_UNDO:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        EditCommand(editor, message.Message);
        result = 1;
        return true;
    default:
        return false;
    }
}

} // namespace rg_ui::detail
