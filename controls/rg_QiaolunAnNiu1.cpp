/*
 * Implements the owner-drawn button's life cycle, input handling, properties and streaming.
 * CreateControls binds events and creates the two painters and the hover timer; mouse events from
 * both painters feed OnPress, OnRelease and OnMouseMove, which move State between normal, hot and
 * pressed, toggle Checked and fire the button's events. The hover timer polls until the cursor
 * leaves, then OnHoverTick restores the normal state. VisitFields fixes one field order shared by
 * copying, saving and loading. Every handler that fires an event first takes a weak pointer to
 * m_alive and stops if the button was destroyed meanwhile.
 */
#include "controls/rg_QiaolunAnNiu1.h"

#include "base/Clock.h"
#include "base/ObjectStream.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/WinDefs.h"
#include "controls/ColourMaths.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/SvgIcons.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/detail/FieldStream.h"
#include "controls/rg_QiaolunXuanZhongKuangChanXuanLei1.h"

namespace {

// A release without a seen press repeats the press within this time.
constexpr std::uint32_t kRepeatPressMilliseconds = 500;

std::uint32_t TicksSince(std::int64_t tick) {
    // Unsigned 32-bit subtraction stays right across the tick counter's wrap, as long as the
    // interval is shorter than one wrap.
    return GetTickCount() - static_cast<std::uint32_t>(tick);
}

using field_stream::Get;
using field_stream::Put;

// Visits every streamed field of the button in declaration order as a member
// pointer; the children and the group pointer have visitors of their own.
template <typename Field, typename Child, typename Group> void VisitFields(Field&& f, Child&& child, Group&& group) {
    using B = rg_QiaolunAnNiu1;
    // Save and load both walk this list, so its order is the stream layout: moving, adding or
    // removing a field makes older streams unreadable.
    f(&B::NoTabStop);
    f(&B::CheckBoxMode);
    f(&B::ProgressColour);
    child(&B::DrawingPainter);
    child(&B::HoverTimer);
    child(&B::DisplayPainter);
    f(&B::State);
    f(&B::Tooltip);
    f(&B::Centred);
    f(&B::FontText);
    f(&B::MultiLine);
    f(&B::SkipUnchangedCaption);
    f(&B::RadioStyle);
    f(&B::CheckMarkStyle);
    f(&B::Checked);
    f(&B::Extra);
    f(&B::HotEffect);
    f(&B::HotBrightness);
    f(&B::DrawingEnabled);
    f(&B::Progress);
    f(&B::CheckedPictures);
    f(&B::PictureWidth);
    f(&B::PictureHeight);
    f(&B::Ready);
    f(&B::PressSeen);
    // The group pointer's slot sits between PressSeen and HasFocus in the stream.
    group();
    f(&B::HasFocus);
    f(&B::PressTick);
    f(&B::LastMouseX);
    f(&B::LastMouseY);
    f(&B::LastCursorX);
    f(&B::LastCursorY);
    f(&B::HoverDelay);
    f(&B::HoverTick);
    f(&B::HoverPosition);
    f(&B::MouseInside);
    f(&B::PictureFills);
    f(&B::PictureGap);
    f(&B::Margin);
    f(&B::CentreLines);
    f(&B::TransparentColour);
    f(&B::OwnerColour);
    f(&B::IconHeight);
    f(&B::IconWidth);
    f(&B::PictureBackground);
    f(&B::LineHeight);
    f(&B::NormalPictureSource);
    f(&B::HotPictureSource);
    f(&B::PressedPictureSource);
    f(&B::DisabledPictureSource);
    f(&B::NormalPicture);
    f(&B::HotPicture);
    f(&B::PressedPicture);
    f(&B::DisabledPicture);
    f(&B::NormalTextColour);
    f(&B::HotTextColour);
    f(&B::PressedTextColour);
    f(&B::DisabledTextColour);
    f(&B::NormalFill);
    f(&B::HotFill);
    f(&B::PressedFill);
    f(&B::DisabledFill);
    f(&B::NormalBorder);
    f(&B::HotBorder);
    f(&B::PressedBorder);
    f(&B::DisabledBorder);
}

} // namespace

rg_QiaolunAnNiu1::rg_QiaolunAnNiu1() = default;

rg_QiaolunAnNiu1::~rg_QiaolunAnNiu1() {
    // Resetting first makes every weak pointer held by a handler still on the stack report expiry
    // before anything else is torn down.
    m_alive.reset();
    BeginControlDestruction(*this, m_receiver);
    // The group class is told to forget this button.
    rg_QiaolunXuanZhongKuangChanXuanLei1::ForgetEverywhere(*this);
}

