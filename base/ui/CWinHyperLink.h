#pragma once
// CWinHyperLink: a text link. It draws its text in the hover colour while
// the mouse is over it, else in the visited colour once it was opened, else
// in the link colour; a left press opens its address through the shell's
// "open" (rg_ui::ShellOpen) and marks it visited. A link without an address
// opens nothing.

#include "base/ui/CWinControl.h"
#include "base/ui/Colour.h"

class CWinHyperLink : public CWinControl {
    RG_OBJECT(CWinHyperLink, CWinControl, u"rg_runtime::CWinHyperLink")

public:
    CWinHyperLink();
    ~CWinHyperLink() override;
    void CopyFrom(const CWinHyperLink& other);

    void SetText(const CWString& text) { SetCaption(text); }
    void SetAddress(const CWString& address) { m_address = address; }
    const CWString& GetAddress() const noexcept { return m_address; }
    void SetLinkColour(COLORREF colour);
    void SetVisitedColour(COLORREF colour);
    void SetHoverColour(COLORREF colour);
    // 0xFF000000 or -1: the button face colour.
    void SetBackColour(COLORREF colour);
    COLORREF GetLinkColour() const noexcept { return m_linkColour; }
    COLORREF GetVisitedColour() const noexcept { return m_visitedColour; }
    COLORREF GetHoverColour() const noexcept { return m_hoverColour; }
    bool IsVisited() const noexcept { return m_visited; }
    void SetVisited(bool visited);
    bool IsHovered() const noexcept { return m_hovered; }
    // The colour the text is drawn in now.
    COLORREF CurrentTextColour() const noexcept;

    // Opens the address (what a left press does).
    void Open();
    // What Open hands the address to: by default the shell's "open"; an owner
    // that tells the user of a failed open sets its own.
    using Opener = void (*)(const CWString& address);
    void SetOpener(Opener opener) noexcept { m_opener = opener; }

    // Layer use.
    void PaintLink(void* qpainter) const;
    void SetHovered(bool hovered);

protected:
    QWidget* CreateNativeWidget(QWidget* parent, const CreateParams& params) override;
    void ApplyCaption(const CWString& caption) override;

private:
    CWString m_address;
    COLORREF m_linkColour = 0xFF0000;    // blue
    COLORREF m_visitedColour = 0x800080; // purple
    COLORREF m_hoverColour = 0x0000FF;   // red
    COLORREF m_backColour = 0xFF000000u;
    bool m_visited = false;
    bool m_hovered = false;
    Opener m_opener = nullptr;
};
