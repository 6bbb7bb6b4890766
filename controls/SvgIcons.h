#pragma once
// The program's SVG icons as pictures of a given size. Every rendering is
// kept in one program-wide cache, which persists between runs in the icon
// cache file "qiaolun.svgs" of the program folder: read on the first
// rendering, written by SaveIconCache when it changed. User-interface thread
// only.

#include "base/CMemBlock.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include <cstdint>
#include <string>
#include <vector>

class ChildStopper;

// Picture encodings of a rendering.
inline constexpr int kIconFormatPng = 0;
inline constexpr int kIconFormatBmp24 = 1;

// The name of the icon cache file in the program folder.
inline constexpr const char16_t* kIconCacheFileName = u"qiaolun.svgs";

// Renders SVG data to encoded picture bytes in `out` (empty when the SVG does
// not render). When svgData is empty, the icon resource resourceId is loaded
// into it first. Unless noScale, width and height are multiplied by
// DpiFactor. background: 0 transparent (a BMP then gets white), otherwise an
// opaque COLORREF.
void RenderSvgIcon(CMemBlock& out, int resourceId, CMemBlock& svgData, int width, int height, int format, int noScale,
                   std::uint32_t background);
// The rendering of RenderSvgIcon (width and height as given) without the
// cache: any thread may call it.
std::vector<std::uint8_t> RenderSvgPicture(const CMemBlock& svgData, int width, int height, int format,
                                           std::uint32_t background);
// RenderSvgPicture drawn by the drawing helper program under its hard limits
// (base/ui/SvgHelper.h), for data from outside: empty, with `failure` saying
// why, when it was not drawn. `stopper` (may be null) kills the helper from
// another thread. Any thread; it waits for the helper.
std::vector<std::uint8_t> RenderSvgPictureInHelper(const CMemBlock& svgData, int width, int height, int format,
                                                   std::uint32_t background, ChildStopper* stopper,
                                                   std::string& failure);
// RenderSvgIcon of the icon resource as PNG over a transparent background.
void RenderIconResource(CMemBlock& out, int resourceId, int width, int height, int noScale);
// A bitmap picture from encoded picture bytes; empty when they do not decode.
rg_WeiTuDuiXiangLei PictureFromBytes(const CMemBlock& bytes);

// Writes the icon cache file when the cache changed since it was read or last
// written (atomically: a crash never leaves half a file). The main window
// calls it when it closes. False when the write failed; the content counts as
// saved all the same, so it is not tried again in this run.
bool SaveIconCache();

// Test seams: forget the cache so the next rendering reads the file again,
// and count the renderings done through the SVG renderer.
void ResetIconCacheForTests();
int IconRenderCountForTests();
