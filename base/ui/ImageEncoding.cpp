// PNG and BMP bytes of rendered icons, through stb_image_write.
#include "base/ui/SvgDocument.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow=local"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace rg_ui {
namespace {

// stb's write callback, which may be called several times for one image; each call appends the
// next chunk to the vector passed as context.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

// An empty result means a null bitmap or an encoder failure, because partly written bytes are
// cleared. Rows are read with the bitmap's own stride.
std::vector<std::uint8_t> EncodePng(const SvgBitmap& rgba) {
    std::vector<std::uint8_t> out;
    if (!rgba.IsNull() &&
        !stbi_write_png_to_func(Append, &out, rgba.Width(), rgba.Height(), 4, rgba.Data(), rgba.Stride())) {
        out.clear();
    }
    return out;
}

// 24-bit BMP has no alpha, so the fourth byte of each pixel is dropped.
std::vector<std::uint8_t> EncodeBmp24(const SvgBitmap& rgba) {
    std::vector<std::uint8_t> out;
    if (rgba.IsNull()) {
        return out;
    }
    std::vector<std::uint8_t> rgb(static_cast<size_t>(rgba.Width()) * static_cast<size_t>(rgba.Height()) * 3);
    const std::uint8_t* src = rgba.Data();
    // Walks the source as tightly packed 4-byte pixels, so pixel i starts at byte i*4; a 2x2
    // bitmap is read from its first 16 bytes.
    for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        rgb[i * 3] = src[i * 4];
        rgb[i * 3 + 1] = src[i * 4 + 1];
        rgb[i * 3 + 2] = src[i * 4 + 2];
    }
    if (!stbi_write_bmp_to_func(Append, &out, rgba.Width(), rgba.Height(), 3, rgb.data())) {
        out.clear();
    }
    return out;
}

} // namespace rg_ui
