#pragma once
// SVG rendering with the operations the icon code was written against:
// load a document from data, render it at W x H over a background colour
// into a 32-bit pixel buffer, reorder the channels (optionally taking the
// alpha back out of the colours) and read pixels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rg_ui {

// Pixels of a rendering: 4 bytes per pixel, rows of Stride() bytes. A fresh
// rendering holds premultiplied B, G, R, A bytes (byte 0 blue).
class SvgBitmap {
public:
    SvgBitmap() = default;
    SvgBitmap(int width, int height);

    bool IsNull() const noexcept { return m_width <= 0 || m_height <= 0; }
    int Width() const noexcept { return m_width; }
    int Height() const noexcept { return m_height; }
    int Stride() const noexcept { return m_width * 4; }
    std::uint8_t* Data() noexcept { return m_pixels.data(); }
    const std::uint8_t* Data() const noexcept { return m_pixels.data(); }

    // Moves the channels so that red lands at byte ri, green at gi, blue at
    // bi and alpha at ai of each pixel; with unpremultiply the colours are
    // divided by their alpha first.
    void Convert(int ri, int gi, int bi, int ai, bool unpremultiply);
    void ConvertToRgba(bool unpremultiply = true) { Convert(0, 1, 2, 3, unpremultiply); }

    // The pixel as 0xAARRGGBB in the present channel order and
    // premultiplication; 0 outside the bitmap.
    std::uint32_t GetPixel(int x, int y) const noexcept;
    bool IsPremultiplied() const noexcept { return m_premultiplied; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_r = 2, m_g = 1, m_b = 0, m_a = 3; // byte index of each channel
    bool m_premultiplied = true;
    std::vector<std::uint8_t> m_pixels;
};

class SvgDocument {
public:
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // Null when the data is not an SVG document that loads.
    static std::unique_ptr<SvgDocument> LoadFromData(const void* data, std::size_t size);
    // What the icon check found: taken, or the first reason it was refused,
    // and the work it counted as far as it read.
    struct IconVerdict {
        bool Taken = false;
        std::string Reason;
        int Elements = 0;
        int Depth = 0;
        int StyleRules = 0;
        std::int64_t StyleWork = 0;
        std::int64_t PicturePixels = 0;
        std::int64_t DrawWork = 0; // at most kMaxIconDrawWork + 1
    };
    // Whether the data is an icon made only of what a small static icon
    // needs: SVG elements, attributes and token kinds from a fixed list, and
    // references that stay inside ("#id"). Anything else refuses the whole
    // document, because the renderer acts on much of it at load: processing
    // instructions and style sheets open their addresses, an <image> reads
    // "#id" as a file name and renders an embedded SVG with its own
    // references. An <image> takes only a PNG, JPEG or GIF data address whose
    // bytes are that picture, and each picture is judged by what its decoder
    // allocates for every frame. The work of loading and drawing is bounded
    // too: elements, nesting, style rules, and the drawing work counted with
    // every <use> and reference expanded. Data that does not parse as XML:
    // refused. Nothing is decoded or drawn, and it costs in proportion to the
    // bytes (an id longer than kMaxIconIdChars refuses the icon). It still
    // reads every byte of data from outside: the drawing helper runs it, under
    // its limits (SvgHelper.h), never the program itself.
    static IconVerdict CheckIcon(const void* data, std::size_t size);
    static bool IsKnownSafeIcon(const void* data, std::size_t size) { return CheckIcon(data, size).Taken; }
    // An icon is shown at 55 x 55 up to a display scale of 4: a larger
    // embedded picture costs memory and time and shows nothing more.
    static constexpr int kMaxEmbeddedPictureSide = 256;
    // All embedded pictures together, in pixels as decoded (4 bytes each).
    static constexpr std::int64_t kMaxEmbeddedPicturePixels = 16 * 256 * 256;
    // The style matcher tries every rule at every element against its
    // ancestors, and the renderer draws nested groups by recursion.
    static constexpr int kMaxIconElements = 4000;
    static constexpr int kMaxIconDepth = 32;
    static constexpr int kMaxIconStyleRules = 64;
    static constexpr int kMaxIconSelectorChars = 4096;
    // An id names an element; references are recorded by it, so its length
    // bounds what each reference costs the check.
    static constexpr int kMaxIconIdChars = 256;
    // Style matching work: each rule at each element and each of its
    // ancestors, each selector part and declaration at each element.
    static constexpr std::int64_t kMaxIconStyleWork = 128 * 1024;
    // Drawing work: one per element drawn, plus the characters of its path
    // data and points, four per character of text and a 64th of its
    // picture's pixels, counted once for every time it is drawn. At the limit
    // the costliest shapes found (wide round-joined strokes, text) take about
    // 1 s of CPU at 220 x 220 in a sanitizer build, several times less in a
    // release one.
    static constexpr std::int64_t kMaxIconDrawWork = 64 * 1024;

    // The document's own size in pixels.
    double Width() const;
    double Height() const;

    // Renders the whole document stretched to exactly width x height over
    // the background colour 0xRRGGBBAA (0: transparent; 0xFFFFFFFF: opaque white).
    SvgBitmap RenderToBitmap(int width, int height, std::uint32_t backgroundRgba = 0) const;

private:
    struct Impl;
    explicit SvgDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Encodes pixels held in R, G, B, A byte order.
std::vector<std::uint8_t> EncodePng(const SvgBitmap& rgba);
// A 24-bit BMP file image (54-byte header); the alpha bytes are dropped.
std::vector<std::uint8_t> EncodeBmp24(const SvgBitmap& rgba);

} // namespace rg_ui
