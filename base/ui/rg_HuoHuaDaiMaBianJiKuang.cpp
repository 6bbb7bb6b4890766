#include "base/ui/rg_HuoHuaDaiMaBianJiKuang.h"

#include "base/LargeMemory.h"
#include "base/Utf8Encode.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

using namespace rg_ui::detail;

// The component's loader interface, under its own name (a run-time type
// check matches it by name): a document filled apart from any view, with no
// undo history, no notices and its buffer sized once. Not in an unnamed
// namespace: with no class of ours deriving from it, the compiler would take
// its calls for calls of pure virtual functions.
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};

namespace {

// Whether an assistive tool listens (followed by an activation observer).
bool g_assistiveToolListens = false;

// The bytes of the character that starts `bytes`, as the component's index
// of each line's first character counts: a well-formed UTF-8 sequence whole,
// noncharacters (U+FFFE, U+FDD0, ...) too, any other byte alone. Qt decodes
// the same way, each byte of no character a U+FFFD.
std::size_t CharacterLength(std::string_view bytes) noexcept {
    const auto byte = [bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned lead = byte(0);
    const std::size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    if (length == 1 || length > bytes.size()) {
        return 1;
    }
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80) {
            return 1;
        }
    }
    // Overlong forms, surrogates, values past U+10FFFF.
    const unsigned second = byte(1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90)) {
        return 1;
    }
    return length;
}

// Of a character that starts before byte `at` of `text` and ends after it:
// its bytes before and after `at`; none when `at` lies between characters.
std::pair<qsizetype, qsizetype> Straddling(const QByteArray& text, qsizetype at) {
    for (qsizetype back = 1; back <= 3 && back <= at; ++back) {
        const auto length = static_cast<qsizetype>(CharacterLength(
            std::string_view(text.constData() + at - back, static_cast<std::size_t>(text.size() - at + back))));
        if (length > back) {
            return {back, length - back};
        }
    }
    return {0, 0};
}

// QScintilla hands out the text of SCN_MODIFIED only for finished insertions
// and deletions, so the text an insert check asks about is noted where it
// comes from (typing, input methods, the program's own insert messages,
// pasting) while the component works on it.
class ScintillaWidget final : public NoKeyPropagation<QsciScintillaBase> {
public:
    using NoKeyPropagation<QsciScintillaBase>::NoKeyPropagation;

