#include "notepad/rg_JiShiBenWenDang.h"

#include "base/ObjectStream.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/WinDefs.h"
#include "core/TextFiles.h"
#include "notepad/NotepadDocumentHost.h"

#include <algorithm>

namespace {

constexpr int kEditorControlId = 0xFFFF;

rg_JiShiBenWenDang& Self(CBaseObject* owner) {
    return *static_cast<rg_JiShiBenWenDang*>(owner);
}

bool IsModifierKey(int key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
}

// The line end the editor's conversion writes in a line-end mode.
std::u16string_view LineEndOfMode(int eolMode) {
    return eolMode == SC_EOL_LF ? u"\n" : eolMode == SC_EOL_CR ? u"\r" : u"\r\n";
}

// Every line end (CR LF, CR or LF) of the text made `lineEnd`, as the
// editor's conversion does.
CWString WithLineEnds(std::u16string_view text, std::u16string_view lineEnd) {
    CWString out;
    out.Reserve(static_cast<int>(text.size()));
    std::size_t copied = 0;
    for (std::size_t at = text.find_first_of(u"\r\n"); at != std::u16string_view::npos;
         at = text.find_first_of(u"\r\n", copied)) {
        out.Append(text.substr(copied, at - copied));
        out.Append(lineEnd);
        copied = at + (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1);
    }
    out.Append(text.substr(copied));
    return out;
}

// The length of a text (UTF-8 bytes, or UTF-16 units) once each line end
// is `lineEndSize` long.
template <typename Char> std::int64_t SizeWithLineEnds(std::basic_string_view<Char> text, std::int64_t lineEndSize) {
    std::int64_t size = static_cast<std::int64_t>(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == Char('\r') && at + 1 < text.size() && text[at + 1] == Char('\n')) {
            size += lineEndSize - 2;
            ++at;
        } else if (text[at] == Char('\r') || text[at] == Char('\n')) {
            size += lineEndSize - 1;
        }
    }
    return size;
}

// A piece this long that must be encoded may count the page whole instead.
constexpr std::size_t kWholePageCountUnits = 1 << 16;

// Printable ASCII, CR and LF: what an encoding that writes them a byte each
// writes as many bytes as the text has characters.
template <typename Char> bool PrintableAscii(std::basic_string_view<Char> text) {
    return std::all_of(text.begin(), text.end(), [](Char c) {
        return (c >= Char(0x20) && c < Char(0x7F)) || c == Char('\r') || c == Char('\n');
    });
}

} // namespace

CWString DocumentStateText(std::int32_t state) {
    switch (state) {
    case kDocumentNotLoaded:
        return CWString::Const(u"未加载");
    case kDocumentUnmodified:
        return CWString::Const(u"未修改");
    case kDocumentModified:
        return CWString::Const(u"已修改");
    default:
        return {};
    }
}

CWString LineBreakTypeText(std::int32_t lineBreak) {
    switch (lineBreak) {
    case kLineBreakWindows:
        return CWString::Const(u"Win(\\r\\n)");
    case kLineBreakUnix:
        return CWString::Const(u"Unix(\\n)");
    case kLineBreakMac:
        return CWString::Const(u"Mac(\\r)");
    default:
        return {};
    }
}

CWString LineEndOfType(std::int32_t lineBreak) {
    if (lineBreak >= kLineBreakMac) {
        return CWString::Const(u"\r");
    }
    return CWString::Const(lineBreak == kLineBreakUnix ? u"\n" : u"\r\n");
}

std::int32_t DetectLineBreakType(const CWString& text) {
    if (text.Contains(u"\r\n")) {
        return kLineBreakWindows;
    }
    if (text.Contains(u"\n")) {
        return kLineBreakUnix;
    }
    if (text.Contains(u"\r")) {
        return kLineBreakMac;
    }
    return kLineBreakWindows;
}

int EolModeOfType(std::int32_t lineBreak) {
    if (lineBreak >= kLineBreakMac) {
        return SC_EOL_CR;
    }
    return lineBreak == kLineBreakUnix ? SC_EOL_LF : SC_EOL_CRLF;
}

rg_JiShiBenWenDang::rg_JiShiBenWenDang() {
    Init();
}

