/*
 * Reads Chinese numerals into reals and swaps characters between simplified and traditional
 * script. ChineseNumeralToNumber splits the text at the first 点 and reads the part before it with
 * ReadIntegerPart, which reads bare digits by position and other numerals by their units. It reads
 * the part after 点 with ReadFractionPart and turns any failure or non-finite sum into 0.
 * ConvertChineseScript picks one of two lookup tables and maps each code unit through MapUnit's
 * binary search.
 */
#include "text/ChineseText.h"

#include "resources/text/chinese_script.inc"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// 0..9 for a digit character, -1 otherwise.
int DigitValue(char16_t c) {
    switch (c) {
    case u'零':
        return 0;
    case u'一':
        return 1;
    case u'二':
    case u'两':
        return 2;
    case u'三':
        return 3;
    case u'四':
        return 4;
    case u'五':
        return 5;
    case u'六':
        return 6;
    case u'七':
        return 7;
    case u'八':
        return 8;
    case u'九':
        return 9;
    default:
        return -1;
    }
}

// 十 百 千 scale the digit before them inside a section; 万 亿 close a section.
double SmallUnit(char16_t c) {
    return c == u'十' ? 10.0 : c == u'百' ? 100.0 : c == u'千' ? 1000.0 : 0.0;
}

double SectionUnit(char16_t c) {
    return c == u'万' ? 1e4 : c == u'亿' ? 1e8 : 0.0;
}

// The integer part; false when a code unit has no meaning. Reals keep every
// input finite-or-infinite instead of wrapping; realistic numerals (below
// 2^53) come out exact.
bool ReadIntegerPart(std::u16string_view text, double& value) {
    // Digits alone read by position: 二零二四 gives ((2×10+0)×10+2)×10+4 = 2024. An empty part also
    // lands here and reads as 0.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return DigitValue(c) >= 0; })) {
        value = 0;
        for (const char16_t c : text) {
            value = value * 10 + DigitValue(c);
        }
        return true;
    }
    // pending holds the last digit waiting for a unit, section the 十/百/千 sum of the current group,
    // and total the groups already closed by 万 or 亿.
    double total = 0;
    double section = 0;
    double pending = 0;
    double largestSection = 0; // the largest of 万/亿 applied so far
    bool afterSectionUnit = false;
    for (const char16_t c : text) {
        const int digit = DigitValue(c);
        if (digit >= 0) {
            pending = digit;
            afterSectionUnit = false;
            continue;
        }
        if (const double unit = SmallUnit(c); unit > 0) {
            // A bare 十 counts ten, so 十二 is 12. For 一百二十三, section grows to 100 and then 120, and
            // the trailing 三 is added at the end.
            section += c == u'十' && pending == 0 ? 10.0 : pending * unit;
            pending = 0;
            afterSectionUnit = false;
            continue;
        }
        const double unit = SectionUnit(c);
        if (unit == 0) {
            return false;
        }
        const double head = section + pending;
        // A larger section unit scales everything before it (三万五千亿), and
        // one right after another compounds with it (一万亿, 一亿亿).
        if (unit > largestSection || (head == 0 && afterSectionUnit)) {
            // For 三万五千亿: 万 makes total 3e4, then 亿 gives (3e4 + 5000) × 1e8 = 3.5e12. For 一亿亿 the
            // second 亿 compounds: (1e8 + 0) × 1e8 = 1e16.
            total = (total + head) * unit;
        } else {
            // A smaller unit after a larger one only adds its own group: 一亿二万 gives 1e8 + 2 × 1e4
            // = 100020000.
            total += head * unit;
        }
        largestSection = std::max(largestSection, unit);
        section = 0;
        pending = 0;
        afterSectionUnit = true;
    }
    // Digits and small units after the last 万/亿 count unscaled.
    value = total + section + pending;
    return true;
}

bool ReadFractionPart(std::u16string_view text, double& fraction) {
    fraction = 0;
    // Each further digit is worth a tenth of the one before, so 一四 gives 0.1 + 0.04. An empty part
    // gives 0.
    double factor = 0.1;
    for (const char16_t c : text) {
        const int digit = DigitValue(c);
        if (digit < 0) {
            return false;
        }
        fraction += digit * factor;
        factor *= 0.1;
    }
    return true;
}

// from and to are aligned index for index, and from must be sorted ascending for MapUnit's
// lower_bound.
struct ScriptTable {
    std::u16string_view from;
    std::u16string_view to;
};

constexpr ScriptTable kToTraditional{chinese_script::kToTraditionalFrom, chinese_script::kToTraditionalTo};
constexpr ScriptTable kToSimplified{chinese_script::kToSimplifiedFrom, chinese_script::kToSimplifiedTo};

char16_t MapUnit(const ScriptTable& table, char16_t c) {
    const auto it = std::lower_bound(table.from.begin(), table.from.end(), c);
    return it != table.from.end() && *it == c ? table.to[static_cast<std::size_t>(it - table.from.begin())] : c;
}

} // namespace

double ChineseNumeralToNumber(std::u16string_view text) {
    // Only the first 点 splits. A second one lands in the fraction part, which then fails, so the
    // result is 0.
    const std::size_t point = text.find(u'点');
    const std::u16string_view integerPart = text.substr(0, point);
    const std::u16string_view fractionPart =
        point == std::u16string_view::npos ? std::u16string_view() : text.substr(point + 1);
    double integer = 0;
    double fraction = 0;
    if (!ReadIntegerPart(integerPart, integer) || !ReadFractionPart(fractionPart, fraction)) {
        return 0;
    }
    const double value = integer + fraction;
    return std::isfinite(value) ? value : 0;
}

void ConvertChineseScript(CWString& text, bool toTraditional) {
    const ScriptTable& table = toTraditional ? kToTraditional : kToSimplified;
    std::u16string out(text.View());
    for (char16_t& c : out) {
        c = MapUnit(table, c);
    }
    text = CWString(out);
}
