#include "base/ShownName.h"

#include <algorithm>

bool IsBidiControl(char16_t unit) noexcept {
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

bool HasBidiControls(std::u16string_view text) noexcept {
    return std::any_of(text.begin(), text.end(), IsBidiControl);
}

void AppendSpeltOut(CWString& out, char16_t unit) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    out += u"〈U+";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHex[(unit >> shift) & 0xF];
    }
    out += u'〉';
}

CWString WithVisibleBidiControls(const CWString& text) {
    if (!HasBidiControls(text.View())) {
        return text;
    }
    CWString shown;
    shown.Reserve(text.GetLength() + 16);
    for (const char16_t unit : text.View()) {
        if (IsBidiControl(unit)) {
            AppendSpeltOut(shown, unit);
        } else {
            shown += unit;
        }
    }
    return shown;
}
