#pragma once
// rg_label7: the platform's static text label. It fills itself with its
// background colour and draws its text (lines at "\n", "\r\n") in its font.

#include "base/ui/CWinControl.h"
#include "base/ui/Colour.h"

class rg_label7 : public CWinControl {
    RG_OBJECT(rg_label7, CWinControl, u"rg_runtime::rg_label7")

public:
    enum Alignment { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };

    rg_label7();
    ~rg_label7() override;
    void CopyFrom(const rg_label7& other);

    void SetText(const CWString& text) { SetCaption(text); }
    CWString GetText() const { return GetCaption(); }
    void SetTextColour(COLORREF colour);
    // 0xFF000000 or -1: the button face colour.
    void SetBackColour(COLORREF colour);
    COLORREF GetTextColour() const noexcept { return m_textColour; }
    COLORREF GetBackColour() const noexcept { return m_backColour; }
    void SetAlignment(Alignment alignment);
    void SetVerticalCentre(bool centre);
    void SetWordWrap(bool wrap);
    // The height its text takes at the label's width, wrapped as painted (0 without a window).
    int GetTextHeight() const;
    // The width of a text as one line in the font the label paints with (0 without a window).
    int GetTextWidth(const CWString& text) const;

    // Layer use: paints the label on its window.
    void PaintLabel(void* qpainter) const;

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;
    void ApplyCaption(const CWString& caption) override;

private:
    COLORREF m_textColour = 0x000000;
    COLORREF m_backColour = 0xFF000000u;
    Alignment m_alignment = AlignLeft;
    bool m_verticalCentre = false;
    bool m_wordWrap = true;
};
