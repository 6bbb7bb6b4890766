#pragma once
// Private: FontText to QFont.

#include "base/ui/NativeFont.h"

#include <QFont>

namespace rg_ui::detail {

QFont ToQFont(const NativeFontDesc& desc);
inline QFont FontFromText(const CWString& fontText) {
    return ToQFont(ParseNativeFontText(fontText));
}

} // namespace rg_ui::detail
