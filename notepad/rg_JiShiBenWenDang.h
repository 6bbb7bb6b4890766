#pragma once
// One open document of the notepad, the record behind one tab: its editor,
// what loading and saving need (path, encoding, byte-order mark, line ends)
// and the numbers the status bar shows. It follows the editor's events: the
// save point decides the state (and the tab's "*"), caret and content updates
// feed the status bar, key releases reach the notepad's hot keys, a control
// character typed into the text is taken out again, and "=" or Enter may
// calculate the line (rg_JiShiBenWenDang_Calculation.cpp).
//
// The notepad window and its commands read and write the fields directly.
// The document reaches the window through GetNotepadDocumentHost().

#include "base/CWString.h"
#include "base/Event.h"
#include "notepad/rg_QiaolunHuoHuaBianJiKuang1.h"

#include <cstdint>

// NotepadDocumentState.
enum NotepadDocumentState : std::int32_t {
    kDocumentNotLoaded = 0,
    kDocumentUnmodified = 1,
    kDocumentModified = 2,
};

// LineBreakType.
enum LineBreakType : std::int32_t {
    kLineBreakWindows = 0,
    kLineBreakUnix = 1,
    kLineBreakMac = 2,
};

// The state's and the line-end type's names as the status bar shows them:
// "未加载", "未修改", "已修改"; "Win(\r\n)", "Unix(\n)", "Mac(\r)" (a backslash
// and a letter, no control characters). Empty for other values.
CWString DocumentStateText(std::int32_t state);
CWString LineBreakTypeText(std::int32_t lineBreak);
// The line end of a type: 0 "\r\n", 1 "\n", 2 and above "\r"; negative counts as 0.
CWString LineEndOfType(std::int32_t lineBreak);
// The type that fits a text: it holds "\r\n" -> 0, else "\n" -> 1, else
// "\r" -> 2, else 0.
std::int32_t DetectLineBreakType(const CWString& text);
// The editor's line-end mode (SC_EOL_*) for a type.
int EolModeOfType(std::int32_t lineBreak);

class rg_JiShiBenWenDang : public CBaseObject {
    RG_OBJECT(rg_JiShiBenWenDang, CBaseObject, u"rg_tarsk_app::rg_JiShiBenWenDang")

public:
    // Builds the members, then Init: the editor's window is made in the
    // notepad window when there is one.
    rg_JiShiBenWenDang();
    ~rg_JiShiBenWenDang() override;
    rg_JiShiBenWenDang(const rg_JiShiBenWenDang&) = delete;
    rg_JiShiBenWenDang& operator=(const rg_JiShiBenWenDang&) = delete;

    // Every field; the editor through its own copy (never its window).
    void CopyFrom(const rg_JiShiBenWenDang& other);
    // All fields equal; editors are equal only when they are the same object.
    bool Equals(const CBaseObject* other) const override;
    // Fields 1 to 16 in order: texts as texts, the editor through its own
    // stream, the three timings in 8 bytes, every other number in 4.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // Creates the editor's window in the notepad window when it has none:
    // below the tab heads, filling the client area. Then long lines wrap at
    // any character, and Enter and pasted text take the document's line end. The
    // window's PlaceEditor calls it too, for an editor whose window is missing.
    void CreateEditor();

    // The document's line end ("\r\n", "\n" or "\r" by LineBreak) and the one
    // character that ends a line typed with Enter (LF, or CR for Mac).
    CWString LineEnd() const { return LineEndOfType(LineBreak); }
    char16_t EnterCharacter() const { return LineBreak >= kLineBreakMac ? u'\r' : u'\n'; }

    // An encoding or line-end choice takes effect on the next save and is no
    // edit an undo takes back: until a save writes it (or the file is read
    // again) the page stays modified, also at the editor's save point.
    // Sets State 2.
    void MarkFormatChosen(bool lineEnd);
    // A line end was chosen since the last save: the save writes it throughout.
    bool LineEndChosen() const { return m_lineEndChosen; }
    // Written by a save, or dropped by a read.
    void ForgetFormatChoice();