    // Copied, cut or dragged text: a selection that begins with U+FEFF keeps it.
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override {
        QMimeData* data = NoKeyPropagation<QsciScintillaBase>::toMimeData(text, rectangular);
        if (SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE) == SC_CP_UTF8) {
            data->setText(rg_ui::detail::Utf8ToQString(text));
        }
        return data;
    }

    QByteArray pending;
    // An input method's composition is being shown: its characters are not
    // typed yet.
    bool composing = false;
    // A paint made inside a message holds the program's updates for the
    // next paint from the event loop.
    bool holdingUpdates = false;
    int heldUpdates = 0;

    // The component hands out no text with the notice before an insertion,
    // so the insertion is told once its text is in: at the next notice, or
    // when the message or event that made it returns, whichever comes first.
    std::function<void(int position, int length, const CWString& text)> tellInsertion;
    void InsertionComing(long position, long length) {
        TellInsertion();
        m_insertAt = position;
        m_insertLength = length;
        ChangeComing(position, length, true);
    }
    void DeletionComing(long position, long length) { ChangeComing(position, length, false); }
    void TellInsertion() {
        if (m_insertAt < 0) {
            return;
        }
        const long at = m_insertAt;
        const long length = m_insertLength;
        m_insertAt = -1;
        if (!tellInsertion) {
            return;
        }
        const auto* text =
            reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(at), length));
        tellInsertion(static_cast<int>(at), static_cast<int>(length),
                      text ? CWString::FromUtf8(std::string_view(text, static_cast<size_t>(length))) : CWString());
    }

    // A message from the program: the changes of one undo group (a press,
    // a replacement of all) are told to an assistive tool together, once
    // the group closes.
    template <typename Send> long SendingMessage(unsigned message, Send send) {
        if (message == SCI_BEGINUNDOACTION) {
            ++m_undoGroups;
        } else if (message == SCI_ENDUNDOACTION && m_undoGroups > 0) {
            --m_undoGroups;
        }
        ++m_depth;
        const long answer = send();
        --m_depth;
        TellInsertion();
        if (m_depth == 0 && m_undoGroups == 0) {
            TellAssistiveTool();
        }
        return answer;
    }

    // What an assistive tool has not yet heard of the text's changes: the
    // stretch they span, with the text it held before them, as one change.
    void TellAssistiveTool() {
        if (!m_changed) {
            return;
        }
        KeepCharacterIndex();
        m_changed = false;
        QByteArray before;
        for (auto piece = m_beforeHead.rbegin(); piece != m_beforeHead.rend(); ++piece) {
            before += *piece;
        }
        before += m_beforeRest;
        m_beforeHead.clear();
        m_beforeRest.clear();
        long start = m_stretchStart;
        long end = m_stretchEnd;
        QByteArray after = Bytes(start, end);
        WholeCharacters(start, end, before, after);
        const QString removed = rg_ui::detail::Utf8ToQString(before);
        const QString inserted = rg_ui::detail::Utf8ToQString(after);
        if (removed.isEmpty() && inserted.isEmpty()) {
            return;
        }
        // The text before the stretch is as it was: its characters are
        // those the tool knows.
        Tell(static_cast<int>(OffsetOf(start)), removed, inserted);
    }

    // A document put in place of the shown one (a file read again, in the
    // same or another encoding) comes with no notices of its own: the tool
    // hears the whole text replaced, once, and where the caret now is.
    // `before` is the text the tool knew (WholeText() of the document going).
    QString WholeText() {
        return g_assistiveToolListens ? rg_ui::detail::Utf8ToQString(Bytes(0, SendScintilla(SCI_GETLENGTH)))
                                      : QString();
    }
    void TellDocumentReplaced(const QString& before) {
        if (!g_assistiveToolListens) {
            return;
        }
        m_caretTold = -1;
        const QString after = WholeText();
        if (before.isEmpty() && after.isEmpty()) {
            TellCaret();
            return;
        }
        Tell(0, before, after);
    }

    // Where the caret is, once the tool knows the text it stands in.
    void TellCaret() {
        if (!g_assistiveToolListens || m_changed) {
            return;
        }
        const long caret = OffsetOf(SendScintilla(SCI_GETCURRENTPOS));
        if (caret == m_caretTold) {
            return;
        }
        m_caretTold = caret;
        QAccessibleTextCursorEvent event(this, static_cast<int>(caret));
        QAccessible::updateAccessibility(&event);
    }

    // Characters before a byte position, as an assistive tool counts them
    // (a character of any length one, a byte of no character one), and
    // back. Counted from the start of its line, whose first character's
    // number the component keeps through every change of the document once
    // asked to: counting from the page's start made each key on a long
    // page cost as much as the text before it. The component's own count
    // within a line and its steps take a noncharacter for three bytes of
    // none, where its index counts it one: the line is counted here.
    long OffsetOf(long position) {
        // A document just put in place tells its caret at the start with no index built for it.
        if (position <= 0) {
            return 0;
        }
        KeepCharacterIndex();
        const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        return SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                             static_cast<long>(SC_LINECHARACTERINDEX_UTF32)) +
               CharactersBetween(lineStart, position);
    }
    long PositionOf(long offset) {
        if (offset <= 0) {
            return 0;
        }
        KeepCharacterIndex();
        const long line = SendScintilla(SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset),
                                        static_cast<long>(SC_LINECHARACTERINDEX_UTF32));
        const long within = offset - SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                                   static_cast<long>(SC_LINECHARACTERINDEX_UTF32));
        return PositionAfter(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)), within);
    }
    // The position `characters` characters on, at most the text's end.
    long PositionAfter(long position, long characters) {
        if (characters <= 0) {
            return position;
        }
        const std::string_view bytes = View(position, position + 4 * characters);
        std::size_t at = 0;
        for (; characters > 0 && at < bytes.size(); --characters) {
            at += CharacterLength(bytes.substr(at));
        }
        return position + static_cast<long>(at);
    }
    // The start of the character that ends at a position.
    long PositionBefore(long position) {
        const std::string_view bytes = View(position - 4, position);
        for (std::size_t back = bytes.size(); back >= 2; --back) {
            if (CharacterLength(bytes.substr(bytes.size() - back)) == back) {
                return position - static_cast<long>(back);
            }
        }
        return std::max(position - 1, 0L);
    }
    // Characters wholly between two positions of a line; one that `end`
    // falls inside (the component steps through a noncharacter byte by
    // byte) is not counted.
    long CharactersBetween(long start, long end) {
        const std::string_view bytes = View(start, end + 3);
        const std::size_t upTo = std::min(static_cast<std::size_t>(std::max(end - start, 0L)), bytes.size());
        long count = 0;
        for (std::size_t at = 0; at < upTo; ++count) {
            at += CharacterLength(bytes.substr(at));
            if (at > upTo) {
                break;
            }
        }
        return count;
    }
    // The document's bytes [start, end), clipped to the text, where the
    // component holds them: valid until the text next changes.
    std::string_view View(long start, long end) {
        start = std::max(start, 0L);
        end = std::min(end, SendScintilla(SCI_GETLENGTH));
        if (end <= start) {
            return {};
        }
        const auto* bytes = reinterpret_cast<const char*>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
        return bytes ? std::string_view(bytes, static_cast<std::size_t>(end - start)) : std::string_view();
    }
    QByteArray Bytes(long start, long end) {
        if (end <= start) {
            return {};
        }
        const auto* bytes = reinterpret_cast<const char*>(
            SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
        return bytes ? QByteArray(bytes, static_cast<qsizetype>(end - start)) : QByteArray();
    }

protected:
    bool event(QEvent* event) override {
        return TellingAfter([&] { return NoKeyPropagation<QsciScintillaBase>::event(event); });
    }
    bool viewportEvent(QEvent* event) override {
        return TellingAfter([&] { return NoKeyPropagation<QsciScintillaBase>::viewportEvent(event); });
    }

    void keyPressEvent(QKeyEvent* event) override {
        pending = event->text().toUtf8();
        NoKeyPropagation<QsciScintillaBase>::keyPressEvent(event);
        pending.clear();
    }
    // An input method's commit is typed one character at a time by the
    // component, and a character's insert check or its added notice may edit
    // the page again (a control character taken out): each character's check
    // is told its own text, and the commit is one undo step, so no undo or
    // redo shows a page between its characters. The composition shown before
    // it is taken back first, outside that step.
    void inputMethodEvent(QInputMethodEvent* event) override {
        const QString commit = event->commitString();
        if (commit.isEmpty()) {
            composing = true;
            NoKeyPropagation<QsciScintillaBase>::inputMethodEvent(event);
            composing = false;
            return;
        }
        QInputMethodEvent compositionEnd;
        NoKeyPropagation<QsciScintillaBase>::inputMethodEvent(&compositionEnd);
        // What a character sets off may end the widget.
        const QPointer<ScintillaWidget> alive(this);
        SendScintilla(SCI_BEGINUNDOACTION);
        const std::u16string_view units(QStringView(commit).utf16(), static_cast<std::size_t>(commit.size()));
        for (qsizetype i = 0; alive && i < commit.size();) {
            const auto width = static_cast<qsizetype>(CharacterUnitsAt(units, static_cast<std::size_t>(i)));
            QInputMethodEvent one;
            one.setCommitString(commit.mid(i, width));
            pending = one.commitString().toUtf8();
            NoKeyPropagation<QsciScintillaBase>::inputMethodEvent(&one);
            i += width;
        }
        if (alive) {
            pending.clear();
            SendScintilla(SCI_ENDUNDOACTION);
        }
    }

private:
    void Tell(int offset, const QString& removed, const QString& inserted) {
        if (removed.isEmpty()) {
            QAccessibleTextInsertEvent event(this, offset, inserted);
            QAccessible::updateAccessibility(&event);
        } else if (inserted.isEmpty()) {
            QAccessibleTextRemoveEvent event(this, offset, removed);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextUpdateEvent event(this, offset, removed, inserted);
            QAccessible::updateAccessibility(&event);
        }
        TellCaret();
    }

    // An event may end the widget itself (a deferred delete, a tab closed
    // by a click): nothing is told then.
    template <typename Handle> bool TellingAfter(Handle handle) {
        const QPointer<ScintillaWidget> alive(this);
        ++m_depth;
        const bool taken = handle();
        if (alive) {
            --m_depth;
            TellInsertion();
            if (m_depth == 0 && m_undoGroups == 0) {
                TellAssistiveTool();
            }
        }
        return taken;
    }

    // Each document the view shows (a loaded page brings its own) gets the
    // index once. The component's index goes wrong on some changes beside a
    // CR LF (a deletion leaving a lone CR before an LF keeps counting what it
    // took out; an LF put after a lone CR is not counted), always on the
    // lines about the change's ends: those are counted again once it is
    // made, and the index built again when one is off or the text changed
    // while no tool listened.
    void KeepCharacterIndex() {
        CheckChangeMade();
        const bool rebuild = m_indexInDoubt;
        m_indexInDoubt = false;
        if ((SendScintilla(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF32) == 0) {
            SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF32));
        } else if (rebuild) {
            int held = 0;
            while ((SendScintilla(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF32) != 0) {
                SendScintilla(SCI_RELEASELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF32));
                ++held;
            }
            for (; held > 0; --held) {
                SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF32));
            }
        }
    }
    void CheckChangeMade() {
        const long start = m_madeStart;
        const long end = m_madeEnd;
        m_madeStart = -1;
        if (start < 0 || m_indexInDoubt ||
            (SendScintilla(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF32) == 0) {
            return;
        }
        m_indexInDoubt = !IndexRightAbout(start) || !IndexRightAbout(end);
    }
    // Whether the index counts the lines before, at and after a position
    // as many characters as they hold.
    bool IndexRightAbout(long position) {
        const long lines = SendScintilla(SCI_GETLINECOUNT);
        const long at = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        long line = std::max(at - 1, 0L);
        long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        long first = SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                   static_cast<long>(SC_LINECHARACTERINDEX_UTF32));
        for (; line <= std::min(at + 1, lines - 1); ++line) {
            const long next = line + 1 < lines
                                  ? SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1))
                                  : SendScintilla(SCI_GETLENGTH);
            const long nextFirst = SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line + 1),
                                                 static_cast<long>(SC_LINECHARACTERINDEX_UTF32));
            if (nextFirst - first != CharactersBetween(lineStart, next)) {
                return false;
            }
            lineStart = next;
            first = nextFirst;
        }
        return true;
    }

    // The component edits a noncharacter byte by byte: a stretch that starts
    // or ends inside a character, before the changes or after them, grows to
    // take it whole, so the tool hears of the character that changed.
    void WholeCharacters(long& start, long& end, QByteArray& before, QByteArray& after) {
        const QByteArray head = Bytes(std::max(start - 3, 0L), start);
        const QByteArray tail = Bytes(end, std::min(end + 3, SendScintilla(SCI_GETLENGTH)));
        // A character is at most four bytes: three each side of an end will do.
        const auto straddled = [&head, &tail](const QByteArray& stretch) {
            const QByteArray atStart = head + stretch.left(3) + (stretch.size() < 3 ? tail : QByteArray());
            const QByteArray atEnd = (stretch.size() < 3 ? head + stretch : stretch.right(3)) + tail;
            return std::make_pair(Straddling(atStart, head.size()).first,
                                  Straddling(atEnd, atEnd.size() - tail.size()).second);
        };
        const auto old = straddled(before);
        const auto now = straddled(after);
        const qsizetype back = std::max(old.first, now.first);
        const qsizetype on = std::max(old.second, now.second);
        if (back == 0 && on == 0) {
            return;
        }
        before = head.right(back) + before + tail.left(on);
        after = head.right(back) + after + tail.left(on);
        start -= static_cast<long>(back);
        end += static_cast<long>(on);
    }

    // The component's accessibility bridge answers each change by counting
    // the characters from the page's start to it, which made a press of
    // 10,000 values on a long page, or its undo, take minutes. Its notices
    // are never asked for; the changes are gathered here from the notices
    // before each one (the text outside the stretch is still as it was) and
    // told when the message, event or undo group that made them ends.
    void ChangeComing(long position, long length, bool insertion) {
        CheckChangeMade();
        if (!g_assistiveToolListens) {
            m_indexInDoubt = true;
            return;
        }
        m_madeStart = position;
        m_madeEnd = insertion ? position + length : position;
        if (!m_changed) {
            m_changed = true;
            m_stretchStart = position;
            m_stretchEnd = position;
            // Changes made past every hook (a tool's own edit) are told at
            // the next turn of the event loop.
            QMetaObject::invokeMethod(
                this, [this] { TellAssistiveTool(); }, Qt::QueuedConnection);
        }
        const long end = insertion ? position : position + length;
        if (position < m_stretchStart) {
            m_beforeHead.push_back(Bytes(position, m_stretchStart));
            m_stretchStart = position;
        }
        if (end > m_stretchEnd) {
            m_beforeRest += Bytes(m_stretchEnd, end);
            m_stretchEnd = end;
        }
        m_stretchEnd += insertion ? length : -length;
    }

    long m_insertAt = -1;
    long m_insertLength = 0;
    int m_depth = 0;
    int m_undoGroups = 0;
    bool m_changed = false;
    long m_stretchStart = 0;
    long m_stretchEnd = 0;
    // The stretch's text before the changes: pieces put before it, last
    // first, then the rest.
    std::vector<QByteArray> m_beforeHead;
    QByteArray m_beforeRest;
    long m_caretTold = -1;
    // The ends of the last change, not checked yet; the index's lines are
    // not to be trusted (the text changed while no tool listened).
    long m_madeStart = -1;
    long m_madeEnd = -1;
    bool m_indexInDoubt = false;
};

