/*
 * Draws and drives an owner-drawn scroll bar. Every change of position, size or limit ends in
 * Redraw, which either queues a packed part/pressed request or, when asked to draw directly, calls
 * DrawBar. Queued requests come back through OnRedrawRequest. On the GUI thread they go straight
 * to UiCaller.Send; on a worker they are deduplicated in m_pending and posted. OnUiNotice then
 * draws directly. DrawBar paints into the hidden BufferPainter, recomputes the thumb under
 * PositionLock, copies the image to ViewPainter and fires PositionChanged when the position
 * changes. Presses on the painters move the position or start a hold that HoldTimer polls until
 * the left button is released.
 */
#include "controls/rg_QiaolunGunDongTiao1.h"

#include "base/InputState.h"
#include "base/ObjectStream.h"
#include "base/Thread.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/detail/ScrollBarGeometry.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace scroll_bar_detail;

constexpr COLORREF kBackground = 0xECECEC;
constexpr COLORREF kFill = 0xEEF5FF;
constexpr COLORREF kPen = 0xB99D7F;
constexpr COLORREF kPenHighlighted = 0x8050FF;
constexpr int kHoldMilliseconds = 30;
constexpr int kThumbCorner = 5;
constexpr const char16_t* kPainterTooltip = u"单击空白处可以定位该位置，右击方框可以定位到开头或末尾";

// A redraw request: the part to highlight, then the pressed flag.
CMemBlock PackRequest(int part, int pressed) {
    // Two 32-bit values appended in order; UnpackRequest reads them back in the same order.
    CMemBlock block;
    block.AppendInt32(part);
    block.AppendInt32(pressed);
    return block;
}

void UnpackRequest(const CMemBlock& block, int& part, int& pressed) {
    std::int32_t values[2] = {0, 0};
    // Copies at most the 8 bytes of the two values. A shorter or empty block leaves the missing
    // values at 0, and a negative size copies nothing.
    std::memcpy(values, block.GetData(), static_cast<std::size_t>(std::clamp(block.GetSize(), 0, 8)));
    part = values[0];
    pressed = values[1];
}

std::uint64_t RequestKey(int part, int pressed) {
    // Part goes in the high 32 bits and pressed in the low 32, each through uint32 so a negative
    // pressed cannot spill into the part half; part 3, pressed 1 gives 0x0000000300000001.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(part)) << 32) | static_cast<std::uint32_t>(pressed);
}

} // namespace

rg_QiaolunGunDongTiao1::rg_QiaolunGunDongTiao1() {
    // While BufferPainter has no window this sets Length and Thickness to 0.
    UpdateTrackSize();
    // The queue may deliver on a worker thread: no flag of the control is read
    // there, the receiver's gate alone keeps the call away from a dying bar.
    RedrawQueue.ItemReady.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, CMemBlock& request) {
            static_cast<rg_QiaolunGunDongTiao1*>(owner)->OnRedrawRequest(request);
            return 0;
        },
        m_receiver);
    // The GUI-thread half of a redraw: UiCaller's notice arrives in OnUiNotice, which draws.
    BindToMember<&rg_QiaolunGunDongTiao1::OnUiNotice>(UiCaller.Notice, m_receiver);
}

rg_QiaolunGunDongTiao1::~rg_QiaolunGunDongTiao1() {
    // Resetting first expires every weak copy taken in OnHoldTick, so a handler that destroys the
    // bar is noticed.
    m_alive.reset();
    BeginControlDestruction(*this, m_receiver);
    // Interval 0 stops the timer, as everywhere in this file.
    HoldTimer.SetInterval(0);
}

void rg_QiaolunGunDongTiao1::CopyFrom(const rg_QiaolunGunDongTiao1& other) {
    if (&other == this) {
        return;
    }
    rg_ZuJianBuJuQi::CopyFrom(other);
    ArrowStep = other.ArrowStep;
    Dragging = other.Dragging;
    ContentSize = other.ContentSize;
    RedrawEnabled = other.RedrawEnabled;
    BufferPainter.CopyFrom(other.BufferPainter);
    Vertical = other.Vertical;
    Maximum = other.Maximum;
    Position = other.Position;
    LastReportedPosition = other.LastReportedPosition;
    DragTarget = other.DragTarget;
    HoldTimer.CopyFrom(other.HoldTimer);
    ViewPainter.CopyFrom(other.ViewPainter);
    PixelsPerPosition = other.PixelsPerPosition;
    MouseDown = other.MouseDown;
    DragAnchor = other.DragAnchor;
    DragAnchorPosition = other.DragAnchorPosition;
    ThumbLength = other.ThumbLength;
    ThumbStart = other.ThumbStart;
    PressedPart = other.PressedPart;
    Thickness = other.Thickness;
    Length = other.Length;
    LastCursor = other.LastCursor;
    PositionLock = other.PositionLock;
    StepPixels = other.StepPixels;
    RedrawQueue.CopyFrom(other.RedrawQueue);
    UiCaller.CopyFrom(other.UiCaller);
}

