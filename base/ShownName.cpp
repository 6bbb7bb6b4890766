#include "base/ShownName.h"

#include <algorithm>

namespace {

// The one place that says how a hidden unit looks on screen: "〈U+XXXX〉",
// drawn by any CJK font (the control pictures U+2400.. are in none of the
// installed ones, and showed as empty boxes).
void AppendShownForm(CWString& shown, char16_t unit) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    shown += u"〈U+";
    for (int shift = 12; shift >= 0; shift -= 4) {
        shown += kHex[(unit >> shift) & 0xF];
    }
    shown += u'〉';
}

template <typename Keep> CWString SpellOut(const CWString& text, Keep keep) {
    const std::u16string_view units = text.View();
    std::size_t i = 0;
    while (i < units.size() && (!IsHiddenInName(units[i]) || keep(units, i))) {
        ++i;
    }
    if (i == units.size()) {
        return text;
    }
    CWString shown;
    shown.Reserve(text.GetLength() + 16);
    shown.Append(units.substr(0, i));
    for (; i < units.size(); ++i) {
        if (IsHiddenInName(units[i]) && !keep(units, i)) {
            AppendShownForm(shown, units[i]);
        } else {
            shown += units[i];
        }
    }
    return shown;
}

} // namespace

bool IsBidiControl(char16_t unit) noexcept {
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

bool HasBidiControls(std::u16string_view text) noexcept {
    return std::any_of(text.begin(), text.end(), IsBidiControl);
}

bool IsHiddenInName(char16_t unit) noexcept {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029 || IsBidiControl(unit);
}

CWString ShownName(const CWString& name) {
    return SpellOut(name, [](std::u16string_view, std::size_t) { return false; });
}

CWString ShownText(const CWString& text) {
    return SpellOut(text, [](std::u16string_view units, std::size_t i) {
        return units[i] == u'\n' || (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n');
    });
}