// The editor's text to an assistive tool, in place of the component's own,
// which answers every question, and every move of the caret, by counting
// the characters from the page's start to the place asked about. Qt makes
// an editor's accessible when the editor is shown, whether or not a tool
// listens, so the component's counted up to the caret at every update of
// the view even then.
class EditorAccessible final : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    explicit EditorAccessible(ScintillaWidget* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectableText = true;
        state.multiLine = true;
        if (Editor()->SendScintilla(QsciScintillaBase::SCI_GETREADONLY) != 0) {
            state.readOnly = true;
        } else {
            state.editable = true;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
        if (selectionIndex == 0 && selectionCount() == 1) {
            *startOffset = Offset(Send(QsciScintillaBase::SCI_GETSELECTIONSTART));
            *endOffset = Offset(Send(QsciScintillaBase::SCI_GETSELECTIONEND));
        }
    }
    int selectionCount() const override { return Send(QsciScintillaBase::SCI_GETSELECTIONEMPTY) != 0 ? 0 : 1; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            constexpr unsigned kSetEmptySelection = 2556;
            Send(kSetEmptySelection, static_cast<unsigned long>(Send(QsciScintillaBase::SCI_GETCURRENTPOS)));
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            Send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(Position(startOffset)), Position(endOffset));
        }
    }
    int cursorPosition() const override { return Offset(Send(QsciScintillaBase::SCI_GETCURRENTPOS)); }
    void setCursorPosition(int position) override {
        Send(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(Position(position)));
    }

    QString text(int startOffset, int endOffset) const override {
        return rg_ui::detail::Utf8ToQString(Editor()->Bytes(Position(startOffset), Position(endOffset)));
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override {
        long start = 0;
        long end = 0;
        const long position = ValidPosition(offset);
        // The stretch holding the character before the one found: the byte
        // before may lie inside it.
        if (position < 0 || !Boundaries(position, boundaryType, start, end) || start == 0 ||
            !Boundaries(Editor()->PositionBefore(start), boundaryType, start, end)) {
            return Nothing(startOffset, endOffset);
        }
        return Stretch(start, end, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override {
        long start = 0;
        long end = 0;
        const long position = ValidPosition(offset);
        if (position < 0 || !Boundaries(position, boundaryType, start, end) ||
            end >= Send(QsciScintillaBase::SCI_GETLENGTH) || !Boundaries(end, boundaryType, start, end)) {
            return Nothing(startOffset, endOffset);
        }
        return Stretch(start, end, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override {
        long start = 0;
        long end = 0;
        const long position = ValidPosition(offset);
        if (position < 0 || !Boundaries(position, boundaryType, start, end)) {
            return Nothing(startOffset, endOffset);
        }
        return Stretch(start, end, startOffset, endOffset);
    }
    int characterCount() const override { return Offset(Send(QsciScintillaBase::SCI_GETLENGTH)); }

    QRect characterRect(int offset) const override {
        ScintillaWidget* editor = Editor();
        const long position = Position(offset);
        const long after = editor->PositionAfter(position, 1);
        const auto x = static_cast<int>(Send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
        const auto y = static_cast<int>(Send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
        const auto right = static_cast<int>(Send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, after));
        const auto height = static_cast<int>(Send(
            QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(Send(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                                               static_cast<unsigned long>(position)))));
        QRect rect(x, y, std::max(right - x, 1), height);
        rect.moveTo(editor->viewport()->mapToGlobal(rect.topLeft()));
        return rect;
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint at = Editor()->viewport()->mapFromGlobal(point);
        const long position =
            Send(QsciScintillaBase::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), at.y());
        return position >= 0 ? Offset(position) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        Send(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(Position(endIndex)), Position(startIndex));
    }
    // A plain page: the same look throughout.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        (void)offset;
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    void deleteText(int startOffset, int endOffset) override {
        const long start = Position(startOffset);
        const long end = Position(endOffset);
        if (end > start) {
            Send(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(start), end - start);
        }
    }
    void insertText(int offset, const QString& text) override {
        ScintillaWidget* editor = Editor();
        const QByteArray bytes = text.toUtf8();
        const QByteArray outer = editor->pending;
        editor->pending = bytes;
        Send(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(Position(offset)), bytes.constData());
        editor->pending = outer;
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        ScintillaWidget* editor = Editor();
        const QByteArray bytes = text.toUtf8();
        const QByteArray outer = editor->pending;
        editor->pending = bytes;
        Send(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(Position(startOffset)));
        Send(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(Position(endOffset)));
        Send(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
        editor->pending = outer;
    }

private:
    ScintillaWidget* Editor() const { return static_cast<ScintillaWidget*>(widget()); }
    template <typename... Args> long Send(unsigned message, Args... args) const {
        return Editor()->SendScintilla(message, args...);
    }
    int Offset(long position) const { return static_cast<int>(Editor()->OffsetOf(position)); }
    long Position(int offset) const { return Editor()->PositionOf(offset); }
    // -1 stands for the end; -1 answers an offset outside the text.
    long ValidPosition(int offset) const {
        const int count = characterCount();
        if (offset == -1) {
            offset = count;
        }
        return offset < 0 || offset > count ? -1 : Position(offset);
    }
    QString Stretch(long start, long end, int* startOffset, int* endOffset) const {
        *startOffset = Offset(start);
        *endOffset = Offset(end);
        return rg_ui::detail::Utf8ToQString(Editor()->Bytes(start, end));
    }
    static QString Nothing(int* startOffset, int* endOffset) {
        *startOffset = -1;
        *endOffset = -1;
        return {};
    }
    // The stretch of the kind asked for around a position; a position
    // between words belongs to the word before it.
    bool Boundaries(long position, QAccessible::TextBoundaryType type, long& start, long& end) const {
        switch (type) {
        case QAccessible::CharBoundary:
            start = position;
            end = Editor()->PositionAfter(position, 1);
            return true;
        case QAccessible::WordBoundary:
            start = Send(QsciScintillaBase::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1L);
            end = Send(QsciScintillaBase::SCI_WORDENDPOSITION, static_cast<unsigned long>(position), 1L);
            if (start == end) {
                end = Send(QsciScintillaBase::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 0L);
                if (end == 0) {
                    return false;
                }
                start = Send(QsciScintillaBase::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(end), 1L);
            }
            return true;
        case QAccessible::LineBoundary: {
            const long line = Send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
            start = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
            end = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
            if (end < 0) {
                end = Send(QsciScintillaBase::SCI_GETLENGTH);
            }
            return end > start;
        }
        case QAccessible::NoBoundary:
            start = 0;
            end = Send(QsciScintillaBase::SCI_GETLENGTH);
            return true;
        default:
            return false;
        }
    }
};

// Ours before the component's: factories put in later are asked first.
QAccessibleInterface* EditorAccessibleFor(const QString& className, QObject* object) {
    if (className != QLatin1String("QsciScintillaBase")) {
        return nullptr;
    }
    auto* editor = dynamic_cast<ScintillaWidget*>(object);
    return editor ? new EditorAccessible(editor) : nullptr;
}

ScintillaWidget* Editor(const CWinControl& control) {
    return static_cast<ScintillaWidget*>(ControlAccess::Widget(control));
}

// The text a message is about to insert, as far as it can be known: a view
// of the caller's bytes, which outlive the message (a loaded file's text is
// not copied for it).
QByteArray InsertedBy(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    const char* text = reinterpret_cast<const char*>(lParam);
    const auto view = [text](qsizetype length) {
        return text ? QByteArray::fromRawData(text, length < 0 ? qsizetype(std::strlen(text)) : length) : QByteArray();
    };
    switch (message) {
    case SCI_REPLACESEL:
    case SCI_INSERTTEXT:
    case SCI_SETTEXT:
        return view(-1);
    case 2001: // SCI_ADDTEXT
    case 2282: // SCI_APPENDTEXT
        return view(static_cast<qsizetype>(wParam));
    case SCI_REPLACETARGET:
        return view(static_cast<std::intptr_t>(wParam) < 0 ? -1 : static_cast<qsizetype>(wParam));
    case SCI_PASTE:
        return QGuiApplication::clipboard()->text().toUtf8();
    default:
        return {};
    }
}

// The component's accessibility bridge answers every notice of text put in
// or taken out (SC_MOD_INSERTTEXT, SC_MOD_DELETETEXT) by counting the
// characters from the document's start to the change, whether or not an
// assistive tool listens. Only the notices before each change and the
// insert check are asked for, which the bridge leaves alone: the text
// modified event comes from them, and the widget above tells an assistive
// tool of the changes itself. A notice passes the mask when any of its bits
// does, the performed-by and undo-step bits included: the mask names the
// kinds of notice alone.
constexpr unsigned long kNoticesAskedFor = SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE | SC_MOD_INSERTCHECK;

class AssistiveToolWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { g_assistiveToolListens = active; }
};

void WatchAssistiveTools() {
    static AssistiveToolWatch* watch = [] {
        QAccessible::installFactory(EditorAccessibleFor);
        auto* made = new AssistiveToolWatch;
        QAccessible::installActivationObserver(made);
        g_assistiveToolListens = QAccessible::isActive();
        return made;
    }();
    (void)watch;
}

constexpr int kIgnoredModificationBits = SC_PERFORMED_USER | SC_PERFORMED_UNDO | SC_PERFORMED_REDO |
                                         SC_MULTISTEPUNDOREDO | SC_LASTSTEPINUNDOREDO | SC_MULTILINEUNDOREDO |
                                         SC_STARTACTION;

} // namespace

rg_HuoHuaDaiMaBianJiKuang::rg_HuoHuaDaiMaBianJiKuang() = default;
rg_HuoHuaDaiMaBianJiKuang::~rg_HuoHuaDaiMaBianJiKuang() = default;

void rg_HuoHuaDaiMaBianJiKuang::CopyFrom(const rg_HuoHuaDaiMaBianJiKuang& other) {
    CWinControl::CopyFrom(other);
}

QWidget* rg_HuoHuaDaiMaBianJiKuang::CreateNativeWidget(QWidget* parent, const CreateParams& params) {
    (void)params;
    auto* editor = new ScintillaWidget(parent);
    WatchAssistiveTools();
    editor->tellInsertion = [this](int position, int length, const CWString& text) {
        FireIfListening(TextModified, 1, position, length, text);
    };
    editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, kNoticesAskedFor);
    QObject::connect(editor, &QsciScintillaBase::SCN_UPDATEUI, editor, [this, editor](int updated) {
        editor->TellCaret();
        if (editor->holdingUpdates || editor->heldUpdates != 0) {
            editor->heldUpdates |= updated;
            return;
        }
        FireIfListening(UpdateUI, updated);
    });
    QObject::connect(editor, &QsciScintillaBase::SCN_PAINTED, editor, [this, editor] {
        if (!editor->holdingUpdates && editor->heldUpdates != 0) {
            FireIfListening(UpdateUI, std::exchange(editor->heldUpdates, 0));
        }
    });
    QObject::connect(editor, &QsciScintillaBase::SCN_SAVEPOINTREACHED, editor,
                     [this] { FireIfListening(SavePointReached); });
    QObject::connect(editor, &QsciScintillaBase::SCN_SAVEPOINTLEFT, editor, [this] { FireIfListening(SavePointLeft); });
    QObject::connect(editor, &QsciScintillaBase::SCN_CHARADDED, editor, [this, editor](int character) {
        if (!editor->composing) {
            FireIfListening(CharAdded, character);
        }
    });
    QObject::connect(
        editor, &QsciScintillaBase::SCN_MODIFIED, editor,
        [this, editor](int position, int type, const char* text, int length, int, int, int, int, int, int) {
            if ((type & SC_MOD_BEFOREINSERT) != 0) {
                editor->InsertionComing(position, length);
                return;
            }
            if ((type & SC_MOD_BEFOREDELETE) != 0) {
                editor->TellInsertion();
                editor->DeletionComing(position, length);
                if (!TextModified.IsBound()) {
                    return;
                }
                // Still in the document.
                const auto* deleted = reinterpret_cast<const char*>(editor->SendScintilla(
                    QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), length));
                FireIfListening(TextModified, -1, position, length,
                                deleted ? CWString::FromUtf8(std::string_view(deleted, static_cast<size_t>(length)))
                                        : CWString());
                return;
            }
            if ((type & ~kIgnoredModificationBits) != SC_MOD_INSERTCHECK) {
                return;
            }
            CWString inserted;
            if (text) {
                inserted = CWString::FromUtf8(std::string_view(text, static_cast<size_t>(length)));
            } else if (editor->pending.size() == length) {
                inserted =
                    CWString::FromUtf8(std::string_view(editor->pending.constData(), static_cast<size_t>(length)));
            }
            FireIfListening(InsertCheck, position, length, inserted);
        });
    return editor;
}

void rg_HuoHuaDaiMaBianJiKuang::AfterCreate() {
    if (ScintillaWidget* editor = Editor(*this)) {
        ControlAccess::AddEventSource(*this, editor->viewport());
        editor->SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(SC_CP_UTF8));
        // The program shows its own menu on the right button.
        editor->SendScintilla(SCI_USEPOPUP, 0UL);
    }
    CWinControl::AfterCreate();
}

