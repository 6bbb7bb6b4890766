#include "base/ui/SvgDocument.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace rg_ui {

SvgBitmap::SvgBitmap(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0) {}

void SvgBitmap::Convert(int ri, int gi, int bi, int ai, bool unpremultiply) {
    const int order[4] = {ri, gi, bi, ai};
    for (int index : order) {
        if (index < 0 || index > 3) {
            return;
        }
    }
    const bool divide = unpremultiply && m_premultiplied;
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    for (size_t i = 0; i < count; ++i) {
        std::uint8_t* px = &m_pixels[i * 4];
        std::uint32_t r = px[m_r], g = px[m_g], b = px[m_b];
        const std::uint32_t a = px[m_a];
        if (divide) {
            if (a == 0) {
                r = g = b = 0;
            } else if (a != 255) {
                r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
            }
        }
        px[ri] = static_cast<std::uint8_t>(r);
        px[gi] = static_cast<std::uint8_t>(g);
        px[bi] = static_cast<std::uint8_t>(b);
        px[ai] = static_cast<std::uint8_t>(a);
    }
    m_r = ri;
    m_g = gi;
    m_b = bi;
    m_a = ai;
    if (divide) {
        m_premultiplied = false;
    }
}

std::uint32_t SvgBitmap::GetPixel(int x, int y) const noexcept {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    const std::uint8_t* px = &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + x) * 4];
    return (std::uint32_t(px[m_a]) << 24) | (std::uint32_t(px[m_r]) << 16) | (std::uint32_t(px[m_g]) << 8) |
           std::uint32_t(px[m_b]);
}

struct SvgDocument::Impl {
    QSvgRenderer renderer;
};

SvgDocument::SvgDocument(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
SvgDocument::~SvgDocument() = default;

std::unique_ptr<SvgDocument> SvgDocument::LoadFromData(const void* data, std::size_t size) {
    if (!data || size == 0) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    if (!impl->renderer.load(QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size))) ||
        !impl->renderer.isValid()) {
        return nullptr;
    }
    return std::unique_ptr<SvgDocument>(new SvgDocument(std::move(impl)));
}

namespace {

const QLatin1String kSvgNamespace("http://www.w3.org/2000/svg");
const QLatin1String kXlinkNamespace("http://www.w3.org/1999/xlink");
const QLatin1String kXmlNamespace("http://www.w3.org/XML/1998/namespace");

// The elements a small static icon is drawn with. Anything else (scripts,
// links, foreign objects, filters, fonts, animation) refuses the document.
constexpr std::string_view kIconElements[] = {
    "svg",    "g",        "defs",           "title",          "desc", "symbol",   "use",
    "path",   "rect",     "circle",         "ellipse",        "line", "polyline", "polygon",
    "text",   "tspan",    "linearGradient", "radialGradient", "stop", "clipPath", "mask",
    "image",  "style",
};

// The attributes those elements take in an icon: geometry, paint and text
// presentation. Namespaced ones are checked apart (xlink:href, xml:space).
constexpr std::string_view kIconAttributes[] = {
    "id", "class", "style", "transform", "version", "baseProfile", "viewBox", "preserveAspectRatio", "width",
    "height", "x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "rx", "ry", "fx", "fy", "d", "points",
    "pathLength", "offset", "gradientUnits", "gradientTransform", "spreadMethod", "clipPathUnits", "maskUnits",
    "maskContentUnits", "href", "type", "dx", "dy", "rotate", "text-anchor", "font-family", "font-size",
    "font-style", "font-weight", "font-variant", "fill", "fill-opacity", "fill-rule", "stroke", "stroke-width",
    "stroke-opacity", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-dasharray",
    "stroke-dashoffset", "opacity", "stop-color", "stop-opacity", "color", "display", "visibility", "clip-path",
    "clip-rule", "mask", "vector-effect", "shape-rendering", "text-rendering", "image-rendering", "overflow",
};

bool IsListed(QStringView name, std::span<const std::string_view> list) {
    return std::any_of(list.begin(), list.end(), [&](std::string_view known) {
        return name == QLatin1String(known.data(), static_cast<qsizetype>(known.size()));
    });
}

// A reference to an element of the document itself.
bool IsInternalTarget(QStringView target) {
    return target.trimmed().startsWith(QLatin1Char('#'));
}

// Every url(...) in a style text or a presentation attribute points inside.
bool UrlsAreInternal(QStringView text) {
    for (qsizetype at = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("url("), at + 4, Qt::CaseInsensitive)) {
        QStringView target = text.mid(at + 4).trimmed();
        if (target.startsWith(QLatin1Char('"')) || target.startsWith(QLatin1Char('\''))) {
            target = target.mid(1);
        }
        if (!IsInternalTarget(target)) {
            return false;
        }
    }
    return true;
}

// A style sheet or style attribute with plain declarations only: no at-rule
// (@import, @font-face) and no escape, which could spell "url" or "@" in a
// way the checks here do not read.
bool IsPlainStyle(QStringView text) {
    return !text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char('\\')) && UrlsAreInternal(text);
}

// The picture formats an <image> may embed, with the bytes each starts with.
struct EmbeddedPictureFormat {
    QLatin1String MediaType;
    QByteArrayView Signatures[2];
};

