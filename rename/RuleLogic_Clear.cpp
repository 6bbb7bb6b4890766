/*
 * Decides for each UTF-16 code unit whether the clear rule removes it, either by a typed range of
 * code values or by the code ranges of the ticked classes, and rebuilds a record's name stem from
 * the units it keeps. The class table follows CharacterClass order, which is also the bit order of
 * ClearRuleSettings::Classes.
 */
#include "rename/RuleLogic_Clear.h"

namespace {

constexpr CodeRange kKorean[] = {{44032, 55203}};
constexpr CodeRange kJapanese[] = {{12352, 12543}};
// The span 65280–65519 contains the whole full-width ASCII range, so ticking this class also
// clears those units.
constexpr CodeRange kChinesePunctuation[] = {{12289, 12351}, {65280, 65519}, {8220, 8221}};
constexpr CodeRange kChinese[] = {{19968, 40959}};
constexpr CodeRange kFullWidthAscii[] = {{65281, 65374}};
constexpr CodeRange kCyrillic[] = {{1024, 1279}};
constexpr CodeRange kGreek[] = {{880, 1023}};
constexpr CodeRange kLatinExtendedB[] = {{384, 591}};
constexpr CodeRange kLatinExtendedA[] = {{256, 383}};
constexpr CodeRange kExtendedAscii[] = {{128, 255}};
constexpr CodeRange kSpace[] = {{32, 32}};
constexpr CodeRange kPunctuation[] = {{33, 47}, {58, 64}, {91, 96}, {123, 126}};
constexpr CodeRange kControl[] = {{0, 31}, {127, 127}};
constexpr CodeRange kUpperCase[] = {{65, 90}};
constexpr CodeRange kLowerCase[] = {{97, 122}};
constexpr CodeRange kDigits[] = {{48, 57}};
constexpr CodeRange kIdeographicSpace[] = {{12288, 12288}};

// Entry i must stay at CharacterClass i: bit i of the settings selects kClasses[i].
const CharacterClassInfo kClasses[kCharacterClassCount] = {
    {u"韩文", kKorean},
    {u"日文", kJapanese},
    {u"中文标点", kChinesePunctuation},
    {u"中文", kChinese},
    {u"全角ASCII", kFullWidthAscii},
    {u"西里尔字母", kCyrillic},
    {u"希腊字母", kGreek},
    {u"拉丁字母扩展B", kLatinExtendedB},
    {u"拉丁字母扩展A", kLatinExtendedA},
    {u"扩展ASCII", kExtendedAscii},
    {u"空格", kSpace},
    {u"标点", kPunctuation},
    {u"控制字符", kControl},
    {u"大写字母", kUpperCase},
    {u"小写字母", kLowerCase},
    {u"数字", kDigits},
    {u"全角空格", kIdeographicSpace},
};

} // namespace

// No bounds check: an index at or above kCharacterClassCount reads past the table.
const CharacterClassInfo& GetCharacterClass(std::int32_t index) noexcept {
    return kClasses[index];
}

bool IsClearedUnit(const ClearRuleSettings& settings, char16_t unit) noexcept {
    // A zero end switches the typed range off, and RangeMin above RangeMax matches nothing. For
    // example, 65 to 90 clears 'A' through 'Z'.
    if (settings.RangeMin >= 1 && settings.RangeMax >= 1 && settings.RangeMin <= unit && unit <= settings.RangeMax) {
        return true;
    }
    // Stops once no higher bits are set; bits at or above kCharacterClassCount are ignored.
    for (std::uint32_t bits = settings.Classes, i = 0; bits != 0 && i < kCharacterClassCount; bits >>= 1, ++i) {
        if ((bits & 1u) == 0) {
            continue;
        }
        for (const CodeRange& range : kClasses[i].Ranges) {
            if (range.Low <= unit && unit <= range.High) {
                return true;
            }
        }
    }
    return false;
}

std::int32_t ApplyClearRule(const ClearRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record) {
    CWString result;
    result.Reserve(record.NameStem.GetLength());
    for (const char16_t unit : record.NameStem.View()) {
        // A unit stays when its cleared status equals Invert, so Invert keeps only the cleared
        // units. NUL units are always dropped.
        if (unit != 0 && IsClearedUnit(settings, unit) == settings.Invert) {
            result += unit;
        }
    }
    record.NameStem = std::move(result);
    return 0;
}
