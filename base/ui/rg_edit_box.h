#pragma once
// rg_edit_box: the platform edit box, single-line or multi-line (chosen
// before the window is made). Its text is the window text; it answers the
// edit messages of EditMessages.h and reports every change of its content.

#include "base/ui/CWinControl.h"
#include "base/ui/Colour.h"

class rg_edit_box : public CWinControl {
    RG_OBJECT(rg_edit_box, CWinControl, u"rg_runtime::rg_edit_box")

public:
    rg_edit_box();
    ~rg_edit_box() override;
    void CopyFrom(const rg_edit_box& other);

    bool OnWindowMessage(const WindowMessage& message, std::intptr_t& result) override;
    void AfterCreate() override;
    CWString GetCaption() const override;
    void SetText(const CWString& text) { SetCaption(text); }
    CWString GetText() const { return GetCaption(); }

    // Kept and applied when the window is made.
    void SetMultiLine(bool multiLine);
    bool IsMultiLine() const noexcept { return m_multiLine; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const noexcept { return m_readOnly; }
    void SetWordWrap(bool wrap); // multi-line only
    void SetBorder(bool border);
    bool HasBorder() const noexcept { return m_border; }
    // 0xFF000000 (or -1) is the button face colour.
    void SetTextColour(COLORREF colour);
    void SetBackColour(COLORREF colour);
    COLORREF GetTextColour() const noexcept { return m_textColour; }
    COLORREF GetBackColour() const noexcept { return m_backColour; }
    // The grey hint shown while the box is empty (EM_SETCUEBANNER).
    void SetCueBanner(const CWString& text);
    const CWString& GetCueBanner() const noexcept { return m_cueBanner; }
    void SetPassword(bool password);

    // Selection in code units of the text (a line break counts as its two
    // units "\r\n"); start -1 removes the selection, end -1 means the end.
    void GetSelection(int& start, int& end) const;
    void SetSelection(int start, int end);
    void ReplaceSelection(const CWString& text);
    CWString GetSelectedText() const;
    void SelectAll();
    bool CanUndo() const;
    void Undo();
    void Cut();
    void Copy();
    void Paste();
    void Clear();

    // The content changed, by typing or by the program (EN_CHANGE).
    EventSlot<int> ContentChanged;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;
    void ApplyCaption(const CWString& caption) override;

private:
    void ApplyProperties();

    bool m_multiLine = false;
    bool m_readOnly = false;
    bool m_wordWrap = true;
    bool m_border = true;
    bool m_password = false;
    COLORREF m_textColour = 0x000000;
    COLORREF m_backColour = 0xFFFFFF;
    CWString m_cueBanner;
};
