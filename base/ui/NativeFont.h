#pragma once
// The platform's reading of a FontText ("face, size, bold, italic,
// underline, strikeout, angle") when a window or painter applies it. Unlike
// the program's own font description object, a flag counts as set only when
// its field is exactly "1".

#include "base/CWString.h"

#include <array>
#include <cstdint>

namespace rg_ui {

// The seven comma-separated fields of a font text, each trimmed, as written;
// fields the text lacks are empty. Both readers of font texts split here.
std::array<CWString, 7> SplitFontTextFields(const CWString& fontText);
// A field read as a number: an optional sign, then decimal digits up to the
// first other unit; no digits give 0. Saturates at the 32-bit range.
std::int32_t FontFieldInteger(const CWString& field);

inline constexpr const char16_t* kDefaultFontText = u"微软雅黑, 11, 0, 0, 0, 0, 0";

struct NativeFontDesc {
    CWString face = CWString::Const(u"微软雅黑");
    int size = 11; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int angle = 0; // tenths of a degree, counter-clockwise

    friend bool operator==(const NativeFontDesc&, const NativeFontDesc&) = default;
};

// An empty text gives the default font; a size of 0 or less keeps 11 points
// (a zero-point font draws nothing); an empty face keeps the default face.
NativeFontDesc ParseNativeFontText(const CWString& fontText);

// The face that actually draws: faces the system lacks ("微软雅黑", "宋体")
// resolve to a CJK sans or serif face.
CWString ResolvedFontFamily(const CWString& fontText);

} // namespace rg_ui