std::intptr_t rg_HuoHuaDaiMaBianJiKuang::SendEditor(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    ScintillaWidget* editor = Editor(*this);
    if (!editor) {
        return 0;
    }
    if (message == SCI_CONVERTEOLS) {
        ConvertLineEnds(static_cast<int>(wParam));
        return 0;
    }
    const QByteArray outer = editor->pending;
    const QByteArray inserted = InsertedBy(message, wParam, lParam);
    if (!inserted.isEmpty()) {
        editor->pending = inserted;
    }
    // Point sizes follow the program's other fonts, which start-up makes
    // smaller with the layout on a screen too small for it.
    const double fontScale = rg_ui::FontScale();
    const long answer = editor->SendingMessage(message, [&]() -> long {
        if (message == SCI_STYLESETSIZE && fontScale != 1.0) {
            return editor->SendScintilla(SCI_STYLESETSIZEFRACTIONAL, static_cast<unsigned long>(wParam),
                                         std::lround(static_cast<double>(lParam) * 100.0 * fontScale));
        }
        if (message == SCI_STYLEGETSIZE && fontScale != 1.0) {
            const long hundredths =
                editor->SendScintilla(SCI_STYLEGETSIZEFRACTIONAL, static_cast<unsigned long>(wParam));
            return std::lround(static_cast<double>(hundredths) / 100.0 / fontScale);
        }
        return editor->SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
    });
    editor->pending = outer;
    return static_cast<std::intptr_t>(answer);
}

