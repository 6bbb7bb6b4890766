#pragma once
// The owner-drawn push button of the whole program: tool buttons, panel
// buttons, tab heads and, in check-box mode, every check box and radio button.
// Owners set its properties (fields) and call Redraw, or use the setters that
// repaint. Painting is in rg_QiaolunAnNiu1_Paint.cpp.

#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"
#include "base/ui/rg_ZuJianBuJuQi.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"

#include <cstdint>
#include <memory>

class rg_QiaolunXuanZhongKuangChanXuanLei1;

class rg_QiaolunAnNiu1 : public rg_ZuJianBuJuQi {
    RG_OBJECT(rg_QiaolunAnNiu1, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunAnNiu1")

public:
    // Button states.
    enum : std::int32_t { StateNormal = 0, StateHot = 1, StatePressed = 2, StateDisabled = 3 };

    rg_QiaolunAnNiu1();
    ~rg_QiaolunAnNiu1() override;

    // Every field but the event slots; children through their own copies,
    // picture sources by value, pictures shared.
    void CopyFrom(const rg_QiaolunAnNiu1& other);
    // A button equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    // The container part, then the fields in declaration order.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    int DesignedWidth() const override;
    int DesignedHeight() const override;
    void CreateControls() override;
    void BindEvents() override;

    // The caption is the drawing painter's text. With SkipUnchangedCaption, the
    // present caption set again does nothing; otherwise the button repaints.
    void SetCaption(const CWString& caption) override;
    CWString GetCaption() const override;
    void SetTooltip(const CWString& tooltip);
    CWString GetTooltip() const { return Tooltip; }
    // Applied at once when the window exists, else kept for its creation.
    void SetFontText(const CWString& fontText);
    void ApplyFontText(const CWString& fontText) { SetFontText(fontText); }
    void ChangeFont(const CWString& fontText, bool noRedraw, bool forcePictures);
    // Renders every non-empty picture source again.
    void RefreshPictures(bool noRedraw);
    // Renders one SVG source into one of the four pictures.
    void RenderPicture(CMemBlock& source, rg_WeiTuDuiXiangLei& target, bool noRedraw);
    void SetIconWidth(int width);
    // NormalPicture becomes the program's bitmap resource `id`.
    void SetBitmapResource(int id);
    // Fills, borders, caption and bar colours derived from one colour.
    void SetThemeColour(COLORREF colour);
    void SetFillAndBorderColour(COLORREF colour);

    // Paints the button for its state now (nothing before it was first shown).
    void Redraw();
    // Shows the focus mark while an owner holds the keyboard focus for the
    // button (a tab control marks its current head so), redrawing on change.
    void SetFocusMarkShown(bool shown);
    // The square check mark, or the radio circle with RadioStyle; returns 1.
    int DrawCheckMark(int x, int y, int size, bool checked, bool hot);

    using ClickHandler = EventSlot<int>::Handler;
    void BindClickEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver, std::intptr_t userWord = 0);
    void BindRightClickEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver,
                             std::intptr_t userWord = 0);
    void BindHoverEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver, std::intptr_t userWord = 0);
    void BindLeaveEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver, std::intptr_t userWord = 0);

    // Properties, in stream order.
    std::int32_t NoTabStop = 0;
    std::int32_t CheckBoxMode = 0;
    COLORREF ProgressColour = 0xFFFFFF;
    rg_painter DrawingPainter;
    rg_timer HoverTimer;
    rg_painter DisplayPainter;
    std::int32_t State = StateNormal;
    CWString Tooltip;
    std::int32_t Centred = 1;
    CWString FontText;
    std::int32_t MultiLine = 0;
    std::int32_t SkipUnchangedCaption = 0;
    std::int32_t RadioStyle = 0;
    // Check-box mode: 0 no mark, 1 as high as the button minus PictureGap, 2 as high as the caption.
    std::int32_t CheckMarkStyle = 0;
    std::int32_t Checked = 0;
    std::int32_t Extra = 0;
    // A missing hot picture from the normal one: 1-3 rotated by 90/180/270 degrees, 4 median, 5 mean filter.
    std::int32_t HotEffect = 0;
    std::int32_t HotBrightness = 0;
    std::int32_t DrawingEnabled = 1;
    std::int32_t Progress = 0; // 1-100: a bar
    std::int32_t CheckedPictures = 0;
    std::int32_t PictureWidth = 0;
    std::int32_t PictureHeight = 0;
    std::int32_t Ready = 0;
    std::int32_t PressSeen = 0;
    rg_QiaolunXuanZhongKuangChanXuanLei1* RadioGroup = nullptr;
    std::int32_t HasFocus = 0;
    std::int64_t PressTick = 0;
    std::int32_t LastMouseX = 0;
    std::int32_t LastMouseY = 0;
    std::int32_t LastCursorX = 0;
    std::int32_t LastCursorY = 0;
    std::int32_t HoverDelay = 0;
    std::int64_t HoverTick = -1;
    std::int32_t HoverPosition = 0;
    std::int32_t MouseInside = 0;
    std::int32_t PictureFills = 0;
    std::int32_t PictureGap = 5;
    std::int32_t Margin = 5;
    std::int32_t CentreLines = 1;
    COLORREF TransparentColour = 0;
    COLORREF OwnerColour = 0xFFFFFFFFu;
    std::int32_t IconHeight = 0;
    std::int32_t IconWidth = 0;
    COLORREF PictureBackground = 0;
    std::int32_t LineHeight = 0;
    CMemBlock NormalPictureSource;
    CMemBlock HotPictureSource;
    CMemBlock PressedPictureSource;
    CMemBlock DisabledPictureSource;
    rg_WeiTuDuiXiangLei NormalPicture;
    rg_WeiTuDuiXiangLei HotPicture;
    rg_WeiTuDuiXiangLei PressedPicture;
    rg_WeiTuDuiXiangLei DisabledPicture;
    COLORREF NormalTextColour = 0x000000;
    COLORREF HotTextColour = 0x0000FF;
    COLORREF PressedTextColour = 0xFFFFFFFEu;
    COLORREF DisabledTextColour = 0xC0C0C0;
    COLORREF NormalFill = 0xECECEC;
    COLORREF HotFill = 0xFBF1E5;
    COLORREF PressedFill = 0xFBF1E5;
    COLORREF DisabledFill = 0xFFFFFFFEu;
    COLORREF NormalBorder = 0xC0C0C0;
    COLORREF HotBorder = 0xDB8417;
    COLORREF PressedBorder = 0xFFFFFFFEu;
    COLORREF DisabledBorder = 0xFFFFFFFEu;
    // Not streamed: 1 shortens a one-line caption wider than the face in its
    // middle, keeping its extension (a tab head showing a file's name).
    std::int32_t ElideCaption = 0;

    // Events, fired as handler(owner, button, user word, arguments).
    EventSlot<int, int, int, int> MouseMoved; // x, y, key flags
    EventSlot<int> Clicked;
    EventSlot<int> DoubleClicked;
    EventSlot<int> RightClicked;
    EventSlot<int> CheckChanging; // 1 undoes the toggle
    EventSlot<int> Hovered;
    EventSlot<int> Left;
    EventSlot<int, int, int> KeyPressed; // key code, key flags