// The write order here must match LoadFromStream field for field; otherwise every later field
// reads another field's value.
void rg_QiaolunGunDongTiao1::SaveToStream(ObjectStream& s) const {
    rg_ZuJianBuJuQi::SaveToStream(s);
    s.WriteInt32(ArrowStep);
    BufferPainter.SaveToStream(s);
    s.WriteInt32(Vertical);
    s.WriteInt32(Maximum);
    s.WriteInt32(Position);
    s.WriteInt32(LastReportedPosition);
    s.WriteInt32(DragTarget);
    HoldTimer.SaveToStream(s);
    ViewPainter.SaveToStream(s);
    s.WriteReal(PixelsPerPosition);
    // Ten values in this exact order, which is not declaration order (Dragging comes last);
    // LoadFromStream reads the same list.
    for (std::int32_t v : {MouseDown, DragAnchor, DragAnchorPosition, ThumbLength, ThumbStart, PressedPart, Thickness,
                           Length, LastCursor, Dragging}) {
        s.WriteInt32(v);
    }
    // The lock has no state worth keeping.
    s.WriteInt32(StepPixels);
    s.WriteInt32(ContentSize);
    s.WriteInt32(RedrawEnabled);
    RedrawQueue.SaveToStream(s);
    UiCaller.SaveToStream(s);
}

void rg_QiaolunGunDongTiao1::LoadFromStream(ObjectStream& s) {
    rg_ZuJianBuJuQi::LoadFromStream(s);
    s.ReadInt32(ArrowStep);
    BufferPainter.LoadFromStream(s);
    s.ReadInt32(Vertical);
    s.ReadInt32(Maximum);
    s.ReadInt32(Position);
    s.ReadInt32(LastReportedPosition);
    s.ReadInt32(DragTarget);
    HoldTimer.LoadFromStream(s);
    ViewPainter.LoadFromStream(s);
    s.ReadReal(PixelsPerPosition);
    for (std::int32_t* v : {&MouseDown, &DragAnchor, &DragAnchorPosition, &ThumbLength, &ThumbStart, &PressedPart,
                            &Thickness, &Length, &LastCursor, &Dragging}) {
        s.ReadInt32(*v);
    }
    s.ReadInt32(StepPixels);
    s.ReadInt32(ContentSize);
    s.ReadInt32(RedrawEnabled);
    RedrawQueue.LoadFromStream(s);
    UiCaller.LoadFromStream(s);
}

int rg_QiaolunGunDongTiao1::DesignedWidth() const {
    return DesignedPixels(500);
}

int rg_QiaolunGunDongTiao1::DesignedHeight() const {
    return DesignedPixels(350);
}

void rg_QiaolunGunDongTiao1::CreateControls() {
    StyleControlTooltip(*this);
    BindEvents();
    // Drawing happens only in the hidden BufferPainter; ViewPainter shows the result through
    // CopyImageTo.
    BufferPainter.SetDoubleBuffered(true);
    BufferPainter.Show(false);
    CreateChildAtDesign(BufferPainter, *this, 104, 144, 120, 100, 101);
    CreateChildAtDesign(HoldTimer, *this, 288, 136, 26, 26, 102);
    ViewPainter.SetDoubleBuffered(true);
    CreateChildAtDesign(ViewPainter, *this, 4, 4, 120, 100, 103);
    BufferPainter.SetTooltip(CWString::Const(kPainterTooltip));
    ViewPainter.SetTooltip(CWString::Const(kPainterTooltip));
}

