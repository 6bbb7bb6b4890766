/*
 * Reads a comma-separated font text into a NativeFontDesc and turns that into a QFont. The text is
 * split into fields, the numbers are read with saturation, and the face is resolved against the
 * installed fonts, with a CJK sans or serif face standing in for a missing one. Resolved faces are
 * cached for the life of the process, so a font installed later is not seen for a face already
 * asked about.
 */
#include "base/ui/NativeFont.h"

#include "base/ui/DisplayScale.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/QtFont.h"

#include <algorithm>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>

#include <mutex>

namespace rg_ui {

std::array<CWString, 7> SplitFontTextFields(const CWString& fontText) {
    std::array<CWString, 7> fields;
    if (fontText.IsEmpty()) {
        return fields;
    }
    // The last field read takes the rest of the text. For "Arial, 12", the first field is "Arial"
    // and the second is "12"; the rest stay empty. With more than six commas, whatever follows the
    // seventh field's comma is dropped.
    int start = 0;
    for (CWString& field : fields) {
        const int comma = fontText.Find(u',', start);
        field = fontText.Mid(start, comma < 0 ? -1 : comma - start).Trim();
        if (comma < 0) {
            break;
        }
        start = comma + 1;
    }
    return fields;
}

std::int32_t FontFieldInteger(const CWString& field) {
    int i = 0;
    bool negative = false;
    if (field.At(0) == u'-' || field.At(0) == u'+') {
        negative = field.At(0) == u'-';
        i = 1;
    }
    long long value = 0;
    for (; i < field.GetLength() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
        // Capping at 2^31 keeps the arithmetic in range and lets "-2147483648" negate exactly.
        // "99999999999" gives 2147483647, and its negative gives -2147483648.
        value = std::min(value * 10 + (field[i] - u'0'), 0x80000000LL);
    }
    if (negative) {
        return static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(std::min(value, 0x7FFFFFFFLL));
}

NativeFontDesc ParseNativeFontText(const CWString& fontText) {
    NativeFontDesc desc;
    if (fontText.IsEmpty()) {
        return desc;
    }
    const std::array<CWString, 7> pieces = SplitFontTextFields(fontText);
    if (!pieces[0].IsEmpty()) {
        desc.face = pieces[0];
    }
    // A size of "0", a negative size, or one with no digits gives 0 or less here, so the default
    // of 11 points stays.
    const int size = FontFieldInteger(pieces[1]);
    if (size > 0) {
        desc.size = size;
    }
    // Fields are already trimmed, so " 1" counts as set, but "2" or "true" do not.
    desc.bold = pieces[2] == u"1";
    desc.italic = pieces[3] == u"1";
    desc.underline = pieces[4] == u"1";
    desc.strikeout = pieces[5] == u"1";
    desc.angle = FontFieldInteger(pieces[6]);
    return desc;
}

namespace detail {
namespace {

const QString kCjkSans = QStringLiteral("Noto Sans CJK SC");
const QString kCjkSerif = QStringLiteral("Noto Serif CJK SC");

bool IsSerifAlias(const QString& face) {
    static const QStringList serif = {QString::fromUtf16(u"宋体"), QString::fromUtf16(u"新宋体"),
                                      QStringLiteral("SimSun"),    QStringLiteral("NSimSun"),
                                      QString::fromUtf16(u"仿宋"), QString::fromUtf16(u"楷体")};
    return serif.contains(face, Qt::CaseInsensitive);
}

QString ResolveFamily(const QString& face) {
    // The font database exists only with the application; before it, the
    // face stays as named and Qt falls back when text is drawn.
    if (!QGuiApplication::instance()) {
        return face;
    }
    // Asking fontconfig costs about a millisecond, and every paint of an
    // owner-drawn control resolves its faces: remember the answers.
    static std::mutex mutex;
    static QHash<QString, QString> resolved;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = resolved.constFind(face);
        if (it != resolved.constEnd()) {
            return it.value();
        }
    }
    QString family = face;
    if (!QFontDatabase::hasFamily(face)) {
        const QString& cjk = IsSerifAlias(face) ? kCjkSerif : kCjkSans;
        if (QFontDatabase::hasFamily(cjk)) {
            family = cjk;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    resolved.insert(face, family);
    return family;
}

} // namespace

QFont ToQFont(const NativeFontDesc& desc) {
    const QString family = ResolveFamily(ToQString(desc.face));
    QFont font;
    // The CJK face stays second in line so Chinese text never falls back to
    // whatever face happens to carry the glyph.
    QStringList families{family};
    // This keeps the sans face from appearing twice when it was itself the resolved family.
    if (family != kCjkSans) {
        families << kCjkSans;
    }
    font.setFamilies(families);
    if (const double scale = FontScale(); scale != 1.0 && desc.size > 0) {
        // The fractional size keeps the scaled value; for example, 11 points at a scale of 0.9
        // becomes 9.9.
        font.setPointSizeF(desc.size * scale); // the layout was made smaller to fit the screen
    } else {
        font.setPointSize(desc.size);
    }
    font.setBold(desc.bold);
    font.setItalic(desc.italic);
    font.setUnderline(desc.underline);
    font.setStrikeOut(desc.strikeout);
    return font;
}

} // namespace detail

// The resolved face goes through Qt strings and back, using the same cache that painting uses.
CWString ResolvedFontFamily(const CWString& fontText) {
    return detail::FromQString(detail::ResolveFamily(detail::ToQString(ParseNativeFontText(fontText).face)));
}

} // namespace rg_ui
