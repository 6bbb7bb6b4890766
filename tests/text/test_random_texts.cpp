/*
 * Tests the random helpers: bounded integers, texts drawn from character kinds and pools, joins
 * with drawn separators, and rg_QiaolunSuiJiShuBuChongFuLei, which hands out indices without
 * repeats. All of them draw from one shared generator. RandomSeededFlag decides whether the first
 * draw reseeds it from the clock, so tests that need fixed sequences set the flag before seeding.
 * FillCharPools builds the pools from the character lists, and GetCharPool reads them. The
 * expected sequences hold only while every helper makes the same number of draws in the same
 * order.
 */
#include "text/RandomTexts.h"
#include "text/rg_QiaolunSuiJiShuBuChongFuLei.h"

#include "base/Random.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Marks the generator as seeded, so that a fixed seed is not replaced by the
// tick count on the first draw.
void SeedFixed(unsigned int seed) {
    RandomSeededFlag.store(1);
    rg_srand(seed);
}

// Sets exactly one kind code, so MakeRandomText can be asked for one kind at a time.
RandomCharFlags OnlyKind(int code) {
    RandomCharFlags flags{};
    flags[static_cast<std::size_t>(code)] = true;
    return flags;
}

// Gives the distinct code units, so a list's length can be compared with its number of different
// characters.
std::set<char16_t> UnitsOf(std::u16string_view text) {
    return {text.begin(), text.end()};
}

CMStringArray Texts(std::initializer_list<const char16_t*> items) {
    CMStringArray list;
    for (const char16_t* item : items) {
        list.Add(CWString(item));
    }
    return list;
}

} // namespace

// Expected values follow from the generator's formula with seed 1 (first
// draws 41, 18467, 6334, 26500, ...), worked out independently of this code.
TEST(RandomTexts, SequencesFromSeedOne) {
    struct Row {
        const char* name;
        std::function<CWString()> draw;
        const char16_t* expected;
    };
    // Turns a drawn integer into text, so that number rows and text rows share one table.
    auto number = [](std::int32_t value) {
        CWString text;
        text.AppendInt(value);
        return text;
    };
    const CMStringArray separators = Texts({u"-", u"+", u"*"});
    // RandomUpTo(30000) draws from the span directly. 30001 lies past that limit and goes through
    // the factored path; SplitForRandom gives 30001 a factor of 100 and a quotient of 300. The
    // length arguments of the text helpers are the longest length first and the shortest second.
    const Row rows[] = {
        {"direct span", [&] { return number(RandomUpTo(30000)); }, u"5353"},
        {"negative bound", [&] { return number(RandomUpTo(-5)); }, u"-4"},
        {"factored span", [&] { return number(RandomUpTo(30001)); }, u"8550"},
        {"digits", [] { return MakeRandomAlnumText(3, 3, true, false, false); }, u"863"},
        {"two letter kinds", [] { return MakeRandomAlnumText(4, 4, false, true, true); }, u"cyZK"},
        {"numeral pool", [] { return MakeRandomPoolText(2, 2, CharPoolNumerals); }, u"五二"},
        {"drawn separators",
         [&] {
             // With a separator list, one of -, + and * is drawn between each pair of items; here
             // * and then -.
             return JoinTexts(Texts({u"a", u"b", u"c"}), CWString(u","), false, false, false, &separators);
         },
         u"a*b-c"},
    };
    for (const Row& row : rows) {
        // Each row reseeds with 1, so every row starts from the same first value, 41.
        SeedFixed(1);
        EXPECT_EQ(row.draw(), CWString(row.expected)) << row.name;
    }
}

TEST(RandomTexts, FirstDrawSeedsOnceFromTheClock) {
    RandomSeededFlag.store(0);
    rg_srand(1);
    RandomBetween(0, 100); // through the draw hook
    EXPECT_EQ(RandomSeededFlag.load(), 1);

    // Once the flag is set, a fixed seed is kept by every helper.
    rg_srand(1);
    // 5353 is the direct-span value from seed 1, so the clock did not replace the seed once the
    // flag was set.
    EXPECT_EQ(RandomUpTo(30000), 5353);

    RandomSeededFlag.store(0);
    SeedRandomFromClock();
    // Seeding from the clock sets the flag as well.
    EXPECT_EQ(RandomSeededFlag.load(), 1);
}

