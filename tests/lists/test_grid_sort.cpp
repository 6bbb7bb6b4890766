// Sort keys per kind and the grid's sort by column.

#include "base/OleDate.h"
#include "base/Random.h"
#include "lists/GridSortKeys.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

using Grid = rg_QiaolunChaoLieKuang1;

// Builds the expected key for the date cases through the same DateTimeFieldsToOleDate conversion.
// Time parts default to zero.
double OleDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    DateTimeFields f;
    f.year = year;
    f.month = month;
    f.day = day;
    f.hour = hour;
    f.minute = minute;
    f.second = second;
    return DateTimeFieldsToOleDate(f);
}

// One row's key, taken through the grid's own extraction.
struct Key {
    // Records which of the three output arrays ExtractSortKey filled. None means it filled none of
    // them.
    enum List { None, Ints, Reals, Int64s } list = None;
    double value = 0;
};

// A fresh grid and three empty arrays isolate one extraction. The arrays are checked in the order
// ints, reals, int64s, and the first value of the first non-empty one is returned. The int64
// values tested fit a double exactly.
Key KeyOf(const CMemBlock& record, int column, int kind) {
    Grid grid;
    rg_ZhengShuShuZuLei ints;
    rg_XiaoShuShuZuLei reals;
    rg_ChangZhengShuShuZuLei int64s;
    grid.ExtractSortKey(record, column, kind, ints, reals, int64s);
    if (!ints.IsEmpty()) {
        return {Key::Ints, static_cast<double>(ints.GetAt(0))};
    }
    if (!reals.IsEmpty()) {
        return {Key::Reals, reals.GetAt(0)};
    }
    if (!int64s.IsEmpty()) {
        return {Key::Int64s, static_cast<double>(int64s.GetAt(0))};
    }
    return {};
}

// The cases follow what the expected values show per kind. Kind 0 gives the text order key, a
// narrow unit scaled by 256 and a wide one by 65536 ('a' is 97 / 256). Kind 1 parses a leading
// number after blanks, exponent included, or gives 0. Kind 2 reads several date spellings and
// gives kMissingFileTime for anything else, trailing text included. Kind 3 gives 1 only for TRUE,
// 1 or 真, after trimming blanks and U+3000.
TEST(GridSortKeys, OneKeyPerKind) {
    struct Case {
        const char* name;
        int kind;
        const char16_t* cell; // cell 1 of the row; cell 0 is "name"
        Key::List list;
        double expected;
    };
    // Further kinds, again as the expected values show. Kinds 8 and 9 give -1 for unset colours.
    // Kind 10 gives the first number in the text. Kind 11 counts UTF-8 bytes: 中文.txt is 3 + 3 + 4
    // = 10, and a surrogate pair is 4. Kind 12 counts UTF-16 units, 2 + 4 = 6. Kind 13 keys the
    // text after the last dot, or 0 with no dot. Kinds 14 and -1 fill no array.
    const Case cases[] = {
        {"text order", 0, u"a", Key::Reals, 97.0 / 256},
        {"text order of a wide character", 0, u"\u4E2D", Key::Reals, 0x4E2D / 65536.0},
        {"real, leading part", 1, u"1.5 KB", Key::Reals, 1.5},
        {"real, exponent", 1, u" -3e2x", Key::Reals, -300},
        {"real, no number", 1, u"abc", Key::Reals, 0},
        {"date with dashes", 2, u"2023-01-05 08:30:00", Key::Reals, OleDate(2023, 1, 5, 8, 30)},
        {"date in Chinese", 2, u"2023年1月5日8时30分0秒", Key::Reals, OleDate(2023, 1, 5, 8, 30)},
        {"date only", 2, u"2023/1/5", Key::Reals, OleDate(2023, 1, 5)},
        {"date with slashes and time", 2, u"2024.02.29 23:59", Key::Reals, OleDate(2024, 2, 29, 23, 59)},
        {"date, year kept within 100", 2, u"23-1-5", Key::Reals, OleDate(100, 1, 5)},
        {"date of letters", 2, u"yesterday", Key::Reals, kMissingFileTime},
        {"date with trailing text", 2, u"2023-01-05 x", Key::Reals, kMissingFileTime},
        {"date, empty", 2, u"", Key::Reals, kMissingFileTime},
        {"truth TRUE", 3, u"TRUE", Key::Ints, 1},
        {"truth 1 with blanks", 3, u" \t1\u3000", Key::Ints, 1},
        {"truth 真", 3, u"真", Key::Ints, 1},
        {"truth 假", 3, u"假", Key::Ints, 0},
        {"truth yes", 3, u"yes", Key::Ints, 0},
        {"text colour of a missing cell", 8, nullptr, Key::Ints, -1},
        {"background of a present cell", 9, u"x", Key::Ints, -1},
        {"first number", 10, u"第12集共30集", Key::Reals, 12},
        {"first number of none", 10, u"none", Key::Reals, 0},
        {"UTF-8 bytes", 11, u"中文.txt", Key::Ints, 10},
        {"UTF-8 bytes of a pair", 11, u"\U0001F600", Key::Ints, 4},
        {"code units", 12, u"中文.txt", Key::Ints, 6},
        {"extension", 13, u"a.tar.gz", Key::Reals, TextOrderKey(u"gz")},
        {"no extension", 13, u"README", Key::Reals, 0},
        {"unknown kind", 14, u"x", Key::None, 0},
        {"negative kind", -1, u"x", Key::None, 0},
    };
    for (const Case& c : cases) {
        // Records are built directly with icon -1 and user value 0. For the missing-cell case only
        // cell 0 is stored, so column 1 does not exist.
        const CMemBlock record =
            c.cell ? GridRowRecord::Build(-1, 0, {u"name", c.cell}) : GridRowRecord::Build(-1, 0, {u"name"});
        const Key key = KeyOf(record, 1, c.kind);
        EXPECT_EQ(key.list, c.list) << c.name;
        EXPECT_DOUBLE_EQ(key.value, c.expected) << c.name;
    }
}

