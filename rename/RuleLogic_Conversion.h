#pragma once
// The conversion rule's computation: one of twelve rewrites of a name stem
// (Chinese script, ASCII case, width, pinyin, escape and URL decoding,
// Chinese numerals and digits). Surrogate pairs are never split: every
// rewrite works on BMP code units or copies the others as they are.

#include "base/CWString.h"

#include <cstdint>
#include <string_view>

// ConversionType: the index of the checked member of the panel's group.
enum ConversionType : std::int32_t {
    ConvertToTraditional = 0,
    ConvertToSimplified = 1,
    ConvertToUpper = 2,
    ConvertToLower = 3,
    ConvertToFullWidth = 4,
    ConvertToHalfWidth = 5,
    ConvertToPinyin = 6,
    ConvertUnicodeEscapes = 7,
    ConvertHtmlReferences = 8,
    ConvertUrlSystemCodePage = 9,
    ConvertUrlUtf8 = 10,
    ConvertNumbers = 11,
};

// "大写类型".
enum UpperCaseKind : std::int32_t { UpperAllLetters = 0, UpperWordCapitals = 1 };
// "拼音类型".
enum PinyinKind : std::int32_t {
    PinyinCapitalised = 0,   // 首字母大写
    PinyinAllUpper = 1,      // 全部大写
    PinyinInitialsLower = 2, // 首拼小写
    PinyinInitialsUpper = 3, // 首拼大写
};
// "数字操作类型".
enum NumberDirection : std::int32_t { NumeralsToDigits = 0, DigitsToNumerals = 1 };

inline constexpr std::u16string_view kNumberDirectionItems = u"汉字到数值\r\n数值到汉字";
inline constexpr std::u16string_view kPinyinKindItems = u"首字母大写\r\n全部大写\r\n首拼小写\r\n首拼大写";
inline constexpr std::u16string_view kPinyinPercentItems = u"5%\r\n10%\r\n30%\r\n50%\r\n70%\r\n90%\r\n100%";
inline constexpr std::u16string_view kUpperCaseKindItems = u"全部\r\n单词首字母";
inline constexpr std::u16string_view kDefaultAnnotationTemplate = u"汉字[拼音]";

struct ConversionSettings {
    std::int32_t Type = ConvertToTraditional;
    // Options; -1 is no valid selection.
    std::int32_t UpperKind = UpperAllLetters;
    std::int32_t Pinyin = PinyinCapitalised;
    bool Toned = false;
    bool Annotate = false; // "替换格式": through AnnotationTemplate
    std::int32_t PinyinPercent = 100;
    CWString AnnotationTemplate;
    std::int32_t Numbers = NumeralsToDigits;
};

// Rewrites the stem by settings.Type; any other type leaves it unchanged.
void ApplyConversion(const ConversionSettings& settings, CWString& stem);

namespace conversion_detail {
void UpperCaseLetters(CWString& text);
// Lower-case first, then a letter that follows no letter a-z goes upper.
void CapitaliseWords(CWString& text);
void LowerCaseLetters(CWString& text);
void ToFullWidth(CWString& text);
void ToHalfWidth(CWString& text);
// "\u" or "%u" and four hexadecimal digits become that code unit; a zero
// unit yields nothing; everything else stays.
void DecodeUnicodeEscapes(CWString& text);
// Percent-decoding of the ASCII runs of the text in the system code page
// (mode 0) or UTF-8 (mode 1); other characters stay as they are.
void UrlDecodeName(CWString& text, int mode);
// Every run of Chinese numeral characters becomes its value's text.
void NumeralsToDigitTexts(CWString& text);
// Every run of digits and "." becomes Chinese numerals (a lone "." stays).
void DigitTextsToNumerals(CWString& text);
} // namespace conversion_detail
