#include "base/ShownName.h"

#include <algorithm>

namespace {

// The one place that says how a hidden character looks on screen:
// "〈U+XXXX〉" (five or six digits above the first plane), drawn by any CJK
// font (the control pictures U+2400.. are in none of the installed ones, and
// showed as empty boxes).
void AppendShownForm(CWString& shown, char32_t code) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    shown += u"〈U+";
    int shift = 12;
    while (shift < 20 && (code >> (shift + 4)) != 0) {
        shift += 4;
    }
    for (; shift >= 0; shift -= 4) {
        shown += kHex[(code >> shift) & 0xF];
    }
    shown += u'〉';
}

bool IsHighSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character at `i` and how many units it takes.
char32_t CodeAt(std::u16string_view units, std::size_t i, std::size_t& length) noexcept {
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
        length = 2;
        return 0x10000 + ((static_cast<char32_t>(units[i]) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
    }
    length = 1;
    return units[i];
}

template <typename Keep> CWString SpellOut(const CWString& text, Keep keep) {
    const std::u16string_view units = text.View();
    std::size_t i = 0;
    std::size_t length = 1;
    while (i < units.size()) {
        if (IsHiddenInName(CodeAt(units, i, length)) && !keep(units, i)) {
            break;
        }
        i += length;
    }
    if (i == units.size()) {
        return text;
    }
    CWString shown;
    shown.Reserve(text.GetLength() + 16);
    shown.Append(units.substr(0, i));
    while (i < units.size()) {
        const char32_t code = CodeAt(units, i, length);
        if (IsHiddenInName(code) && !keep(units, i)) {
            AppendShownForm(shown, code);
        } else {
            shown.Append(units.substr(i, length));
        }
        i += length;
    }
    return shown;
}

// A format character that draws nothing and joins nothing.
bool IsInvisibleFormat(char32_t code) noexcept {
    switch (code) {
    case 0x00AD: // soft hyphen: drawn only where a line breaks
    case 0x200B: // zero width space
    case 0x3164: // hangul filler, drawn blank
    case 0xFEFF: // zero width no-break space
    case 0xFFA0: // halfwidth hangul filler
        return true;
    default:
        // Word joiner, the invisible operators and the deprecated format
        // controls; interlinear annotation; musical and shorthand format
        // controls.
        return (code >= 0x2060 && code <= 0x206F) || (code >= 0xFFF0 && code <= 0xFFFB) ||
               (code >= 0x1BCA0 && code <= 0x1BCA3) || (code >= 0x1D173 && code <= 0x1D17A);
    }
}

} // namespace

bool IsBidiControl(char32_t code) noexcept {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

bool HasBidiControls(std::u16string_view text) noexcept {
    return std::any_of(text.begin(), text.end(), [](char16_t unit) { return IsBidiControl(unit); });
}

bool IsHiddenInName(char32_t code) noexcept {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 || IsBidiControl(code) ||
           IsInvisibleFormat(code);
}

CWString ShownName(const CWString& name) {
    return SpellOut(name, [](std::u16string_view, std::size_t) { return false; });
}

CWString ShownText(const CWString& text) {
    return SpellOut(text, [](std::u16string_view units, std::size_t i) {
        return units[i] == u'\n' || (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n');
    });
}
