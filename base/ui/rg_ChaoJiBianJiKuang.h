#pragma once
// rg_ChaoJiBianJiKuang: the platform rich-edit control in plain-text mode:
// multi-level undo, word wrap, read-only, the clipboard commands, select
// all, and dropped files (SetAcceptFiles; they arrive through FilesDropped).
// It answers the edit messages of EditMessages.h, EM_SETBKGNDCOLOR included.
// Its text crosses as "\r\n" line ends; selection positions count one unit
// per line break, as a rich edit does.

#include "base/ui/CWinControl.h"
#include "base/ui/Colour.h"

class rg_ChaoJiBianJiKuang : public CWinControl {
    RG_OBJECT(rg_ChaoJiBianJiKuang, CWinControl, u"rg_runtime::rg_ChaoJiBianJiKuang")

public:
    rg_ChaoJiBianJiKuang();
    ~rg_ChaoJiBianJiKuang() override;
    void CopyFrom(const rg_ChaoJiBianJiKuang& other);

    bool OnWindowMessage(const WindowMessage& message, std::intptr_t& result) override;
    void AfterCreate() override;
    CWString GetCaption() const override;
    // Replaces the whole text (plain text streamed in).
    void SetText(const CWString& text) { SetCaption(text); }
    CWString GetText() const { return GetCaption(); }

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const noexcept { return m_readOnly; }
    void SetWordWrap(bool wrap);
    bool GetWordWrap() const noexcept { return m_wordWrap; }
    // 0xFF000000 or -1: the button face colour.
    void SetBackColour(COLORREF colour);
    void SetTextColour(COLORREF colour);
    // A thin static-edge border (on by default).
    void SetBorder(bool border);

    void GetSelection(int& start, int& end) const;
    // start -1 removes the selection; end -1 means the end of the text.
    void SetSelection(int start, int end);
    void ReplaceSelection(const CWString& text);
    void SelectAll() { SetSelection(0, -1); }
    bool CanUndo() const;
    bool CanPaste() const;
    void Undo();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    void EmptyUndoBuffer();

    // The content changed (EN_CHANGE).
    EventSlot<int> ContentChanged;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;
    void ApplyCaption(const CWString& caption) override;

private:
    void ApplyProperties();

    bool m_readOnly = false;
    bool m_wordWrap = true;
    bool m_border = true;
    COLORREF m_backColour = 0xFFFFFF;
    COLORREF m_textColour = 0x000000;
};
