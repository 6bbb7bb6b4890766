/*
 * Tests TextToPinyin and the tables behind it: case styles, tone marks, separators, initials, the
 * handling of characters the map does not hold, templates, and the share of characters converted.
 * The map from pinyin_map.inc packs two syllable indices per character, one into the toneless
 * table and one into the toned table. The table test checks that numbering and checks
 * PinyinMapValue against the raw arrays. The percentage tests seed the shared generator and replay
 * its draws to predict which characters get converted.
 */
#include "text/Pinyin.h"

#include "base/Random.h"
#include "text/RandomTexts.h"

#include "resources/text/pinyin_map.inc"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// First in this file: the map is still empty here, so the threads race for the fill.
TEST(Pinyin, ConcurrentFirstCallsFillTheMapOnce) {
    const std::u16string text = u"中文拼音转换，多个线程同时第一次调用";
    // results is sized before any thread starts, so no element moves while they write. Each thread
    // writes only its own element, and text outlives them all because they are joined below.
    std::vector<CWString> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&result, &text] { result = TextToPinyin(text, 0, false, u"", 1, u"", 100, false); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const CWString& result : results) {
        // All eight threads must give the full conversion of every character.
        EXPECT_EQ(result, u"zhongwenpinyinzhuanhuanduogexianchengtongshidiyicidiaoyong");
    }
}

// caseStyle 0 keeps the stored letters, 1 capitalises each syllable and 2 upper-cases. mode
// decides what happens to characters with no reading.
struct ConvertCase {
    const char* name;
    std::u16string_view text;
    int caseStyle;
    bool toned;
    std::u16string_view separator;
    int mode;
    std::u16string_view pinyinTemplate;
    bool initials;
    std::u16string_view expected;
};

TEST(Pinyin, TextToPinyin) {
    // Upper-casing touches only a to z, so marked vowels stay lower (ZHōNGWéN, Lǜ). Mode 0 copies
    // other characters with no separator beside them. Mode 1 and unknown modes drop those
    // characters and put no separator across the gap. Mode 2 keeps letters, digits and underscore.
    // Mode 3 wraps each converted character with the template. Without tones, ü is written v.
    const ConvertCase cases[] = {
        {"toneless", u"中文", 0, false, u"", 0, u"", false, u"zhongwen"},
        {"toned", u"中文", 0, true, u"", 0, u"", false, u"zhōngwén"},
        {"separator", u"中文", 0, false, u"-", 0, u"", false, u"zhong-wen"},
        {"long separator", u"中文字", 0, false, u"··", 0, u"", false, u"zhong··wen··zi"},
        {"capitalised", u"中文", 1, false, u"", 0, u"", false, u"ZhongWen"},
        {"capitalised toned", u"中文", 1, true, u"", 0, u"", false, u"ZhōngWén"},
        {"upper", u"中文", 2, false, u"", 0, u"", false, u"ZHONGWEN"},
        {"upper keeps marked letters", u"中文", 2, true, u"", 0, u"", false, u"ZHōNGWéN"},
        {"unknown case style acts as stored", u"中文", 9, false, u"", 0, u"", false, u"zhongwen"},
        {"initials", u"中文", 0, false, u"", 0, u"", true, u"zw"},
        {"initials upper", u"中文", 2, false, u"", 0, u"", true, u"ZW"},
        {"initials with separator", u"中文", 1, false, u"_", 0, u"", true, u"Z_W"},
        {"mode 0 copies", u"中a文", 0, false, u"-", 0, u"", false, u"zhongawen"},
        {"mode 1 drops and resets", u"中a文", 0, false, u"-", 1, u"", false, u"zhongwen"},
        {"unknown mode drops", u"中a文", 0, false, u"-", 7, u"", false, u"zhongwen"},
        {"mode 2 word chars", u"中 文!_1", 0, false, u"-", 2, u"", false, u"zhongwen_1"},
        {"mode 2 keeps letters", u"中a文", 0, false, u"-", 2, u"", false, u"zhongawen"},
        {"square template", u"中文", 0, false, u"-", 3, PinyinTemplateSquare, false, u"中[zhong]文[wen]"},
        {"round template", u"中文", 0, false, u"", 3, PinyinTemplateRound, false, u"中(zhong)文(wen)"},
        {"curly template toned", u"中文", 0, true, u"-", 3, PinyinTemplateCurly, false, u"中{zhōng}文{wén}"},
        {"template copies non-Han", u"中a文", 0, false, u"", 3, PinyinTemplateSquare, false, u"中[zhong]a文[wen]"},
        {"custom template", u"中", 0, false, u"", 3, u"拼音=汉字", false, u"zhong=中"},
        {"custom without placeholders", u"中文", 0, false, u"", 3, u"*", false, u"**"},
        {"custom with character only", u"中文", 0, false, u"", 3, u"<汉字>", false, u"<中><文>"},
        {"custom replaces each once", u"中", 0, false, u"", 3, u"汉字拼音汉字拼音", false, u"中zhong汉字拼音"},
        {"custom placeholders from the template", u"拼", 0, false, u"", 3, u"汉字音=拼音", false, u"拼音=pin"},
        {"custom upper initials", u"中", 2, false, u"", 3, u"拼音汉字", true, u"Z中"},
        {"first letter outside a-z", u"安", 1, true, u"", 0, u"", false, u"ān"},
        {"u-umlaut upper", u"绿", 2, true, u"", 0, u"", false, u"Lǜ"},
        {"u-umlaut toneless", u"绿女", 0, false, u" ", 0, u"", false, u"lv nv"},
        {"ling zero", u"〇", 0, true, u"", 0, u"", false, u"líng"},
        {"neutral particle", u"我的", 0, true, u"", 0, u"", false, u"wǒde"},
        {"common reading", u"地图", 0, false, u"", 0, u"", false, u"ditu"},
        {"compatibility ideograph", u"\uFA1E", 0, true, u"", 0, u"", false, u"yǔ"},
        {"goes on past NUL", std::u16string_view(u"中\0文", 3), 0, false, u"", 0, u"", false,
         std::u16string_view(u"zhong\0wen", 9)},
        {"empty", u"", 0, false, u"-", 0, u"", false, u""},
        // A surrogate pair is two code units the map does not hold: kept whole or dropped whole.
        {"pair kept in mode 0", u"中😀文", 0, false, u"-", 0, u"", false, u"zhong😀wen"},
        {"pair kept in mode 3", u"中😀文", 0, false, u"-", 3, PinyinTemplateSquare, false, u"中[zhong]😀文[wen]"},
        {"pair dropped in mode 1", u"中😀文", 0, false, u"-", 1, u"", false, u"zhongwen"},
        {"pair dropped in mode 2", u"中😀文", 0, false, u"-", 2, u"", false, u"zhongwen"},
        {"supplementary Han kept", u"𠀀中", 0, false, u"-", 0, u"", false, u"𠀀zhong"},
    };
    // In a custom template, 拼音 takes the syllable and 汉字 the character, each at its first place
    // only. Both places are found in the template itself, so with 汉字音=拼音 the inserted 拼 does not
    // form a new 拼音, and the result is 拼音=pin.
    for (const ConvertCase& c : cases) {
        EXPECT_EQ(TextToPinyin(c.text, c.caseStyle, c.toned, c.separator, c.mode, c.pinyinTemplate, 100, c.initials),
                  c.expected)
            << c.name;
    }
}

