#include "base/ui/SvgDocument.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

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

bool IsInternalTarget(QStringView target) {
    target = target.trimmed();
    return target.startsWith(QLatin1Char('#')) || target.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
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

// An <image> target the renderer decodes as a PNG, JPEG or GIF picture and
// nothing else: "data:" + one of those types + ";base64," + that picture's
// bytes. The renderer trims the target, takes every "data..." text as data and
// decodes from its last "base64,", so exactly that form is what is let by.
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
                return true;
            }
        }
        return false;
    }
    return false;
}

bool IsPictureElement(QStringView name) {
    return name == QLatin1String("image") || name == QLatin1String("feImage");
}

} // namespace

bool SvgDocument::HasOnlyInternalReferences(const void* data, std::size_t size) {
    QXmlStreamReader reader(QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Entities could smuggle a reference past the checks below.
            if (!reader.entityDeclarations().isEmpty()) {
                return false;
            }
            break;
        case QXmlStreamReader::StartElement:
            // <style> text, and @import in it, is checked as characters below.
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                if (attribute.name() == QLatin1String("href")) {
                    const bool allowed = IsPictureElement(reader.name()) ? IsEmbeddedPicture(attribute.value())
                                                                         : IsInternalTarget(attribute.value());
                    if (!allowed) {
                        return false;
                    }
                }
                if (!UrlsAreInternal(attribute.value())) {
                    return false;
                }
            }
            break;
        case QXmlStreamReader::Characters:
            if (!UrlsAreInternal(reader.text()) || reader.text().contains(QLatin1String("@import"), Qt::CaseInsensitive)) {
                return false;
            }
            break;
        default:
            break;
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