// Kinds 4 to 9 read the row header, and kinds 8 and 9 read column 0's colours. The user value
// 0x80000000 comes back as -2147483648 in the int64 array, and the bold byte 0xFF as -1. The icon
// and check byte come back unchanged.
TEST(GridSortKeys, RowHeaderKinds) {
    CMemBlock record = GridRowRecord::Build(7, static_cast<std::int32_t>(0x80000000u), {u"name"});
    GridRowRecord::WriteByte(record, GridRowRecord::CheckOffset, 2);
    GridRowRecord::WriteByte(record, GridRowRecord::BoldOffset, 0xFF);
    GridRowRecord::SetCellColours(record, 0, 0x112233, 0x445566);
    EXPECT_EQ(KeyOf(record, 0, 4).list, Key::Int64s);
    EXPECT_EQ(KeyOf(record, 0, 4).value, -2147483648.0) << "sign-extended";
    EXPECT_EQ(KeyOf(record, 0, 5).value, 7);
    EXPECT_EQ(KeyOf(record, 0, 6).value, 2);
    EXPECT_EQ(KeyOf(record, 0, 7).value, -1) << "the bold byte, sign-extended";
    EXPECT_EQ(KeyOf(record, 0, 8).value, 0x112233);
    EXPECT_EQ(KeyOf(record, 0, 9).value, 0x445566);
}

