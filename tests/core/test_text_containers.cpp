/*
 * Tests two text containers. rg_QiaolunWenBenShuZuLei keeps every item in one Buffer, with Spans
 * holding a 4-byte offset and a 4-byte length per item. It joins Prefix to an item each time the
 * item is read, and draws items at random through a shuffle order, PickCount and OnePass.
 * rg_QiaolunSuoYinWenBenLei keeps rows as length-prefixed records in RowData, found through
 * RowOffsets, where an offset of 0 marks a row never written. Both are checked for out-of-range
 * indexes, clearing, cloning, class names and stream round trips, and damaged spans or records
 * must read as cut or empty text.
 */
#include "core/rg_QiaolunSuoYinWenBenLei.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"

#include "base/Random.h"
#include "tests/support/PrintTo.h"
#include "text/RandomTexts.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

namespace {

// Appends in order, so item i of the result is the i-th argument, cut at any zero unit, where
// Append stops.
rg_QiaolunWenBenShuZuLei MakeArray(std::initializer_list<const char16_t*> items) {
    rg_QiaolunWenBenShuZuLei array;
    for (const char16_t* item : items) {
        array.Append(CWString(item));
    }
    return array;
}

} // namespace

TEST(TextArray, ItemsByIndex) {
    rg_QiaolunWenBenShuZuLei array = MakeArray({u"a.txt", u"", u"文件.jpg"});
    EXPECT_EQ(array.GetCount(), 3);
    // Three items, each a 4-byte offset and a 4-byte length: 3 × 8 = 24 bytes, the empty item
    // included.
    EXPECT_EQ(array.Spans.GetSize(), 24);
    // Items are joined with no separator, 5 + 0 + 6 = 11 units, which is TotalLength. LastLength
    // is the 6 units of the last item appended.
    EXPECT_EQ(array.Buffer, CWString(u"a.txt文件.jpg"));
    EXPECT_EQ(array.TotalLength, 11);
    EXPECT_EQ(array.LastLength, 6);

    // An index outside 0 to count − 1 gives no item. Past the end gives the Prefix alone, as an
    // empty item does, while a negative index gives empty text even with a Prefix.
    struct Row {
        const char* name;
        const char16_t* prefix;
        std::int32_t index;
        const char16_t* expected;
    } const rows[] = {
        {"first", u"", 0, u"a.txt"},
        {"empty item", u"", 1, u""},
        {"last", u"", 2, u"文件.jpg"},
        {"past the end", u"", 3, u""},
        {"far past the end", u"", INT_MAX, u""},
        {"negative", u"", -1, u""},
        {"prefixed", u"/home/me/", 2, u"/home/me/文件.jpg"},
        {"prefixed empty item", u"/home/me/", 1, u"/home/me/"},
        {"prefixed past the end", u"/home/me/", 3, u"/home/me/"},
        {"prefixed negative", u"/home/me/", -2, u""},
        {"most negative", u"/home/me/", INT_MIN, u""},
    };
    for (const Row& row : rows) {
        // Prefix is read at each GetItem, so changing it applies to items already appended.
        array.Prefix = CWString(row.prefix);
        EXPECT_EQ(array.GetItem(row.index), CWString(row.expected)) << row.name;
    }
}

TEST(TextArray, AppendStopsAtAZeroUnit) {
    rg_QiaolunWenBenShuZuLei array;
    // Five units with a zero in the middle: only "ab" is kept, so TotalLength is 2 + 1 = 3 after
    // the next item.
    array.Append(CWString(std::u16string_view(u"ab\0cd", 5)));
    array.Append(CWString(u"e"));
    EXPECT_EQ(array.GetItem(0), CWString(u"ab"));
    EXPECT_EQ(array.GetItem(1), CWString(u"e"));
    EXPECT_EQ(array.TotalLength, 3);
}

