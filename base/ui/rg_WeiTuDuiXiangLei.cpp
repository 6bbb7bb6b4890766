/*
 * Implements the reference-counted picture: BitmapAccess reaches into a picture's shared
 * BitmapStore, stores images in one of two 32-bit formats, and gives a writer its own copy before
 * a pixel changes. FromBytes decodes encoded bytes through QImage and keeps the latest 64 small
 * decodings in a mutex-guarded list, so identical bytes yield handles that share one store.
 * FromResource and Create feed the same path. Reads go straight to the shared store, while
 * SetPixel goes through MutableImage.
 */
#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include "base/ui/Resources.h"
#include "base/ui/detail/BitmapStore.h"

#include <QBuffer>
#include <QImageReader>

#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace rg_ui::detail {

// A handle without a store gets a shared empty image instead of a null reference, so Clone of an
// empty picture copies a null image and ends up empty too.
const QImage& BitmapAccess::Image(const rg_WeiTuDuiXiangLei& bitmap) {
    static const QImage empty;
    return bitmap.m_store ? bitmap.m_store->m_image : empty;
}

// Null for a handle without a store. When the count is above one, meaning this handle and at least
// one other, the pixels are deep-copied into a new store that only this handle holds, so the other
// holders keep what they had. With a count of one the existing image is handed out unchanged.
QImage* BitmapAccess::MutableImage(rg_WeiTuDuiXiangLei& bitmap) {
    if (!bitmap.m_store) {
        return nullptr;
    }
    if (bitmap.m_store->RefCount() > 1) {
        // Copy on write: other holders keep the pixels they were given.
        QImage copy = bitmap.m_store->m_image.copy();
        bitmap.m_store = CRefHolder<BitmapStore>::Adopt(new BitmapStore(std::move(copy)));
    }
    return &bitmap.m_store->m_image;
}

// A null image gives an empty picture. Any other image is converted to premultiplied ARGB32 if it
// has an alpha channel, or to RGB32 if not, so pixel access sees only those two layouts. For
// example, an indexed PNG with no transparency becomes RGB32.
rg_WeiTuDuiXiangLei BitmapAccess::FromImage(QImage image) {
    rg_WeiTuDuiXiangLei bitmap;
    if (image.isNull()) {
        return bitmap;
    }
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format) {
        image = image.convertToFormat(format);
    }
    bitmap.m_store = CRefHolder<BitmapStore>::Adopt(new BitmapStore(std::move(image)));
    return bitmap;
}

} // namespace rg_ui::detail

using rg_ui::detail::BitmapAccess;

rg_WeiTuDuiXiangLei::rg_WeiTuDuiXiangLei() noexcept = default;
rg_WeiTuDuiXiangLei::rg_WeiTuDuiXiangLei(const rg_WeiTuDuiXiangLei& other) noexcept = default;
rg_WeiTuDuiXiangLei::rg_WeiTuDuiXiangLei(rg_WeiTuDuiXiangLei&& other) noexcept = default;
rg_WeiTuDuiXiangLei& rg_WeiTuDuiXiangLei::operator=(const rg_WeiTuDuiXiangLei& other) noexcept = default;
rg_WeiTuDuiXiangLei& rg_WeiTuDuiXiangLei::operator=(rg_WeiTuDuiXiangLei&& other) noexcept = default;
rg_WeiTuDuiXiangLei::~rg_WeiTuDuiXiangLei() = default;
// Drops only this handle's reference; the pixels live on while other copies still hold the store.
void rg_WeiTuDuiXiangLei::Reset() noexcept {
    m_store.Reset();
}

namespace {

// The same small icon is decoded for many controls (every check box shows the
// same marks): the latest decodings are kept and handed out shared, so each
// is decoded once and its pixels are held once.
struct DecodedPicture {
    std::string bytes;
    rg_WeiTuDuiXiangLei picture;
};
// Size of the list: once more than this many decodings are kept, the oldest one at the back is
// dropped.
constexpr std::size_t kDecodedKept = 64;
// Inputs larger than this many bytes are decoded every time and never kept, which bounds the list
// to 64 copies of at most 16 KiB of encoded bytes plus their pixels.
constexpr std::size_t kDecodedLargest = 16 * 1024;
std::mutex g_decodedMutex;
std::deque<DecodedPicture> g_decoded; // the latest first

} // namespace

