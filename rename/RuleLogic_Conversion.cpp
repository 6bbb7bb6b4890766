/*
 * Rewrites a name stem in one of twelve ways chosen by settings.Type in ApplyConversion. Case,
 * width and escape rewrites work unit by unit on BMP units only, so surrogate units are copied as
 * they are. URL decoding and the two number conversions go through RewriteRuns, which splits the
 * stem into maximal runs of accepted units and rewrites each run on its own. Chinese script,
 * pinyin and HTML references are handed to the text library. An option outside its list (-1)
 * leaves the stem unchanged for case and numbers, and gives the default style for pinyin.
 */
#include "rename/RuleLogic_Conversion.h"

#include "base/NumberText.h"
#include "core/TextEncodings.h"
#include "rename/NumberingTexts.h"
#include "text/ChineseText.h"
#include "text/HtmlText.h"
#include "text/Pinyin.h"

#include <functional>

namespace conversion_detail {

namespace {

bool IsLowerLetter(char16_t unit) {
    return unit >= u'a' && unit <= u'z';
}

bool IsUpperLetter(char16_t unit) {
    return unit >= u'A' && unit <= u'Z';
}

// Gives -1 for any non-hexadecimal unit, which callers read as "not an escape".
int HexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') {
        return unit - u'0';
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    return -1;
}

// Rewrites every maximal run of units that `inRun` accepts by `convert`;
// the text between runs is copied unchanged. One pass, so long names stay
// linear.
void RewriteRuns(CWString& text, const std::function<bool(char16_t)>& inRun,
                 const std::function<CWString(std::u16string_view)>& convert) {
    // A view into the text, which is not replaced until the loop ends, so the view stays valid
    // while the result is built separately.
    const std::u16string_view source = text.View();
    CWString result;
    bool changed = false;
    std::size_t i = 0;
    while (i < source.size()) {
        if (!inRun(source[i])) {
            result += source[i];
            ++i;
            continue;
        }
        // Extends to the maximal run: in "ab12cd" with a digit test, i=2 gives end=4, and convert
        // sees "12".
        std::size_t end = i + 1;
        while (end < source.size() && inRun(source[end])) {
            ++end;
        }
        result += convert(source.substr(i, end - i));
        changed = true;
        i = end;
    }
    // With no run found the text keeps its original content and nothing is assigned.
    if (changed) {
        text = std::move(result);
    }
}

constexpr std::u16string_view kNumeralUnits = u"零一二两三四五六七八九十百千万亿点";

} // namespace

void UpperCaseLetters(CWString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        // Only a-z change: subtracting 0x20 maps 'a' (0x61) to 'A' (0x41); accented and fullwidth
        // letters stay.
        if (IsLowerLetter(text[i])) {
            text.SetAt(i, static_cast<char16_t>(text[i] - 0x20));
        }
    }
}

void LowerCaseLetters(CWString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        if (IsUpperLetter(text[i])) {
            text.SetAt(i, static_cast<char16_t>(text[i] + 0x20));
        }
    }
}

void CapitaliseWords(CWString& text) {
    LowerCaseLetters(text);
    // Decided on the lower-cased text: any unit but a-z ends a word.
    bool afterLetter = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t unit = text[i];
        const bool letter = IsLowerLetter(unit);
        // Any non-letter ends a word, so "x2y" becomes "X2Y" and "it's" becomes "It'S".
        if (letter && !afterLetter) {
            text.SetAt(i, static_cast<char16_t>(unit - 0x20));
        }
        afterLetter = letter;
    }
}

void ToFullWidth(CWString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t unit = text[i];
        // Space and "." map to the ideographic space and full stop; other printable ASCII shifts
        // by 0xFEE0, so 'A' (0x41) becomes 0xFF21.
        if (unit == u' ') {
            text.SetAt(i, u'\u3000');
        } else if (unit == u'.') {
            text.SetAt(i, u'\u3002');
        } else if (unit >= 0x21 && unit <= 0x7E) {
            text.SetAt(i, static_cast<char16_t>(unit + 0xFEE0));
        }
    }
}

void ToHalfWidth(CWString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'\u3000') {
            text.SetAt(i, u' ');
        } else if (unit == u'\u3002') {
            // Any ideographic full stop becomes ".", including one that was in the name before
            // ToFullWidth.
            text.SetAt(i, u'.');
        } else if (unit >= 0xFF01 && unit <= 0xFF5E) {
            text.SetAt(i, static_cast<char16_t>(unit - 0xFEE0));
        }
    }
}