TEST(TextArray, ClearStartsOver) {
    rg_QiaolunWenBenShuZuLei array = MakeArray({u"one", u"three"});
    // A ValueSet entry and one draw give Clear some state to drop.
    array.ValueSet.Add(4);
    array.NextRandom();
    array.Clear(1000);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_TRUE(array.Buffer.IsEmpty());
    EXPECT_EQ(array.TotalLength, 0);
    EXPECT_EQ(array.LastLength, 5) << "Clear keeps LastLength";
    EXPECT_EQ(array.PickCount, -1);
    EXPECT_TRUE(array.Shuffle.Order.IsEmpty());
    EXPECT_TRUE(array.ValueSet.IsEmpty());
    // Clear(1000) sets the Spans grow step to 2000, twice its argument.
    EXPECT_EQ(array.Spans.GetGrowStep(), 2000);

    array.Append(CWString(u"x"));
    EXPECT_EQ(array.GetItem(0), CWString(u"x"));
    // After Clear, one item again takes one 8-byte span.
    EXPECT_EQ(array.Spans.GetSize(), 8);
}

TEST(TextArray, NextRandomOnePass) {
    // The seeded flag and a fixed seed make the draws the same on every run.
    RandomSeededFlag.store(1);
    rg_srand(11);
    rg_QiaolunWenBenShuZuLei empty;
    EXPECT_TRUE(empty.NextRandom().IsEmpty());

    rg_QiaolunWenBenShuZuLei array = MakeArray({u"a", u"b", u"c"});
    array.Prefix = CWString(u"p/");
    // With OnePass each item is drawn once, with Prefix joined. After three draws the pass is
    // spent and each further draw is empty.
    array.OnePass = 1;
    std::multiset<CWString> drawn;
    for (int i = 0; i < 3; ++i) {
        drawn.insert(array.NextRandom());
    }
    EXPECT_EQ(drawn, (std::multiset<CWString>{CWString(u"p/a"), CWString(u"p/b"), CWString(u"p/c")}));
    EXPECT_TRUE(array.NextRandom().IsEmpty());
    EXPECT_TRUE(array.NextRandom().IsEmpty());

    // Clear starts a new pass.
    array.Clear(0);
    array.Append(CWString(u"z"));
    // Clear keeps Prefix: the new item comes back as p/z.
    EXPECT_EQ(array.NextRandom(), CWString(u"p/z"));
    EXPECT_TRUE(array.NextRandom().IsEmpty());
}

// Without OnePass, drawing goes on in rounds. Each run of four draws, as many as there are items,
// gives all four items once, in each of three rounds.
TEST(TextArray, NextRandomWithoutOnePassGoesOnInRounds) {
    RandomSeededFlag.store(1);
    rg_srand(12);
    rg_QiaolunWenBenShuZuLei array = MakeArray({u"a", u"b", u"c", u"d"});
    for (int round = 0; round < 3; ++round) {
        std::set<CWString> drawn;
        for (int i = 0; i < 4; ++i) {
            drawn.insert(array.NextRandom());
        }
        EXPECT_EQ(drawn.size(), 4u) << "round " << round;
    }
}

TEST(TextArray, GenericOperations) {
    rg_QiaolunWenBenShuZuLei array = MakeArray({u"甲", u"乙乙"});
    array.Prefix = CWString(u"/d/");
    array.OnePass = 1;
    array.ValueSet.Add(9);
    // One draw before cloning gives the copy's shuffle order and the loaded cursor some state to
    // match; the copy's PickCount still reads 0.
    array.NextRandom();

    std::unique_ptr<rg_QiaolunWenBenShuZuLei> copy(array.Clone());
    EXPECT_EQ(copy->GetItem(1), CWString(u"/d/乙乙"));
    EXPECT_EQ(copy->PickCount, 0);
    EXPECT_EQ(copy->Shuffle.Order.GetList(), array.Shuffle.Order.GetList());
    EXPECT_TRUE(copy->ValueSet.Contains(9));
    // A clone holding the same items does not Equals its source, while an object Equals itself.
    EXPECT_FALSE(copy->Equals(&array));
    EXPECT_TRUE(array.Equals(&array));
    EXPECT_EQ(array.GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunWenBenShuZuLei"));

    CMemBlock bytes;
    {
        ObjectStream writer = ObjectStream::Writer(bytes);
        // "甲乙乙" is 3 units of 2 bytes, so the byte count written little-endian is 6.
        array.SaveToStream(writer);
        ASSERT_TRUE(writer.IsGood());
    }
    // Buffer first: its byte count, then its code units.
    EXPECT_EQ(bytes.View().substr(0, 4), std::string_view("\x06\0\0\0", 4));
    rg_QiaolunWenBenShuZuLei loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    // Loading restores Prefix too: item 0 reads back as /d/甲.
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetItem(0), CWString(u"/d/甲"));
    EXPECT_EQ(loaded.TotalLength, 3);
    EXPECT_EQ(loaded.OnePass, 1);
    EXPECT_EQ(loaded.Shuffle.Cursor, array.Shuffle.Cursor);

    // Reset, unlike Clear, also empties Prefix, and PickCount returns to -1.
    copy->Reset();
    EXPECT_EQ(copy->GetCount(), 0);
    EXPECT_TRUE(copy->Prefix.IsEmpty());
    EXPECT_EQ(copy->PickCount, -1);
}

