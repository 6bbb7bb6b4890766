/*
 * Provides the rich edit control on top of a QPlainTextEdit. The read-only, wrap, border and
 * colour settings live in fields and reach the widget only through ApplyProperties. Each setter,
 * CopyFrom and AfterCreate call it, and it does nothing before the widget exists. Text, selection
 * and clipboard work goes to the shared TextEditing helpers, which count a line break as one unit.
 * Without a widget, reads fall back to the base caption or a 0,0 selection.
 */
#include "base/ui/rg_ChaoJiBianJiKuang.h"

#include "base/ui/EditMessages.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/TextEditing.h"
#include "base/ui/detail/WindowBridge.h"

#include <QPlainTextEdit>
#include <QTextDocument>

using namespace rg_ui::detail;

rg_ChaoJiBianJiKuang::rg_ChaoJiBianJiKuang() = default;
rg_ChaoJiBianJiKuang::~rg_ChaoJiBianJiKuang() = default;

void rg_ChaoJiBianJiKuang::CopyFrom(const rg_ChaoJiBianJiKuang& other) {
    CWinControl::CopyFrom(other);
    m_readOnly = other.m_readOnly;
    m_wordWrap = other.m_wordWrap;
    m_border = other.m_border;
    m_backColour = other.m_backColour;
    m_textColour = other.m_textColour;
    // Pushes the copied settings onto this control's own editor when it already has one; otherwise
    // AfterCreate applies them later.
    ApplyProperties();
}

QWidget* rg_ChaoJiBianJiKuang::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    // NoKeyPropagation keeps keys the editor ignores from reaching the parent widget.
    auto* editor = new NoKeyPropagation<QPlainTextEdit>(parent);
    editor->setUndoRedoEnabled(true);
    // A rich edit has no menu of its own; owners show theirs on the right button.
    editor->setContextMenuPolicy(Qt::PreventContextMenu);
    // The selection stays visible when the editor loses the focus.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    editor->setPalette(palette);
    // The editor is the connection's context, so the handler stops once the editor is deleted.
    // Each change of the text, typed or set by code, goes to FireIfListening with ContentChanged.
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [this] { FireIfListening(ContentChanged); });
    return editor;
}

void rg_ChaoJiBianJiKuang::AfterCreate() {
    if (auto* editor = qobject_cast<QPlainTextEdit*>(GetNativeWidget())) {
        // Mouse input of a QPlainTextEdit arrives on its viewport, so the viewport is registered
        // to deliver input to this control as well.
        ControlAccess::AddEventSource(*this, editor->viewport());
    }
    ApplyProperties();
    CWinControl::AfterCreate();
}

void rg_ChaoJiBianJiKuang::ApplyProperties() {
    auto* editor = qobject_cast<QPlainTextEdit*>(GetNativeWidget());
    if (!editor) {
        return;
    }
    editor->setReadOnly(m_readOnly);
    // Read-only editors refuse drops; dropped files must still arrive.
    editor->viewport()->setAcceptDrops(!m_readOnly || GetAcceptFiles());
    editor->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    editor->setFrameShape(m_border ? QFrame::StyledPanel : QFrame::NoFrame);
    SetEditColours(editor, m_textColour, m_backColour);
}

void rg_ChaoJiBianJiKuang::ApplyCaption(const CWString& caption) {
    if (QWidget* editor = GetNativeWidget()) {
        // An unchanged caption leaves the editor alone, so setting the same text again does not
        // rewrite its contents.
        if (EditText(editor) != caption) {
            SetEditText(editor, caption);
        }
    }
}

CWString rg_ChaoJiBianJiKuang::GetCaption() const {
    if (const QWidget* editor = GetNativeWidget()) {
        return EditText(editor);
    }
    return CWinControl::GetCaption();
}

bool rg_ChaoJiBianJiKuang::OnWindowMessage(const WindowMessage& message, std::intptr_t& result) {
    // The base class answers first; only messages it passes on reach the background-colour and
    // edit-message handling below.
    if (CWinControl::OnWindowMessage(message, result)) {
        return true;
    }
    if (message.Message == EM_SETBKGNDCOLOR) {
        // The reply is the previous background colour. A non-zero wParam asks for the button face;
        // otherwise lParam holds the new colour.
        result = static_cast<std::intptr_t>(m_backColour);
        SetBackColour(message.WParam ? kButtonFaceColour : static_cast<COLORREF>(message.LParam));
        return true;
    }
    QWidget* editor = GetNativeWidget();
    // crlfUnits stays false, so positions in these messages count a line break as one unit, as a
    // rich edit does.
    return editor && HandleEditMessage(editor, message, result);
}

void rg_ChaoJiBianJiKuang::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    ApplyProperties();
}

void rg_ChaoJiBianJiKuang::SetWordWrap(bool wrap) {
    m_wordWrap = wrap;
    ApplyProperties();
}

void rg_ChaoJiBianJiKuang::SetBackColour(COLORREF colour) {
    m_backColour = colour;
    ApplyProperties();
}

void rg_ChaoJiBianJiKuang::SetTextColour(COLORREF colour) {
    m_textColour = colour;
    ApplyProperties();
}

void rg_ChaoJiBianJiKuang::SetBorder(bool border) {
    m_border = border;
    ApplyProperties();
}

void rg_ChaoJiBianJiKuang::GetSelection(int& start, int& end) const {
    // Both are zeroed first, so a control without an editor reports an empty selection at 0.
    start = end = 0;
    if (const QWidget* editor = GetNativeWidget()) {
        GetEditSelection(editor, start, end);
    }
}

void rg_ChaoJiBianJiKuang::SetSelection(int start, int end) {
    if (QWidget* editor = GetNativeWidget()) {
        SetEditSelection(editor, start, end);
    }
}

void rg_ChaoJiBianJiKuang::ReplaceSelection(const CWString& text) {
    if (QWidget* editor = GetNativeWidget()) {
        ReplaceEditSelection(editor, text);
    }
}

bool rg_ChaoJiBianJiKuang::CanUndo() const {
    return GetNativeWidget() && EditCanUndo(GetNativeWidget());
}
bool rg_ChaoJiBianJiKuang::CanPaste() const {
    return GetNativeWidget() && EditCanPaste(GetNativeWidget());
}

void rg_ChaoJiBianJiKuang::Undo() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, EM_UNDO);
    }
}

void rg_ChaoJiBianJiKuang::Cut() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, WM_CUT);
    }
}

void rg_ChaoJiBianJiKuang::Copy() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, WM_COPY);
    }
}

void rg_ChaoJiBianJiKuang::Paste() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, WM_PASTE);
    }
}

void rg_ChaoJiBianJiKuang::Clear() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, WM_CLEAR);
    }
}

void rg_ChaoJiBianJiKuang::EmptyUndoBuffer() {
    if (auto* editor = qobject_cast<QPlainTextEdit*>(GetNativeWidget())) {
        // Clears both the undo and redo stacks, so CanUndo is false until the next edit.
        editor->document()->clearUndoRedoStacks();
    }
}
