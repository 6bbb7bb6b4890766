#include "base/ShownName.h"

#include <QChar>

#include <algorithm>
#include <iterator>

namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// The format characters (general category Cf) and the default-ignorable
// code points (DerivedCoreProperties), merged: what a font draws nothing
// for, or what only steers how its neighbours are drawn. The hangul fillers
// and the inherent Khmer vowels are among them; unassigned default-ignorable
// code points too, so a newer character of the family is already caught.
constexpr CodeRange kFormatOrIgnorable[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool IsFormatOrIgnorable(char32_t code) noexcept {
    const auto* at = std::upper_bound(std::begin(kFormatOrIgnorable), std::end(kFormatOrIgnorable), code,
                                      [](char32_t value, const CodeRange& range) { return value < range.first; });
    return at != std::begin(kFormatOrIgnorable) && code <= std::prev(at)->last;
}

bool IsJoiner(char32_t code) noexcept {
    return code == 0x200C || code == 0x200D;
}

bool IsVariationSelector(char32_t code) noexcept {
    return (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0100 && code <= 0xE01EF) ||
           (code >= 0x180B && code <= 0x180D) || code == 0x180F;
}

constexpr char32_t kBlackFlag = 0x1F3F4;
constexpr char32_t kCancelTag = 0xE007F;

bool IsTagSpec(char32_t code) noexcept {
    return code >= 0xE0020 && code <= 0xE007E;
}

// What a joiner may stand beside to join or part something: letters of the
// joining and Brahmic scripts, emoji, and what a variation selector or a
// skin tone makes of them. Not ASCII, nor Latin, Greek or Cyrillic, nor the
// CJK scripts, where a joiner changes nothing drawn.
bool MayJoin(char32_t code) noexcept {
    const bool cjk = (code >= 0x1100 && code <= 0x11FF) || (code >= 0x2E80 && code <= 0xA4CF) ||
                     (code >= 0xAC00 && code <= 0xD7FF) || (code >= 0xF900 && code <= 0xFAFF) ||
                     (code >= 0xFF00 && code <= 0xFFEF) || code >= 0x20000;
    return code >= 0x0590 && !cjk;
}

// ASCII characters that start a standardized or emoji variation sequence:
// the digits, "#" and "*" (keycaps, the short-stroke zero).
bool VariesInAscii(char32_t code) noexcept {
    return (code >= u'0' && code <= u'9') || code == u'#' || code == u'*';
}

// The one place that says how a hidden character looks on screen:
// "〈U+XXXX〉" (five or six digits above the first plane), drawn by any CJK
// font (the control pictures U+2400.. are in none of the installed ones, and
// showed as empty boxes). A byte of a name that is not UTF-8 (an escaped
// byte, FileNameCodec.h) is "〈\xHH〉": Qt would draw every one of them as
// the same replacement character.
void AppendShownForm(CWString& shown, char32_t code) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    int shift = 12;
    if (code >= 0xDC80 && code <= 0xDCFF) {
        shown += u"〈\\x";
        shift = 4;
    } else {
        shown += u"〈U+";
        while (shift < 20 && (code >> (shift + 4)) != 0) {
            shift += 4;
        }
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

// The character at `i` and how many units it takes; a lone surrogate is
// returned as it is.
char32_t CodeAt(std::u16string_view units, std::size_t i, std::size_t& length) noexcept {
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
        length = 2;
        return 0x10000 + ((static_cast<char32_t>(units[i]) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
    }
    length = 1;
    return units[i];
}

// Where the well-formed tag run after a black flag at `i` ends (the unit
// after its cancel tag), or `i` when there is none: the flag's tag sequence
// (England, Scotland, Wales) is drawn as one flag and stays whole.
std::size_t TagSequenceEnd(std::u16string_view units, std::size_t i) noexcept {
    std::size_t length = 0;
    std::size_t at = i;
    std::size_t tags = 0;
    while (at < units.size()) {
        const char32_t code = CodeAt(units, at, length);
        if (code == kCancelTag) {
            return tags > 0 ? at + length : i;
        }
        if (!IsTagSpec(code)) {
            return i;
        }
        ++tags;
        at += length;
    }
    return i;
}

// Walks a text and tells for each character whether it is drawn as it is:
// a character of the hidden family is spelt out unless it takes part in a
// sequence real names hold.
//  - a joiner (U+200C, U+200D) between two characters drawn as they are
//    that it may join (MayJoin);
//  - a variation selector right after a character drawn as it is (an ASCII
//    one only after a digit, "#" or "*");
//  - the tags of a black flag's well-formed tag sequence.
class SequenceScan {
public:
    explicit SequenceScan(std::u16string_view units) : m_units(units) {}

    // Whether the character at `i` (taking `length` units) is drawn as it is.
    // Called for each character in order.
    bool Drawn(std::size_t i, char32_t code, std::size_t length) {
        bool drawn = !IsHiddenInName(code);
        if (!drawn) {
            if (i < m_tagsEnd) {
                drawn = true;
            } else if (IsVariationSelector(code)) {
                drawn = m_previous != 0 && !IsVariationSelector(m_previous) &&
                        (m_previous >= 0x80 || VariesInAscii(m_previous));
            } else if (IsJoiner(code)) {
                drawn = MayJoin(m_previous) && NextMayJoin(i + length);
            }
        }
        if (code == kBlackFlag) {
            m_tagsEnd = TagSequenceEnd(m_units, i + length);
        }
        m_previous = drawn && !IsJoiner(code) ? code : 0;
        return drawn;
    }

private:
    bool NextMayJoin(std::size_t at) const noexcept {
        if (at >= m_units.size()) {
            return false;
        }
        std::size_t length = 0;
        const char32_t next = CodeAt(m_units, at, length);
        return MayJoin(next) && !IsHiddenInName(next);
    }

    std::u16string_view m_units;
    std::size_t m_tagsEnd = 0;
    char32_t m_previous = 0; // the last character drawn as it is, 0 after a spelt-out one
};

template <typename Keep> CWString SpellOut(const CWString& text, Keep keep) {
    const std::u16string_view units = text.View();
    SequenceScan scan(units);
    std::size_t i = 0;
    std::size_t length = 1;
    while (i < units.size()) {
        const char32_t code = CodeAt(units, i, length);
        if (!scan.Drawn(i, code, length) && !keep(units, i)) {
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
    bool first = true; // the scan has seen the character at `i` already
    while (i < units.size()) {
        const char32_t code = CodeAt(units, i, length);
        const bool drawn = !first && scan.Drawn(i, code, length);
        first = false;
        if (drawn || keep(units, i)) {
            shown.Append(units.substr(i, length));
        } else {
            AppendShownForm(shown, code);
        }
        i += length;
    }
    return shown;
}

} // namespace

bool IsCombiningMark(char32_t code) noexcept {
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

CWString ShownForm(char32_t code) {
    CWString shown;
    AppendShownForm(shown, code);
    return shown;
}

bool IsBidiControl(char32_t code) noexcept {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

bool HasBidiControls(std::u16string_view text) noexcept {
    return std::any_of(text.begin(), text.end(), [](char16_t unit) { return IsBidiControl(unit); });
}

bool IsHiddenInName(char32_t code) noexcept {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           (code >= 0xD800 && code <= 0xDFFF) || IsFormatOrIgnorable(code);
}

CWString ShownName(const CWString& name) {
    return SpellOut(name, [](std::u16string_view, std::size_t) { return false; });
}

CWString ShownText(const CWString& text) {
    return SpellOut(text, [](std::u16string_view units, std::size_t i) {
        return units[i] == u'\n' || (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n');
    });
}