    // ByteCount becomes what a save would write: the text in the page's
    // encoding, with its byte-order mark, and with a chosen line end
    // throughout. After that each edit moves it by the size of what it put
    // in or took out, where the encoding allows and no line end is chosen.
    void CountBytes();

    // The editor's events. The sender is the editor that raised them.
    int OnContentChanged(CBaseObject* sender);
    int OnCaretChanged(CBaseObject* sender);
    int OnSavePointReached(CBaseObject* sender);
    int OnSavePointLeft(CBaseObject* sender);
    int OnTextModified(CBaseObject* sender, int change, int position, int length, const CWString& text);
    int OnEditorKeyDown(CBaseObject* sender, int key, int modifiers = 0);
    // The hot-key dispatch's result (1 consumes the key). The modifiers held
    // when the key went down count too: a quick chord often lets Ctrl go
    // before its letter.
    int OnEditorKeyUp(CBaseObject* sender, int key, int modifiers);
    // 1 when a single control character was turned into a space.
    int FilterControlInsertion(CBaseObject* sender, int length, const CWString& text);

    // The character-added notification: "=" or Enter may calculate the line;
    // a control character that got in is deleted again.
    int EvaluateOnKey(int character);
    // "运算选中文本": calculates every line of the selection, or the caret's line.
    void EvaluateSelection();

    CWString Path;
    rg_QiaolunHuoHuaBianJiKuang1 Editor;
    std::int32_t State = kDocumentNotLoaded;
    CWString Encoding;
    std::int32_t HasBom = 0;
    std::int64_t ReadMilliseconds = -1;
    std::int64_t DisplayMilliseconds = -1;
    std::int64_t SaveMilliseconds = -1;
    std::int32_t CaretPosition = 0;
    std::int32_t CaretColumn = 0;
    std::int32_t ByteCount = 0;
    std::int32_t LineCount = 0;
    std::int32_t LineBreak = kLineBreakWindows;
    std::int32_t UnmodifiedAtKeyDown = 0;
    std::int32_t ControlCharRemoved = 0;
    std::int32_t EnterAtLineStart = 0;
    // What the last calculation has to say in the status bar: that it
    // stopped at its limit, and after how many lines (empty otherwise). It
    // tells of the page the press left: any later change of the text (an
    // undo of the press among them) or a save takes it away.
    CWString CalculationNote;
    void ForgetCalculationNote() { ShowCalculationNote(CWString()); }

private:
    void Init();
    void ShowCalculationNote(const CWString& note);
    // While a press writes its values, the changes are its own.
    struct WritingValues {
        explicit WritingValues(rg_JiShiBenWenDang& document) : m_document(document) {
            m_document.m_writingValues = true;
        }
        ~WritingValues() { m_document.m_writingValues = false; }
        WritingValues(const WritingValues&) = delete;
        WritingValues& operator=(const WritingValues&) = delete;

    private:
        rg_JiShiBenWenDang& m_document;
    };
    bool m_writingValues = false;
    void BindEditorEvents();

    // The last key that went down in the editor and the modifiers it went down with.
    int m_chordKey = 0;
    int m_chordModifiers = 0;
    // A choice of MarkFormatChosen no save has written yet.
    bool m_formatChosen = false;
    bool m_lineEndChosen = false;
    // ByteCount no longer follows the text: counted whole at the next change.
    bool m_byteCountStale = false;
    // What the page's encoding makes of a change's text (see OnTextModified).
    CWString m_sizedEncoding;
    bool m_sizesKnown = false;
    bool m_piecewise = false;
    bool m_printableByteEach = false;
    void KnowEncodingSizes();
    // Editor events act only while the editor is on show (its tab is current).
    bool IsOwnVisibleEditor(CBaseObject* sender) const;
    // Whether a calculation option is ticked in the notepad's menu.
    static bool IsOptionTicked(int commandId);

    // The document's own receiver; the last field, so it detaches first.
    CEventReceiverHandle Receiver{this};
};
