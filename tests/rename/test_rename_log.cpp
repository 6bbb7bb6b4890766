// The rename log's records: each reads back as it was added, whichever
// folders the records share, names with line breaks or empty included, and
// an undo's kept records copied from one log to another.
#include "rename/RenameLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds the arguments of one Add call. The device number is not here because AddAll always uses 7.
struct Added {
    std::int32_t row;
    std::u16string folder;
    std::u16string newName;
    std::u16string oldName;
    std::uint64_t inode;
};

// Checks the count first, then every field of every record by position. This relies on records
// reading back in the order they were added. `log[i]` is taken by value as a Record.
void ExpectRecords(const RenameLogRecords& log, const std::vector<Added>& added) {
    ASSERT_EQ(log.size(), added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        const RenameLogRecords::Record record = log[i];
        EXPECT_EQ(record.Row, added[i].row) << i;
        EXPECT_EQ(record.Folder, added[i].folder) << i;
        EXPECT_EQ(record.NewName, added[i].newName) << i;
        EXPECT_EQ(record.OldName, added[i].oldName) << i;
        EXPECT_EQ(record.Stamp.inode, added[i].inode) << i;
        EXPECT_EQ(record.Stamp.device, 7u) << i;
    }
}

// Gives every record the same device, 7, and its own inode from the row, so ExpectRecords can tell
// the stamps apart.
void AddAll(RenameLogRecords& log, const std::vector<Added>& added) {
    for (const Added& a : added) {
        FileStamp stamp;
        stamp.device = 7;
        stamp.inode = a.inode;
        log.Add(a.row, a.folder, a.newName, a.oldName, stamp);
    }
}

// The row numbers are not in order (5 comes before 2 and 3). The log keeps records in the order
// they were added, not sorted by row.
const std::vector<Added> kRecords = {
    {0, u"/home/a/", u"1.txt", u"x.txt", 11},
    {1, u"/home/a/", u"2.txt", u"y.txt", 12},      // the folder of the record before
    {5, u"/home/b/", u"3.txt", u"z.txt", 13},      // another folder
    {2, u"/home/a/", u"4.txt", u"w.txt", 14},      // back to the first one
    {3, u"/home/ab/", u"", u"v", 15},              // a folder that starts like it; an empty name
    {9, u"/home/ab/", u"行\r\n二", u"新\n旧", 16}, // line breaks inside names
    {4, u"/", u"5", u"6", 17},
};

TEST(RenameLog, RecordsReadBackAsAdded) {
    RenameLogRecords log;
    EXPECT_TRUE(log.empty());
    AddAll(log, kRecords);
    ExpectRecords(log, kRecords);
}

TEST(RenameLog, ManyRecordsOutgrowTheirRoomIntact) {
    RenameLogRecords log;
    // A small starting room, with 5000 records, forces the log to grow many times while the
    // records are added.
    log.reserve(4, 16);
    std::vector<Added> added;
    for (int i = 0; i < 5000; ++i) {
        // Each name is one letter ('a' + i % 26) followed by 0 to 39 'n's (i % 40). For example, i
        // = 27 gives "b" followed by 27 'n's, so the names vary in length. The folder changes
        // once, at record 2500.
        const std::u16string number(std::u16string(1, char16_t(u'a' + i % 26)) +
                                    std::u16string(std::size_t(i % 40), u'n'));
        added.push_back({i, i < 2500 ? u"/one/" : u"/two/", u"new_" + number, u"old_" + number, std::uint64_t(i)});
    }
    AddAll(log, added);
    ExpectRecords(log, added);
}

TEST(RenameLog, ClearedLogTakesNewRecords) {
    RenameLogRecords log;
    AddAll(log, kRecords);
    // After clear, the log is empty. The next Add then becomes record 0, with nothing left over
    // from before.
    log.clear();
    EXPECT_TRUE(log.empty());
    const std::vector<Added> next = {{3, u"/home/b/", u"q.txt", u"r.txt", 21}};
    AddAll(log, next);
    ExpectRecords(log, next);
}

TEST(RenameLog, KeptRecordsCopyIntoAnotherLogAndLogsCompareByText) {
    RenameLogRecords log;
    AddAll(log, kRecords);
    RenameLogRecords kept;
    std::vector<Added> expected;
    // Records 1, 2, 3 and 5 cover the folder shared with the record before, another folder, the
    // first folder again, and the names with line breaks.
    for (std::size_t i : {1u, 2u, 3u, 5u}) {
        // Add with a record read from another log copies all its fields, including the stamp, into
        // `kept`.
        kept.Add(log[i]);
        expected.push_back(kRecords[i]);
    }
    ExpectRecords(kept, expected);

    RenameLogRecords same;
    AddAll(same, expected);
    // A log filled with the same values through AddAll compares equal to the copied one.
    EXPECT_TRUE(kept == same);
    RenameLogRecords copy = kept;
    EXPECT_TRUE(copy == kept);
    // swap exchanges the whole contents: `log` now holds the four kept records and `same` holds
    // all seven.
    same.swap(log);
    ExpectRecords(log, expected);
    ExpectRecords(same, kRecords);
    EXPECT_FALSE(log == same);
    expected[0].newName = u"other";
    RenameLogRecords changed;
    AddAll(changed, expected);
    // Changing only the first record's new name is enough to make the two logs unequal.
    EXPECT_FALSE(changed == kept);
}

} // namespace
