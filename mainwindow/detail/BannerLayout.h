#pragma once
// The brand banner's arithmetic and text rules, apart from its windows: the
// picture row for a display scale, where the tool slots go, one step of the
// sliding logo, what the fetched news text does to the tooltips and how a
// fetched icon is handed to the drawing helper.

#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class ChildStopper;

namespace banner_detail {

inline constexpr int kToolCount = 5;

// One picture of a row: resource number and size in pixels.
struct BannerPicture {
    int Id;
    int Width;
    int Height;
};
// The banner's four pictures at one display scale.
struct BannerPictureRow {
    BannerPicture Logo;
    BannerPicture Help;
    BannerPicture Home;
    BannerPicture Messenger;
};
// 0 (up to 1) .. 4 (above 1.75); each bound belongs to the lower row.
int PictureRowForScale(double scale) noexcept;
const BannerPictureRow& PictureRow(int row) noexcept;

// Left edges of the tool slots, index by slot; -1 for a slot that is not
// shown. Slot 0 stands at the right edge, each further shown slot left of
// the previous one; a slot that is not shown takes no room.
struct ToolSlotPlaces {
    std::array<int, kToolCount> Left{};
    std::array<int, kToolCount> Width{};
    int Leftmost = -1; // the slot placed last, -1 when none
};
ToolSlotPlaces PlaceToolSlots(int clientWidth, double scale, const std::int32_t (&widths)[kToolCount],
                              const std::int32_t (&shown)[kToolCount]);

// One marquee step of a logo `width` wide whose left edge is `left`: one
// pixel in the present direction, then the direction turns once the step
// passed a turning point. Returns the new left edge.
int MarqueeStep(int left, int width, int leftTurn, int rightTurn, bool& rightwards) noexcept;

// The tooltips after a news text. "**" + rest: both become rest; "*" + rest:
// the button's becomes its tooltip + rest and the link's the same; any other
// text (shorter than two characters, or not led by "*") changes nothing. A
// tooltip is shown as ShownNewsTooltip makes it, built once here.
struct NewsTooltips {
    bool Changed = false;
    CWString Button;
    CWString Link;
};
NewsTooltips ApplyNewsText(const CWString& newsText, const CWString& buttonTooltip);
// A fetched text as a tooltip: a tooltip is laid out at every hover, so a
// long text costs the window seconds and memory each time. The text as it is
// shown (ShownText: hidden characters spelt out), with combining marks past
// kNewsTooltipMaxMarks in a row on one character spelt out as well (a tower
// of them would cover the window), is then cut to at most
// kNewsTooltipMaxLines lines and kNewsTooltipMaxChars characters; a text cut
// short ends in "…".
inline constexpr int kNewsTooltipMaxLines = 8;
inline constexpr int kNewsTooltipMaxChars = 400;
inline constexpr int kNewsTooltipMaxMarks = 4;
CWString ShownNewsTooltip(const CWString& text);

// The most bytes a fetched reply may hold.
inline constexpr std::size_t kNewsReplyCap = 256 * 1024;
// What the program itself decides of a fetched icon: its byte count only
// (empty, or over the cap); empty when the helper may have it. Every other
// judgement is the drawing helper's, in its own process
// (rg_ui::FetchedIconRefusal).
std::string NewsIconCountRefusal(const CMemBlock& reply);

// A fetched news icon checked and drawn at width x height pixels in a picture
// format of controls/SvgIcons: the picture, and a source that draws it again
// without the fetched document (the drawn picture embedded in an SVG). Only
// the byte count is looked at here; the drawing helper program checks and
// draws the icon under its hard limits, which `stopper` (may be null) cuts
// short, and gives back exactly the pixels asked for. An icon not taken has
// Refusal set and no picture. Any thread but the window's: it touches no
// window and waits for the helper.
struct NewsIconDrawing {
    std::string Refusal;
    rg_WeiTuDuiXiangLei Picture;
    CMemBlock Source;
};
NewsIconDrawing DrawNewsIcon(const CMemBlock& reply, int width, int height, int format, std::uint32_t background,
                             ChildStopper* stopper = nullptr);
// Test seam: runs on the thread that checks and draws an icon, before it does.
void SetNewsIconDrawObserverForTests(std::function<void()> observer);

// The news host from its setting: trimmed, without trailing "/"; empty
// (fetch nothing) unless it is an https address with a host.
CWString NewsHostFromSetting(const CWString& setting);

} // namespace banner_detail
