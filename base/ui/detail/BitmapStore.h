#pragma once
// Private: the Qt side of rg_WeiTuDuiXiangLei.

#include "base/CRefObject.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include <QImage>

namespace rg_ui::detail {

class BitmapStore final : public CRefObject {
public:
    explicit BitmapStore(QImage image) : m_image(std::move(image)) {}
    QImage m_image; // Format_ARGB32_Premultiplied or Format_RGB32
};

struct BitmapAccess {
    // The picture's image; a null image for an empty picture.
    static const QImage& Image(const rg_WeiTuDuiXiangLei& bitmap);
    // Writable image of a store owned by this handle alone.
    static QImage* MutableImage(rg_WeiTuDuiXiangLei& bitmap);
    // Wraps an image (converted to one of the two stored formats).
    static rg_WeiTuDuiXiangLei FromImage(QImage image);
};

} // namespace rg_ui::detail