TEST(GridSortKeys, ExactTextKeysOrderLikeTheSum) {
    // Pairs in ascending key order.
    const std::pair<std::u16string_view, std::u16string_view> ascending[] = {
        {u"", u"a"},
        {u"B", u"a"},
        {u"a", u"a\u0001"},
        {u"IMG_20230105_0001", u"IMG_20230105_0002"},
        {u"\u4E2D", u"a"},                    // 0x4E2D / 65536 = 0.305 < 97 / 256
        {u"A", u"\u4E2D"},                    // 65 / 256 = 0.254
        {u"a\u4E2D", u"ab"},                  // a wide unit weighs 65536^-2 at position 2
        {u"a\u00FF\u00FF\u00FF\u00FF", u"b"}, // the tail never reaches the next unit
    };
    // For each pair the exact byte keys must compare strictly in order. The double TextOrderKey
    // may only tie, never invert, because it can lose precision on long texts.
    for (const auto& [low, high] : ascending) {
        std::vector<std::uint8_t> a, b;
        AppendExactTextOrderKey(low, a);
        AppendExactTextOrderKey(high, b);
        EXPECT_TRUE(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()))
            << CWString(low).ToUtf8() << " < " << CWString(high).ToUtf8();
        EXPECT_LE(TextOrderKey(low), TextOrderKey(high));
    }
    // Equal sums: one wide unit equals its two bytes as narrow units.
    std::vector<std::uint8_t> wide, narrow;
    AppendExactTextOrderKey(u"\u4E2D", wide);
    AppendExactTextOrderKey(u"N-", narrow);
    EXPECT_EQ(wide, narrow);

    // Narrow units alone carry nothing: digit 0 is 0, then the units, no
    // trailing zeros.
    const std::pair<std::u16string_view, std::vector<std::uint8_t>> narrowKeys[] = {
        {u"", {}},
        {std::u16string_view(u"\0\0", 2), {}},
        {std::u16string_view(u"ab\0", 3), {0, 'a', 'b'}},
        {std::u16string_view(u"\0a", 2), {0, 0, 'a'}},
        {u"\u00FFz", {0, 0xFF, 'z'}},
    };
    // Each key starts with a seed byte 7 that is erased afterwards. This shows the function
    // appends to what the vector already holds rather than replacing it.
    for (const auto& [text, expected] : narrowKeys) {
        std::vector<std::uint8_t> key{7};
        AppendExactTextOrderKey(text, key);
        key.erase(key.begin());
        EXPECT_EQ(key, expected) << CWString(text).ToUtf8();
    }
}

// Every row gets icon -1, a user value counting up from 0 in insertion order, and "cell" as cell
// 1. The user values let later checks tell which row went where.
void Fill(Grid& grid, std::initializer_list<const char16_t*> names, int columns = 2) {
    for (int i = 0; i < columns; ++i) {
        grid.InsertColumn(-1, CWString(u"c"));
    }
    int value = 0;
    for (const char16_t* name : names) {
        grid.AddRow(CWString(name), -1, value++, u"cell");
    }
}

std::vector<CWString> Names(const Grid& grid) {
    std::vector<CWString> names;
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        names.push_back(grid.GetCellText(row, 0));
    }
    return names;
}

// Each accepted call flips SortAscending and then sorts in the new direction. It starts at 0, so
// the first sort is ascending and sets it to 1. Kind 5 sorts by icon, where every key is -1, and
// it still flips the direction to 0. That is why the next name sort is ascending again.
TEST(GridSort, DirectionFlipsOnEveryCallWhicheverColumn) {
    Grid grid;
    Fill(grid, {u"b", u"a", u"B"});
    ASSERT_EQ(grid.SortByColumn(0, 0), 1);
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"B", u"a", u"b"})) << "code-unit order: capitals first";
    ASSERT_EQ(grid.SortByColumn(5, 1), 1) << "icons: every key -1";
    EXPECT_EQ(grid.SortAscending, 0);
    ASSERT_EQ(grid.SortByColumn(0, 0), 1);
    EXPECT_EQ(grid.SortAscending, 1);
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"B", u"a", u"b"}));
    ASSERT_EQ(grid.SortByColumn(0, 0), 1);
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"b", u"a", u"B"}));
}

