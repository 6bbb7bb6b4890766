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
#include <map>
#include <optional>
#include <span>
#include <string>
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

// The text from its first non-blank character. Only the front: trimming
// the end of the rest of an attribute at each of its references would cost
// the attribute's length each time.
QStringView FromFirstNonBlank(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace()) {
        ++at;
    }
    return text.mid(at);
}

// A reference to an element of the document itself.
bool IsInternalTarget(QStringView target) {
    return FromFirstNonBlank(target).startsWith(QLatin1Char('#'));
}

// Where the target of the "url(" at `at` starts: past blanks, an opening
// quote and blanks again.
qsizetype UrlTargetAt(QStringView text, qsizetype at) {
    qsizetype i = at + 4;
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    if (i < text.size() && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
        ++i;
    }
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    return i;
}

// Every url(...) in a style text or a presentation attribute points inside.
bool UrlsAreInternal(QStringView text) {
    for (qsizetype at = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("url("), at + 4, Qt::CaseInsensitive)) {
        const qsizetype target = UrlTargetAt(text, at);
        if (target >= text.size() || text[target] != QLatin1Char('#')) {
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

// The size a decoder allocates for a picture, read from the bytes it sizes
// itself from; nullopt when the picture states a size of 0 or no size.
using PictureSize = std::optional<QSize>;

int LittleEndian16(QByteArrayView b, qsizetype at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
int BigEndian16(QByteArrayView b, qsizetype at) {
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

// libpng allocates the IHDR size, which must not be 0.
PictureSize PngAllocation(QByteArrayView b) {
    if (b.size() < 24 || b[16] != 0 || b[17] != 0 || b[20] != 0 || b[21] != 0) {
        return std::nullopt;
    }
    const QSize size(BigEndian16(b, 18), BigEndian16(b, 22));
    return size.isEmpty() ? std::nullopt : PictureSize(size);
}

// libjpeg allocates the frame header's size; a height of 0 is defined later
// by a marker it does not read. Every frame header before the scan is read.
PictureSize JpegAllocation(QByteArrayView b) {
    QSize largest;
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) {
            return std::nullopt;
        }
        const int marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            continue; // no length
        }
        if (marker == 0xD9 || marker == 0xDA) {
            break; // end, or the scan: the size is known by now
        }
        const int length = BigEndian16(b, at);
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (at + 7 > b.size()) {
                return std::nullopt;
            }
            const QSize size(BigEndian16(b, at + 5), BigEndian16(b, at + 3));
            if (size.isEmpty()) {
                return std::nullopt;
            }
            largest = largest.expandedTo(size);
        }
        at += length;
    }
    return largest.isEmpty() ? std::nullopt : PictureSize(largest);
}

// Skips a run of GIF data sub-blocks ending with an empty one.
qsizetype SkipGifSubBlocks(QByteArrayView b, qsizetype at) {
    while (at < b.size()) {
        const int length = static_cast<unsigned char>(b[at]);
        ++at;
        if (length == 0) {
            break;
        }
        at += length;
    }
    return at;
}

// The GIF decoder allocates the logical screen, but where the screen says 0
// it takes the first frame's extent instead, and each later frame is drawn
// onto that picture: every frame's extent counts, whatever the screen says.
// A picture cut short is decoded as far as it goes.
PictureSize GifAllocation(QByteArrayView b) {
    if (b.size() < 13) {
        return QSize(0, 0);
    }
    QSize largest(LittleEndian16(b, 6), LittleEndian16(b, 8));
    const auto colourTable = [&](qsizetype flagsAt) {
        const int flags = static_cast<unsigned char>(b[flagsAt]);
        return (flags & 0x80) != 0 ? qsizetype{3} << ((flags & 7) + 1) : qsizetype{0};
    };
    qsizetype at = 13 + colourTable(10);
    while (at < b.size()) {
        const int introducer = static_cast<unsigned char>(b[at]);
        if (introducer == 0x3B) {
            break; // trailer
        }
        if (introducer == 0x21) {
            at = SkipGifSubBlocks(b, at + 2);
        } else if (introducer == 0x2C) {
            if (at + 10 > b.size()) {
                break; // the decoder allocates once the descriptor is whole
            }
            const QSize extent(LittleEndian16(b, at + 1) + LittleEndian16(b, at + 5),
                               LittleEndian16(b, at + 3) + LittleEndian16(b, at + 7));
            largest = largest.expandedTo(extent);
            at = SkipGifSubBlocks(b, at + 10 + colourTable(at + 9) + 1);
        } else {
            return std::nullopt;
        }
    }
    return largest;
}

