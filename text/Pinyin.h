#pragma once
// Chinese characters to pinyin, one UTF-16 code unit at a time.
//
// The built-in character map gives every supported character one syllable of
// each syllable table (toneless and toned); both tables are numbered by first
// use in the map. The map is filled on the first conversion (once, under a
// lock) and only read afterwards, so conversions run on any thread.

#include "base/CWString.h"

#include <cstdint>
#include <span>

enum PinyinCaseStyle : std::int32_t {
    PinyinCaseAsStored = 0,    // other values act as this
    PinyinCaseCapitalised = 1, // first letter upper-case
    PinyinCaseUpper = 2,       // every ASCII letter upper-case
};

// What happens to a code unit that the map does not hold.
enum PinyinNonHanMode : std::int32_t {
    PinyinNonHanCopy = 0,      // copied
    PinyinNonHanDrop = 1,      // dropped (other values act as this)
    PinyinNonHanWordChars = 2, // copied when an ASCII letter, digit, "_" or "-"
    PinyinNonHanTemplate = 3,  // copied; converted characters go through the template
};

// The fixed templates of mode 3; any other text is a custom template in which
// "汉字" stands for the character and "拼音" for its syllable.
inline constexpr char16_t PinyinTemplateSquare[] = u"汉字[拼音]";
inline constexpr char16_t PinyinTemplateRound[] = u"汉字(拼音)";
inline constexpr char16_t PinyinTemplateCurly[] = u"汉字{拼音}";

// The syllable tables: ASCII without tones ("v" for u-umlaut), and with
// precomposed tone marks.
std::span<const CWConstString> PinyinToneless();
std::span<const CWConstString> PinyinToned();

// The map value of a code unit (low 16 bits: toneless index, high 16 bits:
// toned index), or -1 when the map does not hold it. Fills the map.
std::int64_t PinyinMapValue(char16_t unit);

// Fills the map from the built-in data; TextToPinyin does this on first use.
void LoadPinyinMap();

// A copy whose first code unit, when "a"-"z", is made upper-case.
CWString CapitaliseFirstLetter(std::u16string_view text);

// Converts the whole text; a 0 code unit is a character that is not Han. A separator stands only
// between two neighbouring converted characters, never in mode 3. A
// percentage below 100 converts each character with that chance (drawn from
// the calling thread's generator); 0 or less converts none. initialsOnly keeps
// the first letter of each syllable (after the case style).
CWString TextToPinyin(std::u16string_view text, std::int32_t caseStyle, bool toned, std::u16string_view separator,
                      std::int32_t nonHanMode, std::u16string_view pinyinTemplate, std::int32_t percentage,
                      bool initialsOnly);