rg_JiShiBenWenDang::~rg_JiShiBenWenDang() {
    MarkBeingDestroyed();
    Receiver.Detach();
}

void rg_JiShiBenWenDang::Init() {
    State = kDocumentNotLoaded;
    Encoding = CWString::Const(u"UTF-8");
    HasBom = 0;
    ReadMilliseconds = -1;
    DisplayMilliseconds = -1;
    SaveMilliseconds = -1;
    CaretPosition = 0;
    CaretColumn = 0;
    ByteCount = 0;
    LineCount = 0;
    LineBreak = kLineBreakWindows;
    UnmodifiedAtKeyDown = 0;
    ControlCharRemoved = 0;
    EnterAtLineStart = 0;
    BindEditorEvents();
    CreateEditor();
}

void rg_JiShiBenWenDang::BindEditorEvents() {
    Editor.ContentChanged.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) { return Self(owner).OnContentChanged(sender); },
        Receiver);
    Editor.CaretChanged.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) { return Self(owner).OnCaretChanged(sender); },
        Receiver);
    Editor.SavePointReached.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) { return Self(owner).OnSavePointReached(sender); },
        Receiver);
    Editor.SavePointLeft.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) { return Self(owner).OnSavePointLeft(sender); },
        Receiver);
    Editor.KeyDown.Bind([](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int key,
                           int modifiers) { return Self(owner).OnEditorKeyDown(sender, key, modifiers); },
                        Receiver);
    Editor.KeyUp.Bind([](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int key,
                         int modifiers) { return Self(owner).OnEditorKeyUp(sender, key, modifiers); },
                      Receiver);
    Editor.CharAdded.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t,
                             int character) { return Self(owner).EvaluateOnKey(character); },
                          Receiver);
    Editor.TextModified.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int change, int position, int length,
           const CWString& text) { return Self(owner).OnTextModified(sender, change, position, length, text); },
        Receiver);
    Editor.InsertCheck.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, int length, const CWString& text) {
            return Self(owner).FilterControlInsertion(sender, length, text);
        },
        Receiver);
    Editor.AttachListener();
}

void rg_JiShiBenWenDang::CreateEditor() {
    if (!Editor.HasWindow()) {
        NotepadDocumentHost* host = GetNotepadDocumentHost();
        CWinControl* parent = host ? host->GetEditorParent() : nullptr;
        if (!parent || !parent->HasWindow()) {
            return;
        }
        const int top = host->GetHeadStripHeight();
        if (!Editor.Create(parent, 0, top, parent->GetClientWidth(), parent->GetClientHeight() - top,
                           kEditorControlId)) {
            return;
        }
    }
    Editor.SetWrapMode(SC_WRAP_CHAR);
    // Enter, pasted text and the calculation write the line end the page shows.
    Editor.SetEolMode(EolModeOfType(LineBreak));
    Editor.SendEditor(SCI_SETPASTECONVERTENDINGS, 1);
}

void rg_JiShiBenWenDang::CopyFrom(const rg_JiShiBenWenDang& other) {
    if (&other == this) {
        return;
    }
    CBaseObject::CopyFrom(other);
    Path = other.Path;
    Editor.CopyFrom(other.Editor);
    State = other.State;
    Encoding = other.Encoding;
    HasBom = other.HasBom;
    ReadMilliseconds = other.ReadMilliseconds;
    DisplayMilliseconds = other.DisplayMilliseconds;
    SaveMilliseconds = other.SaveMilliseconds;
    CaretPosition = other.CaretPosition;
    CaretColumn = other.CaretColumn;
    ByteCount = other.ByteCount;
    LineCount = other.LineCount;
    LineBreak = other.LineBreak;
    UnmodifiedAtKeyDown = other.UnmodifiedAtKeyDown;
    ControlCharRemoved = other.ControlCharRemoved;
    EnterAtLineStart = other.EnterAtLineStart;
}

