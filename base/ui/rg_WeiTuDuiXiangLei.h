#pragma once
// A bitmap picture. Copies share one pixel store by reference count; a
// pixel write gives the writer a store of its own first (copy on write), so
// a picture handed to a control never changes under it.

#include "base/CRefObject.h"
#include "base/ui/Colour.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rg_ui::detail {
class BitmapStore;
struct BitmapAccess;
} // namespace rg_ui::detail

class rg_WeiTuDuiXiangLei {
public:
    rg_WeiTuDuiXiangLei() noexcept;
    rg_WeiTuDuiXiangLei(const rg_WeiTuDuiXiangLei& other) noexcept;
    rg_WeiTuDuiXiangLei(rg_WeiTuDuiXiangLei&& other) noexcept;
    rg_WeiTuDuiXiangLei& operator=(const rg_WeiTuDuiXiangLei& other) noexcept;
    rg_WeiTuDuiXiangLei& operator=(rg_WeiTuDuiXiangLei&& other) noexcept;
    ~rg_WeiTuDuiXiangLei();

    // Decodes PNG, BMP (or any format the platform reads); empty on failure.
    static rg_WeiTuDuiXiangLei FromBytes(const void* data, std::size_t size);
    static rg_WeiTuDuiXiangLei FromBytes(const std::vector<std::uint8_t>& bytes) {
        return FromBytes(bytes.data(), bytes.size());
    }
    // The bitmap resource `id`, or else the RCDATA resource `id` decoded.
    static rg_WeiTuDuiXiangLei FromResource(int id);
    // A picture of the given size filled with one pixel value (0xAARRGGBB).
    static rg_WeiTuDuiXiangLei Create(int width, int height, ArgbPixel fill = 0xFF000000, bool alpha = false);

    bool IsEmpty() const noexcept;
    int GetWidth() const noexcept;
    int GetHeight() const noexcept;
    // A 32-bit picture with an alpha channel: drawing blends it by its alpha.
    bool HasAlpha() const noexcept;

    // Pixel as 0xAARRGGBB (not premultiplied); 0 outside the picture.
    ArgbPixel GetPixel(int x, int y) const noexcept;
    COLORREF GetPixelColour(int x, int y) const noexcept { return ColourFromArgb(GetPixel(x, y)); }
    void SetPixel(int x, int y, ArgbPixel pixel);

    // A copy with a pixel store of its own.
    rg_WeiTuDuiXiangLei Clone() const;
    // Both handles share one pixel store.
    bool SharesStoreWith(const rg_WeiTuDuiXiangLei& other) const noexcept {
        return m_store.Get() == other.m_store.Get();
    }
    void Reset() noexcept;

    // Encoded PNG bytes; empty for an empty picture.
    std::vector<std::uint8_t> ToPng() const;

private:
    friend struct rg_ui::detail::BitmapAccess;
    CRefHolder<rg_ui::detail::BitmapStore> m_store;
};
