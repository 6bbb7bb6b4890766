#pragma once
// What every owner-drawn control shares. A control derives from
// rg_ZuJianBuJuQi, holds its painters and timer by value, draws everything
// into a hidden drawing painter and copies the finished image onto the
// display painter, and reports user actions through EventSlot fields.
//
// The usual shape of a control built on these helpers:
//
//     class rg_QiaolunAnNiu1 : public rg_ZuJianBuJuQi {
//         RG_OBJECT(rg_QiaolunAnNiu1, rg_ZuJianBuJuQi, u"rg_tarsk_app::rg_QiaolunAnNiu1")
//     public:
//         rg_QiaolunAnNiu1();
//         ~rg_QiaolunAnNiu1() override;  // BeginControlDestruction(*this, m_receiver) first
//         int DesignedWidth() const override { return DesignedPixels(500); }
//         void CreateControls() override;  // StyleControlTooltip, BindEvents, PrepareDrawingPainter,
//                                          // CreateChildAtDesign for each child
//         void BindEvents() override;      // BindToMember<&rg_QiaolunAnNiu1::OnShown>(Shown, m_receiver) ...
//         ...
//     private:
//         CEventReceiverHandle m_receiver{this};  // the last field
//     };

#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/Colour.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"

#include <cstdint>
#include <type_traits>

class CWinControl;
class CDrawSurface;

// ---- Colour values with a special meaning --------------------------------

// As in the normal state (state 0), or the kind's built-in default.
inline constexpr COLORREF kColourAsNormal = 0xFFFFFFFEu;
// The control's OwnerColour (the owner's background).
inline constexpr COLORREF kColourOfOwner = 0xFF000000u;
// The system button face colour; also what OwnerColour means while it is -1.
inline constexpr COLORREF kColourButtonFace = 0xFFFFFFFFu;

// Resolves 0xFF000000 to ownerColour and then -1 to the button face colour.
COLORREF ResolveOwnerColour(COLORREF colour, COLORREF ownerColour) noexcept;
// The colour of one kind for a state: stateColours[state]; -2 takes
// stateColours[0], and when that is -2 too, builtInDefault; the result then
// goes through ResolveOwnerColour. A state outside 0..count-1 counts as 0.
COLORREF ResolveStateColour(const COLORREF* stateColours, int count, int state, COLORREF builtInDefault,
                            COLORREF ownerColour) noexcept;

// ---- Frame steps ----------------------------------------------------------

// Tooltip of a control: green text (0x008000), margins DisplayScale x 3 + 0.5.
void StyleControlTooltip(CWinControl& control);
// The hidden drawing painter: double-buffered, never shown, with the default
// FontText (rg_ui::kDefaultFontText).
void PrepareDrawingPainter(rg_painter& painter);
// Creates a child at designer coordinates (each x DisplayScale + 0.5,
// truncated) inside `parent`; false when the window could not be made.
bool CreateChildAtDesign(CWinControl& child, CWinControl& parent, int left, int top, int width, int height, int id);

// Nothing is painted before the control has a window, before it was first
// shown (ready), or while drawing is switched off.
bool CanPaintControl(const CWinControl& control, int ready, int drawingEnabled);

// Applies a control's FontText to its drawing painter (an empty text keeps the
// painter's font) and returns the line height: the height of LineHeightSample
// in that painter, measured through the cache under fontText.
int ApplyControlFont(rg_painter& drawingPainter, const CWString& fontText);

// ---- Keyboard focus mark ------------------------------------------------------

// Where a control shows that it has the keyboard focus: a dotted rectangle
// inside its edges, inset 3 pixels at scale 1 (clear of a one-pixel border)
// unless told otherwise. Right and bottom are exclusive, as Rectangle's.
struct FocusMarkRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};
FocusMarkRect FocusMarkPlace(int left, int top, int right, int bottom, double scale, int inset = 3) noexcept;
// The mark's colour where a control has no text colour of its own to use.
inline constexpr COLORREF kFocusMarkColour = 0x404040;
// Draws the mark around the area in `colour`; the pen is left solid.
void DrawFocusMark(CDrawSurface& surface, int left, int top, int right, int bottom, COLORREF colour,
                   double scale, int inset = 3);

// ---- Hover polling ----------------------------------------------------------

// Where the pointer was when polling started: client and screen position.
struct HoverAnchor {
    int MouseX = 0;
    int MouseY = 0;
    int CursorX = 0;
    int CursorY = 0;
};
inline constexpr int kHoverPollMilliseconds = 50;

// Remembers the client position and the cursor's screen position, both of the
// mouse message being handled, and starts the timer at 50 ms, unless it runs
// already. True when it was started.
bool StartHoverPolling(rg_timer& timer, HoverAnchor& anchor, int clientX, int clientY);
// The cursor, translated by the anchor into client coordinates, lies inside
// 0..width and 0..height (edges included).
bool IsCursorInsideClient(const HoverAnchor& anchor, int width, int height);

// ---- Binding a control's own callbacks ---------------------------------------

namespace frame_detail {
template <typename M> struct MemberTraits;
template <typename C, typename R, typename... A> struct MemberTraits<R (C::*)(A...)> { using Class = C; };
} // namespace frame_detail

// Binds an event of a child (or of the control itself) to a member function
// of the control that receives the event's arguments. The call goes through
// the control's receiver and returns 0, so the platform's own handling of the
// message goes on; the member's own result is ignored.
template <auto Method, typename Result, typename... Args>
void BindToMember(EventSlot<Result, Args...>& slot, const CRefHolder<CEventReceiver>& receiver,
                  std::intptr_t userWord = 0) {
    using Control = typename frame_detail::MemberTraits<decltype(Method)>::Class;
    slot.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, Args... args) -> Result {
            auto* control = static_cast<Control*>(owner);
            if (!control->IsBeingDestroyed()) {
                (control->*Method)(args...);
            }
            return Result();
        },
        receiver, userWord);
}

// The first steps of a control's destructor: marks it as being destroyed and
// detaches its receiver (waiting for calls in progress), so events fired
// while its children go reach nobody.
void BeginControlDestruction(CBaseObject& control, CEventReceiverHandle& receiver);