// Every row fits factor = 10 to the power floor((d − 1) / 2), where d is the number of decimal
// digits, and quotient = a / factor, truncated. 30001 has 5 digits, giving 100 and 300; 2147483647
// has 10, giving 10000 and 214748.
TEST(RandomTexts, SplitForRandom) {
    struct Row {
        std::int32_t a, factor, quotient;
    } const rows[] = {
        {99, 1, 99},         {100, 10, 10},       {9999, 10, 999},   {10000, 100, 100},
        {100000, 100, 1000}, {214748, 100, 2147}, {30001, 100, 300}, {2147483647, 10000, 214748},
    };
    for (const Row& row : rows) {
        const RandomSplit split = SplitForRandom(row.a);
        EXPECT_EQ(split.factor, row.factor) << row.a;
        EXPECT_EQ(split.quotient, row.quotient) << row.a;
    }
}

TEST(RandomTexts, RandomUpToStaysWithinItsBounds) {
    struct Row {
        const char* name;
        std::int32_t n;
        bool everyValue; // small ranges: every value must come up
    } const rows[] = {
        {"zero", 0, true},
        {"negative", -5, true},
        {"direct limit", 30000, false},
        {"just past direct", 30001, false},
        {"wide", 100000, false},
        {"largest", INT_MAX, false},
        {"smallest", INT_MIN, false},
    };
    // One seed serves all rows, so each row continues the sequence the one before it left.
    SeedFixed(12345);
    for (const Row& row : rows) {
        // Bounds are inclusive and run from n up to 0 for negative n. lo and hi are int64_t, so hi
        // − lo + 1 cannot overflow for INT_MIN or INT_MAX.
        const std::int64_t lo = row.n < 0 ? row.n : 0;
        const std::int64_t hi = row.n < 0 ? 0 : row.n;
        std::set<std::int32_t> seen;
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t value = RandomUpTo(row.n);
            ASSERT_GE(value, lo) << row.name;
            ASSERT_LE(value, hi) << row.name;
            seen.insert(value);
        }
        // For 0 and -5, every value must appear within 2000 draws; wide ranges need only more than
        // 100 different values.
        if (row.everyValue) {
            EXPECT_EQ(static_cast<std::int64_t>(seen.size()), hi - lo + 1) << row.name;
        } else {
            EXPECT_GT(seen.size(), 100u) << row.name;
        }
    }
}

TEST(NoRepeatIndices, EachIndexOncePerRound) {
    for (std::int32_t n : {0, 1, 4, 99, 1000}) {
        rg_QiaolunSuiJiShuBuChongFuLei source;
        SeedFixed(7);
        std::vector<std::int32_t> previousRound;
        for (int round = 0; round < 3; ++round) {
            std::vector<std::int32_t> drawn;
            // A round of n + 1 calls must give each index from 0 to n once, checked over three
            // rounds on one object.
            for (std::int32_t i = 0; i <= n; ++i) {
                drawn.push_back(source.NextIndex(n));
            }
            std::vector<std::int32_t> sorted = drawn;
            std::sort(sorted.begin(), sorted.end());
            for (std::int32_t i = 0; i <= n; ++i) {
                ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i) << "n=" << n << " round " << round;
            }
            // An identical reshuffle is only unlikely enough to test from 100 indices up; with one
            // or two indices a repeated order is expected.
            if (n >= 99 && round > 0) {
                EXPECT_NE(drawn, previousRound) << "a new round is shuffled anew";
            }
            previousRound = drawn;
        }
    }
}