void DestroyButtonMember(rg_QiaolunAnNiu1& button) {
    // The object itself stays for its owner's destructor; what must go at once
    // is everything that could still call into it.
    button.HoverTimer.SetInterval(0);
    button.DestroyWnd();
}

void rg_QiaolunAnNiu1::CopyFrom(const rg_QiaolunAnNiu1& other) {
    // Copying onto itself would leave everything unchanged, so it returns at once.
    if (&other == this) {
        return;
    }
    rg_ZuJianBuJuQi::CopyFrom(other);
    DrawingPainter.CopyFrom(other.DrawingPainter);
    HoverTimer.CopyFrom(other.HoverTimer);
    DisplayPainter.CopyFrom(other.DisplayPainter);
    // Children were copied just above and the group pointer is copied below, so those visitors do
    // nothing here.
    VisitFields([&](auto member) { this->*member = other.*member; }, [](auto) {}, [] {});
    // The pointer is copied as it is: the copy belongs to the same radio group.
    RadioGroup = other.RadioGroup;
}

void rg_QiaolunAnNiu1::SaveToStream(ObjectStream& stream) const {
    rg_ZuJianBuJuQi::SaveToStream(stream);
    VisitFields([&](auto member) { Put(stream, this->*member); },
                [&](auto child) { (this->*child).SaveToStream(stream); },
                // A pointer means nothing in another run: the group slot is kept empty.
                [&] { stream.WriteInt64(0); });
}

void rg_QiaolunAnNiu1::LoadFromStream(ObjectStream& stream) {
    rg_ZuJianBuJuQi::LoadFromStream(stream);
    VisitFields([&](auto member) { Get(stream, this->*member); },
                [&](auto child) { (this->*child).LoadFromStream(stream); },
                [&] {
                    std::int64_t ignored = 0;
                    // The stored value is read and dropped, leaving RadioGroup as it was before
                    // loading.
                    stream.ReadInt64(ignored);
                });
}

int rg_QiaolunAnNiu1::DesignedWidth() const {
    return DesignedPixels(500);
}

int rg_QiaolunAnNiu1::DesignedHeight() const {
    return DesignedPixels(350);
}

void rg_QiaolunAnNiu1::CreateControls() {
    StyleControlTooltip(*this);
    BindEvents();
    PrepareDrawingPainter(DrawingPainter);
    // Events are bound before the children exist; the three children get ids 101, 102 and 103.
    CreateChildAtDesign(DrawingPainter, *this, 58, 13, 256, 134, 101);
    CreateChildAtDesign(HoverTimer, *this, 344, 304, 26, 26, 102);
    // Double buffering is switched on before the display painter's window is created.
    DisplayPainter.SetDoubleBuffered(true);
    CreateChildAtDesign(DisplayPainter, *this, 173, 198, 298, 115, 103);
}

void rg_QiaolunAnNiu1::BindEvents() {
    using B = rg_QiaolunAnNiu1;
    BindToMember<&B::OnShown>(Shown, m_receiver);
    BindToMember<&B::OnSized>(SizeChanged, m_receiver);
    BindToMember<&B::OnCreated>(ContainerCreated, m_receiver);
    AttachListener();
    // Both painters feed the same mouse handlers; only the display painter also gets focus and key
    // handlers.
    BindPainterEvents(DrawingPainter, false);
    BindToMember<&B::OnHoverTick>(HoverTimer.Tick, m_receiver);
    HoverTimer.AttachListener();
    BindPainterEvents(DisplayPainter, true);
}

void rg_QiaolunAnNiu1::BindPainterEvents(rg_painter& painter, bool display) {
    using B = rg_QiaolunAnNiu1;
    BindToMember<&B::OnLeftDown>(painter.LeftButtonDown, m_receiver);
    BindToMember<&B::OnLeftUp>(painter.LeftButtonUp, m_receiver);
    BindToMember<&B::OnLeftDoubleClick>(painter.LeftDoubleClick, m_receiver);
    BindToMember<&B::OnRightDown>(painter.RightButtonDown, m_receiver);
    BindToMember<&B::OnRightUp>(painter.RightButtonUp, m_receiver);
    BindToMember<&B::OnMouseMove>(painter.MouseMove, m_receiver);
    // Only the display painter can hold the focus and see keys.
    if (display) {
        BindToMember<&B::OnFocusGained>(painter.FocusGained, m_receiver);
        BindToMember<&B::OnFocusLost>(painter.FocusLost, m_receiver);
        BindToMember<&B::OnKeyDown>(painter.KeyDown, m_receiver);
    }
    painter.AttachListener();
}