private:
    // The focus came by Tab or Shift+Tab: only then is the focus mark drawn
    // (a click shows where the focus is already).
    bool m_focusByKey = false;
    bool m_focusMarkForOwner = false;
    bool FocusMarkShown() const { return (HasFocus && m_focusByKey) || m_focusMarkForOwner; }
    void OnCreated();
    void OnShown();
    void OnSized(int width, int height);
    // `toggle` -1: record the press without toggling or clicking.
    void OnPress(int toggle);
    void OnLeftDown(int x, int y, int keys);
    void OnLeftUp(int x, int y, int keys);
    void OnLeftDoubleClick(int x, int y, int keys);
    void OnRightDown(int x, int y, int keys);
    void OnRightUp(int x, int y, int keys);
    void OnMouseMove(int x, int y, int keys);
    void OnFocusGained();
    void OnFocusLost();
    void OnKeyDown(int key, int keys);
    void OnHoverTick();
    void OnRelease(int toggle);
    void BindPainterEvents(rg_painter& painter, bool display);
    // The picture for picture state u (0 normal, 1 hot, 2 pressed, 3 disabled);
    // a missing hot picture is derived once from the normal one.
    const rg_WeiTuDuiXiangLei& PictureForState(int u);

    // Expires when the button goes: handlers it fires may destroy it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    CEventReceiverHandle m_receiver{this};
};

// Destroys a button (or check box) held by value by an owner whose own
// destruction is under way: its window and bindings go at once.
void DestroyButtonMember(rg_QiaolunAnNiu1& button);

namespace button_detail {
// How many sizes of radio circles were rendered in this run.
int RadioPictureRenderings();
} // namespace button_detail
