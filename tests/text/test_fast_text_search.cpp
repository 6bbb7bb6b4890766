/*
 * Checks the index class rg_QiaolunKuaiSuXinZhaoWenBenLei and the function FastReplaceAll against
 * fixed rows and against std::u16string::find. Each index test builds an index with BuildIndex,
 * then queries it with Find or FindKeywords; positions are UTF-16 unit offsets, and -1 means not
 * found. Other tests inspect the built lists directly, share one built index across threads, and
 * round-trip an index through Clone, ObjectStream save and load, and Reset. FastReplaceAll is
 * checked on its own, for both the rewritten text and the caret it returns.
 */
#include "text/FastTextSearch.h"

#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using rg_test_print::PrintTo;

// Builds a fresh index over text and passes foldCase straight to BuildIndex, so by default the
// index is case-exact.
std::unique_ptr<rg_QiaolunKuaiSuXinZhaoWenBenLei> IndexOf(const char16_t* text, bool foldCase = false) {
    auto index = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
    index->BuildIndex(CWString(text), foldCase);
    return index;
}

// One Find row: the text to index, whether to fold case, the word, the start offset, and the
// expected UTF-16 offset or -1.
struct FindCase {
    const char* name;
    const char16_t* indexed;
    bool foldCase;
    const char16_t* word;
    int start;
    int expected;
};

// Offsets count UTF-16 units. In the Surrogates row, x is at 0, the first emoji pair at 1 and 2, y
// at 3, and the second pair at 4 and 5, so a search from 2 skips the first pair's low half and
// lands on 4. Find differs from std::u16string::find in three ways here: an empty word yields -1,
// a negative start acts as 0, and folding leaves Ä and ä distinct.
const FindCase kFindCases[] = {
    {"FirstA", u"banana", false, u"a", 0, 1},
    {"AFromTwo", u"banana", false, u"a", 2, 3},
    {"AFromEnd", u"banana", false, u"a", 6, -1},
    {"AnaFromTwo", u"banana", false, u"ana", 2, 3},
    {"AnaOverlapping", u"banana", false, u"ana", 0, 1},
    {"NabMissing", u"banana", false, u"nab", 0, -1},
    {"UnitNotInText", u"banana", false, u"bx", 0, -1},
    {"NegativeStartIsZero", u"banana", false, u"b", -3, 0},
    {"WholeText", u"banana", false, u"banana", 0, 0},
    {"LongerThanText", u"banana", false, u"bananas", 0, -1},
    {"FoldUpper", u"Hello World", true, u"WORLD", 0, 6},
    {"FoldLower", u"Hello World", true, u"world", 0, 6},
    {"NoFoldIsExact", u"Hello World", false, u"world", 0, -1},
    {"FoldOnlyAscii", u"Ä", true, u"ä", 0, -1},
    {"EmptyWord", u"banana", false, u"", 0, -1},
    {"EmptyIndex", u"", false, u"a", 0, -1},
    {"RepeatedPrefix", u"aaaaaaaab", false, u"aab", 0, 6},
    {"Surrogates", u"x\U0001F600y\U0001F600", false, u"\U0001F600", 2, 4},
};

class FastFindTest : public testing::TestWithParam<FindCase> {};

TEST_P(FastFindTest, Finds) {
    const FindCase& c = GetParam();
    // Each row builds its own index, and the index is dropped after the single query.
    EXPECT_EQ(IndexOf(c.indexed, c.foldCase)->Find(c.word, c.start), c.expected);
}

// The lambda names each instance after its row, so a failure report shows which row failed.
INSTANTIATE_TEST_SUITE_P(Cases, FastFindTest, testing::ValuesIn(kFindCases),
                         [](const testing::TestParamInfo<FindCase>& row) { return std::string(row.param.name); });

TEST(FastTextSearch, MatchesAPlainSearchOnRandomTexts) {
    // Seed 3 gives the same 100 rounds on every run, so the round number in a failure message can
    // be replayed.
    std::mt19937 random(3);
    // Upper-case and lower-case letters share the alphabet, but the index is built without
    // folding, so matches must be exact, as with std::u16string::find.
    const std::u16string alphabet = u"abcAB";
    for (int round = 0; round < 100; ++round) {
        std::u16string text;
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i) {
            text += alphabet[random() % alphabet.size()];
        }
        auto index = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
        index->BuildIndex(CWString(text), false);
        for (int probe = 0; probe < 20; ++probe) {
            std::u16string word;
            // Words are 1 to 4 units and never empty, so the empty-word case, where Find and
            // std::u16string::find disagree, never comes up.
            const int wordLength = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < wordLength; ++i) {
                word += alphabet[random() % alphabet.size()];
            }
            // start runs from 0 to length + 1. At length or beyond, std::u16string::find returns
            // npos for a non-empty word, and Find must give -1.
            const int start = static_cast<int>(random() % (length + 2));
            const size_t plain = text.find(word, static_cast<size_t>(start));
            const int expected = plain == std::u16string::npos ? -1 : static_cast<int>(plain);
            ASSERT_EQ(index->Find(word, start), expected) << "round " << round;
        }
        // Words longer than the cursors kept on the stack.
        if (length > 48) {
            // The offset is below length - 40 and the word is at most 40 units, so the word always
            // lies inside the text and text.find never returns npos. For example, length 49 gives
            // offsets 0 to 8 and words of 33 to 40 units.
            const std::u16string word = text.substr(random() % (length - 40), 33 + random() % 8);
            ASSERT_EQ(index->Find(word, 0), static_cast<int>(text.find(word))) << "round " << round;
        }
    }
}