void rg_QiaolunAnNiu1::OnCreated() {
    // Pictures are rendered without repainting here; nothing is painted before the first show.
    LineHeight = ApplyControlFont(DrawingPainter, FontText);
    RefreshPictures(true);
    if (!NoTabStop) {
        DisplayPainter.ModifyStyle(0, WS_TABSTOP);
    }
}

void rg_QiaolunAnNiu1::OnShown() {
    // Only the first show marks the button ready and paints it; later shows do nothing.
    if (!Ready) {
        Ready = 1;
        Redraw();
    }
}

void rg_QiaolunAnNiu1::OnSized(int width, int height) {
    // Zero or negative sizes are skipped, so the painters never shrink to nothing.
    if (width <= 0 || height <= 0) {
        return;
    }
    DrawingPainter.Move(0, 0, width, height);
    DisplayPainter.Move(0, 0, width, height);
    Redraw();
}

void rg_QiaolunAnNiu1::OnPress(int toggle) {
    const std::weak_ptr<int> alive = m_alive;
    PressTick = GetTickCount();
    PressSeen = 1;
    // A disabled button records the press but keeps its state and neither toggles nor fires.
    if (State != StateDisabled) {
        State = StatePressed;
    }
    if (toggle != -1 && State != StateDisabled) {
        // Checked flips before CheckChanging fires, so its handler sees the new value.
        Checked = Checked ? 0 : 1;
        const int answer = CheckChanging.Fire(this);
        if (alive.expired()) {
            return;
        }
        // An answer of 1 flips Checked back, leaves the pressed look and fires no click.
        if (answer == 1) {
            Checked = Checked ? 0 : 1;
            if (State != StateDisabled) {
                State = StateNormal;
            }
            Redraw();
            return;
        }
    }
    Redraw();
    if (toggle == -1 || State == StateDisabled) {
        return;
    }
    // A radio-style button in a live group has the group select it before Clicked fires.
    if (RadioStyle == 1 && rg_QiaolunXuanZhongKuangChanXuanLei1::IsLive(RadioGroup)) {
        RadioGroup->SelectMember(*this);
        if (alive.expired()) {
            return;
        }
    }
    Clicked.Fire(this);
}

void rg_QiaolunAnNiu1::OnRelease(int toggle) {
    const std::weak_ptr<int> alive = m_alive;
    // The press of the second click of a double click arrives as the
    // double-click message: the release stands in for it.
    if (PressSeen == 0 && HasFocus == 1 && TicksSince(PressTick) < kRepeatPressMilliseconds) {
        OnPress(toggle);
        if (alive.expired()) {
            return;
        }
    }
    PressSeen = 0;
    if (State != StateDisabled) {
        // After a release the cursor is over the button, so it is hot rather than normal.
        State = StateHot;
    }
    Redraw();
}

void rg_QiaolunAnNiu1::OnLeftDown(int, int, int) {
    OnPress(0);
}

void rg_QiaolunAnNiu1::OnLeftUp(int, int, int) {
    OnRelease(0);
}

void rg_QiaolunAnNiu1::OnLeftDoubleClick(int, int, int) {
    if (State != StateDisabled) {
        DoubleClicked.Fire(this);
    }
}

void rg_QiaolunAnNiu1::OnRightDown(int, int, int) {
    // A right press is recorded like a left one but never toggles.
    PressTick = GetTickCount();
    PressSeen = 1;
    if (State != StateDisabled) {
        State = StatePressed;
    }
    Redraw();
}

void rg_QiaolunAnNiu1::OnRightUp(int, int, int) {
    const std::weak_ptr<int> alive = m_alive;
    // Passing -1 keeps a repeated press from toggling or firing Clicked.
    OnRelease(-1);
    if (!alive.expired() && State != StateDisabled) {
        RightClicked.Fire(this);
    }
}