// Column -1 and column 2, past the last of two columns, are refused with 0 and leave SortAscending
// unflipped. Kind 4 reads the header, so column -1 is accepted. A grid with no rows also returns 0
// and does not flip.
TEST(GridSort, RefusedCallsChangeNothing) {
    Grid grid;
    Fill(grid, {u"b", u"a"});
    EXPECT_EQ(grid.SortByColumn(0, -1), 0);
    EXPECT_EQ(grid.SortByColumn(0, 2), 0);
    EXPECT_EQ(grid.SortAscending, 0);
    EXPECT_EQ(grid.SortByColumn(4, -1), 1) << "header kinds sort whatever the column";
    Grid empty;
    Fill(empty, {});
    EXPECT_EQ(empty.SortByColumn(0, 0), 0);
    EXPECT_EQ(empty.SortAscending, 0);
}

// Kind 14 extracts no keys. The call still succeeds and flips the direction, but the row order
// stays as it was.
TEST(GridSort, UnknownKindKeepsRowsButFlips) {
    Grid grid;
    Fill(grid, {u"b", u"a", u"c"});
    EXPECT_EQ(grid.SortByColumn(14, 0), 1);
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"b", u"a", u"c"}));
    EXPECT_EQ(grid.SortAscending, 1);
}

// The row named ".." with check state 3 stays at row 0 through both an ascending and a descending
// pass. The other rows end up in descending order after the second pass.
TEST(GridSort, ParentFolderRowStaysFirst) {
    Grid grid;
    Fill(grid, {u"..", u"b", u"c", u"a"});
    grid.SetCheckState(0, 3);
    const CMemBlock parent = grid.GetRowRecord(0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(grid.SortByColumn(0, 0), 1);
        EXPECT_EQ(grid.GetRowRecord(0), parent) << "pass " << i;
    }
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"..", u"c", u"b", u"a"}));
}

// Kind 4 compares user values as signed numbers. 0x80000000 is the most negative value, so "huge"
// comes first in ascending order, ahead of 100 and 5000.
TEST(GridSort, SizesByUserValueAreSigned) {
    Grid grid;
    grid.InsertColumn(-1, CWString(u"文件名"));
    grid.InsertColumn(-1, CWString(u"大小"));
    grid.AddRow(CWString(u"small"), -1, 100, u"100 B");
    grid.AddRow(CWString(u"huge"), -1, static_cast<std::int32_t>(0x80000000u), u"2.00 GB");
    grid.AddRow(CWString(u"mid"), -1, 5000, u"4.88 KB");
    ASSERT_EQ(grid.SortByColumn(4, 1), 1);
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"huge", u"small", u"mid"}));
}

// SortByKeys takes one key per row, in the current row order, and flips the direction like
// SortByColumn. The second key set follows the rows as they stand after the first sort, so the
// descending pass reverses them. A key list shorter than the row count is refused with 0.
TEST(GridSort, ByCallerKeysFlipsAndMovesTheSelection) {
    Grid grid;
    grid.MultiSelect = 1;
    Fill(grid, {u"5GiB", u"1KiB", u"3GiB"});
    grid.SelectedRows.Add(0);
    const std::int64_t keys[] = {5LL << 30, 1024, 3LL << 30};
    ASSERT_EQ(grid.SortByKeys(keys), 1);
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"1KiB", u"3GiB", u"5GiB"}));
    EXPECT_EQ(grid.SelectedRows.GetAt(0), 2) << "the selection moves with its row";
    const std::int64_t again[] = {1024, 3LL << 30, 5LL << 30};
    ASSERT_EQ(grid.SortByKeys(again), 1);
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"5GiB", u"3GiB", u"1KiB"}));
    const std::int64_t tooFew[] = {1};
    EXPECT_EQ(grid.SortByKeys(tooFew), 0);
}

// The ascending sort by length is stable, giving y first and then the four two-unit names in their
// original order. The descending sort is the exact reverse of the ascending order, equal keys
// included, not a stable sort on reversed keys.
TEST(GridSort, DescendingReversesEqualKeys) {
    Grid grid;
    Fill(grid, {u"x1", u"y", u"x2", u"zz", u"x3"});
    ASSERT_EQ(grid.SortByColumn(12, 0), 1); // by length: stable ascending
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"y", u"x1", u"x2", u"zz", u"x3"}));
    ASSERT_EQ(grid.SortByColumn(12, 0), 1);
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"x3", u"zz", u"x2", u"x1", u"y"}));
}

