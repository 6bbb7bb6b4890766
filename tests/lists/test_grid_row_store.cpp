// The row store: records kept end to end stay exact through growth,
// rewrites of changed rows, removal, reordering and copies.

#include "lists/GridRowStore.h"
#include "lists/GridSortKeys.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

CMemBlock Record(int n, int repeat) {
    std::u16string text(static_cast<std::size_t>(repeat), u'a' + char16_t(n % 26));
    return GridRowRecord::Build(n, n, {std::u16string_view(text), u"x"});
}

void ExpectRows(const GridRowStore& store, const std::vector<CMemBlock>& expected) {
    ASSERT_EQ(store.GetCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < store.GetCount(); ++row) {
        ASSERT_EQ(store.CopyOf(row), expected[std::size_t(row)]) << "row " << row;
        // Texts are read in place as UTF-16: every record starts even.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(store.GetAt(row)->GetData()) % 2, 0u) << "row " << row;
    }
}

TEST(GridRowStore, RecordsStayExactThroughChangesAndRewrites) {
    GridRowStore store;
    std::vector<CMemBlock> expected;
    // Odd-sized and empty records among the rows, across several chunks.
    for (int n = 0; n < 30000; ++n) {
        CMemBlock record = n % 1000 == 7 ? CMemBlock() : Record(n, n % 40);
        if (n % 997 == 3) {
            record.AppendByte(0x5A);
        }
        expected.push_back(record);
        store.Insert(-1, record);
    }
    store.Insert(5, Record(99, 3));
    expected.insert(expected.begin() + 5, Record(99, 3));
    ExpectRows(store, expected);

    // Growing and shrinking texts many times over forces the rewrite of the
    // chunks; the same size is written in place.
    for (int round = 0; round < 6; ++round) {
        for (int row = 0; row < store.GetCount(); row += 3) {
            const std::u16string text(static_cast<std::size_t>((row + round * 7) % 50), u'z');
            ASSERT_TRUE(
                store.Edit(row, [&](CMemBlock& record) { return GridRowRecord::ReplaceCellText(record, 1, text); }));
            GridRowRecord::ReplaceCellText(expected[std::size_t(row)], 1, text);
        }
    }
    EXPECT_FALSE(store.Edit(store.GetCount(), [](CMemBlock&) { return true; }));
    EXPECT_FALSE(store.Edit(0, [](CMemBlock& record) { return record.AppendByte(1) && false; }));
    ExpectRows(store, expected);

    // In-place fields.
    ASSERT_TRUE(GridRowRecord::WriteInt32(*store.GetMutable(2), GridRowRecord::UserValueOffset, -5));
    GridRowRecord::WriteInt32(expected[2], GridRowRecord::UserValueOffset, -5);

    std::vector<char> doomed(expected.size(), 0);
    std::vector<CMemBlock> kept;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        doomed[i] = i % 3 != 1 ? 1 : 0;
        if (!doomed[i]) {
            kept.push_back(expected[i]);
        }
    }
    EXPECT_EQ(store.RemoveFlagged(doomed), static_cast<int>(expected.size() - kept.size()));
    ExpectRows(store, kept);

    std::vector<std::int32_t> order;
    std::vector<CMemBlock> reversed;
    for (int i = store.GetCount() - 1; i >= 0; --i) {
        order.push_back(i);
        reversed.push_back(kept[std::size_t(i)]);
    }
    store.Reorder(order);
    ExpectRows(store, reversed);

    GridRowStore copy = store;
    EXPECT_TRUE(copy == store);
    copy.Insert(-1, Record(1, 1)); // a copy's last chunk is full: no reallocation under old rows
    ASSERT_TRUE(GridRowRecord::WriteByte(*copy.GetMutable(0), GridRowRecord::BoldOffset, 1));
    EXPECT_FALSE(copy == store);
    ExpectRows(store, reversed);
    EXPECT_EQ(copy.CopyOf(copy.GetCount() - 1), Record(1, 1));

    store.Clear();
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_FALSE(store.GetAt(0).has_value());
    EXPECT_TRUE(store.CopyOf(0).IsEmpty());
}

