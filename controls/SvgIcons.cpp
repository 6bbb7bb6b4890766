/*
 * Renders SVG icons to PNG or 24-bit BMP bytes and keeps each result in a process-wide cache. The
 * cache is one memory block of encoded records plus an index keyed by SVG hash, size, format and
 * background. On its first call RenderSvgIcon loads the cache file; after that it looks the key
 * up, and on a miss it renders, appends a record and indexes it. SaveIconCache writes the block
 * back only when its hash differs from the one last read or written. RenderSvgPicture and
 * RenderSvgPictureInHelper share the background and encoding steps but never touch the cache
 * state.
 */
#include "controls/SvgIcons.h"

#include "base/FileContent.h"
#include "base/KnownFolders.h"
#include "base/ui/Resources.h"
#include "base/ui/SvgDocument.h"
#include "base/ui/SvgHelper.h"
#include "controls/TextMeasure.h"
#include "controls/detail/IconCacheFile.h"
#include "core/FileHelpers.h"
#include "core/rg_QiaolunPeiZhiLei.h"

#include <vector>

namespace {

// The program-wide icon cache: the records in the order they were first
// rendered, an index of them, and the hash of the bytes as last read or written.
struct IconCacheState {
    // The records as icon_cache::EncodeRecord lays them out, one after another; the index offsets
    // point into these bytes.
    CMemBlock IconCache;
    // Set before the read is tried, so a missing or unreadable file is not read again on every
    // rendering.
    bool IconCacheLoaded = false;
    // Compared with the block's current hash in SaveIconCache to tell whether anything was added.
    std::int32_t IconCacheHash = 0;
    icon_cache::IconRecordIndex Index;
    // Counts cache misses only; hits return before it is incremented.
    int RenderCount = 0;
};

IconCacheState& State() {
    static IconCacheState state;
    return state;
}

CWString IconCachePath() {
    return GetProgramFolder() + u"/" + kIconCacheFileName;
}

std::int32_t HashOf(const CMemBlock& bytes) {
    return BlockHash(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()));
}

void LoadIconCache(IconCacheState& state) {
    state.IconCacheLoaded = true;
    CMemBlock bytes;
    // A failed read counts as an empty file.
    if (!ReadFileBytes(IconCachePath(), bytes).Ok()) {
        bytes.Clear();
    }
    // The hash is of the file as found, so a damaged file that had to be
    // dropped is replaced once something new was rendered.
    state.IconCacheHash = HashOf(bytes);
    // When the bytes do not index as valid records, the whole content is dropped and the cache
    // starts empty.
    if (state.Index.Build(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()))) {
        state.IconCache = std::move(bytes);
    } else {
        state.IconCache.Free();
    }
}

// lunasvg-style background 0xRRGGBBAA for a COLORREF; 0 stays transparent,
// except that a BMP (which has no alpha) is rendered over opaque white.
std::uint32_t RenderBackground(std::uint32_t background, int format) {
    if (background == 0) {
        return format == kIconFormatBmp24 ? 0xFFFFFFFFu : 0u;
    }
    // A COLORREF keeps red in the low byte and blue in the third byte. Those bytes are moved into
    // 0xRRGGBBAA with alpha 0xFF, and the top byte is ignored. Example: 0x00336699 (red 0x99,
    // green 0x66, blue 0x33) gives 0x996633FF.
    const std::uint32_t r = background & 0xFFu;
    const std::uint32_t g = (background >> 8) & 0xFFu;
    const std::uint32_t b = (background >> 16) & 0xFFu;
    return (r << 24) | (g << 16) | (b << 8) | 0xFFu;
}

std::vector<std::uint8_t> Encode(rg_ui::SvgBitmap& bitmap, int format) {
    // The bitmap is converted to RGBA in place before either encoder reads it.
    bitmap.ConvertToRgba(true);
    return format == kIconFormatBmp24 ? rg_ui::EncodeBmp24(bitmap) : rg_ui::EncodePng(bitmap);
}

} // namespace

std::vector<std::uint8_t> RenderSvgPicture(const CMemBlock& svgData, int width, int height, int format,
                                           std::uint32_t background) {
    // A size of zero or less, or empty data, gives no bytes without loading the SVG.
    if (width <= 0 || height <= 0 || svgData.IsEmpty()) {
        return {};
    }
    const auto document =
        rg_ui::SvgDocument::LoadFromData(svgData.GetData(), static_cast<std::size_t>(svgData.GetSize()));
    // Data that does not load as an SVG gives empty bytes, and so does a null bitmap.
    if (!document) {
        return {};
    }
    rg_ui::SvgBitmap bitmap = document->RenderToBitmap(width, height, RenderBackground(background, format));
    if (bitmap.IsNull()) {
        return {};
    }
    return Encode(bitmap, format);
}

