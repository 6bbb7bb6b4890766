#pragma once
// The path box: a breadcrumb bar that shows a path as a row of clickable
// cells (the link mark, then segment, separator, segment, ...), reports
// clicks and the hovered cell with the path up to that cell, and turns into
// an inline edit box in which the user types a new path. Enter, leaving the
// box and clicking elsewhere, or losing the focus confirm the edit; Escape
// drops it. With the separator "/" a path that starts at the root shows the
// root "/" as its first segment.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"
#include "core/rg_QiaolunYiRuYiChuShiJianLei.h"

#include <cstdint>
#include <memory>

class rg_QiaolunLuJingKuang : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunLuJingKuang, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunLuJingKuang")

public:
    // The text SetPath shows without making it the current path.
    static constexpr const char16_t* kPlaceholderToken = u"[ql]";

    rg_QiaolunLuJingKuang();
    ~rg_QiaolunLuJingKuang() override;

    // Every field but the events; children through their own copies.
    void CopyFrom(const rg_QiaolunLuJingKuang& other);
    bool Equals(const CBaseObject* other) const override { return other == this; }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // Shows a path (closing an open edit box first without confirming it).
    void SetPath(const CWString& text);
    CWString GetPath() const { return CurrentPath; }
    // Lays out and paints the cells; owners call it after changing fields.
    void DrawSegments();

    // The path of cell k and whether k is a separator cell (see the events).
    CWString PathOfCell(int k, int& isSeparator) const;
    bool IsEditing() const { return Editor.IsVisible(); }

    // Fields, in declaration order.
    CWString Separator;
    std::int32_t NoAnnotations = 0;
    CWString HintText;
    COLORREF FirstTextColour = 0xFFFFFF; // -1: TextColour
    COLORREF TextColour = 0xFF0090;
    COLORREF HotTextColour = 0xFFFFFF;
    COLORREF PressedTextColour = 0xFFFF;
    COLORREF OpenTextColour = 0xFFFF;
    COLORREF FirstFillColour = 0x0060C0; // -1: FillColour
    COLORREF FillColour = 0x80FFFF;
    COLORREF HotFillColour = 0x483D8B;
    COLORREF PressedFillColour = 0x5F52B4;
    COLORREF OpenFillColour = 0x5F52B4;
    COLORREF BlankFillColour = 0xFFFFFF;
    COLORREF BlankHotFillColour = 0xECECEC;
    COLORREF BorderColour = 0xC080FF;
    COLORREF HotBorderColour = 0xFF00FF;
    std::int32_t ListOpen = 0; // the owner shows a list for the cell last pressed
    std::int32_t FirstIndent = 2;
    std::int32_t SecondIndent = 2;
    std::int32_t RightClickEdits = 1;
    std::int32_t BlankClickEdits = 1;
    rg_painter BufferPainter;
    rg_painter ViewPainter;
    rg_timer CommitTimer;
    rg_edit_box Editor;
    rg_WenBenShuZuLei Segments; // the cells' texts; cell 0 is the link mark
    rg_QiaolunYiRuYiChuShiJianLei MouseTracker;
    CWString CurrentPath;
    std::int32_t HotIndex = -1; // the cell count for the empty rest
    std::int32_t PressedIndex = -1;
    std::int32_t ButtonDown = 0;
    rg_ZhengShuShuZuLei CellLefts; // -1 for cells not drawn
    rg_ZhengShuShuZuLei CellRights;
    std::int32_t MouseOutsideEditor = 1;
    std::int32_t EditorMenuOpen = 0;
    std::int32_t PressedInsideEditor = 0;
    // Cell 1 is the root segment "/".
    std::int32_t RootCell = 0;

    // Events, fired as handler(owner, box, user word, arguments).
    EventSlot<int> PathChanged;
    EventSlot<int, const CWString&, int> HoverChanged; // path ("-1": the empty rest), isSeparator
    EventSlot<int, const CWString&, int> SegmentClicked;
    EventSlot<int, const CWString&, int> SegmentRightClicked;
    EventSlot<int, const CWString&, int> SegmentDoubleClicked;
    EventSlot<int, const CWString&, const CWString&> EditConfirming; // oldPath, newText; non-zero drops the edit
    EventSlot<int, const CWString&> EditStarted;
    EventSlot<int> BlankClicked;

private:
    void OnSizeChanged(int width, int height);
    void OnShown();
    void OnPainterMove(rg_painter& painter, int x, int y);
    void OnLeftDown(rg_painter& painter, int x, int y);
    void OnLeftUp();
    void OnLeftDoubleClick(rg_painter& painter, int x, int y);
    void OnRightDown(rg_painter& painter, int x, int y);
    void OnRightUp(int x, int y);
    void OnTick();
    void OnEditorMove(int x, int y, int keys);
    void OnEditorKeyDown(int key, int keys);
    void OnEditorFocusLost();
    // The view's focus mark comes and goes with the keyboard focus.
    void OnViewFocusChanged();
    void OnEditorLeftDown(int x, int y, int keys);
    void OnEditorLeftUp(int x, int y, int keys);
    void BindPainter(rg_painter& painter);
    static int OnTrackerLeave(CBaseObject* owner, CBaseObject* sender, std::intptr_t word, CWinControl* component,
                              CWinControl* same, std::int32_t zero);
    static int OnEditorMessage(CBaseObject* owner, CBaseObject* sender, std::intptr_t word, unsigned message,
                               std::uintptr_t wParam, std::intptr_t lParam);
    // Brings HotIndex up to date for a pointer at x over the painter.
    void UpdateHover(rg_painter& painter, int x, int y);
    void RaiseCellEvent(EventSlot<int, const CWString&, int>& event, int cell);
    void StartEditing(int x, int y);
    void ConfirmEditing();
    void CloseEditor();
    void TrackEditor(int x, int y);

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    CEventReceiverHandle m_receiver{this};
};