void rg_QiaolunAnNiu1::OnMouseMove(int x, int y, int keys) {
    if (State == StateDisabled) {
        return;
    }
    const std::weak_ptr<int> alive = m_alive;
    HoverAnchor anchor;
    // When polling starts, the anchor's coordinates are kept for OnHoverTick to test the cursor
    // against.
    if (StartHoverPolling(HoverTimer, anchor, x, y)) {
        LastMouseX = anchor.MouseX;
        LastMouseY = anchor.MouseY;
        LastCursorX = anchor.CursorX;
        LastCursorY = anchor.CursorY;
    }
    MouseInside = 1;
    // Entering from normal: with no HoverDelay Hovered fires at once; otherwise HoverTick 0 arms
    // the timing for later moves.
    if (State == StateNormal) {
        State = StateHot;
        Redraw();
        if (HoverDelay <= 0) {
            Hovered.Fire(this);
            if (alive.expired()) {
                return;
            }
        } else {
            HoverTick = 0;
        }
    } else if (HoverDelay > 0 && HoverTick != -1) {
        const auto position =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF));
        // Any move to a new spot restarts the wait, so Hovered needs a move at the same spot after
        // HoverDelay. Example: HoverDelay 400, settled at tick 1000, another move there at 1500:
        // 500 > 400 fires it.
        if (HoverTick == 0 || position != HoverPosition) {
            HoverPosition = position;
            HoverTick = GetTickCount();
        }
        if (HoverTick != 0 && TicksSince(HoverTick) > static_cast<std::uint32_t>(HoverDelay)) {
            HoverTick = -1;
            Hovered.Fire(this);
            if (alive.expired()) {
                return;
            }
        }
    }
    MouseMoved.Fire(this, x, y, keys);
}

void rg_QiaolunAnNiu1::OnHoverTick() {
    const HoverAnchor anchor{LastMouseX, LastMouseY, LastCursorX, LastCursorY};
    // The anchor ties the last mouse and cursor coordinates, so the test finds whether the cursor
    // is still over the drawing painter.
    if (IsCursorInsideClient(anchor, DrawingPainter.GetClientWidth(), DrawingPainter.GetClientHeight())) {
        return;
    }
    HoverTimer.SetInterval(0);
    // A disabled button stops polling but keeps its state and fires no Left.
    if (State == StateDisabled) {
        return;
    }
    MouseInside = 0;
    State = StateNormal;
    Redraw();
    HoverTick = -1;
    Left.Fire(this);
}

void rg_QiaolunAnNiu1::OnFocusGained() {
    HasFocus = 1;
    // Tab held down as the focus arrives means the focus came by key; only then is the mark drawn
    // and a repaint needed.
    m_focusByKey = IsKeyDown(VK_TAB) != 0;
    if (m_focusByKey) {
        Redraw(); // the focus mark
    }
}

void rg_QiaolunAnNiu1::OnFocusLost() {
    HasFocus = 0;
    if (m_focusByKey) {
        m_focusByKey = false;
        Redraw();
    }
}

void rg_QiaolunAnNiu1::SetFocusMarkShown(bool shown) {
    if (m_focusMarkForOwner != shown) {
        m_focusMarkForOwner = shown;
        Redraw();
    }
}

void rg_QiaolunAnNiu1::OnKeyDown(int key, int keys) {
    KeyPressed.Fire(this, key, keys);
}

void rg_QiaolunAnNiu1::SetCaption(const CWString& caption) {
    // Captions are compared with the drawing painter's present text.
    if (SkipUnchangedCaption == 1 && caption == GetCaption()) {
        return;
    }
    DrawingPainter.SetCaption(caption);
    // A newline anywhere in the caption makes it multi-line.
    MultiLine = caption.Contains(u"\n") ? 1 : 0;
    Redraw();
}

CWString rg_QiaolunAnNiu1::GetCaption() const {
    return DrawingPainter.GetCaption();
}

void rg_QiaolunAnNiu1::SetTooltip(const CWString& tooltip) {
    DisplayPainter.SetTooltip(tooltip);
    Tooltip = tooltip;
}

void rg_QiaolunAnNiu1::SetFontText(const CWString& fontText) {
    // Without a window the font is only stored; OnCreated applies it.
    if (HasWindow()) {
        ChangeFont(fontText, false, false);
    } else {
        FontText = fontText;
    }
}

void rg_QiaolunAnNiu1::ChangeFont(const CWString& fontText, bool noRedraw, bool forcePictures) {
    // An empty font text keeps the stored font but applies it again.
    if (!fontText.IsEmpty()) {
        FontText = fontText;
    }
    LineHeight = ApplyControlFont(DrawingPainter, FontText);
    // With no icon size, pictures are sized from LineHeight, which the font just changed, so they
    // are rendered again.
    if (IconWidth == 0 || IconHeight == 0 || forcePictures) {
        RefreshPictures(true);
    }
    if (!noRedraw) {
        Redraw();
    }
}

