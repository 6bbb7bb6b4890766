#pragma once
// The owner-drawn combo box of the whole program. Its face shows an optional
// item icon, an optional label, the text part and an arrow of three squares;
// a click opens the drop-down list of its items, which is drawn on the
// control itself while the control grows below or above its face (moved into
// its top-level window meanwhile, so the list can leave a child panel).
// Mode 2 is list-only; mode 1 is editable through an inner edit box.
//
// Items and the ComboItemList format: ComboItemList.h. The list's opening,
// closing, mouse and wheel handling: rg_QiaolunZuGeKuang1_List.cpp; painting:
// rg_QiaolunZuGeKuang1_Paint.cpp. Colour picking of the custom-colour item and
// date-time field editing have their own files as well.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/Records.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"
#include "controls/rg_QiaolunTuPianZu.h"
#include "controls/rg_QiaolunXiangMu.h"
#include "controls/rg_QiaolunZiTiLei1.h"
#include "core/rg_QiaolunYiRuYiChuShiJianLei.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class rg_QiaolunGunDongTiao1;

namespace combo_layout {
struct FaceLayout;
}

class rg_QiaolunZuGeKuang1 : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunZuGeKuang1, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunZuGeKuang1")

public:
    enum : std::int32_t { ModeEditable = 1, ModeListOnly = 2 };

    rg_QiaolunZuGeKuang1();
    ~rg_QiaolunZuGeKuang1() override;

    // The container part, the fields and members in declaration order (items
    // as copies); never the event slots, the window or the scroll bar.
    void CopyFrom(const rg_QiaolunZuGeKuang1& other);
    // A combo box equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // ---- Items ----------------------------------------------------------
    // Replaces every item from a ComboItemList text and re-applies the index
    // last asked for, so a selection requested early arrives with the items.
    void SetItemsText(const CWString& itemsText);
    // Empties the items and ValueTexts and reads the "\r\n" lines.
    void ParseItems(const CWString& itemsText);
    // Lone-line-feed text read as pairs of lines: item text, then value.
    CWString JoinLinePairs(const CWString& text) const;
    // Appends an item whose value is the index of valueText in ValueTexts
    // (added when new; an empty value text gives 0). Without an icon index
    // the item takes 0 while DefaultIconZero is on, else -1.
    void AddItem(const CWString& text, int iconIndex, const CWString& valueText = CWString());
    void AddItem(const CWString& text, const CWString& valueText = CWString());
    void InsertItemFirst(const CWString& text, int iconIndex, const CWString& valueText);
    // The selected index is not adjusted.
    void DeleteItem(int index);
    void SetItemText(int index, const CWString& text);
    CWString GetItemText(int index) const;
    int GetItemValue(int index) const;
    // The first item whose text is exactly "[-]", or -1.
    int FindSeparatorRow() const;
    int GetItemCount() const { return Items.GetCount(); }
    // The item at the index, nullptr outside the items.
    rg_QiaolunXiangMu* GetItem(int index) const { return Items.GetAs<rg_QiaolunXiangMu>(index); }

    // ---- Selection and texts --------------------------------------------
    // Selects the item (raising SelectionChanged when its text differs from
    // the shown one) or, for an index that names no item, clears the
    // selection and the shown text.
    void SelectIndex(int index);
    // Selects the first item with exactly this text and shows the text, which
    // an editable control keeps even when no item has it.
    void SelectByText(const CWString& text);
    int GetSelectedIndex() const;
    // List-only: the selected item's text; editable: the inner edit box's text.
    CWString GetDisplayedText() const;
    void SetLabel(const CWString& label);
    CWString GetLabel() const { return Label; }
    // The face's tooltip: the text plus the hints of URL and colour mode.
    void SetTooltip(const CWString& tooltip);
    void SetFontText(const CWString& fontText);
    // Puts an icon resource at an index of the item icons.
    void SetItemIcon(int resourceId, int index);
    void SetDisabled(bool disabled);
    // Colour mode: index 0 is the custom colour, other items carry theirs.
    COLORREF GetColour() const;
    void SetColour(COLORREF colour);
    // Replaces the inner edit box's selection (no undo).
    void ReplaceSelection(const CWString& text);
    // Lays out and paints the face and, while open, the list.
    void Redraw();
    using ClickHandler = EventSlot<int>::Handler;
    void BindTextClickEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver,
                            std::intptr_t userWord = 0);

    // ---- The drop-down list -----------------------------------------------
    // Opens the closed list; closes the open one, choosing the hovered row.
    void ToggleList();
    // Made hidden on first request, a vertical bar 19 x 166 designed pixels.
    rg_QiaolunGunDongTiao1& GetScrollBar();
    // Sets DropUp and ListHeight for the control at `top` in its parent
    // (its present top when omitted) and returns the height.
    int ComputeListHeight();
    int ComputeListHeight(int top);
    // Moves and sizes the control for the open or closed state.
    void ApplyOpenState();
    // Row height and visible rows of the list.
    int GetRowHeight() const;
    int GetVisibleRows() const;
    // The face's parts for the present size and state.
    combo_layout::FaceLayout GetFaceLayout() const;

    // Date-time field editing of the inner edit box; key -1 selects the field
    // at the caret. 1 when the key was taken.
    int EditDateTimeField(int key);

    // Fields, in declaration order. "Property": owners set it and call Redraw.
    rg_edit_box EditBox;
    rg_painter SurfacePainter;
    rg_painter FacePainter;
    rg_timer Timer;
    std::int32_t IconDrawWidth = 0;  // property: 0 draws pictures at their own size
    std::int32_t IconDrawHeight = 0; // property
    std::int32_t NotTabStop = 0;     // property
    CWString Label;
    std::int32_t LabelWidth = 0;
    std::int32_t LabelHeight = 0; // non-zero only for a block label
    std::int32_t ColourMode = 0;  // property
    COLORREF CustomColour = 0;
    std::int32_t ClosedHeight = 0;
    std::int32_t LineHeight = 0;
    std::int32_t DrawingEnabled = 1;
    std::int32_t Shown = 0;
    std::int32_t UrlMode = 0; // property: 1, 2
    CWString Tooltip;
    CWString ControlFontText;
    std::int32_t ShowNumbers = 0;     // property
    std::int32_t DefaultIconZero = 1; // property
    std::int32_t IconHeight = 0;      // property
    std::int32_t IconWidth = 0;       // property
    std::int32_t PreviousRequest = 0;
    CWString FieldSeparator = CWString::Const(u"|");
    std::int32_t SelectedIndex = -1;
    std::int32_t RequestedIndex = -1;
    std::int32_t DateTimeEditing = 0; // property
    std::int32_t ListOpen = 0;
    std::int32_t Spacing = 5;              // property
    COLORREF BorderColour = 0xAD9EB1;      // property
    COLORREF HoverBorderColour = 0xFF8800; // property
    COLORREF FaceColour = 0xECECEC;        // property
    std::int32_t Hovered = 0;
    std::int32_t ArrowHot = 0;
    std::int32_t DrawX = 0;
    std::int32_t DrawY = 0;
    std::int32_t AppliedOpen = 0;
    std::int32_t TopIndex = 0;
    std::int32_t ZeroPadNumbers = 1; // property
    std::int32_t DropUp = 0;
    std::int32_t ListHeight = 0;
    COLORREF BracketColour = 0xFFFFFFFFu; // property: -1 draws brackets like the rest
    COLORREF LabelColour = 0xC06000;      // property
    CWString SavedTooltip;
    std::int32_t TextColourEvent = 0; // property
    std::int32_t NonSeparatorCount = 0;
    std::int32_t NoArrow = 0; // property
    std::int32_t SelfResizing = 0;
    std::int32_t LastHoverRow = -1;
    std::int32_t HoverRow = -1;
    std::int32_t MouseInside = 0;
    std::int32_t Mode = ModeListOnly; // property
    std::int32_t Disabled = 0;
    std::int32_t ScrollOnOpen = 1; // property: 1 current item, 2 top, else keep
    std::int32_t MouseDown = 0;
    std::int32_t Pressed = 0;
    std::int32_t OpenWhenEmpty = 0;  // property
    std::int32_t PasteWhenEmpty = 0; // property
    std::int32_t FaceFocused = 0;
    int ParentWindow = 0; // window handles
    int TopWindow = 0;
    std::int32_t DigitsTyped = 0;
    CObjectArray Items;           // rg_QiaolunXiangMu, owned, display order
    rg_QiaolunTuPianZu ItemIcons; // pictures named by IconIndex
    rg_QiaolunZiTiLei1 Font;      // the drawing font (bold toggled per item)
    rg_QiaolunYiRuYiChuShiJianLei Tracker;
    rg_WenBenShuZuLei ValueTexts;
    rg_JuXingLei SavedRect;

    // Events, fired as handler(owner, combo box, user word, arguments). Some
    // names hide the window's raw events of the same name on purpose: owners
    // see the combo box's own.
    EventSlot<int> ItemChosen;
    EventSlot<int> TextChanged;
    EventSlot<int> ListOpening; // non-zero keeps the list closed
    EventSlot<int> ListClosed;
    EventSlot<int, int, int> KeyDown; // key code, key flags
    EventSlot<int, int, int> KeyUp;
    EventSlot<COLORREF, COLORREF> QueryTextColour; // current colour -> colour to draw with
    EventSlot<int, int, int, int> MouseMoved;      // x, y, key flags
    EventSlot<int> MouseEntered;
    EventSlot<int> MouseLeft;
    EventSlot<int, int, int, int> LeftButtonDown; // x, y, key flags
    EventSlot<int> TextClicked;                   // exactly 1 keeps the list closed
    EventSlot<int, int> ItemChoosing;             // row; non-zero cancels the choice
    EventSlot<int> EditItemChosen;
    EventSlot<int, int, const CWString&> SelectionChanged; // index, text; non-zero keeps the shown text
    EventSlot<int> ColourChanged;
    EventSlot<int> FocusGained;
    EventSlot<int> FocusLost;
    EventSlot<int> RightClicked;
    EventSlot<int> DoubleClicked;
    EventSlot<int, rg_edit_box*> EditFocusLost;
    EventSlot<int, rg_edit_box*> EditFocusGained;