TEST(TextArray, SpansOutsideTheBufferReadSafely) {
    // Spans can come from a stream; they must never read past Buffer.
    rg_QiaolunWenBenShuZuLei array = MakeArray({u"abc"});
    // "abc" sits at span (0, 3). Item 1 is (2, 50), cut at the buffer's end to "c"; item 2 is (-4,
    // 2), giving empty text; item 3 has offset 1 and no length.
    array.Spans.AppendInt32(2);
    array.Spans.AppendInt32(50); // runs past the end: cut
    array.Spans.AppendInt32(-4);
    array.Spans.AppendInt32(2); // negative offset: nothing
    array.Spans.AppendInt32(1); // half a pair: the length reads as 0
    EXPECT_EQ(array.GetItem(1), CWString(u"c"));
    EXPECT_EQ(array.GetItem(2), CWString(u""));
    EXPECT_EQ(array.GetItem(3), CWString(u""));
}

TEST(RowTexts, RowsByIndex) {
    rg_QiaolunSuoYinWenBenLei rows;
    rows.RowCount = 2;
    // ResetRows makes RowCount zero offsets and a 1-byte RowData, so no record ever starts at
    // offset 0, which marks a row unwritten.
    rows.ResetRows();
    EXPECT_EQ(rows.RowOffsets.GetCount(), 2);
    EXPECT_EQ(rows.RowData.GetSize(), 1);
    EXPECT_EQ(rows.RowData.GetGrowStep(), 20);

    rows.SetRow(0, CWString(u"新名字.txt"));
    // Row 5 is past RowCount 2, so RowOffsets grows to 6 entries, with rows 2 to 4 left at 0.
    rows.SetRow(5, CWString(u"five"));
    rows.SetRow(0, CWString(u"second"));
    rows.SetRow(1, CWString());
    // Negative indexes, the most negative included, are ignored and not counted.
    rows.SetRow(-1, CWString(u"ignored"));
    rows.SetRow(INT_MIN, CWString(u"ignored"));

    EXPECT_EQ(rows.RowOffsets.GetCount(), 6);
    // WrittenCount counts accepted writes, not distinct rows: the writes to rows 0, 5, 0 and 1
    // give 4.
    EXPECT_EQ(rows.WrittenCount, 4);
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(rows.RowOffsets.GetAt(row), 0) << row;
    }
    EXPECT_GT(rows.RowOffsets.GetAt(1), 0) << "an empty text still gets a record";

    struct Row {
        const char* name;
        std::int32_t row;
        const char16_t* expected;
    } const table[] = {
        {"written twice", 0, u"second"}, {"empty text", 1, u""},    {"never written", 3, u""},
        {"extended", 5, u"five"},        {"past the end", 6, u""},  {"negative", -1, u""},
        {"most negative", INT_MIN, u""}, {"largest", INT_MAX, u""},
    };
    for (const Row& row : table) {
        EXPECT_EQ(rows.GetRow(row.row), CWString(row.expected)) << row.name;
    }

    // The record layout: 4-byte little-endian byte length, then UTF-16LE units.
    const int offset = rows.RowOffsets.GetAt(5);
    // The record of "five": its byte length 4 × 2 = 8, then 'f' followed by a zero byte.
    EXPECT_EQ(rows.RowData.View().substr(static_cast<std::size_t>(offset), 6), std::string_view("\x08\0\0\0f\0", 6));
}