void rg_QiaolunAnNiu1::RefreshPictures(bool noRedraw) {
    CMemBlock* sources[] = {&NormalPictureSource, &HotPictureSource, &PressedPictureSource, &DisabledPictureSource};
    rg_WeiTuDuiXiangLei* pictures[] = {&NormalPicture, &HotPicture, &PressedPicture, &DisabledPicture};
    for (int i = 0; i < 4; ++i) {
        if (!sources[i]->IsEmpty()) {
            RenderPicture(*sources[i], *pictures[i], true);
        }
    }
    if (!noRedraw) {
        Redraw();
    }
}

void rg_QiaolunAnNiu1::RenderPicture(CMemBlock& source, rg_WeiTuDuiXiangLei& target, bool noRedraw) {
    // TransparentColour is reset even when no window exists to render into.
    TransparentColour = 0;
    if (HasWindow()) {
        // A background colour asks for a 24-bit bitmap; without one the picture is a PNG.
        const int format = PictureBackground != 0 ? kIconFormatBmp24 : kIconFormatPng;
        CMemBlock bytes;
        if (IconWidth != 0 && IconHeight != 0) {
            RenderSvgIcon(bytes, 0, source, IconWidth, IconHeight, format, 0, PictureBackground);
        } else {
            // With no icon size the picture is a LineHeight square.
            RenderSvgIcon(bytes, 0, source, LineHeight, LineHeight, format, 1, PictureBackground);
        }
        // Without a window the target picture keeps its old content.
        target = PictureFromBytes(bytes);
    }
    if (!noRedraw) {
        Redraw();
    }
}

void rg_QiaolunAnNiu1::SetIconWidth(int width) {
    IconWidth = width;
    // A height not yet set follows the width: a width of 24 with height 0 gives a 24 x 24 icon.
    if (IconHeight == 0) {
        IconHeight = width;
    }
    if (HasWindow()) {
        RefreshPictures(false);
    }
}

void rg_QiaolunAnNiu1::SetBitmapResource(int id) {
    NormalPicture = rg_WeiTuDuiXiangLei::FromResource(id);
    Redraw();
}

void rg_QiaolunAnNiu1::SetThemeColour(COLORREF colour) {
    const rg_ZhengShuShuZuLei hsl = RgbToHsl240(colour);
    const double hue = hsl.GetAt(0);
    const double saturation = hsl.GetAt(1);
    // Lightness 229 and 180 on the 240 scale give a light and a darker shade of the same hue and
    // saturation.
    const COLORREF light = Hsl240ToRgb(hue, saturation, 229);
    const COLORREF dark = Hsl240ToRgb(hue, saturation, 180);
    NormalFill = light;
    // A button without a caption turns white when hot instead of the light shade.
    HotFill = GetCaption().IsEmpty() ? 0xFFFFFF : light;
    NormalBorder = colour;
    HotBorder = colour;
    NormalTextColour = colour;
    ProgressColour = dark;
    if (CheckBoxMode) {
        // In check-box mode the pressed fill is white.
        PressedFill = 0xFFFFFF;
    }
    Redraw();
}

void rg_QiaolunAnNiu1::SetFillAndBorderColour(COLORREF colour) {
    NormalFill = HotFill = PressedFill = DisabledFill = colour;
    NormalBorder = HotBorder = PressedBorder = DisabledBorder = colour;
    Redraw();
}

namespace {

template <typename Slot, typename Handler>
void BindOwnerEvent(Slot& slot, Handler handler, const CRefHolder<CEventReceiver>& receiver, std::intptr_t userWord) {
    // An empty handler unbinds the slot instead of binding nothing.
    if (handler) {
        slot.Bind(handler, receiver, userWord);
    } else {
        slot.Unbind();
    }
}

} // namespace

// The button's own callbacks run through the same listener, so binding none
// leaves it attached.
void rg_QiaolunAnNiu1::BindClickEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver,
                                      std::intptr_t userWord) {
    BindOwnerEvent(Clicked, handler, receiver, userWord);
    AttachListener();
}

void rg_QiaolunAnNiu1::BindRightClickEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver,
                                           std::intptr_t userWord) {
    BindOwnerEvent(RightClicked, handler, receiver, userWord);
    AttachListener();
}

void rg_QiaolunAnNiu1::BindHoverEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver,
                                      std::intptr_t userWord) {
    BindOwnerEvent(Hovered, handler, receiver, userWord);
    AttachListener();
}

void rg_QiaolunAnNiu1::BindLeaveEvent(ClickHandler handler, const CRefHolder<CEventReceiver>& receiver,
                                      std::intptr_t userWord) {
    BindOwnerEvent(Left, handler, receiver, userWord);
    AttachListener();
}