void rg_QiaolunGunDongTiao1::BindEvents() {
    using B = rg_QiaolunGunDongTiao1;
    BindToMember<&B::OnSized>(SizeChanged, m_receiver);
    AttachListener();
    BindPainterEvents(BufferPainter);
    // Both painters get the same mouse handlers, so either one can receive the input.
    BindPainterEvents(ViewPainter);
    BindToMember<&B::OnHoldTick>(HoldTimer.Tick, m_receiver);
    HoldTimer.AttachListener();
}

void rg_QiaolunGunDongTiao1::BindPainterEvents(rg_painter& painter) {
    using B = rg_QiaolunGunDongTiao1;
    BindToMember<&B::OnLeftDown>(painter.LeftButtonDown, m_receiver);
    BindToMember<&B::OnLeftUp>(painter.LeftButtonUp, m_receiver);
    BindToMember<&B::OnRightDown>(painter.RightButtonDown, m_receiver);
    BindToMember<&B::OnRightUp>(painter.RightButtonUp, m_receiver);
    BindToMember<&B::OnWheel>(painter.MouseWheel, m_receiver);
    painter.AttachListener();
}

// Position is written from any thread, so every plain read and write goes through PositionLock.
void rg_QiaolunGunDongTiao1::StorePosition(int position) {
    std::lock_guard lock(PositionLock);
    Position = position;
}

int rg_QiaolunGunDongTiao1::ReadPosition() {
    std::lock_guard lock(PositionLock);
    return Position;
}

void rg_QiaolunGunDongTiao1::SetPosition(int position) {
    StorePosition(position);
    // Always queues (direct 0), even when the value is unchanged, so callers on any thread never
    // draw themselves.
    Redraw(PartNone, 0, 0);
}

void rg_QiaolunGunDongTiao1::SetContentSize(int count) {
    // An unchanged count requests no redraw; SetMaximum follows the same rule.
    if (count != ContentSize) {
        ContentSize = count;
        Redraw(PartNone, 0, 0);
    }
}

void rg_QiaolunGunDongTiao1::SetMaximum(int maximum) {
    if (maximum != Maximum) {
        Maximum = maximum;
        Redraw(PartNone, 0, 0);
    }
}

void rg_QiaolunGunDongTiao1::UpdateTrackSize() {
    const bool hasWindow = BufferPainter.HasWindow();
    const int width = hasWindow ? BufferPainter.GetWidth() : 0;
    const int height = hasWindow ? BufferPainter.GetHeight() : 0;
    // The along-bar size is height when vertical: a 16×200 vertical bar gets Length 200 and
    // Thickness 16.
    Length = Vertical ? height : width;
    Thickness = Vertical ? width : height;
}

void rg_QiaolunGunDongTiao1::Redraw(int part, int pressed, int direct) {
    // With RedrawEnabled 0 a request is neither queued nor drawn.
    if (RedrawEnabled == 0) {
        return;
    }
    if (direct == 0) {
        RedrawQueue.Enqueue(PackRequest(part, pressed));
        return;
    }
    DrawBar(part, pressed);
}

