#pragma once
// rg_HuoHuaDaiMaBianJiKuang: the platform Scintilla control, a native window
// holding a Scintilla editor. SCI_ messages sent to it (SendMessage or
// SendEditor) go to the component; text crosses as UTF-8 (code page 65001
// is set right after creation), so positions and lengths count UTF-8 bytes.
// Without a window every call does nothing and returns 0 or an empty text.
// Scintilla's notifications come out as the events below.

#include "base/ui/CWinControl.h"
#include "base/ui/ScintillaMessages.h"

#include <string>
#include <string_view>

class rg_HuoHuaDaiMaBianJiKuang : public CWinControl {
    RG_OBJECT(rg_HuoHuaDaiMaBianJiKuang, CWinControl, u"rg_runtime::rg_HuoHuaDaiMaBianJiKuang")

public:
    rg_HuoHuaDaiMaBianJiKuang();
    ~rg_HuoHuaDaiMaBianJiKuang() override;
    void CopyFrom(const rg_HuoHuaDaiMaBianJiKuang& other);

    // Messages 2000-3999 go to the component.
    bool OnWindowMessage(const WindowMessage& message, std::intptr_t& result) override;
    void AfterCreate() override;
    // The component's answer to one message; 0 without a window.
    std::intptr_t SendEditor(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    std::intptr_t SendEditor(unsigned message, std::uintptr_t wParam, const char* text) {
        return SendEditor(message, wParam, reinterpret_cast<std::intptr_t>(text));
    }

    // The operations the notepad uses.
    CWString GetText();
    void SetText(const CWString& text);
    std::string GetTextUtf8();
    void SetTextUtf8(const std::string& text);
    // A file's text in place of the whole text: a new document built by the
    // component's loader, with the line-end mode, read-only state and undo
    // collection of the one it replaces, unmodified, nothing to undo, shown
    // from its top. No modification notice is raised for it; the update UI
    // event reports the change of content. False when the component could
    // not take the text, or not lay out its longest line to paint it (out of
    // memory), and the old document stays.
    bool LoadText(const CWString& text);
    // Tests: every LoadText fails while set.
    static void FailLoadsForTests(bool fail);
    CWString GetLine(int line);
    void ReplaceSelection(const CWString& text);
    CWString GetSelectionText();
    // The document's bytes [start, end) where the component holds them, not
    // copied: valid until the text next changes.
    std::string_view TextView(int start, int end);
    // Bytes [start, end) replaced by `text`; the selection moves with the
    // text around it.
    void ReplaceRange(int start, int end, std::string_view text);
    // Every line end (CR LF, CR, LF) made the one of `mode` (SC_EOL_*), as
    // SCI_CONVERTEOLS (which comes here too) does: one undo step, the
    // selection and the view on the same lines and columns. The stretch from
    // the first line end that differs to the last goes in as one replacement
    // (one notice each way, one change told), where the component converts
    // line by line, a notice and an undo action each. False when nothing
    // differed: no change, nothing to undo.
    bool ConvertLineEnds(int mode);
    void SetSavePoint() { SendEditor(SCI_SETSAVEPOINT); }
    int GetTextLength() { return static_cast<int>(SendEditor(SCI_GETTEXTLENGTH)); }
    int GetLineCount() { return static_cast<int>(SendEditor(SCI_GETLINECOUNT)); }
    int GetCurrentPos() { return static_cast<int>(SendEditor(SCI_GETCURRENTPOS)); }
    void SetCurrentPos(int position) { SendEditor(SCI_SETCURRENTPOS, static_cast<std::uintptr_t>(position)); }
    int GetSelectionStart() { return static_cast<int>(SendEditor(SCI_GETSELECTIONSTART)); }
    int GetSelectionEnd() { return static_cast<int>(SendEditor(SCI_GETSELECTIONEND)); }
    void SetSelectionStart(int position) { SendEditor(SCI_SETSELECTIONSTART, static_cast<std::uintptr_t>(position)); }
    void SetSelectionEnd(int position) { SendEditor(SCI_SETSELECTIONEND, static_cast<std::uintptr_t>(position)); }
    int PositionFromLine(int line) {
        return static_cast<int>(SendEditor(SCI_POSITIONFROMLINE, static_cast<std::uintptr_t>(line)));
    }
    int GetLineEndPosition(int line) {
        return static_cast<int>(SendEditor(SCI_GETLINEENDPOSITION, static_cast<std::uintptr_t>(line)));
    }
    int GetEolMode() { return static_cast<int>(SendEditor(SCI_GETEOLMODE)); }
    void SetEolMode(int mode) { SendEditor(SCI_SETEOLMODE, static_cast<std::uintptr_t>(mode)); }
    void SetWrapMode(int mode) { SendEditor(SCI_SETWRAPMODE, static_cast<std::uintptr_t>(mode)); }
    void StyleSetFont(int style, const CWString& face);

    // Notifications. Update UI: the update flags; character added: the
    // character; insert check (SCN_MODIFIED whose type, less the performed,
    // multi-step, last-step, multi-line and start-action bits, is
    // SC_MOD_INSERTCHECK): position, length in bytes, the text to be inserted.
    EventSlot<int, int> UpdateUI;
    EventSlot<int> SavePointReached;
    EventSlot<int> SavePointLeft;
    EventSlot<int, int> CharAdded;
    EventSlot<int, int, int, const CWString&> InsertCheck;
    // Text put in (1) or taken out (-1) of the document, where it starts, its
    // length in bytes and the text itself: a deletion is told just before it,
    // an insertion once its text is in (before the next change, and before
    // the message or event that made it returns). Its cost does not grow with the page.
    EventSlot<int, int, int, int, const CWString&> TextModified;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;
};