TEST(NoRepeatIndices, RebuildsWhenTheRangeChanges) {
    SeedFixed(3);
    rg_QiaolunSuiJiShuBuChongFuLei source;
    for (int i = 0; i < 5; ++i) {
        source.NextIndex(4);
    }
    // Cursor holds the position of the last index handed out: after five draws from 0..4 it is 4.
    EXPECT_EQ(source.Cursor, 4);
    source.NextIndex(4); // used up: rebuilt
    EXPECT_EQ(source.Cursor, 0);
    EXPECT_EQ(source.Order.GetCount(), 5);

    // Growing: the current order is used up first.
    source.NextIndex(9);
    EXPECT_EQ(source.Order.GetCount(), 5);
    EXPECT_EQ(source.Cursor, 1);

    // Shrinking below the cursor: rebuilt at once.
    source.NextIndex(1);
    EXPECT_EQ(source.Order.GetCount(), 2);
    EXPECT_EQ(source.Cursor, 0);

    // A negative range gives -1 and leaves the order alone.
    EXPECT_EQ(source.NextIndex(-1), -1);
    EXPECT_EQ(source.Order.GetCount(), 2);
    EXPECT_EQ(source.Cursor, 0);

    // With range 0 there is one index, so each round is a single call that returns 0.
    rg_QiaolunSuiJiShuBuChongFuLei single;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(single.NextIndex(0), 0);
    }
}