bool rg_JiShiBenWenDang::Equals(const CBaseObject* other) const {
    const rg_JiShiBenWenDang* o = SameClass(this, other);
    if (!o) {
        return false;
    }
    if (o == this) {
        return true;
    }
    return HeaderEquals(*o) && Path == o->Path && Editor.Equals(&o->Editor) && State == o->State &&
           Encoding == o->Encoding && HasBom == o->HasBom && ReadMilliseconds == o->ReadMilliseconds &&
           DisplayMilliseconds == o->DisplayMilliseconds && SaveMilliseconds == o->SaveMilliseconds &&
           CaretPosition == o->CaretPosition && CaretColumn == o->CaretColumn && ByteCount == o->ByteCount &&
           LineCount == o->LineCount && LineBreak == o->LineBreak && UnmodifiedAtKeyDown == o->UnmodifiedAtKeyDown &&
           ControlCharRemoved == o->ControlCharRemoved && EnterAtLineStart == o->EnterAtLineStart;
}

void rg_JiShiBenWenDang::SaveToStream(ObjectStream& stream) const {
    if (!stream.IsGood()) {
        return;
    }
    stream.WriteText(Path.View());
    Editor.SaveToStream(stream);
    stream.WriteInt32(State);
    stream.WriteText(Encoding.View());
    stream.WriteInt32(HasBom);
    stream.WriteInt64(ReadMilliseconds);
    stream.WriteInt64(DisplayMilliseconds);
    stream.WriteInt64(SaveMilliseconds);
    for (const std::int32_t value : {CaretPosition, CaretColumn, ByteCount, LineCount, LineBreak, UnmodifiedAtKeyDown,
                                     ControlCharRemoved, EnterAtLineStart}) {
        stream.WriteInt32(value);
    }
}

void rg_JiShiBenWenDang::LoadFromStream(ObjectStream& stream) {
    if (!stream.IsGood()) {
        return;
    }
    stream.ReadText(Path);
    Editor.LoadFromStream(stream);
    stream.ReadInt32(State);
    stream.ReadText(Encoding);
    stream.ReadInt32(HasBom);
    stream.ReadInt64(ReadMilliseconds);
    stream.ReadInt64(DisplayMilliseconds);
    stream.ReadInt64(SaveMilliseconds);
    for (std::int32_t* value : {&CaretPosition, &CaretColumn, &ByteCount, &LineCount, &LineBreak, &UnmodifiedAtKeyDown,
                                &ControlCharRemoved, &EnterAtLineStart}) {
        stream.ReadInt32(*value);
    }
}

bool rg_JiShiBenWenDang::IsOwnVisibleEditor(CBaseObject* sender) const {
    return sender == &Editor && Editor.IsVisible();
}

int rg_JiShiBenWenDang::OnContentChanged(CBaseObject* sender) {
    if (!IsOwnVisibleEditor(sender) || State <= kDocumentNotLoaded) {
        return 0;
    }
    LineCount = Editor.GetLineCount();
    if (m_byteCountStale) {
        CountBytes();
    }
    return 0;
}

int rg_JiShiBenWenDang::OnTextModified(CBaseObject* sender, int change, int position, int length,
                                       const CWString& text) {
    if (sender != &Editor) {
        return 0;
    }
    if (!m_writingValues && !CalculationNote.IsEmpty()) {
        ForgetCalculationNote();
    }
    if (m_byteCountStale) {
        return 0;
    }
    // A chosen line end is written throughout: the save converts every line
    // end again (an undo may have taken the conversion back), so a piece
    // writes its line ends as the chosen one. Only a CR LF the piece joins or
    // splits at its edges needs the whole page counted again.
    const std::u16string_view units = text.View();
    if (m_lineEndChosen && !units.empty()) {
        const auto at = [&](int place) {
            return place < 0 ? 0
                             : static_cast<int>(Editor.SendEditor(SCI_GETCHARAT, static_cast<std::uintptr_t>(place)));
        };
        const int before = at(position - 1);
        const int after = at(position + length);
        if ((before == '\r' && (units.front() == u'\n' || after == '\n')) || (units.back() == u'\r' && after == '\n')) {
            m_byteCountStale = true;
            return 0;
        }
    }
    // Counting the piece alone is right only where each character is
    // written on its own (no shift states, no mark per conversion).
    KnowEncodingSizes();
    std::int64_t size = -1;
    if (m_piecewise && !(text.IsEmpty() && length > 0)) {
        const std::u16string_view lineEnd = LineEndOfMode(Editor.GetEolMode());
        // Printable ASCII is counted, not encoded (nor converted): a
        // conversion of every line end or its undo tells the whole page.
        if (m_printableByteEach && PrintableAscii(units)) {
            size = m_lineEndChosen ? SizeWithLineEnds(units, static_cast<std::int64_t>(lineEnd.size()))
                                   : static_cast<std::int64_t>(units.size());
        } else if (units.size() >= kWholePageCountUnits && length >= Editor.GetTextLength() / 4) {
            // A piece near the page (a conversion of every line end, its
            // undo: a removal and an insertion each as long as the page) is
            // encoded once with the whole page at the next update, not twice.
            m_byteCountStale = true;
            return 0;
        } else {
            size = EncodedTextSize(m_lineEndChosen && units.find_first_of(u"\r\n") != std::u16string_view::npos
                                       ? WithLineEnds(units, lineEnd)
                                       : text,
                                   Encoding, false, CWString());
        }
    }
    if (size < 0) {
        m_byteCountStale = true;
        return 0;
    }
    ByteCount = static_cast<std::int32_t>(std::clamp<std::int64_t>(ByteCount + change * size, 0, INT32_MAX));
    return 0;
}

