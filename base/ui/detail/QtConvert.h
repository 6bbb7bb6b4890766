#pragma once
// Private: conversions between the program's types and Qt's.

#include "base/CWString.h"
#include "base/ui/Colour.h"

#include <QColor>
#include <QString>
#include <QStringDecoder>

namespace rg_ui::detail {

inline QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

// The units as they are: QString::fromUtf16 would take a leading U+FEFF or
// U+FFFE for a byte-order mark, dropping it or swapping every unit after it.
inline QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
// UTF-8 bytes (the editor's text) as they are: QString::fromUtf8 would drop a
// leading U+FEFF as a byte-order mark. Bytes that are not UTF-8 become U+FFFD.
inline QString Utf8ToQString(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}
inline CWString FromQString(const QString& text) {
    return CWString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()));
}

} // namespace rg_ui::detail