TEST(RowTexts, ResetRowsStartsOver) {
    rg_QiaolunSuoYinWenBenLei rows;
    rows.RowCount = 3;
    rows.ResetRows();
    rows.SetRow(2, CWString(u"x"));
    rows.RowCount = 0;
    // With RowCount 0, ResetRows drops every offset and the written count, and cuts RowData back
    // to its single leading byte, so old rows read empty.
    rows.ResetRows();
    EXPECT_TRUE(rows.RowOffsets.IsEmpty());
    EXPECT_EQ(rows.WrittenCount, 0);
    EXPECT_EQ(rows.RowData.GetSize(), 1);
    EXPECT_EQ(rows.GetRow(0), CWString());
    EXPECT_EQ(rows.GetRow(2), CWString());
}

TEST(RowTexts, WritingWithoutResetKeepsOffsetZeroFree) {
    rg_QiaolunSuoYinWenBenLei rows;
    // Without ResetRows the first record still lands past offset 0, so row 0, never written, reads
    // empty.
    rows.SetRow(1, CWString(u"b"));
    EXPECT_GT(rows.RowOffsets.GetAt(1), 0);
    EXPECT_EQ(rows.GetRow(1), CWString(u"b"));
    EXPECT_EQ(rows.GetRow(0), CWString());
}

TEST(RowTexts, DamagedRecordsReadSafely) {
    rg_QiaolunSuoYinWenBenLei rows;
    rows.RowCount = 1;
    rows.ResetRows();
    rows.SetRow(0, CWString(u"abcd"));
    // "abcd" takes 4 + 8 bytes. Cutting 3 leaves "ab" whole and half of "c", which is dropped.
    rows.RowData.Resize(rows.RowData.GetSize() - 3); // cut in the middle of a unit
    // An offset past the data and a negative one both read as empty rows.
    rows.RowOffsets.Items().push_back(rows.RowData.GetSize() + 100);
    rows.RowOffsets.Items().push_back(-8);
    EXPECT_EQ(rows.GetRow(0), CWString(u"ab"));
    EXPECT_EQ(rows.GetRow(1), CWString());
    EXPECT_EQ(rows.GetRow(2), CWString());
}

TEST(RowTexts, GenericOperations) {
    rg_QiaolunSuoYinWenBenLei rows;
    rows.RowCount = 2;
    rows.ResetRows();
    rows.SetRow(1, CWString(u"一"));

    // Clone copies the records and both counts, yet does not Equals its source.
    std::unique_ptr<rg_QiaolunSuoYinWenBenLei> copy(rows.Clone());
    EXPECT_EQ(copy->GetRow(1), CWString(u"一"));
    EXPECT_EQ(copy->WrittenCount, 1);
    EXPECT_EQ(copy->RowCount, 2);
    EXPECT_FALSE(copy->Equals(&rows));
    EXPECT_EQ(rows.GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunSuoYinWenBenLei"));

    CMemBlock bytes;
    {
        ObjectStream writer = ObjectStream::Writer(bytes);
        rows.SaveToStream(writer);
    }
    rg_QiaolunSuoYinWenBenLei loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_EQ(loaded.GetRow(1), CWString(u"一"));
    EXPECT_EQ(loaded.RowOffsets.GetList(), rows.RowOffsets.GetList());
    EXPECT_EQ(loaded.RowCount, 2);

    // Reset empties RowData entirely, not to the one byte ResetRows leaves, and sets RowCount to
    // 0.
    copy->Reset();
    EXPECT_TRUE(copy->RowData.IsEmpty());
    EXPECT_EQ(copy->RowCount, 0);
}