TEST(Pinyin, CapitaliseFirstLetter) {
    // Only a first letter from a to z changes; ā and a letter that is already capital stay as they
    // are.
    EXPECT_EQ(CapitaliseFirstLetter(u"zhong"), u"Zhong");
    EXPECT_EQ(CapitaliseFirstLetter(u"ān"), u"ān");
    EXPECT_EQ(CapitaliseFirstLetter(u"Abc"), u"Abc");
    EXPECT_EQ(CapitaliseFirstLetter(u""), u"");
}

struct PercentCase {
    const char* name;
    int percentage;
    int mode;
    std::u16string_view expected;
};

// Draws nothing: the generator's next value is the seed's first one.
TEST(Pinyin, PercentageBoundsAndDraws) {
    // The flag keeps the fixed seeds set below from being replaced by a clock seed on the first
    // draw.
    RandomSeededFlag.store(1);
    const PercentCase cases[] = {
        {"none converted, non-Han copied", 0, 0, u"中a文"},
        {"none converted, non-Han dropped", -5, 1, u"中文"},
        {"all converted", 100, 0, u"zhongawen"},
        {"above 100 converts all", 150, 0, u"zhongawen"},
    };
    // Percentages of 0 or below convert nothing, and 100 or more convert everything. Mode 1 still
    // drops non-Han characters when none are converted.
    for (const PercentCase& c : cases) {
        EXPECT_EQ(TextToPinyin(u"中a文", 0, false, u"-", c.mode, u"", c.percentage, false), c.expected) << c.name;
    }

    rg_srand(42);
    // expectedNext is the first value after seed 42. Had the call drawn, rg_rand would return a
    // later value.
    const int expectedNext = rg_rand();
    rg_srand(42);
    TextToPinyin(u"中文", 0, false, u"", 0, u"", 100, false);
    EXPECT_EQ(rg_rand(), expectedNext) << "100 must not draw";
}