bool rg_HuoHuaDaiMaBianJiKuang::OnWindowMessage(const WindowMessage& message, std::intptr_t& result) {
    if (CWinControl::OnWindowMessage(message, result)) {
        return true;
    }
    if (message.Message >= 2000 && message.Message < 4000 && Editor(*this)) {
        result = SendEditor(message.Message, message.WParam, message.LParam);
        return true;
    }
    return false;
}

std::string rg_HuoHuaDaiMaBianJiKuang::GetTextUtf8() {
    const std::intptr_t length = SendEditor(SCI_GETTEXTLENGTH);
    if (length <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    SendEditor(SCI_GETTEXT, static_cast<std::uintptr_t>(length + 1), buffer.data());
    return std::string(buffer.data(), static_cast<size_t>(length));
}

void rg_HuoHuaDaiMaBianJiKuang::SetTextUtf8(const std::string& text) {
    // Not SCI_SETTEXT, which stops at the first NUL: the text goes in with its
    // length, in one undo step, and the caret at its start as SCI_SETTEXT leaves it.
    constexpr unsigned kSetEmptySelection = 2556;
    ReplaceRange(0, GetTextLength(), text);
    SendEditor(kSetEmptySelection, 0);
}

namespace {
bool g_failLoads = false;

// What the component holds for a text besides the document's own bytes: the
// start of each line with its per-line records, and, to paint a line, its
// layout (each byte with its style, position and measuring room) for the
// whole line at once, however little of it shows.
constexpr std::size_t kBytesPerLine = 16;
constexpr std::size_t kLayoutBytesPerByte = 10;

// The component's working set for a text of `units`: the document, its line
// records and the layout of its longest line (lines end at CR, LF, CR LF).
std::size_t EditorWorkingSet(std::u16string_view units) noexcept {
    std::size_t bytes = 0;
    std::size_t lines = 1;
    std::size_t line = 0;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // A pair of surrogates is 4 bytes, 2 for each half.
        const std::size_t width = unit < 0x80 ? 1 : unit < 0x800 || (unit >= 0xD800 && unit < 0xE000) ? 2 : 3;
        bytes += width;
        if (unit == u'\n' || unit == u'\r') {
            // The LF of CR LF starts no line of its own.
            if (unit == u'\r' || i == 0 || units[i - 1] != u'\r') {
                ++lines;
            }
            longest = std::max(longest, line);
            line = 0;
        } else {
            line += width;
        }
    }
    longest = std::max(longest, line);
    return WorkingSetBytes(longest, kLayoutBytesPerByte, WorkingSetBytes(lines, kBytesPerLine, bytes + 1));
}
} // namespace