TEST(FastTextSearch, OneIndexSearchedFromSeveralThreads) {
    std::u16string text;
    // Letter i is (i * 7919) % 26 after a, giving a 20000-unit text over the 26 lower-case
    // letters.
    for (int i = 0; i < 20000; ++i) {
        text += static_cast<char16_t>(u'a' + (i * 7919) % 26);
    }
    auto index = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
    index->BuildIndex(CWString(text), false);
    const std::u16string word = text.substr(15000, 5);
    // The word is taken at 15000, but expected is its first occurrence, which may lie earlier.
    const int expected = static_cast<int>(text.find(word));
    // -2 is neither a position nor -1, so a slot that a thread never wrote shows up in the final
    // comparison.
    std::vector<int> results(4, -2);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // Each thread writes only its own slot and only reads the shared index, so Find runs
        // concurrently on one built index, 800 times in all.
        workers.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                results[static_cast<size_t>(t)] = index->Find(word, 0);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(results, std::vector<int>(4, expected));
}

TEST(FastTextSearch, IndexInvariants) {
    // ListSlots is indexed directly by the char16_t unit. Slot 0 is kept as a placeholder, which
    // lets 0 mean the unit does not occur, as the z check shows; list 1 holds 0 and 3, the offsets
    // of both a's.
    auto index = IndexOf(u"abca");
    EXPECT_EQ(index->IndexedLength, 4);
    EXPECT_EQ(index->PositionLists.GetCount(), 4); // placeholder + a, b, c
    EXPECT_EQ(index->ListSlots[u'a'], 1);          // lists in order of first occurrence
    EXPECT_EQ(index->ListSlots[u'c'], 3);
    EXPECT_EQ(index->ListSlots[u'z'], 0);
    const auto* positions = index->PositionLists.GetAs<rg_ZhengShuShuZuLei>(1);
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(std::vector<int>(positions->begin(), positions->end()), (std::vector<int>{0, 3}));
}

TEST(FastTextSearch, RebuildingReplacesTheIndex) {
    auto index = IndexOf(u"banana");
    // The second BuildIndex must drop every banana list: a is no longer found, and xyz again
    // leaves four lists, the placeholder plus x, y and z. A default-constructed index that was
    // never built also answers -1.
    index->BuildIndex(CWString(u"xyz"), false);
    EXPECT_EQ(index->Find(u"a", 0), -1);
    EXPECT_EQ(index->Find(u"z", 0), 2);
    EXPECT_EQ(index->PositionLists.GetCount(), 4);
    EXPECT_EQ(rg_QiaolunKuaiSuXinZhaoWenBenLei().Find(u"a", 0), -1);
}

TEST(FastTextSearch, FindKeywords) {
    auto index = IndexOf(u"only y here");
    const rg_WenBenShuZuLei keywords{CWString(u"x"), CWString(u"y")};
    CWString found(u"untouched");
    // The bool chooses between needing every keyword (true) and any keyword (false). A hit returns
    // 1 and sets found: y in any mode, and here, the last of both, in all mode. A miss, or an
    // empty keyword list in either mode, returns 0 and leaves found as it was.
    EXPECT_EQ(index->FindKeywords(keywords, true, found), 0);
    EXPECT_EQ(found, CWString(u"untouched"));
    EXPECT_EQ(index->FindKeywords(keywords, false, found), 1);
    EXPECT_EQ(found, CWString(u"y"));

    const rg_WenBenShuZuLei both{CWString(u"only"), CWString(u"here")};
    EXPECT_EQ(index->FindKeywords(both, true, found), 1);
    EXPECT_EQ(found, CWString(u"here"));

    found = CWString(u"untouched");
    EXPECT_EQ(index->FindKeywords(rg_WenBenShuZuLei(), true, found), 0);
    EXPECT_EQ(index->FindKeywords(rg_WenBenShuZuLei(), false, found), 0);
    EXPECT_EQ(found, CWString(u"untouched"));
}

TEST(FastTextSearch, FindKeywordsPumpsBeforeEachKeyword) {
    auto index = IndexOf(u"abc");
    int pumps = 0;
    // The hook counts calls, one per keyword, so three keywords give three pumps; it is reset to
    // an empty function so later tests run without it.
    SetMessagePumpForTests([&pumps] { ++pumps; });
    CWString found;
    index->FindKeywords(rg_WenBenShuZuLei{CWString(u"a"), CWString(u"b"), CWString(u"c")}, true, found);
    SetMessagePumpForTests({});
    EXPECT_EQ(pumps, 3);
}