TEST(GridSort, NamesWithLongCommonPrefixesComeOutInOrder) {
    Grid grid;
    Fill(grid, {});
    std::vector<CWString> names;
    // All 300 names share the 13-unit prefix and have a four-digit number from 1000 to 1299. Their
    // text order is therefore the order they are generated in.
    for (int i = 0; i < 300; ++i) {
        CWString name(u"IMG_20230105_");
        name.AppendInt(1000 + i);
        name += u".jpg";
        names.push_back(name);
    }
    std::vector<CWString> shuffled = names;
    rg_srand(7);
    // A Fisher–Yates shuffle with a fixed seed, so each run adds the rows in the same scrambled
    // order.
    for (std::size_t i = shuffled.size() - 1; i > 0; --i) {
        std::swap(shuffled[i], shuffled[static_cast<std::size_t>(rg_rand()) % (i + 1)]);
    }
    for (const CWString& name : shuffled) {
        grid.AddRow(name);
    }
    ASSERT_EQ(grid.SortByColumn(0, 0), 1);
    EXPECT_EQ(Names(grid), names);
}

// Names by text order against the exact keys compared whole, stable: the
// families share beginnings of every length around the eight and sixteen
// digits a sort level takes, narrow and wide units, runs short and long;
// the rows' memory order is shuffled first.
TEST(GridSort, NamesComeOutInExactKeyOrderWhateverTheirCommonBeginning) {
    // Each stem gets 700 names. The first 20 draw from five numbers so equal names occur, and
    // every third name gets ".jpg". The stem containing a NUL unit and the wide-unit stems test
    // keys that are not plain ASCII.
    const std::u16string_view stems[] = {u"", u"a", u"IMG_", u"IMG_2023", u"IMG_20230105_", u"IMG_20230105_1234_",
                                         u"照片_2023_", u"照片照片照片照片照片_", std::u16string_view(u"x\0y", 3)};
    std::vector<CWString> names;
    rg_srand(11);
    for (const std::u16string_view stem : stems) {
        for (int i = 0; i < 700; ++i) {
            CWString name(stem);
            name.AppendInt(rg_rand() % (i < 20 ? 5 : 400)); // equal names among them
            if (i % 3 == 0) {
                name += u".jpg";
            }
            names.push_back(name);
        }
    }
    Grid grid;
    Fill(grid, {});
    std::vector<std::int64_t> shuffle;
    // Each row's user value is its index in names. Sorting by random keys scrambles the row order
    // in memory before the name sorts.
    for (std::size_t i = 0; i < names.size(); ++i) {
        grid.AddRow(names[i], -1, static_cast<int>(i), u"cell");
        shuffle.push_back(rg_rand());
    }
    ASSERT_EQ(grid.SortByKeys(shuffle), 1);
    // The exact key of each row is paired with its user value in the current row order. A stable
    // sort of this list then gives the order a stable ascending name sort must produce, with ties
    // left in their current order.
    std::vector<std::pair<std::vector<std::uint8_t>, std::int32_t>> expected; // (key, user value) in row order
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        std::vector<std::uint8_t> key;
        AppendExactTextOrderKey(grid.GetCellText(row, 0).View(), key);
        expected.emplace_back(std::move(key), grid.GetRowUserValue(row));
    }
    // Keys compare as unsigned bytes; through string views, as GCC's release
    // build warns falsely on the vector comparison's memcmp bound.
    const auto bytes = [](const std::vector<std::uint8_t>& key) {
        return std::string_view(reinterpret_cast<const char*>(key.data()), key.size());
    };
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const auto& a, const auto& b) { return bytes(a.first) < bytes(b.first); });
    const auto sorted = [&] {
        std::vector<std::int32_t> values;
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            values.push_back(grid.GetRowUserValue(row));
        }
        return values;
    };
    std::vector<std::int32_t> ascending;
    for (const auto& entry : expected) {
        ascending.push_back(entry.second);
    }
    // SortByKeys left SortAscending at 1. Resetting it to 0 makes the next SortByColumn sort
    // ascending, and the one after that descending.
    grid.SortAscending = 0;
    ASSERT_EQ(grid.SortByColumn(0, 0), 1);
    EXPECT_EQ(sorted(), ascending);
    ASSERT_EQ(grid.SortByColumn(0, 0), 1);
    EXPECT_EQ(sorted(), std::vector<std::int32_t>(ascending.rbegin(), ascending.rend()));
}