void rg_HuoHuaDaiMaBianJiKuang::FailLoadsForTests(bool fail) {
    g_failLoads = fail;
}

bool rg_HuoHuaDaiMaBianJiKuang::LoadText(const CWString& text) {
    ScintillaWidget* editor = Editor(*this);
    if (!editor || g_failLoads) {
        return false;
    }
    const std::u16string_view units = text.View();
    // Asked for whole before the component takes any of it: a text it could
    // take but not paint ends the process at the first paint.
    if (!CanHoldBytes(EditorWorkingSet(units))) {
        return false;
    }
    const size_t bytes = CountUtf8Bytes(units);
    // A plain text page keeps no styles: the loader's document has no style
    // bytes, which halves its memory and the work of filling it. Its buffer
    // is sized once, one byte over: the component grows a buffer (a copy of
    // all of it) when the gap is not larger than the piece it takes.
    auto* loader = reinterpret_cast<ILoader*>(editor->SendScintilla(QsciScintillaBase::SCI_CREATELOADER,
                                                                    static_cast<unsigned long>(bytes + 1),
                                                                    QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE));
    if (!loader) {
        return false;
    }
    // The text goes in as UTF-8 through one reused buffer, a pair of
    // surrogates never split between two pieces.
    constexpr size_t kPieceUnits = 1 << 16;
    std::vector<char> piece(kPieceUnits * 3);
    bool filled = true;
    for (size_t start = 0; start < units.size() && filled;) {
        size_t count = std::min(kPieceUnits, units.size() - start);
        if (start + count < units.size() && IsHighSurrogate(units[start + count - 1])) {
            --count;
        }
        const size_t written = EncodeUtf8Into(units.substr(start, count), piece.data());
        filled = loader->AddData(piece.data(), static_cast<std::ptrdiff_t>(written)) == QsciScintillaBase::SC_STATUS_OK;
        start += count;
    }
    if (!filled) {
        loader->Release();
        return false;
    }
    // What an assistive tool has not heard yet is of the document going.
    editor->TellAssistiveTool();
    QString toldBefore = editor->WholeText();
    const long eolMode = editor->SendScintilla(SCI_GETEOLMODE);
    const long readOnly = editor->SendScintilla(SCI_GETREADONLY);
    const long undo = editor->SendScintilla(QsciScintillaBase::SCI_GETUNDOCOLLECTION);
    void* document = loader->ConvertToDocument();
    // The view takes its own reference; ours goes with the old document.
    editor->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
    editor->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    editor->SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(SC_CP_UTF8));
    editor->SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(eolMode));
    editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, static_cast<unsigned long>(undo));
    editor->SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    editor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
    editor->TellDocumentReplaced(toldBefore);
    toldBefore.clear();
    // The component raises no update of its own for a document put in place.
    FireIfListening(UpdateUI, SC_UPDATE_CONTENT);
    return true;
}