void rg_QiaolunGunDongTiao1::DrawBar(int part, int pressed) {
    const int t = Thickness;
    const int length = Length;
    rg_painter& p = BufferPainter;
    const bool vertical = Vertical != 0;
    // Shapes are given along / across the bar.
    const auto rect = [&](int a0, int c0, int a1, int c1) {
        if (vertical) {
            p.Rectangle(c0, a0, c1, a1);
        } else {
            p.Rectangle(a0, c0, a1, c1);
        }
    };
    const auto line = [&](int along) {
        if (vertical) {
            p.MoveTo(0, along);
            p.LineTo(t, along);
        } else {
            p.MoveTo(along, 0);
            p.LineTo(along, t);
        }
    };

    p.SetBackColour(kBackground);
    p.SetBrushEnabled(true);
    p.SetBrushColour(kFill);
    p.SetPen(kPen);

    // One square per end: with length 200 and t 16, the first box spans 0..16 and the second
    // 184..200.
    for (int box = PartFirstBox; box <= PartSecondBox; ++box) {
        const int offset = box == PartFirstBox ? 0 : length - t;
        p.SetPenColour(part == box ? kPenHighlighted : kPen);
        rect(offset, 0, offset + t, t);
        int insets[3] = {0, 0, 0};
        // EndBoxInsets returns how many nested rectangles to draw inside the box, given whether it
        // is the pressed part.
        const int count = EndBoxInsets(t, part == box && pressed == 1, insets);
        for (int i = 0; i < count; ++i) {
            rect(offset + insets[i], insets[i], offset + t - insets[i], t - insets[i]);
        }
    }

    int position = 0;
    ScrollBarLayout layout;
    {
        // Layout and write-back happen under one lock, so a concurrent SetPosition cannot slip
        // between reading Position and storing the laid-out value. The local copy serves the event
        // after the lock is released.
        std::lock_guard lock(PositionLock);
        layout = LayoutScrollBar(length, t, Maximum, ContentSize, Position, StepPixels, GetDpiFactor());
        Position = layout.Position;
        position = Position;
    }
    // Kept for OnLeftDown's hit test, track clicks and the drag arithmetic in OnHoldTick.
    ThumbLength = layout.ThumbLength;
    PixelsPerPosition = layout.PixelsPerPosition;
    ThumbStart = layout.ThumbStart;

    p.SetPenColour(part == PartThumb ? kPenHighlighted : kPen);
    if (vertical) {
        p.RoundRect(0, ThumbStart, t, ThumbStart + ThumbLength, kThumbCorner, kThumbCorner);
    } else {
        p.RoundRect(ThumbStart, 0, ThumbStart + ThumbLength, t, kThumbCorner, kThumbCorner);
    }
    const int centre = ThumbStart + ThumbLength / 2;
    // Thumbs longer than 10 get five grip lines at centre−4..centre+4 in steps of 2; shorter
    // thumbs get two, at centre−1 and centre. For example, ThumbStart 50 and ThumbLength 30 give
    // centre 65 and lines at 61, 63, 65, 67 and 69.
    if (ThumbLength > 10) {
        for (int offset = -4; offset <= 4; offset += 2) {
            line(centre + offset);
        }
    } else {
        line(centre - 1);
        line(centre);
    }

    p.CopyImageTo(ViewPainter);

    // Fires only when the laid-out position differs from the last one reported, and only from
    // DrawBar, which runs on the GUI thread.
    if (position != LastReportedPosition) {
        LastReportedPosition = position;
        PositionChanged.Fire(this, position);
    }
}

void rg_QiaolunGunDongTiao1::OnRedrawRequest(const CMemBlock& request) {
    if (IsGuiThread()) {
        // On the GUI thread the request goes through UiCaller.Send to OnUiNotice.
        UiCaller.Send(0, request);
        return;
    }
    // A worker hands the request over without waiting for the drawing.
    int part = 0;
    int pressed = 0;
    UnpackRequest(request, part, pressed);
    const std::uint64_t key = RequestKey(part, pressed);
    {
        std::lock_guard lock(m_pendingLock);
        // A key already pending is dropped. A burst of identical drag requests (PartThumb, 1)
        // costs one drawing.
        if (std::find(m_pending.begin(), m_pending.end(), key) != m_pending.end()) {
            return;
        }
        m_pending.push_back(key);
    }
    // If posting fails, the key is removed first, so later equal requests are not dropped forever.
    if (!UiCaller.Post(0, request)) {
        {
            std::lock_guard lock(m_pendingLock);
            m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), key), m_pending.end());
        }
        // No application takes posted calls: Send runs at once or refuses.
        UiCaller.Send(0, request);
    }
}

void rg_QiaolunGunDongTiao1::OnUiNotice(int, const CMemBlock& request) {
    int part = 0;
    int pressed = 0;
    UnpackRequest(request, part, pressed);
    {
        // Forgotten before drawing, so a request made meanwhile is drawn again.
        std::lock_guard lock(m_pendingLock);
        m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), RequestKey(part, pressed)), m_pending.end());
    }
    // Direct draw: this handler is the GUI-thread end of the queue.
    Redraw(part, pressed, 1);
}

void rg_QiaolunGunDongTiao1::OnSized(int width, int height) {
    // Zero or negative sizes are ignored; both painters then fill the control and the track size
    // is taken from them.
    if (width <= 0 || height <= 0) {
        return;
    }
    BufferPainter.Move(0, 0, width, height);
    ViewPainter.Move(0, 0, width, height);
    UpdateTrackSize();
    Redraw(PartNone, 0, 0);
}

void rg_QiaolunGunDongTiao1::StartHold() {
    // Where the press was: the drag moves the thumb by how far the pointer went from there.
    const rg_ui::CursorPosition cursor = rg_ui::GetMessageCursorPosition();
    DragAnchor = Along(cursor.x, cursor.y);
    DragAnchorPosition = ReadPosition();
    // MouseDown 1 plus a running HoldTimer is what OnHoldTick treats as an active hold.
    MouseDown = 1;
    HoldTimer.SetInterval(kHoldMilliseconds);
}