// What the encoding does is looked up once, not for every change: a press
// or its undo tells tens of thousands of them.
void rg_JiShiBenWenDang::KnowEncodingSizes() {
    if (m_sizesKnown && m_sizedEncoding == Encoding) {
        return;
    }
    m_sizedEncoding = Encoding;
    m_sizesKnown = true;
    m_piecewise = EncodesPieceByPiece(Encoding, CWString());
    std::u16string printable = u"\r\n";
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        printable += c;
    }
    m_printableByteEach = m_piecewise && EncodedTextSize(CWString(printable), Encoding, false, CWString()) ==
                                             static_cast<std::int64_t>(printable.size());
}

void rg_JiShiBenWenDang::CountBytes() {
    m_byteCountStale = false;
    std::int64_t size = -1;
    // With a line end chosen, the save writes the text converted to it.
    const std::u16string_view lineEnd = LineEndOfMode(Editor.GetEolMode());
    // The editor holds UTF-8 itself: its length needs no encoding.
    if (Encoding.EqualsNoCase(u"UTF-8") || Encoding.EqualsNoCase(u"UTF8")) {
        const int length = Editor.GetTextLength();
        size =
            (m_lineEndChosen ? SizeWithLineEnds(Editor.TextView(0, length), static_cast<std::int64_t>(lineEnd.size()))
                             : length) +
            (HasBom ? 3 : 0);
    } else {
        KnowEncodingSizes();
        const int length = Editor.GetTextLength();
        const std::string_view bytes = Editor.TextView(0, length);
        // A page of printable ASCII in an encoding that writes it a byte
        // each: counted, not encoded.
        if (m_printableByteEach && !HasBom && PrintableAscii(bytes)) {
            size = m_lineEndChosen ? SizeWithLineEnds(bytes, static_cast<std::int64_t>(lineEnd.size())) : length;
        } else if (const std::int64_t counted = m_printableByteEach && !HasBom && bytes.size() >= kWholePageCountUnits
                                                    ? EncodedUtf8TextSize(bytes, Encoding, CWString())
                                                    : -1;
                   counted >= 0) {
            // A long page in a charset of single bytes and pairs (GBK) is
            // counted by each character's size, not converted twice; its
            // line ends are a byte each character.
            size = counted + (m_lineEndChosen ? SizeWithLineEnds(bytes, static_cast<std::int64_t>(lineEnd.size())) -
                                                    static_cast<std::int64_t>(bytes.size())
                                              : 0);
        } else {
            const CWString text = Editor.GetText();
            size = EncodedTextSize(m_lineEndChosen ? WithLineEnds(text.View(), lineEnd) : text, Encoding, HasBom != 0,
                                   CWString());
        }
    }
    if (size < 0) {
        size = Editor.GetTextLength(); // a charset no save can write
    }
    ByteCount = static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
}