// Dates are compared as dates, and the empty cell's kMissingFileTime sorts before every real date.
// The 2024 date without a time still sorts after the 2023 one.
TEST(GridSort, DatesAndNumbers) {
    Grid grid;
    Fill(grid, {});
    grid.AddRow(CWString(u"c"), -1, 0, u"2023-01-05 08:30:00");
    grid.AddRow(CWString(u"a"), -1, 0, u"");
    grid.AddRow(CWString(u"d"), -1, 0, u"2024年1月1日");
    grid.AddRow(CWString(u"b"), -1, 0, u"1999/12/31 23:59:59");
    ASSERT_EQ(grid.SortByColumn(2, 1), 1);
    EXPECT_EQ(Names(grid), (std::vector<CWString>{u"a", u"b", u"c", u"d"})) << "a missing date first";

    // Kind 1 compares parsed numbers, so 9 comes before 10 unlike in text order. The cell "nan"
    // sorts ahead of 0.5.
    Grid counts;
    Fill(counts, {});
    counts.AddRow(CWString(u"ten"), -1, 0, u"10");
    counts.AddRow(CWString(u"nine"), -1, 0, u"9");
    counts.AddRow(CWString(u"nan"), -1, 0, u"nan");
    counts.AddRow(CWString(u"half"), -1, 0, u"0.5");
    ASSERT_EQ(counts.SortByColumn(1, 1), 1);
    EXPECT_EQ(Names(counts), (std::vector<CWString>{u"nan", u"half", u"nine", u"ten"}));
}

// The selected index and the preview text both follow their rows through the sort. c moves from
// row 0 to row 2, and b's preview moves with b to row 1.
TEST(GridSort, SelectionAndPreviewMoveWithTheirRows) {
    Grid grid;
    Fill(grid, {u"c", u"a", u"b"});
    grid.MultiSelect = 1;
    grid.SelectedRows.Add(0); // c
    grid.PreviewTexts.RowCount = 3;
    grid.PreviewTexts.ResetRows();
    grid.PreviewTexts.SetRow(2, CWString(u"B"));
    grid.PreviewColumn = 0;
    ASSERT_EQ(grid.SortByColumn(0, 0), 1);
    ASSERT_EQ(Names(grid), (std::vector<CWString>{u"a", u"b", u"c"}));
    EXPECT_EQ(std::vector<std::int32_t>(grid.SelectedRows.begin(), grid.SelectedRows.end()),
              std::vector<std::int32_t>{2});
    EXPECT_EQ(grid.GetDisplayText(1, 0), CWString(u"B ← b"));
    EXPECT_EQ(grid.GetDisplayText(0, 0), CWString(u"a"));
}

} // namespace