// Null or zero-length input gives an empty picture. For sizes that can be kept, the list is
// searched byte by byte under the lock, and a hit returns a handle to the stored picture, so both
// share one store and a SetPixel on either one copies first. The lock is not held while decoding,
// so two threads decoding the same bytes may both add an entry; a lookup returns the first match
// from the front.
rg_WeiTuDuiXiangLei rg_WeiTuDuiXiangLei::FromBytes(const void* data, std::size_t size) {
    if (!data || size == 0) {
        return {};
    }
    const bool keep = size <= kDecodedLargest;
    if (keep) {
        std::lock_guard lock(g_decodedMutex);
        for (const DecodedPicture& decoded : g_decoded) {
            if (decoded.bytes.size() == size && std::memcmp(decoded.bytes.data(), data, size) == 0) {
                return decoded.picture;
            }
        }
    }
    QImage image;
    // A failed decode leaves the image null, so FromImage returns an empty picture, and the check
    // below keeps it out of the list.
    image.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size));
    rg_WeiTuDuiXiangLei picture = BitmapAccess::FromImage(std::move(image));
    if (keep && !picture.IsEmpty()) {
        std::lock_guard lock(g_decodedMutex);
        // The bytes are copied into the entry so that later lookups can compare against them after
        // the caller's buffer is gone.
        g_decoded.push_front({std::string(static_cast<const char*>(data), size), picture});
        if (g_decoded.size() > kDecodedKept) {
            g_decoded.pop_back();
        }
    }
    return picture;
}

rg_WeiTuDuiXiangLei rg_WeiTuDuiXiangLei::FromResource(int id) {
    // An empty Bitmap lookup falls back to RcData. If both are empty, FromBytes gets size 0 and
    // returns an empty picture.
    auto bytes = rg_ui::FindResource(rg_ui::ResourceKind::Bitmap, id);
    if (bytes.empty()) {
        bytes = rg_ui::FindResource(rg_ui::ResourceKind::RcData, id);
    }
    return FromBytes(bytes.data(), bytes.size());
}

// A width or height of zero or less gives an empty picture. Without alpha, the fill's alpha byte
// is forced to 0xFF, so a fill of 0x00336699 paints opaque 0xFF336699.
rg_WeiTuDuiXiangLei rg_WeiTuDuiXiangLei::Create(int width, int height, ArgbPixel fill, bool alpha) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    QImage image(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(QColor::fromRgba(alpha ? fill : (fill | 0xFF000000u)));
    return BitmapAccess::FromImage(std::move(image));
}

bool rg_WeiTuDuiXiangLei::IsEmpty() const noexcept {
    return !m_store || m_store->m_image.isNull();
}
int rg_WeiTuDuiXiangLei::GetWidth() const noexcept {
    return m_store ? m_store->m_image.width() : 0;
}
int rg_WeiTuDuiXiangLei::GetHeight() const noexcept {
    return m_store ? m_store->m_image.height() : 0;
}
bool rg_WeiTuDuiXiangLei::HasAlpha() const noexcept {
    return m_store && m_store->m_image.hasAlphaChannel();
}

ArgbPixel rg_WeiTuDuiXiangLei::GetPixel(int x, int y) const noexcept {
    if (!m_store || !m_store->m_image.valid(x, y)) {
        return 0;
    }
    return m_store->m_image.pixel(x, y); // QImage::pixel un-premultiplies
}

// With no store, or outside the picture, no pixel changes; but MutableImage runs before the bounds
// check, so a shared store is detached even for an out-of-range write. The value is premultiplied
// before it is stored: 0x80FF0000 on an alpha picture is stored as about 0x80800000, and GetPixel
// turns it back, with possible rounding in the channels.
void rg_WeiTuDuiXiangLei::SetPixel(int x, int y, ArgbPixel pixel) {
    QImage* image = BitmapAccess::MutableImage(*this);
    if (image && image->valid(x, y)) {
        image->setPixel(x, y, qPremultiply(image->hasAlphaChannel() ? pixel : (pixel | 0xFF000000u)));
    }
}

// A deep copy that passes through FromImage again; an empty picture clones to an empty one.
rg_WeiTuDuiXiangLei rg_WeiTuDuiXiangLei::Clone() const {
    return BitmapAccess::FromImage(BitmapAccess::Image(*this).copy());
}

// Encodes into an in-memory buffer; if encoding fails the result is an empty vector, the same as
// for an empty picture.
std::vector<std::uint8_t> rg_WeiTuDuiXiangLei::ToPng() const {
    std::vector<std::uint8_t> bytes;
    if (IsEmpty()) {
        return bytes;
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (m_store->m_image.save(&buffer, "PNG")) {
        bytes.assign(encoded.begin(), encoded.end());
    }
    return bytes;
}