TEST(Pinyin, PercentageDrawsTwoValuesPerCharacter) {
    RandomSeededFlag.store(1);
    const std::u16string text = u"中文中文中文中文中文中文中文中文";
    rg_srand(7);
    std::u16string expected;
    bool lastWasPinyin = false;
    // Replays the draws for each character. Two values are taken, in separate statements so their
    // order is fixed, and joined as (a << 16) | b. The result is reduced to 1..100 and compared
    // with 50. A separator goes only between two converted characters in a row.
    for (const char16_t c : text) {
        const int a = rg_rand();
        const int b = rg_rand();
        if (((a << 16) | b) % 100 + 1 <= 50) {
            if (lastWasPinyin) {
                expected += u'-';
            }
            expected += c == u'中' ? u"zhong" : u"wen";
            lastWasPinyin = true;
        } else {
            expected += c;
            lastWasPinyin = false;
        }
    }
    // The seed must give both outcomes, or this test could not tell 50 from 0 or 100.
    ASSERT_NE(expected.find(u"zhong"), std::u16string::npos);
    ASSERT_NE(expected.find(u'文'), std::u16string::npos);
    // Reseeding makes the call see the same draws the replay used.
    rg_srand(7);
    EXPECT_EQ(TextToPinyin(text, 0, false, u"-", 0, u"", 50, false), CWString(expected));
}

// The tables and the map agree: numbered by first use in the stored order,
// every syllable once, every index inside its table.
TEST(Pinyin, TablesNumberedByFirstUse) {
    const auto toneless = PinyinToneless();
    const auto toned = PinyinToned();
    ASSERT_EQ(toneless.size(), std::size_t(pinyin_map::kTonelessCount));
    ASSERT_EQ(toned.size(), std::size_t(pinyin_map::kTonedCount));
    EXPECT_EQ(CWString(toneless[0]), u"ling");
    EXPECT_EQ(CWString(toned[0]), u"líng");

    // These hold the next unused index in each table. Each map entry must reuse an index below it
    // or take exactly this one, which then moves it on.
    std::uint32_t nextToneless = 0;
    std::uint32_t nextToned = 0;
    std::set<char16_t> seen;
    const std::u16string_view chars(pinyin_map::kMapChars);
    ASSERT_EQ(chars.size(), std::size_t(pinyin_map::kMapCount));
    for (std::size_t k = 0; k < chars.size(); ++k) {
        EXPECT_TRUE(seen.insert(chars[k]).second) << "twice: " << int(chars[k]);
        const std::uint32_t value = pinyin_map::kMapValues[k];
        // The low 16 bits index the toneless table and the high 16 bits the toned table.
        const std::uint32_t low = value & 0xFFFF;
        const std::uint32_t high = value >> 16;
        ASSERT_LE(low, nextToneless) << k;
        ASSERT_LE(high, nextToned) << k;
        nextToneless += low == nextToneless;
        nextToned += high == nextToned;
        ASSERT_EQ(PinyinMapValue(chars[k]), std::int64_t(value)) << k;
    }
    EXPECT_EQ(nextToneless, toneless.size());
    EXPECT_EQ(nextToned, toned.size());
    EXPECT_EQ(std::set<std::u16string_view>(toneless.begin(), toneless.end()).size(), toneless.size());
    EXPECT_EQ(std::set<std::u16string_view>(toned.begin(), toned.end()).size(), toned.size());

    // Toneless syllables have 1 to 6 letters, all from a to z.
    for (const CWConstString& syllable : toneless) {
        ASSERT_GE(syllable.GetLength(), 1);
        ASSERT_LE(syllable.GetLength(), 6);
        for (const char16_t c : syllable.View()) {
            ASSERT_TRUE(c >= u'a' && c <= u'z') << CWString(syllable).ToUtf8();
        }
    }
}

TEST(Pinyin, MapCoversTheCommonBlock) {
    // Unihan has no reading for these ten (Japanese-made unit characters and the like).
    const std::set<char16_t> unread = {0x5159, 0x5161, 0x55E7, 0x685B, 0x70EA, 0x74E7, 0x74F0, 0x74F1, 0x74FC, 0x7505};
    // Every code unit from 0x4E00 to 0x9FA5 has an entry except the ten listed. A negative value
    // means no entry.
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
        ASSERT_EQ(PinyinMapValue(c) < 0, unread.count(c) == 1) << int(c);
    }
    EXPECT_EQ(PinyinMapValue(u'a'), -1);
    EXPECT_EQ(PinyinMapValue(0xD840), -1);
    // 0x3007 is the first character in the map, so both of its indices are 0, which gives ling and
    // líng.
    EXPECT_EQ(PinyinMapValue(0x3007), 0);
}

} // namespace