// A new cell text is written where the record lies when it is not longer,
// and when the record ends the store with room after it; the record's bytes
// come out as a rewrite of a copy would make them.
TEST(GridRowStore, CellTextsAreReplacedWhereTheRecordLies) {
    struct Case {
        const char* what;
        int row; // of rows 0..2; row 2 is the last record written
        int column;
        std::u16string text;
        bool stays;
    } const cases[] = {
        {"same length", 0, 0, u"bbb", true},
        {"shorter", 1, 0, u"c", true},
        {"shorter, last cell", 1, 1, u"", true},
        {"empty first cell", 0, 0, u"", true},
        {"longer, last record", 2, 0, u"a longer name.jpg", true},
        {"longer, middle record", 1, 0, u"a longer name.jpg", false},
        {"a cell the record lacks", 0, 3, u"new", false},
        // The marker splits the cell; the new cell takes the next text bytes
        // as its colours, which a record kept without colours lacks.
        {"a text holding the marker", 0, 0, u"a\u0201\u0403bbbbcccc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridRowStore store;
        std::vector<CMemBlock> expected;
        for (int n = 0; n < 3; ++n) {
            expected.push_back(Record(n, 3));
            store.Insert(-1, expected.back());
        }
        const std::uint8_t* before = store.GetAt(c.row)->GetData();
        ASSERT_TRUE(store.ReplaceCellText(c.row, c.column, c.text));
        GridRowRecord::ReplaceCellText(expected[std::size_t(c.row)], c.column, c.text);
        ExpectRows(store, expected);
        EXPECT_EQ(store.GetAt(c.row)->GetData() == before, c.stays);
    }

    GridRowStore store;
    store.Insert(-1, Record(0, 3));
    store.Insert(-1, Record(1, 5));
    EXPECT_FALSE(store.ReplaceCellText(2, 0, u"x"));
    EXPECT_FALSE(store.ReplaceCellText(0, -1, u"x"));
    // A text read from the store itself, into a longer and a shorter cell.
    const std::u16string_view longer = GridRowRecord::CellTextView(*store.GetAt(1), 0);
    ASSERT_TRUE(store.ReplaceCellText(0, 1, longer));
    ASSERT_TRUE(store.ReplaceCellText(1, 0, GridRowRecord::CellTextView(*store.GetAt(1), 0).substr(1)));
    ExpectRows(store, {GridRowRecord::Build(0, 0, {u"aaa", u"bbbbb"}), GridRowRecord::Build(1, 1, {u"bbbb", u"x"})});
}

CMemBlock WithByte(CMemBlock record, std::uint8_t byte) {
    record.AppendByte(byte);
    return record;
}

CMemBlock WithColours(CMemBlock record, int column, std::int32_t text, std::int32_t back) {
    GridRowRecord::SetCellColours(record, column, text, back);
    return record;
}

// Records whose cells all have colours -1 are kept without the colour fields
// (8 bytes a cell less); every record, kept either way, reads as it was
// given and comes back whole.
TEST(GridRowStore, RecordsWithoutColoursAreKeptBare) {
    const std::u16string_view fiveCells[] = {u"IMG_0001.jpg", u"12 KB", u"2023-05-01 08:30:00", u"7", u"/home/图片"};
    const CMemBlock plain = GridRowRecord::Build(3, 4096, fiveCells);
    const CMemBlock twoCells = GridRowRecord::Build(0, 0, {u"a", u""});
    struct Case {
        const char* what;
        CMemBlock record;
        bool bare;
    } const cases[] = {
        {"five cells, no colours", plain, true},
        {"one cell", GridRowRecord::Build(-1, 0, {u"x"}), true},
        {"empty cells", GridRowRecord::Build(-1, 0, {u"", u"", u""}), true},
        {"an odd last byte", WithByte(plain, 0x41), true},
        {"a text colour", WithColours(plain, 4, 0x0000FF, -1), false},
        {"a background", WithColours(plain, 0, -1, 0), false},
        {"no room for cell 0's colours", CMemBlock(plain.GetData(), 20), false},
        {"the header alone", CMemBlock(plain.GetData(), 14), false},
        {"shorter than the header", CMemBlock(plain.GetData(), 9), false},
        {"empty", CMemBlock(), false},
        {"the last cell's colours cut short", CMemBlock(twoCells.GetData(), twoCells.GetSize() - 3), false},
        {"an odd byte after empty colours", WithByte(twoCells, 0), true},
        {"a marker in a text, then other bytes", GridRowRecord::Build(0, 0, {u"a\u0201\u0403bbbbcccc", u"z"}), false},
        {"a marker in a text, then FF bytes", GridRowRecord::Build(0, 0, {u"a\u0201\u0403\uFFFF\uFFFF\uFFFF\uFFFFc"}),
         true},
        {"the marker's first half ending a text", GridRowRecord::Build(0, 0, {u"a\u0201", u"\u0403b"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridRowStore store;
        store.Insert(-1, Record(1, 3));
        store.Insert(-1, c.record);
        const GridRowRecord::Bytes kept = *store.GetAt(1);
        EXPECT_EQ(kept.IsBare(), c.bare);
        EXPECT_EQ(store.CopyOf(1), c.record);
        EXPECT_TRUE(kept == GridRowRecord::Bytes(c.record));
        EXPECT_EQ(GridRowRecord::CountCells(kept), GridRowRecord::CountCells(c.record));
        for (int column = 0; column < 7; ++column) {
            EXPECT_EQ(GridRowRecord::CellTextView(kept, column), GridRowRecord::CellTextView(c.record, column))
                << column;
            EXPECT_EQ(GridRowRecord::CellTextColour(kept, column), GridRowRecord::CellTextColour(c.record, column))
                << column;
            EXPECT_EQ(GridRowRecord::CellBackColour(kept, column), GridRowRecord::CellBackColour(c.record, column))
                << column;
        }
        for (const int offset : {GridRowRecord::IconOffset, GridRowRecord::UserValueOffset}) {
            EXPECT_EQ(GridRowRecord::ReadInt32(kept, offset), GridRowRecord::ReadInt32(c.record, offset));
        }
    }

    // What the rows take: a bare record is its full size less 8 bytes a
    // cell; a colour set keeps the row whole, and set back to -1 bare again.
    GridRowStore store;
    for (int n = 0; n < 1000; ++n) {
        store.Insert(-1, plain);
    }
    const auto bare = std::uint64_t(plain.GetSize() - 5 * GridRowRecord::CellColoursSize);
    EXPECT_EQ(store.GetRecordBytes(), 1000 * bare);
    const auto setColours = [&](int row, std::int32_t colour) {
        return store.Edit(row, [&](CMemBlock& r) { return GridRowRecord::SetCellColours(r, 2, colour, -1); });
    };
    ASSERT_TRUE(setColours(7, 0x00FF00));
    EXPECT_EQ(store.GetRecordBytes(), 999 * bare + std::uint64_t(plain.GetSize()));
    EXPECT_EQ(GridRowRecord::CellTextColour(*store.GetAt(7), 2), 0x00FF00);
    ASSERT_TRUE(setColours(7, -1));
    EXPECT_EQ(store.GetRecordBytes(), 1000 * bare);
    EXPECT_EQ(store.CopyOf(7), plain);
}

// Under another record layout a bare record is read as its full form is.
TEST(GridRowStore, BareRecordsReadUnderAnotherLayoutAsInFull) {
    const CMemBlock full = GridRowRecord::Build(1, 2, {u"ab", u"c\uFFFFd", u"", u"e"});
    GridRowStore store;
    store.Insert(-1, full);
    ASSERT_TRUE(store.GetAt(0)->IsBare());
    const std::uint8_t ffMarker[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t twoBytes[] = {0x63, 0x00};
    const GridRowRecord::Format formats[] = {
        {std::span<const std::uint8_t>(ffMarker), 14},
        {std::span<const std::uint8_t>(twoBytes), 14},
        {std::span<const std::uint8_t>(GridRowRecord::DefaultMarker, 4), 10},
    };
    for (const GridRowRecord::Format& format : formats) {
        CMemBlock spare;
        const GridRowRecord::Bytes read = GridRowRecord::Resolve(*store.GetAt(0), format, spare);
        EXPECT_EQ(GridRowRecord::CountCells(read, format), GridRowRecord::CountCells(full, format));
        for (int column = 0; column < 6; ++column) {
            EXPECT_EQ(GridRowRecord::CellTextView(read, column, format),
                      GridRowRecord::CellTextView(full, column, format));
            EXPECT_EQ(GridRowRecord::CellTextColour(read, column, format),
                      GridRowRecord::CellTextColour(full, column, format));
        }
        // A text replaced under that layout: as on the full record.
        GridRowStore edited = store;
        CMemBlock expected = full;
        ASSERT_TRUE(edited.ReplaceCellText(0, 1, u"longer text", format));
        GridRowRecord::ReplaceCellText(expected, 1, u"longer text", format);
        EXPECT_EQ(edited.CopyOf(0), expected);
    }
}

// The keys sort beside their rows; the order must be the one the plain
// comparison gives: NaN first, -0 equal to 0, equal keys in row order.
TEST(GridSortOrder, KeysInPlaceKeepTheComparisonOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    GridSortKeyLists reals;
    for (const double key : {0.0, -inf, 2.5, nan, -0.0, -2.5, inf, 0.0, nan, -1e-300, 1e-300}) {
        reals.RealKeys.Add(key);
    }
    EXPECT_EQ(ComputeGridSortOrder(reals, true), (std::vector<std::int32_t>{3, 8, 1, 5, 9, 0, 4, 7, 10, 2, 6}));
    EXPECT_EQ(ComputeGridSortOrder(reals, false), (std::vector<std::int32_t>{6, 2, 10, 7, 4, 0, 9, 5, 1, 8, 3}));

    GridSortKeyLists ints;
    for (const std::int32_t key : {0, INT32_MIN, -1, INT32_MAX, 0, -1}) {
        ints.IntKeys.Add(key);
    }
    EXPECT_EQ(ComputeGridSortOrder(ints, true), (std::vector<std::int32_t>{1, 2, 5, 0, 4, 3}));
    GridSortKeyLists wide;
    for (const std::int64_t key : {std::int64_t(1) << 40, INT64_MIN, std::int64_t(-1), INT64_MAX}) {
        wide.Int64Keys.Add(key);
    }
    EXPECT_EQ(ComputeGridSortOrder(wide, true), (std::vector<std::int32_t>{1, 2, 0, 3}));

    // Exact text keys that agree in their first eight digits and differ after.
    GridSortKeyLists texts;
    for (const std::u16string_view text : {u"IMG_00012", u"IMG_00011", u"", u"IMG_0001", u"IMG_00011", u"IMG"}) {
        texts.RealKeys.Add(TextOrderKey(text));
        AppendExactTextOrderKey(text, texts.ExactBytes);
        texts.ExactEnds.push_back(static_cast<std::uint32_t>(texts.ExactBytes.size()));
    }
    EXPECT_EQ(ComputeGridSortOrder(texts, true), (std::vector<std::int32_t>{2, 5, 3, 1, 4, 0}));
}

// Keys taken in the records' memory order, then put back in row order, give
// the order a walk in row order gives, across chunks and after a reorder.
TEST(GridSortOrder, KeysTakenInMemoryOrderComeOutInRowOrder) {
    GridRowStore store;
    for (int n = 0; n < 20000; ++n) {
        store.Insert(-1, Record((n * 7919) % 20000, 1 + n % 23));
    }
    std::vector<std::int32_t> reversed;
    for (int i = store.GetCount() - 1; i >= 0; --i) {
        reversed.push_back(i);
    }
    store.Reorder(reversed);
    for (const std::int32_t kind : {GridKeyUserValue, GridKeyLength, GridKeyTextOrder}) {
        GridSortKeyLists inRowOrder;
        for (int row = 1; row < store.GetCount(); ++row) {
            ExtractGridSortKey(*store.GetAt(row), 0, kind, inRowOrder);
        }
        GridSortKeyLists inMemoryOrder;
        std::vector<std::int32_t> visited;
        store.ForEachInStorageOrder(1, [&](int row, GridRowRecord::Bytes record) {
            visited.push_back(row - 1);
            ExtractGridSortKey(record, 0, kind, inMemoryOrder);
        });
        ASSERT_EQ(visited.size(), std::size_t(store.GetCount() - 1));
        EXPECT_NE(visited.front(), 0) << "the walk follows memory, not rows";
        PutKeysInRowOrder(inMemoryOrder, visited);
        EXPECT_EQ(inMemoryOrder.IntKeys.Items(), inRowOrder.IntKeys.Items()) << kind;
        EXPECT_EQ(inMemoryOrder.Int64Keys.Items(), inRowOrder.Int64Keys.Items()) << kind;
        EXPECT_EQ(inMemoryOrder.RealKeys.Items(), inRowOrder.RealKeys.Items()) << kind;
        EXPECT_EQ(inMemoryOrder.ExactBytes, inRowOrder.ExactBytes) << kind;
        EXPECT_EQ(inMemoryOrder.ExactEnds, inRowOrder.ExactEnds) << kind;
        EXPECT_EQ(ComputeGridSortOrder(inMemoryOrder, true), ComputeGridSortOrder(inRowOrder, true)) << kind;
    }
}

} // namespace