// The picture formats an <image> may embed, with the bytes each starts with
// and what its decoder allocates.
struct EmbeddedPictureFormat {
    QLatin1String MediaType;
    QByteArrayView Signatures[2];
    PictureSize (*Allocation)(QByteArrayView);
};

const EmbeddedPictureFormat kEmbeddedPictureFormats[] = {
    {QLatin1String("image/png"), {QByteArrayView("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}}, PngAllocation},
    {QLatin1String("image/jpeg"), {QByteArrayView("\xFF\xD8\xFF", 3), {}}, JpegAllocation},
    {QLatin1String("image/gif"), {QByteArrayView("GIF87a", 6), QByteArrayView("GIF89a", 6)}, GifAllocation},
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
// bytes, no larger than an icon can show. The renderer trims the target,
// takes every "data..." text as data and decodes from its last "base64,", so
// exactly that form is what is let by. The pixels its decoder allocates go
// into `pixels`.
bool IsEmbeddedPicture(QStringView target, std::int64_t& pixels) {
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
                const PictureSize size = format.Allocation(decoded);
                if (!size || size->width() > SvgDocument::kMaxEmbeddedPictureSide ||
                    size->height() > SvgDocument::kMaxEmbeddedPictureSide) {
                    return false;
                }
                pixels += std::int64_t{size->width()} * size->height();
                return true;
            }
        }
        return false;
    }
    return false;
}

// The ids named by "url(#id)" in a style text or attribute value. A
// reference is its id and no more: an id runs to the first closing
// character, and one longer than any id an icon may hold names nothing, so
// only ids up to that length are kept. The closing character is looked for
// once for all the references before it, so the whole costs the text's
// length, however many references there are and whatever follows them.
void AddUrlTargets(QStringView text, std::vector<QString>& targets) {
    const QStringView closing(u")\"' \t\r\n");
    qsizetype close = -1; // where the id of the last reference ends
    for (qsizetype at = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("url("), at + 4, Qt::CaseInsensitive)) {
        const qsizetype start = std::min(UrlTargetAt(text, at) + 1, text.size()); // past the '#'
        if (close < start) {
            close = start;
            while (close < text.size() && !closing.contains(text[close])) {
                ++close;
            }
        }
        if (close - start <= SvgDocument::kMaxIconIdChars) {
            targets.emplace_back(text.mid(start, close - start).toString());
        }
    }
}

// One element as the renderer will draw it: its own work, its children, and
// what it draws again by reference (<use>, gradients, clip paths, masks).
struct IconElement {
    QString Id;
    std::int64_t Work = 1;
    std::vector<int> Children;
    std::vector<QString> References;
};

class IconCheck {
public:
    explicit IconCheck(QByteArrayView data) : m_reader(QByteArray::fromRawData(data.data(), data.size())) {}

    SvgDocument::IconVerdict Run() {
        const bool taken = Read() && Measure();
        SvgDocument::IconVerdict verdict;
        verdict.Taken = taken;
        verdict.Reason = m_reason;
        verdict.Elements = static_cast<int>(m_elements.size());
        verdict.Depth = m_deepest;
        verdict.StyleRules = m_rules;
        verdict.StyleWork = m_styleWork;
        verdict.PicturePixels = m_pixels;
        verdict.DrawWork = m_drawWork;
        return verdict;
    }

private:
    bool Refuse(std::string reason) {
        m_reason = std::move(reason);
        return false;
    }