// The sorts keep their working lists from one sort to the next (a fresh
// list for a million rows costs more than the sort): whatever a larger or
// another kind of sort left in them, each sort comes out as the same sort
// with nothing kept; clearing the rows gives the room back.
TEST(GridSort, KeptWorkingListsNeverLeakIntoTheNextSort) {
    // Rows are generated from n = (i * 7919 + seed) % 1009. Names repeat because only n % 97
    // appears, extensions and months vary with n, and user values run from -6 to 6.
    const auto fill = [](Grid& grid, int rows, int seed) {
        grid.InsertColumn(-1, CWString(u"文件名"));
        grid.InsertColumn(-1, CWString(u"时间"));
        for (int i = 0; i < rows; ++i) {
            const int n = (i * 7919 + seed) % 1009;
            CWString name(u"IMG_");
            name.AppendInt(n % 97);
            name += n % 3 == 0 ? u".jpg" : u".png";
            CWString time(u"2023-");
            time.AppendInt(1 + n % 12);
            time += u"-15 08:30:00";
            grid.AddRow(name, -1, n % 13 - 6, time.View());
        }
    };
    // Each case gives a sort kind, its column and a row count. Kind 2 reads the time column. The
    // sizes run from 2 to 3000 so they lie both under and over what the earlier and larger sorts
    // leave behind.
    struct Case {
        int kind;
        int column;
        int rows;
    } const cases[] = {{0, 0, 3000}, {4, 1, 200}, {13, 0, 3000}, {2, 1, 50}, {0, 0, 20}, {12, 0, 3000}, {4, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.rows << " rows");
        // The reference order: ReleaseGridSortMemory drops any kept working lists first, then an
        // ascending and a descending sort give the expected names.
        Grid fresh;
        fill(fresh, c.rows, c.kind);
        ReleaseGridSortMemory();
        ASSERT_EQ(fresh.SortByColumn(c.kind, c.column), 1);
        ASSERT_EQ(fresh.SortByColumn(c.kind, c.column), 1);
        const std::vector<CWString> expected = Names(fresh);

        // The same rows sorted again after a 4000-row grid has been sorted by kinds 0, 2, 4 and
        // 13. This leaves larger and differently filled working lists in place, and the result
        // must still match the reference.
        Grid kept;
        fill(kept, c.rows, c.kind);
        Grid larger;
        fill(larger, 4000, 1);
        for (const int kind : {0, 2, 4, 13}) {
            larger.SortByColumn(kind, kind == 2 ? 1 : 0);
        }
        ASSERT_EQ(kept.SortByColumn(c.kind, c.column), 1);
        ASSERT_EQ(kept.SortByColumn(c.kind, c.column), 1);
        EXPECT_EQ(Names(kept), expected);
        // TakeRowIndexList hands over the kept list and GiveBackRowIndexList returns it. A
        // capacity of at least 4000 shows the larger sort's room survived the smaller sorts after
        // it. Clearing the larger grid's rows must then release it, leaving a capacity of zero.
        std::vector<std::int32_t> room = TakeRowIndexList();
        EXPECT_GE(room.capacity(), 4000u) << "the room of the larger sort is kept";
        GiveBackRowIndexList(std::move(room));
        larger.ClearRows();
        EXPECT_EQ(TakeRowIndexList().capacity(), 0u) << "clearing the rows gives it back";
    }
}

