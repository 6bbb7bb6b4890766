/*
 * Implements the edit box over a QLineEdit, or over a QPlainTextEdit when multi-line was chosen
 * before creation. Both are wrapped so that opening their context menu first sends WM_ENTERIDLE to
 * the control. Property setters store the value and call ApplyProperties, which does nothing until
 * the widget exists and runs again from AfterCreate and ApplyCaption, so values set earlier take
 * effect then. Text, selection and clipboard operations hand the widget to shared edit helpers.
 * Window messages the base control leaves unhandled go to HandleEditMessage. Every text change of
 * the widget fires ContentChanged.
 */
#include "base/ui/rg_edit_box.h"

#include "base/ui/EditMessages.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/TextEditing.h"
#include "base/ui/detail/WindowBridge.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace rg_ui::detail;

namespace {

// MSGF_MENU: the wParam of WM_ENTERIDLE for a menu.
constexpr std::uintptr_t kMenuIdle = 2;

// Win32 tells the window that owns a running menu that the menu is idle
// (WM_ENTERIDLE); the edit box's own context menu does the same, so an owner
// that polls the mouse can tell a click in the menu from one beside the box.
template <typename Base> class MenuNoticingEdit : public NoKeyPropagation<Base> {
public:
    MenuNoticingEdit(QWidget* parent, CWinControl& control) : NoKeyPropagation<Base>(parent), m_control(control) {}

protected:
    // The notice goes out before the base handler shows the menu, so the owner hears of it first.
    void contextMenuEvent(QContextMenuEvent* event) override {
        m_control.SendMessage(WM_ENTERIDLE, kMenuIdle, 0);
        NoKeyPropagation<Base>::contextMenuEvent(event);
    }

private:
    // A reference to the control that created the widget, used only to send the menu notice.
    CWinControl& m_control;
};

} // namespace

rg_edit_box::rg_edit_box() = default;
rg_edit_box::~rg_edit_box() = default;

// Copies the kept properties and applies them at once. m_multiLine is copied too, but it only
// matters for a widget created afterwards, because the widget kind is fixed at creation.
void rg_edit_box::CopyFrom(const rg_edit_box& other) {
    CWinControl::CopyFrom(other);
    m_multiLine = other.m_multiLine;
    m_readOnly = other.m_readOnly;
    m_wordWrap = other.m_wordWrap;
    m_border = other.m_border;
    m_password = other.m_password;
    m_textColour = other.m_textColour;
    m_backColour = other.m_backColour;
    m_cueBanner = other.m_cueBanner;
    ApplyProperties();
}

// The widget kind follows m_multiLine at this moment, and a later SetMultiLine does not rebuild
// it. Each text-change connection uses the widget as its context, so it ends when the widget is
// destroyed.
QWidget* rg_edit_box::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    QWidget* editor = nullptr;
    if (m_multiLine) {
        auto* plain = new MenuNoticingEdit<QPlainTextEdit>(parent, *this);
        // As in a Windows form: Tab leaves a multi-line box for the next control.
        plain->setTabChangesFocus(true);
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [this] { FireIfListening(ContentChanged); });
        editor = plain;
    } else {
        auto* line = new MenuNoticingEdit<QLineEdit>(parent, *this);
        QObject::connect(line, &QLineEdit::textChanged, line, [this] { FireIfListening(ContentChanged); });
        editor = line;
    }
    return editor;
}

// In the plain editor the mouse events inside the text reach its viewport rather than the editor
// itself, so the viewport is added as an event source of the control. Properties are applied
// before the base AfterCreate runs.
void rg_edit_box::AfterCreate() {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(GetNativeWidget())) {
        ControlAccess::AddEventSource(*this, plain->viewport());
    }
    ApplyProperties();
    CWinControl::AfterCreate();
}