void DecodeUnicodeEscapes(CWString& text) {
    const std::u16string_view source = text.View();
    // A text with neither prefix is left as it is, with no copy made.
    if (source.find(u"\\u") == std::u16string_view::npos && source.find(u"%u") == std::u16string_view::npos) {
        return;
    }
    CWString result;
    std::size_t i = 0;
    while (i < source.size()) {
        if ((source[i] == u'\\' || source[i] == u'%') && i + 6 <= source.size() && source[i + 1] == u'u') {
            int value = 0;
            bool hex = true;
            for (std::size_t k = i + 2; k < i + 6 && hex; ++k) {
                const int digit = HexValue(source[k]);
                hex = digit >= 0;
                // A bad digit adds -1, but hex then ends the loop and the value is discarded.
                value = value * 16 + digit;
            }
            if (hex) {
                if (value != 0) {
                    result += static_cast<char16_t>(value);
                }
                i += 6;
                continue;
            }
        }
        result += source[i];
        ++i;
    }
    text = std::move(result);
}

void UrlDecodeName(CWString& text, int mode) {
    // Only ASCII runs go through the code page: a character it cannot hold
    // (an emoji in GBK) must not turn into "?".
    RewriteRuns(
        text, [](char16_t unit) { return unit < 0x80; },
        [mode](std::u16string_view run) {
            CWString decoded(run);
            // A run with neither "%" nor "+" is returned unchanged, without calling UrlDecode.
            if (run.find_first_of(u"%+") != std::u16string_view::npos) {
                UrlDecode(decoded, mode, CWString());
            }
            return decoded;
        });
}

void NumeralsToDigitTexts(CWString& text) {
    RewriteRuns(
        text, [](char16_t unit) { return kNumeralUnits.find(unit) != std::u16string_view::npos; },
        [](std::u16string_view run) { return RealToText(ChineseNumeralToNumber(run)); });
}

void DigitTextsToNumerals(CWString& text) {
    RewriteRuns(
        text, [](char16_t unit) { return (unit >= u'0' && unit <= u'9') || unit == u'.'; },
        [](std::u16string_view run) {
            // Only a run of exactly one "." is kept; longer runs go through TextToReal.
            if (run == u".") {
                return CWString(run);
            }
            // As far as the run reads as a real: 1.2.3 is 1.2.
            CWString numeral = NumberToChineseNumerals(TextToReal(run), true);
            // Drops the leading "一" of "一十", so "一十五" becomes "十五".
            if (numeral.StartsWith(u"一十")) {
                numeral = u"十" + numeral.Mid(2);
            }
            return numeral;
        });
}

} // namespace conversion_detail

void ApplyConversion(const ConversionSettings& settings, CWString& stem) {
    using namespace conversion_detail;
    // Exactly one case runs; any type not listed falls to default and leaves the stem as it is.
    switch (settings.Type) {
    case ConvertToTraditional:
    case ConvertToSimplified:
        ConvertChineseScript(stem, settings.Type == ConvertToTraditional);
        break;
    case ConvertToUpper:
        // An UpperKind outside both values (for example -1) leaves the stem unchanged.
        if (settings.UpperKind == UpperAllLetters) {
            UpperCaseLetters(stem);
        } else if (settings.UpperKind == UpperWordCapitals) {
            CapitaliseWords(stem);
        }
        break;
    case ConvertToLower:
        LowerCaseLetters(stem);
        break;
    case ConvertToFullWidth:
        ToFullWidth(stem);
        break;
    case ConvertToHalfWidth:
        ToHalfWidth(stem);
        break;
    case ConvertToPinyin: {
        // Defaults for a Pinyin value outside the four kinds: case as stored, full syllables.
        std::int32_t caseStyle = PinyinCaseAsStored;
        bool initialsOnly = false;
        switch (settings.Pinyin) {
        case PinyinCapitalised:
            caseStyle = PinyinCaseCapitalised;
            break;
        case PinyinAllUpper:
            caseStyle = PinyinCaseUpper;
            break;
        case PinyinInitialsLower:
            initialsOnly = true;
            break;
        case PinyinInitialsUpper:
            caseStyle = PinyinCaseUpper;
            initialsOnly = true;
            break;
        default:
            break;
        }
        // The stem is replaced by the result. Characters that are not Han are copied, or, when
        // Annotate is set, put through AnnotationTemplate.
        stem = TextToPinyin(stem.View(), caseStyle, settings.Toned, {},
                            settings.Annotate ? PinyinNonHanTemplate : PinyinNonHanCopy,
                            settings.AnnotationTemplate.View(), settings.PinyinPercent, initialsOnly);
        break;
    }
    case ConvertUnicodeEscapes:
        DecodeUnicodeEscapes(stem);
        break;
    case ConvertHtmlReferences:
        DecodeCharEscapes(stem, CharEscapesHtml);
        break;
    case ConvertUrlSystemCodePage:
        UrlDecodeName(stem, 0);
        break;
    case ConvertUrlUtf8:
        UrlDecodeName(stem, 1);
        break;
    case ConvertNumbers:
        // A Numbers value outside both directions leaves the stem unchanged.
        if (settings.Numbers == NumeralsToDigits) {
            NumeralsToDigitTexts(stem);
        } else if (settings.Numbers == DigitsToNumerals) {
            DigitTextsToNumerals(stem);
        }
        break;
    default:
        break;
    }
}