const EmbeddedPictureFormat kEmbeddedPictureFormats[] = {
    {QLatin1String("image/png"), {QByteArrayView("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}}},
    {QLatin1String("image/jpeg"), {QByteArrayView("\xFF\xD8\xFF", 3), {}}},
    {QLatin1String("image/gif"), {QByteArrayView("GIF87a", 6), QByteArrayView("GIF89a", 6)}},
};

// What makes the picture reader take bytes for an SVG document, whatever
// they start with; it looks at the first bytes only.
bool LooksLikeMarkup(QByteArrayView bytes) {
    const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 256));
    for (const char* mark : {"<?xml", "<svg", "<!--", "<!DOCTYPE", "<!doctype", "<SVG"}) {
        if (head.contains(QByteArrayView(mark))) {
            return true;
        }
    }
    return false;
}

// The size a picture's header states, which is what the decoder allocates.
// The GIF reader states none without decoding: its logical screen is read
// here. Invalid when the header does not say.
QSize StatedPictureSize(const QByteArray& bytes) {
    if (bytes.startsWith("GIF")) {
        if (bytes.size() < 10) {
            return {};
        }
        const auto byteAt = [&](int i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
        return {byteAt(6) | (byteAt(7) << 8), byteAt(8) | (byteAt(9) << 8)};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// An <image> target the renderer decodes as a PNG, JPEG or GIF picture and
// nothing else: "data:" + one of those types + ";base64," + that picture's
// bytes, no larger than an icon can show. The renderer trims the target,
// takes every "data..." text as data and decodes from its last "base64,", so
// exactly that form is what is let by.
bool IsEmbeddedPicture(QStringView target) {
    target = target.trimmed();
    const QLatin1String scheme("data:");
    const QLatin1String encoding(";base64,");
    if (!target.startsWith(scheme)) {
        return false;
    }
    const qsizetype encodingAt = target.indexOf(encoding);
    if (encodingAt < 0 || target.indexOf(QLatin1String("base64,"), encodingAt + encoding.size()) >= 0) {
        return false;
    }
    const QStringView mediaType = target.mid(scheme.size(), encodingAt - scheme.size());
    // Decoded the renderer's way, so these are the very bytes it will read.
    const QByteArray decoded = QByteArray::fromBase64(target.mid(encodingAt + encoding.size()).toLatin1());
    if (decoded.isEmpty() || LooksLikeMarkup(decoded)) {
        return false;
    }
    for (const EmbeddedPictureFormat& format : kEmbeddedPictureFormats) {
        if (mediaType.compare(format.MediaType, Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const QByteArrayView signature : format.Signatures) {
            if (!signature.isEmpty() && decoded.startsWith(signature)) {
                const QSize size = StatedPictureSize(decoded);
                return size.isValid() && size.width() <= SvgDocument::kMaxEmbeddedPictureSide &&
                       size.height() <= SvgDocument::kMaxEmbeddedPictureSide;
            }
        }
        return false;
    }
    return false;
}

bool IsIconAttribute(QStringView element, const QXmlStreamAttribute& attribute) {
    const QStringView name = attribute.name();
    const QStringView space = attribute.namespaceUri();
    if (space == kXmlNamespace) {
        return name == QLatin1String("space");
    }
    if (space == kXlinkNamespace) {
        if (name != QLatin1String("href")) {
            return false;
        }
    } else if (!space.isEmpty() || !IsListed(name, kIconAttributes)) {
        return false;
    }
    const QStringView value = attribute.value();
    if (name == QLatin1String("href")) {
        return element == QLatin1String("image") ? IsEmbeddedPicture(value) : IsInternalTarget(value);
    }
    return name == QLatin1String("style") ? IsPlainStyle(value) : UrlsAreInternal(value);
}

} // namespace

bool SvgDocument::IsKnownSafeIcon(const void* data, std::size_t size) {
    QXmlStreamReader reader(QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    // Inside <style> the characters are a style sheet; elsewhere plain text.
    int styleDepth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Comment:
            break;
        case QXmlStreamReader::StartElement: {
            const QStringView element = reader.name();
            if (reader.namespaceUri() != kSvgNamespace || !IsListed(element, kIconElements) || styleDepth > 0) {
                return false;
            }
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                if (!IsIconAttribute(element, attribute)) {
                    return false;
                }
            }
            if (element == QLatin1String("style")) {
                ++styleDepth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (reader.name() == QLatin1String("style")) {
                --styleDepth;
            }
            break;
        case QXmlStreamReader::Characters:
            if (styleDepth > 0 && !IsPlainStyle(reader.text())) {
                return false;
            }
            break;
        default:
            // Document types, processing instructions (xml-stylesheet opens
            // its address at load), entity references and anything unknown.
            return false;
        }
    }
    return !reader.hasError();
}

double SvgDocument::Width() const {
    return m_impl->renderer.viewBoxF().width();
}
double SvgDocument::Height() const {
    return m_impl->renderer.viewBoxF().height();
}

SvgBitmap SvgDocument::RenderToBitmap(int width, int height, std::uint32_t backgroundRgba) const {
    if (width <= 0 || height <= 0) {
        return {};
    }
    SvgBitmap bitmap(width, height);
    // Draw straight into the bitmap's bytes: ARGB32 premultiplied is B, G, R, A in memory.
    QImage image(bitmap.Data(), width, height, bitmap.Stride(), QImage::Format_ARGB32_Premultiplied);
    const QColor background = QColor::fromRgba(
        qRgba(static_cast<int>(backgroundRgba >> 24), static_cast<int>((backgroundRgba >> 16) & 0xFF),
              static_cast<int>((backgroundRgba >> 8) & 0xFF), static_cast<int>(backgroundRgba & 0xFF)));
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_impl->renderer.render(&painter, QRectF(0, 0, width, height));
    painter.end();
    return bitmap;
}

} // namespace rg_ui