private:
    friend struct ComboAccess;

    // Creation, size and font.
    void OnCreated();
    void OnShown();
    void OnSized(int width, int height);
    void ApplyFont(bool atCreation);
    void MeasureLabel();
    void RenderItemIcons();
    CWString ComposeTooltip() const;
    void ApplyItemIcon(int resourceId, int index);
    void AppendItem(rg_QiaolunXiangMu* item, bool first);
    int ValueIndexOf(const CWString& valueText);

    // Inner edit box.
    int OnEditLeftUp(int x, int y, int keys);
    int OnEditRightDown(int x, int y, int keys);
    int OnEditWheel(int notches, int keys);
    int OnEditKeyDown(int key, int keys);
    int OnEditKeyUp(int key, int keys);
    int OnEditCharacter(int unit, int keys);
    int OnEditFocusGained();
    int OnEditFocusLost();
    int OnEditContentChanged();

    // Face and list (rg_QiaolunZuGeKuang1_List.cpp).
    void BindPainterEvents(rg_painter& painter);
    void OnFaceLeftDown(CBaseObject* sender, int x, int y, int keys);
    void OnFaceLeftUp(CBaseObject* sender, int x, int y, int keys);
    void OnFaceDoubleClick(CBaseObject* sender, int x, int y, int keys);
    void OnFaceRightUp(CBaseObject* sender, int x, int y, int keys);
    void OnFaceMouseMove(CBaseObject* sender, int x, int y, int keys);
    void OnFaceFocusGained(CBaseObject* sender);
    void OnFaceFocusLost(CBaseObject* sender);
    int OnFaceKeyDown(int key, int keys);
    // The keyboard's share of the list: F4 or Alt+Down opens it; while it is
    // open Up/Down/Home/End move the marked row, Enter chooses it and Esc
    // closes without a choice. From the edit box Enter chooses only a row
    // the keys marked. True when the key was used.
    bool HandleListKey(int key, int keys, bool fromFace);
    // The row under y while the list is open (-1 elsewhere).
    int ListRowAt(int y) const;
    void OnTimerTick();
    void OnPointerLeft();
    int OnAnyMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void OnScrollPosition(int position);
    void OnScrollButtonDown(int x, int y, int keys);
    void OnScrollButtonUp(int x, int y, int keys);
    void OpenList();
    void CloseByChoice();
    void ReturnFocusIfClosed();
    void OpenSelectedAddress();
    // The custom-colour item was chosen in colour mode.
    void PickCustomColour();
    bool ScrollBarVisible() const;
    int ScrollBarWidth() const;
    // Sets the scroll position through the bar (which may clamp it) and reads
    // TopIndex back from it.
    void ScrollTo(int position);
    // The moves of ApplyOpenState; true when the control went back from the
    // top-level window to its parent.
    bool MoveForList();
    void SetHeightSelf(int height);
    void MoveSelf(int left, int top, int width, int height);

    // Painting (rg_QiaolunZuGeKuang1_Paint.cpp).
    void PaintList();
    void PaintFace(const combo_layout::FaceLayout& face);
    // One item (face or list row) at DrawX, DrawY.
    struct ItemDrawing;
    void DrawItem(const ItemDrawing& drawing);
    void DrawSwatch(const rg_QiaolunXiangMu& item, int rowHeight, bool hover, int rightReserve);
    void ShowRowTooltip(const CWString& text);
    void RestoreTooltip();
    int CjkCharacterWidth();

    std::unique_ptr<rg_QiaolunGunDongTiao1> m_scrollBar;
    // Index of each text in ValueTexts, so adding items stays linear.
    std::unordered_map<std::u16string, int> m_valueIndex;
    // Width of one CJK ideograph in the control's font (caps the drawn text).
    int m_cjkWidth = 0;
    // The bold flag last put on the surface's font, -1 unknown.
    int m_surfaceBold = -1;
    bool m_painting = false;
    bool m_rowTooltipShown = false;
    bool m_rowTooltipThisPaint = false;
    bool m_reparenting = false;
    // ApplyOpenState is moving the control (and handing the focus back).
    bool m_movingForList = false;
    // The face's focus came by Tab or Shift+Tab: only then is the focus mark
    // drawn (a click shows where the focus is already).
    bool m_focusByKey = false;
    // The marked row of the open list was put there by a key, so Enter in
    // the edit box chooses it; typing and Enter alone stay the box's own.
    bool m_rowMarkedByKey = false;
    // Expires when the control goes: handlers it fires may destroy it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    CEventReceiverHandle m_receiver{this};
};

// Test access to the pieces an owner never touches.
struct ComboAccess {
    static bool HasScrollBar(const rg_QiaolunZuGeKuang1& combo) { return combo.m_scrollBar != nullptr; }
};