    bool Read() {
        // Inside <style> the characters are a style sheet; in <text> drawn text.
        int styleDepth = 0;
        int textDepth = 0;
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::EndDocument:
            case QXmlStreamReader::Comment:
                break;
            case QXmlStreamReader::StartElement:
                if (styleDepth > 0 || !StartElement()) {
                    return m_reason.empty() ? Refuse("an element inside a style sheet") : false;
                }
                styleDepth += m_reader.name() == QLatin1String("style") ? 1 : 0;
                textDepth += m_reader.name() == QLatin1String("text") ? 1 : 0;
                break;
            case QXmlStreamReader::EndElement:
                styleDepth -= m_reader.name() == QLatin1String("style") ? 1 : 0;
                textDepth -= m_reader.name() == QLatin1String("text") ? 1 : 0;
                m_open.pop_back();
                break;
            case QXmlStreamReader::Characters:
                if (styleDepth > 0 && !StyleSheet(m_reader.text())) {
                    return false;
                }
                if (textDepth > 0 && !m_open.empty()) {
                    // A glyph costs several path characters to draw.
                    m_elements[static_cast<std::size_t>(m_open.back())].Work += 4 * m_reader.text().size();
                }
                break;
            default:
                // Document types, processing instructions (xml-stylesheet opens
                // its address at load), entity references and anything unknown.
                return Refuse("a token an icon does not need: " + m_reader.tokenString().toStdString());
            }
        }
        if (m_reader.hasError()) {
            return Refuse("not well-formed XML: " + m_reader.errorString().toStdString());
        }
        return true;
    }

    bool StartElement() {
        const QStringView name = m_reader.name();
        if (m_reader.namespaceUri() != kSvgNamespace || !IsListed(name, kIconElements)) {
            return Refuse("an element an icon does not need: " + name.toString().toStdString());
        }
        if (m_elements.size() >= static_cast<std::size_t>(SvgDocument::kMaxIconElements)) {
            return Refuse("more than " + std::to_string(SvgDocument::kMaxIconElements) + " elements");
        }
        if (m_open.size() >= static_cast<std::size_t>(SvgDocument::kMaxIconDepth)) {
            return Refuse("elements nested deeper than " + std::to_string(SvgDocument::kMaxIconDepth));
        }
        const int index = static_cast<int>(m_elements.size());
        if (!m_open.empty()) {
            m_elements[static_cast<std::size_t>(m_open.back())].Children.push_back(index);
        }
        m_open.push_back(index);
        m_deepest = std::max(m_deepest, static_cast<int>(m_open.size()));
        m_depthSum += static_cast<std::int64_t>(m_open.size());
        IconElement& element = m_elements.emplace_back();
        for (const QXmlStreamAttribute& attribute : m_reader.attributes()) {
            if (!Attribute(name, attribute, element)) {
                return m_reason.empty() ? Refuse("an attribute an icon does not need: " +
                                                 attribute.qualifiedName().toString().toStdString())
                                        : false;
            }
        }
        return true;
    }

    bool Attribute(QStringView element, const QXmlStreamAttribute& attribute, IconElement& into) {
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
            if (element == QLatin1String("image")) {
                const std::int64_t before = m_pixels;
                if (!IsEmbeddedPicture(value, m_pixels)) {
                    return Refuse("a picture other than a PNG, JPEG or GIF data address decoded at most " +
                                  std::to_string(SvgDocument::kMaxEmbeddedPictureSide) + " pixels a side");
                }
                // Each drawing scales the whole picture.
                into.Work += (m_pixels - before) / 64;
                return m_pixels <= SvgDocument::kMaxEmbeddedPicturePixels ||
                       Refuse("embedded pictures of more than " +
                              std::to_string(SvgDocument::kMaxEmbeddedPicturePixels) + " pixels");
            }
            if (!IsInternalTarget(value)) {
                return false;
            }
            const QStringView id = value.trimmed().mid(1);
            if (id.size() <= SvgDocument::kMaxIconIdChars) {
                into.References.push_back(id.toString());
            }
            return true;
        }
        if (name == QLatin1String("id")) {
            if (value.size() > SvgDocument::kMaxIconIdChars) {
                return Refuse("an id longer than " + std::to_string(SvgDocument::kMaxIconIdChars) + " characters");
            }
            into.Id = value.toString();
        } else if (name == QLatin1String("d") || name == QLatin1String("points")) {
            into.Work += value.size();
        }
        if (name == QLatin1String("style") ? !IsPlainStyle(value) : !UrlsAreInternal(value)) {
            return false;
        }
        AddUrlTargets(value, into.References);
        return true;
    }

    // A style sheet: each selector is tried at every element.
    bool StyleSheet(QStringView text) {
        if (!IsPlainStyle(text)) {
            return Refuse("a style sheet with an at-rule, an escape or an outside address");
        }
        AddUrlTargets(text, m_sheetReferences);
        // The sheet may come in several pieces (text and CDATA sections).
        for (const QChar c : text) {
            if (c == QLatin1Char('{')) {
                m_rules += m_sheetBraces == 0 ? 1 : 0;
                ++m_sheetBraces;
                m_inSelectorPart = false;
            } else if (c == QLatin1Char('}')) {
                m_sheetBraces = std::max(0, m_sheetBraces - 1);
            } else if (m_sheetBraces > 0) {
                m_declarations += c == QLatin1Char(':') ? 1 : 0;
            } else {
                ++m_selectorChars;
                const bool separator = c.isSpace() || QStringView(u",>+~").contains(c);
                m_rules += c == QLatin1Char(',') ? 1 : 0;
                m_selectorParts += !separator && !m_inSelectorPart ? 1 : 0;
                m_inSelectorPart = !separator;
            }
        }
        if (m_rules > SvgDocument::kMaxIconStyleRules) {
            return Refuse("more than " + std::to_string(SvgDocument::kMaxIconStyleRules) + " style rules");
        }
        return m_selectorChars <= SvgDocument::kMaxIconSelectorChars ||
               Refuse("style selectors longer than " + std::to_string(SvgDocument::kMaxIconSelectorChars));
    }

    // The style matching work, then the drawing work with every reference
    // drawn where it is named. A rule of the style sheet may name its targets
    // from any element, so their work is counted at every element.
    bool Measure() {
        // Each selector is tried at each element, climbing its ancestors part
        // by part, and every declaration of a matching rule is applied there.
        const auto elements = static_cast<std::int64_t>(m_elements.size());
        m_styleWork = std::int64_t{m_rules} * (elements + m_depthSum) + (m_selectorParts + m_declarations) * elements;
        if (m_styleWork > SvgDocument::kMaxIconStyleWork) {
            return Refuse("style matching work over " + std::to_string(SvgDocument::kMaxIconStyleWork));
        }
        for (std::size_t i = 0; i < m_elements.size(); ++i) {
            if (!m_elements[i].Id.isEmpty()) {
                m_ids.emplace(m_elements[i].Id, static_cast<int>(i));
            }
        }
        ForgetWork();
        for (const QString& target : m_sheetReferences) {
            m_sheetWork = Saturated(m_sheetWork + TargetWork(target, 0));
        }
        ForgetWork();
        m_drawWork = m_elements.empty() || !m_reason.empty() ? m_sheetWork : ElementWork(0, 0);
        if (!m_reason.empty()) {
            return false;
        }
        return m_drawWork <= SvgDocument::kMaxIconDrawWork ||
               Refuse("drawing work over " + std::to_string(SvgDocument::kMaxIconDrawWork) +
                      ", each <use> and reference drawn again");
    }

    void ForgetWork() {
        m_work.assign(m_elements.size(), -1);
        m_visiting.assign(m_elements.size(), false);
    }

    static std::int64_t Saturated(std::int64_t work) { return std::min(work, SvgDocument::kMaxIconDrawWork + 1); }

    std::int64_t TargetWork(const QString& id, int chain) {
        std::int64_t work = 0;
        const auto [first, last] = m_ids.equal_range(id);
        for (auto found = first; found != last; ++found) {
            work = Saturated(work + ElementWork(found->second, chain + 1));
        }
        return work;
    }

    std::int64_t ElementWork(int index, int chain) {
        const auto at = static_cast<std::size_t>(index);
        if (m_work[at] >= 0) {
            return m_work[at];
        }
        if (m_visiting[at] || chain > 4 * SvgDocument::kMaxIconDepth) {
            Refuse(m_visiting[at] ? "an element that draws itself by reference" : "references nested too deep");
            return SvgDocument::kMaxIconDrawWork + 1;
        }
        m_visiting[at] = true;
        const IconElement& element = m_elements[at];
        std::int64_t work = Saturated(element.Work + m_sheetWork);
        for (const int child : element.Children) {
            work = Saturated(work + ElementWork(child, chain + 1));
        }
        for (const QString& target : element.References) {
            work = Saturated(work + TargetWork(target, chain));
        }
        m_visiting[at] = false;
        m_work[at] = work;
        return work;
    }

    QXmlStreamReader m_reader;
    std::string m_reason;
    std::vector<IconElement> m_elements;
    std::vector<int> m_open;
    std::vector<QString> m_sheetReferences;
    int m_rules = 0;
    int m_sheetBraces = 0;
    bool m_inSelectorPart = false;
    std::int64_t m_selectorParts = 0;
    std::int64_t m_declarations = 0;
    std::int64_t m_depthSum = 0;
    std::int64_t m_styleWork = 0;
    int m_deepest = 0;
    std::int64_t m_drawWork = 0;
    int m_selectorChars = 0;
    std::int64_t m_pixels = 0;
    std::int64_t m_sheetWork = 0;
    std::multimap<QString, int> m_ids;
    std::vector<std::int64_t> m_work;
    std::vector<bool> m_visiting;
};

} // namespace

SvgDocument::IconVerdict SvgDocument::CheckIcon(const void* data, std::size_t size) {
    return IconCheck(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(size))).Run();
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