TEST(NoRepeatIndices, GenericOperations) {
    SeedFixed(5);
    rg_QiaolunSuiJiShuBuChongFuLei source;
    source.NextIndex(6);
    // Two draws leave Cursor at 1, which the loaded object must keep.
    source.NextIndex(6);

    CMemBlock bytes;
    {
        // The writer lives in its own block, so it is gone before a reader is opened on the same
        // bytes.
        ObjectStream writer = ObjectStream::Writer(bytes);
        source.SaveToStream(writer);
        ASSERT_TRUE(writer.IsGood());
    }
    rg_QiaolunSuiJiShuBuChongFuLei loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_EQ(loaded.Order.GetList(), source.Order.GetList());
    EXPECT_EQ(loaded.Cursor, 1);
    // Both objects hold the same order and cursor, so they give the same next index.
    EXPECT_EQ(loaded.NextIndex(6), source.NextIndex(6)) << "a loaded order goes on where it stopped";

    std::unique_ptr<rg_QiaolunSuiJiShuBuChongFuLei> copy(source.Clone());
    EXPECT_EQ(copy->Order.GetList(), source.Order.GetList());
    EXPECT_EQ(copy->Cursor, source.Cursor);
    // Equals holds for the object itself, but not for a clone with the same order and cursor.
    EXPECT_FALSE(copy->Equals(&source));
    EXPECT_TRUE(source.Equals(&source));

    // Reset empties the order and puts Cursor back to -1, as before the first draw.
    copy->Reset();
    EXPECT_TRUE(copy->Order.IsEmpty());
    EXPECT_EQ(copy->Cursor, -1);
    EXPECT_EQ(source.GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunSuiJiShuBuChongFuLei"));
}

TEST(CharacterLists, ContentAndRelations) {
    const std::u16string_view frequent = GetRandomCharList(0);
    const std::u16string_view common = GetRandomCharList(1);
    const std::u16string_view secondary = GetRandomCharList(2);
    const std::u16string_view surnames = GetRandomCharList(3);
    // List 3 has 400 code units but 399 distinct ones, because 郁 occurs twice. Any list number
    // past 3 gives an empty list.
    EXPECT_EQ(frequent.size(), 498u);
    EXPECT_EQ(common.size(), 2500u);
    EXPECT_EQ(secondary.size(), 1000u);
    EXPECT_EQ(surnames.size(), 400u);
    EXPECT_TRUE(GetRandomCharList(4).IsEmpty());

    const std::set<char16_t> commonSet = UnitsOf(common);
    const std::set<char16_t> secondarySet = UnitsOf(secondary);
    EXPECT_EQ(UnitsOf(frequent).size(), 498u);
    EXPECT_EQ(commonSet.size(), 2500u);
    EXPECT_EQ(secondarySet.size(), 1000u);
    EXPECT_EQ(UnitsOf(surnames).size(), 399u);
    // List 0 lies inside list 1, and list 2 shares nothing with list 1.
    for (char16_t c : frequent) {
        EXPECT_TRUE(commonSet.count(c)) << "every frequent character is a common one";
    }
    for (char16_t c : secondary) {
        EXPECT_FALSE(commonSet.count(c));
    }
    for (std::u16string_view list : {frequent, common, secondary, surnames}) {
        for (char16_t c : list) {
            // 0x4E00 to 0x9FFF is the CJK Unified Ideographs block.
            ASSERT_TRUE(c >= 0x4E00 && c <= 0x9FFF) << "Chinese characters only";
        }
    }
    EXPECT_EQ(surnames.substr(0, 16), u"赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨");
    EXPECT_EQ(surnames.substr(397), u"后荆红");
    EXPECT_EQ(std::count(surnames.begin(), surnames.end(), u'郁'), 2);
    EXPECT_EQ(common.substr(0, 4), u"一乙二十");
}

TEST(CharacterPools, FilledFromTheirLists) {
    struct Row {
        std::int32_t kind;
        std::u16string expected;
    };
    // The all-common pool is list 1 followed by list 2, and the two numeral pools are fixed texts.
    const Row rows[] = {
        {CharPoolFrequent, std::u16string(GetRandomCharList(0))},
        {CharPoolCommon, std::u16string(GetRandomCharList(1))},
        {CharPoolSecondary, std::u16string(GetRandomCharList(2))},
        {CharPoolAllCommon, std::u16string(GetRandomCharList(1)) + std::u16string(GetRandomCharList(2))},
        {CharPoolSurnames, std::u16string(GetRandomCharList(3))},
        {CharPoolNumerals, u"零一二三四五六七八九十"},
        {CharPoolNumeralsUnits, u"零一二三四五六七八九十百千万亿"},
    };
    FillCharPools(-1);
    FillCharPools(-1); // filled only while empty
    // The pools are already filled, so this call changes nothing and the rows below still match
    // the lists.
    FillCharPools(42);
    for (const Row& row : rows) {
        const rg_ZiFuShuZuLei& pool = GetCharPool(row.kind);
        EXPECT_EQ(std::u16string(pool.begin(), pool.end()), row.expected) << "kind " << row.kind;
    }
    // Kind 7 is outside the pools and gives an empty one.
    EXPECT_TRUE(GetCharPool(7).IsEmpty());
}

TEST(CharacterPools, RandomTextsFromEachPool) {
    SeedFixed(99);
    for (std::int32_t kind = 0; kind < CharPoolCount; ++kind) {
        // The longest length comes first and the shortest second, so each text has 3 to 5
        // characters, all taken from the pool.
        const CWString text = MakeRandomPoolText(5, 3, kind);
        EXPECT_GE(text.GetLength(), 3) << "kind " << kind;
        EXPECT_LE(text.GetLength(), 5) << "kind " << kind;
        const rg_ZiFuShuZuLei& pool = GetCharPool(kind);
        for (char16_t c : text.View()) {
            EXPECT_NE(pool.Find(c), -1) << "kind " << kind;
        }
    }
    // Zero or negative lengths, and an unknown pool, give empty text.
    EXPECT_TRUE(MakeRandomPoolText(0, 0, CharPoolNumerals).IsEmpty());
    EXPECT_TRUE(MakeRandomPoolText(-3, -1, CharPoolNumerals).IsEmpty());
    EXPECT_TRUE(MakeRandomPoolText(4, 4, 9).IsEmpty());

    CWString text(u"x");
    // A kind outside the pools appends nothing.
    AppendPoolChar(-1, text);
    AppendPoolChar(7, text);
    EXPECT_EQ(text, CWString(u"x"));
}

TEST(RandomTexts, MakeRandomTextPerKind) {
    auto inRange = [](char16_t lo, char16_t hi) { return [lo, hi](char16_t c) { return c >= lo && c <= hi; }; };
    auto inPool = [](std::int32_t pool) { return [pool](char16_t c) { return GetCharPool(pool).Find(c) != -1; }; };
    struct Row {
        const char* name;
        int code;
        std::function<bool(char16_t)> allowed;
    };
    // The pools must be filled before the inPool checks read them.
    FillCharPools(-1);
    // Codes 0 to 2 are ASCII ranges, and codes 6, 7, 8, 10, 11 and 12 draw from pools 0, 1, 2, 4,
    // 5 and 6. Codes 3, 4, 5 and 9 yield nothing, and so does a set with no flag at all.
    const Row rows[] = {
        {"digit", 0, inRange(u'0', u'9')}, {"lower", 1, inRange(u'a', u'z')}, {"upper", 2, inRange(u'A', u'Z')},
        {"frequent", 6, inPool(0)},        {"common", 7, inPool(1)},          {"secondary", 8, inPool(2)},
        {"surnames", 10, inPool(4)},       {"numerals", 11, inPool(5)},       {"numeral units", 12, inPool(6)},
    };
    SeedFixed(2024);
    for (const Row& row : rows) {
        const CWString text = MakeRandomText(30, 30, OnlyKind(row.code));
        ASSERT_EQ(text.GetLength(), 30) << row.name;
        for (char16_t c : text.View()) {
            EXPECT_TRUE(row.allowed(c)) << row.name;
        }
    }
    for (int code : {3, 4, 5, 9}) {
        EXPECT_TRUE(MakeRandomText(5, 5, OnlyKind(code)).IsEmpty()) << "code " << code;
    }
    EXPECT_TRUE(MakeRandomText(5, 5, RandomCharFlags{}).IsEmpty());

    RandomCharFlags mixed{};
    mixed[0] = mixed[2] = mixed[11] = true;
    std::set<int> kindsSeen;
    // With 300 characters all three kinds are practically certain to appear. Each character is
    // classed by range: digits up to '9', upper case up to 'Z', numerals above that.
    const CWString mixedText = MakeRandomText(300, 300, mixed);
    for (char16_t c : mixedText.View()) {
        kindsSeen.insert(c <= u'9' ? 0 : c <= u'Z' ? 2 : 11);
    }
    EXPECT_EQ(kindsSeen, (std::set<int>{0, 2, 11}));

    for (int i = 0; i < 50; ++i) {
        // Longest 8, shortest 4; fifty texts try lengths across the span.
        const CWString text = MakeRandomAlnumText(8, 4, true, true, true);
        ASSERT_GE(text.GetLength(), 4);
        ASSERT_LE(text.GetLength(), 8);
    }
}

TEST(RandomTexts, JoinTexts) {
    struct Row {
        const char* name;
        CMStringArray items;
        const char16_t* separator;
        bool beforeEvery, mainName, trim;
        const char16_t* prefix;
        const char16_t* suffix;
        const char16_t* expected;
    };
    // An empty item gets no separator before it unless beforeEvery is set, yet prefix and suffix
    // still wrap it, giving [a][];[b]. Trimming removes tabs, U+3000 and U+00A0 as well as spaces,
    // so the second trimmed item is empty and gets no separator. Main names drop the folder and
    // the last extension. An empty list gives empty text with no prefix or suffix.
    const Row rows[] = {
        {"skips separators at empty items", Texts({u"a", u"", u"b"}), u";", false, false, false, u"", u"", u"a;b"},
        {"separator before every item", Texts({u"a", u"", u"b"}), u";", true, false, false, u"", u"", u"a;;b"},
        {"prefix and suffix wrap empty items", Texts({u"a", u"", u"b"}), u";", false, false, false, u"[", u"]",
         u"[a][];[b]"},
        {"leading empty item", Texts({u"", u"a"}), u",", true, false, false, u"", u"", u",a"},
        {"main names", Texts({u"/x/song.mp3", u"notes.tar.gz", u"plain"}), u"|", false, true, false, u"", u"",
         u"song|notes.tar|plain"},
        {"trimmed", Texts({u" a\t", u"\u3000 ", u"b\u00A0"}), u"+", false, false, true, u"", u"", u"a+b"},
        {"empty list", Texts({}), u";", true, false, false, u"<", u">", u""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(JoinTexts(row.items, CWString(row.separator), row.beforeEvery, row.mainName, row.trim, nullptr,
                            CWString(row.prefix), CWString(row.suffix)),
                  CWString(row.expected))
            << row.name;
    }

    // An empty separator list falls back to the separator argument.
    const CMStringArray none;
    // The given '/' is used exactly as when no separator list is passed.
    EXPECT_EQ(JoinTexts(Texts({u"a", u"b"}), CWString(u"/"), false, false, false, &none), CWString(u"a/b"));
}
