#pragma once
// SVG data drawn in a helper program of our own rather than in the program:
// drawing costs the area it covers, which no count made in advance sees, so
// data from outside is drawn in a process the kernel stops past a CPU and an
// address-space budget and that is killed past a wall clock. Both halves of
// the exchange live here: the bytes go in on its standard input, the
// pixels come out on its standard output.

#include "base/LimitedChild.h"
#include "base/ui/SvgDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rg_ui {

// The helper's file name, beside the program's executable.
inline constexpr const char* kSvgHelperProgram = "yimingfang-icon";
// The largest side it draws, and the most bytes it reads.
inline constexpr int kSvgHelperMaxSide = 1024;
inline constexpr std::size_t kSvgHelperMaxInput = std::size_t{1} << 20;
// The helper's exit code when the kernel could not confine it: it drew nothing.
inline constexpr int kSvgHelperUnconfined = 6;
// Its exit code when the data is not an icon it draws (FetchedIconRefusal);
// it writes why on its standard output, in at most kSvgHelperMaxReason bytes.
inline constexpr int kSvgHelperRefused = 7;
inline constexpr std::size_t kSvgHelperMaxReason = 200;

// Why the helper draws nothing of these bytes; empty when it draws them. A
// fetched icon is taken only when it holds "</svg>" (ASCII case ignored) and
// SvgDocument::CheckIcon takes it. The helper decides this itself, under its
// limits: the program hands it the bytes unread.
std::string FetchedIconRefusal(const void* data, std::size_t size);
// The data read as UTF-8 holds "</svg>", ASCII case ignored.
bool HoldsClosingSvgTag(const void* data, std::size_t size);

// What the helper drew: exactly width x height pixels as RenderToBitmap
// gives them, or why there are none. Nothing else of its output is taken:
// a reason is printable ASCII, cut at kSvgHelperMaxReason.
struct HelperDrawing {
    SvgBitmap Pixels;
    std::string Failure;
};
// Draws the data as SvgDocument::RenderToBitmap would, in the helper, under
// ChildLimits' defaults, when FetchedIconRefusal takes it; here the data is
// only counted, never read. `stopper` (may be null) kills it from another thread.
// Any thread but the one the application runs on is best: it waits up to the
// wall clock.
HelperDrawing DrawSvgInHelper(const void* data, std::size_t size, int width, int height,
                              std::uint32_t backgroundRgba, ChildStopper* stopper);

// Test seam: the helper's wall clock in milliseconds (0: ChildLimits' own),
// for tests on a machine too loaded to start it within its real one.
void SetSvgHelperWallClockForTests(int milliseconds);

// The helper's main: arguments width, height and background (0xRRGGBBAA in
// hexadecimal), the data on standard input, the pixels on standard output.
// It confines itself to reading (base/Confinement.h) before it reads a byte,
// then checks the data (FetchedIconRefusal) before it loads it.
int RunSvgHelper(int argc, char** argv);

} // namespace rg_ui