void rg_QiaolunGunDongTiao1::OnLeftDown(int x, int y, int keys) {
    const int along = Along(x, y);
    switch (HitTestScrollBar(along, Thickness, Length, ThumbStart, ThumbLength)) {
    case ScrollBarHit::FirstBox:
    case ScrollBarHit::SecondBox: {
        // Which box was hit is decided by position alone: anything before Thickness is the first
        // box.
        const bool first = along < Thickness;
        PressedPart = first ? PartFirstBox : PartSecondBox;
        {
            std::lock_guard lock(PositionLock);
            // One ArrowStep per press; the held box does not repeat.
            Position = first ? Position - ArrowStep : Position + ArrowStep;
        }
        Redraw(PressedPart, 1, 0);
        StartHold();
        break;
    }
    case ScrollBarHit::TrackBefore:
    case ScrollBarHit::TrackAfter:
        PressedPart = PartNone;
        // TrackClickPosition turns the clicked pixel into a position, so the thumb jumps there
        // rather than paging.
        StorePosition(TrackClickPosition(along, Thickness, ThumbStart, ThumbLength, PixelsPerPosition));
        Redraw(PartNone, 0, 0);
        break;
    case ScrollBarHit::Thumb:
        PressedPart = PartThumb;
        // Dragging makes the release fire DragEnded.
        Dragging = 1;
        StartHold();
        break;
    }
    // Fired for every press, after the bar has acted on it.
    LeftButtonDown.Fire(this, x, y, keys);
}

void rg_QiaolunGunDongTiao1::OnLeftUp(int x, int y, int keys) {
    // The hold ends on the timer's next tick.
    LeftButtonUp.Fire(this, x, y, keys);
}

void rg_QiaolunGunDongTiao1::OnHoldTick() {
    // The hold ends by polling the button rather than on LeftUp, so a release outside the painters
    // still ends it.
    if (!IsKeyDown(VK_LBUTTON)) {
        HoldTimer.SetInterval(0);
        MouseDown = 0;
        if (Dragging) {
            Dragging = 0;
            // A DragEnded handler may destroy the bar; if the weak copy has expired, no field may
            // be touched.
            const std::weak_ptr<int> alive = m_alive;
            DragEnded.Fire(this);
            if (alive.expired()) {
                return;
            }
        }
        PressedPart = PartNone;
        Redraw(PartNone, 0, 0);
        return;
    }
    // A held end box repeats nothing: only the thumb follows the cursor.
    if (MouseDown != 1 || PressedPart != PartThumb) {
        return;
    }
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    LastCursor = Along(cursor.x, cursor.y);
    // The thumb moves by how far the pointer travelled from the anchor. For example, anchor 100
    // and cursor 130 give a 30-pixel offset, which DragTargetPosition converts using
    // PixelsPerPosition and Maximum.
    DragTarget = DragTargetPosition(DragAnchorPosition, LastCursor - DragAnchor, PixelsPerPosition, Maximum);
    // Only a changed target is stored and redrawn, so a resting pointer queues nothing.
    if (DragTarget != ReadPosition()) {
        StorePosition(DragTarget);
        Redraw(PartThumb, 1, 0);
    }
}

void rg_QiaolunGunDongTiao1::OnRightDown(int x, int y, int) {
    const int along = Along(x, y);
    // Right-clicking the first box jumps to 1 and the second to Maximum. With Length 200 and
    // Thickness 16 that means along < 16 or along > 184; between them, position and PressedPart
    // stay unchanged.
    if (along < Thickness) {
        PressedPart = PartFirstBox;
        StorePosition(1);
    } else if (along > Length - Thickness) {
        PressedPart = PartSecondBox;
        StorePosition(Maximum);
    }
    Redraw(PressedPart, 1, 0);
}

void rg_QiaolunGunDongTiao1::OnRightUp(int, int, int) {
    PressedPart = PartNone;
    Redraw(PartNone, 0, 0);
}

void rg_QiaolunGunDongTiao1::OnWheel(int notches, int) {
    {
        std::lock_guard lock(PositionLock);
        // Each notch moves one position, and a positive count lowers Position.
        Position -= notches;
    }
    Redraw(PartNone, 0, 0);
}