int rg_JiShiBenWenDang::OnCaretChanged(CBaseObject* sender) {
    if (!IsOwnVisibleEditor(sender) || State <= kDocumentNotLoaded) {
        return 0;
    }
    CaretPosition = Editor.GetCurrentPos();
    CaretColumn =
        static_cast<std::int32_t>(Editor.SendEditor(SCI_GETCOLUMN, static_cast<std::uintptr_t>(CaretPosition)));
    if (NotepadDocumentHost* host = GetNotepadDocumentHost()) {
        host->UpdateStatusBar(*this, 0);
    }
    return 0;
}

void rg_JiShiBenWenDang::MarkFormatChosen(bool lineEnd) {
    m_formatChosen = true;
    m_lineEndChosen = m_lineEndChosen || lineEnd;
    State = kDocumentModified;
    if (lineEnd) {
        CountBytes(); // what the save's conversion writes
    }
}

void rg_JiShiBenWenDang::ForgetFormatChoice() {
    m_formatChosen = false;
    m_lineEndChosen = false;
}

int rg_JiShiBenWenDang::OnSavePointReached(CBaseObject* sender) {
    // The text is back where it was saved, but not the choice of format.
    if (!IsOwnVisibleEditor(sender) || State <= kDocumentNotLoaded || State == kDocumentUnmodified || m_formatChosen) {
        return 0;
    }
    State = kDocumentUnmodified;
    if (NotepadDocumentHost* host = GetNotepadDocumentHost()) {
        host->SetTabTitle(Path, State);
        host->UpdateStatusBar(*this, 0);
    }
    return 0;
}

int rg_JiShiBenWenDang::OnSavePointLeft(CBaseObject* sender) {
    (void)sender; // bound to this document's editor only
    if (!Editor.IsVisible() || State <= kDocumentNotLoaded || State == kDocumentModified) {
        return 0;
    }
    State = kDocumentModified;
    if (NotepadDocumentHost* host = GetNotepadDocumentHost()) {
        host->SetTabTitle(Path, State);
        host->UpdateStatusBar(*this, 0);
    }
    return 0;
}

int rg_JiShiBenWenDang::OnEditorKeyDown(CBaseObject* sender, int key, int modifiers) {
    if (sender != &Editor) {
        return 0;
    }
    Editor.BeforeKey(key, modifiers);
    if (!IsModifierKey(key)) {
        m_chordKey = key;
        m_chordModifiers = modifiers;
        // A removal no key of this editor made (an input method's commit) is
        // not this key's: its key-up must not put the save point on its edit.
        ControlCharRemoved = 0;
    }
    if (key == VK_RETURN) {
        EnterAtLineStart = Editor.PositionFromLine(Editor.GetCurrentLine()) == Editor.GetCurrentPos() ? 1 : 0;
    }
    UnmodifiedAtKeyDown = State == kDocumentUnmodified ? 1 : 0;
    return 0;
}

int rg_JiShiBenWenDang::OnEditorKeyUp(CBaseObject* sender, int key, int modifiers) {
    if (sender != &Editor) {
        return 0;
    }
    if (UnmodifiedAtKeyDown == 1 && State == kDocumentModified && ControlCharRemoved == 1) {
        ControlCharRemoved = 0;
        // Back to "未修改" through the save point handler.
        Editor.SetSavePoint();
    }
    // The key-up event carries the modifiers still held: Ctrl let go a few
    // milliseconds before the letter must not turn Ctrl+S into a plain S.
    if (key == m_chordKey) {
        modifiers |= m_chordModifiers;
        m_chordKey = 0;
        m_chordModifiers = 0;
        ControlCharRemoved = 0; // the key it described is over
    }
    NotepadDocumentHost* host = GetNotepadDocumentHost();
    return host ? host->DispatchHotKey(key, modifiers) : 0;
}

int rg_JiShiBenWenDang::FilterControlInsertion(CBaseObject* sender, int length, const CWString& text) {
    if (sender != &Editor || length != 1 || text.IsEmpty()) {
        return 0;
    }
    const char16_t first = text.First();
    if (first >= 32 || first == u'\r' || first == u'\n') {
        return 0;
    }
    Editor.SendEditor(SCI_CHANGEINSERTION, 1, " ");
    return 1;
}