// Without a widget only the fields hold the values. Border, cue banner and read-only apply to both
// kinds. Password applies only to the line edit, and word wrap and scroll bars only to the plain
// editor, so SetPassword does nothing visible on a multi-line box.
void rg_edit_box::ApplyProperties() {
    QWidget* editor = GetNativeWidget();
    if (!editor) {
        return;
    }
    SetEditReadOnly(editor, m_readOnly);
    SetEditColours(editor, m_textColour, m_backColour);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setFrame(m_border);
        line->setPlaceholderText(ToQString(m_cueBanner.View()));
        line->setEchoMode(m_password ? QLineEdit::Password : QLineEdit::Normal);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        plain->setFrameShape(m_border ? QFrame::StyledPanel : QFrame::NoFrame);
        plain->setPlaceholderText(ToQString(m_cueBanner.View()));
        plain->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // As a Win32 edit: scroll bars only with their window styles.
        plain->setVerticalScrollBarPolicy((GetStyle() & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        plain->setHorizontalScrollBarPolicy((GetStyle() & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
}

void rg_edit_box::ApplyCaption(const CWString& caption) {
    if (QWidget* editor = GetNativeWidget()) {
        // The creation sets the kept text too, so apply the properties with it.
        ApplyProperties();
        // Only a differing text is written, so setting the same caption again leaves the widget's
        // text and cursor untouched.
        if (EditText(editor) != caption) {
            SetEditText(editor, caption);
        }
    }
}

// With a widget, its text is read live, so typing shows up here without any sync step. Without
// one, the caption kept by the base control is returned.
CWString rg_edit_box::GetCaption() const {
    if (const QWidget* editor = GetNativeWidget()) {
        return EditText(editor);
    }
    return CWinControl::GetCaption();
}

// The base control sees each message first; only messages it leaves unhandled are tried as edit
// messages, and the result is false when there is no widget.
bool rg_edit_box::OnWindowMessage(const WindowMessage& message, std::intptr_t& result) {
    if (CWinControl::OnWindowMessage(message, result)) {
        return true;
    }
    QWidget* editor = GetNativeWidget();
    return editor && HandleEditMessage(editor, message, result, true);
}

// Unlike the other setters, this one only stores the value: it takes effect when the widget is
// created.
void rg_edit_box::SetMultiLine(bool multiLine) {
    m_multiLine = multiLine;
}

void rg_edit_box::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    ApplyProperties();
}

void rg_edit_box::SetWordWrap(bool wrap) {
    m_wordWrap = wrap;
    ApplyProperties();
}

void rg_edit_box::SetBorder(bool border) {
    m_border = border;
    ApplyProperties();
}

void rg_edit_box::SetTextColour(COLORREF colour) {
    m_textColour = colour;
    ApplyProperties();
}

void rg_edit_box::SetBackColour(COLORREF colour) {
    m_backColour = colour;
    ApplyProperties();
}

void rg_edit_box::SetCueBanner(const CWString& text) {
    m_cueBanner = text;
    ApplyProperties();
}

void rg_edit_box::SetPassword(bool password) {
    m_password = password;
    ApplyProperties();
}

void rg_edit_box::GetSelection(int& start, int& end) const {
    start = end = 0;
    if (const QWidget* editor = GetNativeWidget()) {
        GetEditSelection(editor, start, end, true);
    }
}

void rg_edit_box::SetSelection(int start, int end) {
    if (QWidget* editor = GetNativeWidget()) {
        SetEditSelection(editor, start, end, true);
    }
}

void rg_edit_box::ReplaceSelection(const CWString& text) {
    if (QWidget* editor = GetNativeWidget()) {
        ReplaceEditSelection(editor, text);
    }
}

CWString rg_edit_box::GetSelectedText() const {
    int start = 0;
    int end = 0;
    GetSelection(start, end);
    if (auto* line = qobject_cast<const QLineEdit*>(GetNativeWidget())) {
        return FromQString(line->selectedText());
    }
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(GetNativeWidget())) {
        QString text = plain->textCursor().selectedText();
        // The plain editor reports each line break as U+2029, and this turns it into "\r\n" so the
        // text matches the selection's unit count; a single-line edit has no line breaks to
        // convert.
        text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        return FromQString(text);
    }
    return {};
}

void rg_edit_box::SelectAll() {
    if (QWidget* editor = GetNativeWidget()) {
        SelectAllText(editor);
    }
}

bool rg_edit_box::CanUndo() const {
    return GetNativeWidget() && EditCanUndo(GetNativeWidget());
}

// Undo, cut, copy, paste and clear each do nothing without a widget; otherwise they pass the
// matching Win32 message id to EditCommand.
void rg_edit_box::Undo() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, WM_UNDO);
    }
}

void rg_edit_box::Cut() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, WM_CUT);
    }
}

void rg_edit_box::Copy() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, WM_COPY);
    }
}

void rg_edit_box::Paste() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, WM_PASTE);
    }
}

void rg_edit_box::Clear() {
    if (QWidget* editor = GetNativeWidget()) {
        EditCommand(editor, WM_CLEAR);
    }
}