std::vector<std::uint8_t> RenderSvgPictureInHelper(const CMemBlock& svgData, int width, int height, int format,
                                                   std::uint32_t background, ChildStopper* stopper,
                                                   std::string& failure) {
    rg_ui::HelperDrawing drawing =
        rg_ui::DrawSvgInHelper(svgData.GetData(), static_cast<std::size_t>(svgData.GetSize()), width, height,
                               RenderBackground(background, format), stopper);
    // failure is overwritten on every call, so an earlier message never survives. Pixels are
    // encoded only when the helper reported no failure.
    failure = drawing.Failure;
    return failure.empty() ? Encode(drawing.Pixels, format) : std::vector<std::uint8_t>{};
}

void RenderSvgIcon(CMemBlock& out, int resourceId, CMemBlock& svgData, int width, int height, int format, int noScale,
                   std::uint32_t background) {
    IconCacheState& state = State();
    if (!state.IconCacheLoaded) {
        LoadIconCache(state);
    }
    // Only an empty svgData is filled, and the caller's block keeps the resource bytes afterwards.
    if (svgData.IsEmpty()) {
        const auto resource = rg_ui::FindResource(rg_ui::ResourceKind::RcData, resourceId);
        svgData.Assign(resource.data(), static_cast<int>(resource.size()));
    }
    // Any format other than BMP becomes PNG, so keys hold only these two formats.
    if (format != kIconFormatBmp24) {
        format = kIconFormatPng;
    }
    // Scaling truncates: 16 at factor 1.25 gives 20, and at 1.5 gives 24. The key holds the scaled
    // size, so the same icon at another DPI factor gets its own record.
    if (noScale == 0) {
        const double factor = GetDpiFactor();
        width = static_cast<int>(width * factor);
        height = static_cast<int>(height * factor);
    }
    // The key uses the hash of the SVG bytes, not the resource id, so identical SVG reached
    // through a resource or passed as data shares one record.
    const icon_cache::IconKey key{HashOf(svgData), width, height, format, background};

    out.Clear();
    if (const icon_cache::IconRecordPlace* place = state.Index.Find(key)) {
        // A hit copies the picture bytes out of the block; a record with DataLength 0, from a
        // failed rendering, gives an empty out.
        out.Assign(state.IconCache.GetData() + place->DataOffset, static_cast<int>(place->DataLength));
        return;
    }
    ++state.RenderCount;
    const std::vector<std::uint8_t> picture = RenderSvgPicture(svgData, width, height, format, background);
    // A failed rendering is kept too (with no bytes), so it is not tried again.
    const std::vector<std::uint8_t> record = icon_cache::EncodeRecord(key, picture.data(), picture.size());
    // The new record starts at the block's size before the append. The index entry is added only
    // when Append succeeded, so a failed append leaves no entry.
    const auto recordOffset = static_cast<std::size_t>(state.IconCache.GetSize());
    if (state.IconCache.Append(record.data(), static_cast<int>(record.size()))) {
        state.Index.Add(key, recordOffset, picture.size());
    }
    // The picture is returned to the caller even when it could not be cached.
    out.Assign(picture.data(), static_cast<int>(picture.size()));
}

void RenderIconResource(CMemBlock& out, int resourceId, int width, int height, int noScale) {
    CMemBlock svgData;
    // svgData is a fresh empty block, so the resource is always loaded; background 0 gives a
    // transparent PNG.
    RenderSvgIcon(out, resourceId, svgData, width, height, kIconFormatPng, noScale, 0);
}

rg_WeiTuDuiXiangLei PictureFromBytes(const CMemBlock& bytes) {
    // Empty bytes give an empty picture without any decoding.
    if (bytes.IsEmpty()) {
        return {};
    }
    return rg_WeiTuDuiXiangLei::FromBytes(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()));
}

bool SaveIconCache() {
    IconCacheState& state = State();
    // The hash covers the whole block and is computed again on each call.
    const std::int32_t hash = HashOf(state.IconCache);
    if (hash == state.IconCacheHash) {
        return true;
    }
    state.IconCacheHash = hash;
    // An empty cache writes nothing, so a file dropped as unreadable stays on disk until something
    // new is rendered and saved.
    if (state.IconCache.IsEmpty()) {
        return true;
    }
    return WriteBytesToFile(IconCachePath(), state.IconCache); // replaces the file atomically
}

void ResetIconCacheForTests() {
    // Assigning a fresh state also clears IconCacheLoaded, so the next RenderSvgIcon reads the
    // file again.
    State() = IconCacheState();
}

int IconRenderCountForTests() {
    return State().RenderCount;
}