TEST(FastTextSearch, ObjectOperations) {
    auto index = IndexOf(u"Hello", true);
    EXPECT_EQ(index->GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunKuaiSuXinZhaoWenBenLei"));
    // The clone keeps FoldCase, so LL still matches ll in Hello at offset 2. An index equals
    // itself but not its clone.
    std::unique_ptr<rg_QiaolunKuaiSuXinZhaoWenBenLei> copy(index->Clone());
    EXPECT_EQ(copy->Find(u"LL", 0), 2);
    EXPECT_TRUE(index->Equals(index.get()));
    EXPECT_FALSE(index->Equals(copy.get())); // the lists compare by identity

    CMemBlock bytes;
    {
        ObjectStream out = ObjectStream::Writer(bytes);
        index->SaveToStream(out);
        ASSERT_TRUE(out.IsGood());
    }
    EXPECT_GT(bytes.GetSize(), 262144 + 8);
    auto loaded = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
    {
        ObjectStream in = ObjectStream::Reader(bytes);
        // Loading into a fresh object restores FoldCase as well as the lists, so lo is found at 3
        // in Hello.
        loaded->LoadFromStream(in);
        ASSERT_TRUE(in.IsGood());
    }
    EXPECT_TRUE(loaded->FoldCase);
    EXPECT_EQ(loaded->Find(u"lo", 0), 3);

    // A slot naming a list that is not there is refused, not followed.
    bytes.GetData()[8 + 4 * u'z'] = 0x40;
    {
        ObjectStream in = ObjectStream::Reader(bytes);
        loaded->LoadFromStream(in);
        EXPECT_EQ(in.GetStatus(), ObjectStream::StatusReadFailed);
    }
    // After the refused load, the object is left empty rather than half loaded: nothing is found
    // and IndexedLength is 0.
    EXPECT_EQ(loaded->Find(u"z", 0), -1);
    EXPECT_EQ(loaded->IndexedLength, 0);

    // Reset empties the index in place, and Find then returns -1, as on an index that was never
    // built.
    index->Reset();
    EXPECT_EQ(index->IndexedLength, 0);
    EXPECT_EQ(index->Find(u"h", 0), -1);
}

// One FastReplaceAll row: the text, what to find, what to put in, case folding, the caret before
// (or -1 for none), and the text and caret expected after.
struct ReplaceAllCase {
    const char* name;
    const char16_t* text;
    const char16_t* find;
    const char16_t* replacement;
    bool foldCase;
    int caret;
    const char16_t* expected;
    int caretAfter;
};

// The caret counts UTF-8 bytes: in Utf8Widths, 中a中 is 3 + 1 + 3 = 7 bytes and éaé is 2 + 1 + 2 =
// 5, so a caret at the end moves from 7 to 5. Each replacement before the caret shifts it by the
// length change, so in CaretBetween only the first a lies before it and 2 becomes 3. Matches are
// taken left to right without overlap, and a caret of -1 comes back as 0.
const ReplaceAllCase kReplaceAllCases[] = {
    {"NoCaret", u"a-a", u"a", u"bb", false, -1, u"bb-bb", 0},
    {"CaretAfterBoth", u"a-a", u"a", u"bb", false, 3, u"bb-bb", 5},
    {"CaretBetween", u"a-a", u"a", u"bb", false, 2, u"bb-bb", 3},
    {"CaretAtStart", u"a-a", u"a", u"bb", false, 0, u"bb-bb", 0},
    {"EmptyReplacementRemoves", u"xaxa", u"a", u"", false, 4, u"xx", 2},
    {"EmptyFindUnchanged", u"abc", u"", u"x", false, 2, u"abc", 2},
    {"EmptyFindNoCaret", u"abc", u"", u"x", false, -1, u"abc", 0},
    {"OverlapReplacedFromTheLeft", u"aaa", u"aa", u"b", false, 3, u"ba", 2},
    {"OverlapFourUnits", u"aaaa", u"aa", u"b", false, -1, u"bb", 0},
    {"FoldCase", u"Ab-aB", u"ab", u"x", true, -1, u"x-x", 0},
    {"Utf8Widths", u"中a中", u"中", u"é", false, 7, u"éaé", 5},
    {"NothingFound", u"abc", u"z", u"y", false, 1, u"abc", 1},
};

class FastReplaceAllTest : public testing::TestWithParam<ReplaceAllCase> {};

TEST_P(FastReplaceAllTest, Replaces) {
    const ReplaceAllCase& c = GetParam();
    CWString text(c.text);
    // FastReplaceAll edits text in place and returns the new caret.
    EXPECT_EQ(FastReplaceAll(text, CWString(c.find), CWString(c.replacement), c.foldCase, c.caret), c.caretAfter);
    EXPECT_EQ(text, CWString(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, FastReplaceAllTest, testing::ValuesIn(kReplaceAllCases),
                         [](const testing::TestParamInfo<ReplaceAllCase>& row) { return std::string(row.param.name); });

} // namespace