CWString rg_HuoHuaDaiMaBianJiKuang::GetText() {
    return CWString::FromUtf8(GetTextUtf8());
}
void rg_HuoHuaDaiMaBianJiKuang::SetText(const CWString& text) {
    SetTextUtf8(text.ToUtf8());
}

CWString rg_HuoHuaDaiMaBianJiKuang::GetLine(int line) {
    const std::intptr_t length = SendEditor(SCI_GETLINE, static_cast<std::uintptr_t>(line), std::intptr_t{0});
    if (length <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    SendEditor(SCI_GETLINE, static_cast<std::uintptr_t>(line), buffer.data());
    return CWString::FromUtf8(std::string_view(buffer.data(), static_cast<size_t>(length)));
}

void rg_HuoHuaDaiMaBianJiKuang::ReplaceSelection(const CWString& text) {
    const std::string bytes = text.ToUtf8();
    SendEditor(SCI_REPLACESEL, 0, bytes.c_str());
}

CWString rg_HuoHuaDaiMaBianJiKuang::GetSelectionText() {
    // Scintilla 3.x+ answers the needed size (without the terminator) for a null buffer.
    const std::intptr_t length = SendEditor(SCI_GETSELTEXT, 0, std::intptr_t{0});
    if (length <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    SendEditor(SCI_GETSELTEXT, 0, buffer.data());
    return CWString::FromUtf8(std::string_view(buffer.data()));
}

std::string_view rg_HuoHuaDaiMaBianJiKuang::TextView(int start, int end) {
    if (end <= start) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const char*>(
        SendEditor(SCI_GETRANGEPOINTER, static_cast<std::uintptr_t>(start), std::intptr_t{end - start}));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(end - start)) : std::string_view();
}

void rg_HuoHuaDaiMaBianJiKuang::ReplaceRange(int start, int end, std::string_view text) {
    SendEditor(SCI_SETTARGETSTART, static_cast<std::uintptr_t>(start));
    SendEditor(SCI_SETTARGETEND, static_cast<std::uintptr_t>(end));
    SendEditor(SCI_REPLACETARGET, text.size(), text.data());
}

void rg_HuoHuaDaiMaBianJiKuang::StyleSetFont(int style, const CWString& face) {
    const std::string bytes = face.ToUtf8();
    SendEditor(SCI_STYLESETFONT, static_cast<std::uintptr_t>(style), bytes.c_str());
}

namespace {

// A selection's end (or the rectangle's) the conversion keeps on its line
// and column, with the virtual space past the line's end it had.
struct KeptPlace {
    std::intptr_t at = 0;
    std::intptr_t virtualSpace = 0;
};

} // namespace

bool rg_HuoHuaDaiMaBianJiKuang::ConvertLineEnds(int mode) {
    constexpr unsigned kSetSelectionNCaret = 2576;
    constexpr unsigned kGetSelectionNCaret = 2577;
    constexpr unsigned kSetSelectionNAnchor = 2578;
    constexpr unsigned kGetSelectionNAnchor = 2579;
    constexpr unsigned kSetSelectionNCaretVirtualSpace = 2580;
    constexpr unsigned kGetSelectionNCaretVirtualSpace = 2581;
    constexpr unsigned kSetSelectionNAnchorVirtualSpace = 2582;
    constexpr unsigned kGetSelectionNAnchorVirtualSpace = 2583;
    constexpr unsigned kSetRectangularCaret = 2588;
    constexpr unsigned kGetRectangularCaret = 2589;
    constexpr unsigned kSetRectangularAnchor = 2590;
    constexpr unsigned kGetRectangularAnchor = 2591;
    constexpr unsigned kSetRectangularCaretVirtualSpace = 2592;
    constexpr unsigned kGetRectangularCaretVirtualSpace = 2593;
    constexpr unsigned kSetRectangularAnchorVirtualSpace = 2594;
    constexpr unsigned kGetRectangularAnchorVirtualSpace = 2595;
    constexpr unsigned kVisibleFromDocLine = 2220;
    constexpr unsigned kDocLineFromVisible = 2221;
    constexpr unsigned kDeleteRange = 2645;
    if (!Editor(*this) || SendEditor(SCI_GETREADONLY) != 0) {
        return false;
    }
    const std::string_view lineEnd = mode == SC_EOL_CR ? "\r" : mode == SC_EOL_LF ? "\n" : "\r\n";
    const int length = GetTextLength();
    const std::string_view text = TextView(0, length);
    const auto endAt = [&](std::size_t at) {
        while (at < text.size() && text[at] != '\r' && text[at] != '\n') {
            ++at;
        }
        return at;
    };
    const auto endLength = [&](std::size_t at) {
        return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    };
    std::size_t first = endAt(0);
    while (first < text.size() && text.substr(first, endLength(first)) == lineEnd) {
        first = endAt(first + endLength(first));
    }
    if (first >= text.size()) {
        return false;
    }

    // The selection's ends, each from where it stood to the same line and
    // column: read now, placed by the pass below.
    const bool rectangle = SendEditor(SCI_SELECTIONISRECTANGLE) != 0;
    const int ranges = rectangle ? 1 : static_cast<int>(SendEditor(SCI_GETSELECTIONS));
    std::vector<KeptPlace> places;
    places.reserve(static_cast<std::size_t>(ranges) * 2);
    for (int i = 0; i < ranges; ++i) {
        const auto n = static_cast<std::uintptr_t>(i);
        places.push_back(
            {SendEditor(rectangle ? kGetRectangularAnchor : kGetSelectionNAnchor, n),
             SendEditor(rectangle ? kGetRectangularAnchorVirtualSpace : kGetSelectionNAnchorVirtualSpace, n)});
        places.push_back(
            {SendEditor(rectangle ? kGetRectangularCaret : kGetSelectionNCaret, n),
             SendEditor(rectangle ? kGetRectangularCaretVirtualSpace : kGetSelectionNCaretVirtualSpace, n)});
    }
    std::vector<std::size_t> order(places.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return places[a].at < places[b].at; });
    std::vector<std::intptr_t> placed(places.size());
    std::size_t next = 0;
    // Places up to `limit` go `shift` bytes on; those before `inside` too,
    // the rest (within a line end) to its start.
    const auto place = [&](std::size_t limit, std::size_t inside, std::intptr_t shift, std::intptr_t start) {
        for (; next < order.size() && static_cast<std::size_t>(places[order[next]].at) <= limit; ++next) {
            const std::intptr_t at = places[order[next]].at;
            placed[order[next]] = static_cast<std::size_t>(at) <= inside ? at + shift : start;
        }
    };

    // One pass from the first line end that differs: the text it becomes,
    // up to the last one that differs.
    std::string converted;
    converted.reserve((text.size() - first) + (text.size() - first) / 4);
    std::size_t last = first; // the end of the last line end that differs
    std::size_t convertedLast = 0;
    for (std::size_t from = first, at = first; at < text.size(); at = endAt(from)) {
        converted.append(text.substr(from, at - from));
        const std::size_t ends = static_cast<std::size_t>(endLength(at));
        const auto newAt = static_cast<std::intptr_t>(first + converted.size());
        place(at + ends - 1, at, newAt - static_cast<std::intptr_t>(at), newAt);
        const std::string_view end = text.substr(at, ends);
        converted.append(end == lineEnd ? end : lineEnd);
        if (end != lineEnd) {
            last = at + ends;
            convertedLast = converted.size();
        }
        from = at + ends;
    }
    converted.resize(convertedLast);
    const std::size_t replaced = last - first;
    place(SIZE_MAX, SIZE_MAX, static_cast<std::intptr_t>(converted.size()) - static_cast<std::intptr_t>(replaced), 0);

    const auto firstVisible = static_cast<std::uintptr_t>(SendEditor(SCI_GETFIRSTVISIBLELINE));
    const auto topLine = static_cast<std::uintptr_t>(SendEditor(kDocLineFromVisible, firstVisible));
    const std::uintptr_t topWrapped =
        firstVisible - static_cast<std::uintptr_t>(SendEditor(kVisibleFromDocLine, topLine));
    const std::intptr_t xOffset = SendEditor(SCI_GETXOFFSET);

    // The new text goes in before the old goes out: an undo takes the
    // insertion back last and leaves the caret at the first line end it
    // changed, as the component's own conversion does.
    const int start = static_cast<int>(first);
    const int after = start + static_cast<int>(converted.size());
    SendEditor(SCI_BEGINUNDOACTION);
    ReplaceRange(start, start, converted);
    SendEditor(kDeleteRange, static_cast<std::uintptr_t>(after), static_cast<std::intptr_t>(replaced));

    // Placed before the group closes: an assistive tool, told of the change
    // then, hears the caret where it stays, not where the insertion left it.
    if (rectangle) {
        SendEditor(kSetRectangularAnchor, static_cast<std::uintptr_t>(placed[0]));
        SendEditor(kSetRectangularCaret, static_cast<std::uintptr_t>(placed[1]));
        SendEditor(kSetRectangularAnchorVirtualSpace, static_cast<std::uintptr_t>(places[0].virtualSpace));
        SendEditor(kSetRectangularCaretVirtualSpace, static_cast<std::uintptr_t>(places[1].virtualSpace));
    } else {
        for (int i = 0; i < ranges; ++i) {
            const auto n = static_cast<std::uintptr_t>(i);
            const std::size_t k = static_cast<std::size_t>(i) * 2;
            SendEditor(kSetSelectionNAnchor, n, placed[k]);
            SendEditor(kSetSelectionNCaret, n, placed[k + 1]);
            SendEditor(kSetSelectionNAnchorVirtualSpace, n, places[k].virtualSpace);
            SendEditor(kSetSelectionNCaretVirtualSpace, n, places[k + 1].virtualSpace);
        }
    }
    SendEditor(SCI_ENDUNDOACTION);
    // The converted lines count one row each until the view lays them out
    // again, which keeps the first line shown and its row: that line goes
    // on top, with no end of the page capping the scroll (a short page of
    // long lines went to its top), and is laid out by a paint before its
    // row is shown. The program hears of that paint's updates at the next
    // paint, after its command, as it would have without it.
    const auto topRow = [&] { return static_cast<std::uintptr_t>(SendEditor(kVisibleFromDocLine, topLine)); };
    if (SendEditor(SCI_GETWRAPMODE) != SC_WRAP_NONE) {
        constexpr unsigned kSetEndAtLastLine = 2277;
        constexpr unsigned kGetEndAtLastLine = 2278;
        const std::intptr_t endAtLastLine = SendEditor(kGetEndAtLastLine);
        SendEditor(kSetEndAtLastLine, 0);
        SendEditor(SCI_SETFIRSTVISIBLELINE, topRow());
        ScintillaWidget* editor = Editor(*this);
        if (editor->viewport()->isVisible() && !editor->holdingUpdates) {
            editor->holdingUpdates = true;
            editor->viewport()->repaint();
            editor->holdingUpdates = false;
            if (editor->heldUpdates != 0) {
                editor->viewport()->update();
            }
        }
        SendEditor(SCI_SETFIRSTVISIBLELINE, topRow() + topWrapped);
        SendEditor(kSetEndAtLastLine, static_cast<std::uintptr_t>(endAtLastLine));
    } else {
        SendEditor(SCI_SETFIRSTVISIBLELINE, topRow() + topWrapped);
    }
    SendEditor(SCI_SETXOFFSET, static_cast<std::uintptr_t>(xOffset));
    return true;
}