// A long list of five cells a row as the file list keeps them (the bench
// takes a million); colours set on a few cells and texts that grow stay
// with their rows through sorts by each kind the list uses, deletes and
// inserts.
TEST(GridSort, ColoursAndTextsStayWithTheirRowsInALongList) {
    // model is indexed by user value and holds the name and colours each row should still show at
    // the end.
    constexpr int kRows = 200000;
    struct Row {
        CWString name;
        // The colours belong to cell value % 5 of the row. -1 means no colour was set, which is
        // also what the grid reports for an uncoloured cell.
        std::int32_t text = -1; // colours of cell (value % 5)
        std::int32_t back = -1;
    };
    std::vector<Row> model; // by user value
    Grid grid;
    for (const char16_t* title : {u"文件名", u"大小", u"修改时间", u"字数", u"所在文件夹"}) {
        grid.InsertColumn(-1, CWString(title));
    }
    grid.AutoRepaint = 0;
    // The next user value is always model.size(). The multiplication is unsigned, so it wraps
    // modulo 2^32 before the remainder. A negative index appends with AddRow. Any other index
    // inserts with the text as cell 0, followed by the same four cells.
    const auto add = [&](int index) {
        const auto value = static_cast<int>(model.size());
        const int n = static_cast<int>((static_cast<unsigned>(value) * 2654435761u) % 1000003u);
        CWString name(u"IMG_");
        name.AppendInt(n);
        name += u".jpg";
        CWString size;
        size.AppendInt(n % 9000);
        CWString count;
        count.AppendInt(n % 500);
        int row = index;
        if (index < 0) {
            row = grid.AddRow(name, -1, value, size.View(), u"2023-05-01 08:30:00", count.View(), u"/home/图片");
        } else {
            CMStringArray cells;
            for (const CWString& cell : {size, CWString(u"2023-05-01 08:30:00"), count, CWString(u"/home/图片")}) {
                cells.Add(cell);
            }
            row = grid.InsertRow(index, name, -1, value, cells, 1);
        }
        model.push_back({name});
        return row;
    };
    // The text colour is 0x010101 times (value % 200). It stays distinct from -1 even at 0, so
    // every coloured row counts toward the final tally.
    const auto colour = [&](int row, int value, bool withBack) {
        Row& r = model[std::size_t(value)];
        r.text = 0x010101 * (value % 200);
        r.back = withBack ? 0xF0F0F0 : -1;
        ASSERT_EQ(grid.SetCellColours(row, value % 5, r.text, r.back), 1);
    };
    // Only appends happen in this loop, so the row index equals the user value. Every 997th row is
    // coloured and every 1231st is renamed to a longer text.
    for (int i = 0; i < kRows; ++i) {
        add(-1);
        if (i % 997 == 0) {
            colour(i, i, i % 2 == 0);
        }
        if (i % 1231 == 0) {
            model[std::size_t(i)].name += u" (a copy with a much longer name)";
            ASSERT_EQ(grid.SetCellText(i, 0, model[std::size_t(i)].name), 1);
        }
    }
    // Every tenth row goes; new rows, some coloured, go in at places.
    std::vector<std::int32_t> doomed;
    // Deletes rows 3, 13, 23 and so on, which is 20000 rows.
    for (int row = 3; row < kRows; row += 10) {
        doomed.push_back(row);
    }
    ASSERT_EQ(grid.DeleteRows(doomed), static_cast<int>(doomed.size()));
    // Each of the 1000 inserts goes at (i * 7919) % count. Every third inserted row is coloured
    // through the index the insert returned.
    for (int i = 0; i < 1000; ++i) {
        const int value = static_cast<int>(model.size());
        const int row = add((i * 7919) % grid.GetRowCount());
        if (i % 3 == 0) {
            colour(row, value, true);
        }
    }
    // Sorts by name, size, time, character count and extension, with a
    // delete of the first rows between two of them.
    for (const auto& [kind, column] : {std::pair{0, 0}, {4, 1}, {2, 2}, {1, 3}, {13, 0}}) {
        ASSERT_EQ(grid.SortByColumn(kind, column), 1);
        if (kind == 4) {
            // Ten of the first eleven rows, all but row 3, are removed right after the size sort,
            // between two sorts.
            ASSERT_EQ(grid.DeleteRows(std::vector<std::int32_t>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10}), 10);
        }
    }
    int coloured = 0;
    // Each row is checked against the model entry its user value names: the name, and both colours
    // on its cell value % 5.
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        const int value = grid.GetRowUserValue(row);
        const Row& r = model[std::size_t(value)];
        ASSERT_TRUE(grid.CellTextEquals(row, 0, r.name.View())) << "row " << row;
        const int column = value % 5;
        ASSERT_EQ(grid.GetCellTextColour(row, column), r.text) << "row " << row;
        ASSERT_EQ(grid.GetCellBackColour(row, column), r.back) << "row " << row;
        coloured += r.text != -1 ? 1 : 0;
    }
    // At least 400 coloured rows must have been checked, so the colour checks are not vacuous.
    EXPECT_GT(coloured, 400);
    // 200000 - 20000 + 1000 - 10 = 180990 rows remain.
    EXPECT_EQ(grid.GetRowCount(), kRows - static_cast<int>(doomed.size()) + 1000 - 10);
}
