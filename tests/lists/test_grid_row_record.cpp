// The packed row record: exact bytes, the cell walk and cell replacement.

#include "lists/GridRowRecord.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace GridRowRecord;

// Copies the block's bytes into a vector so whole records compare with readable failure output.
std::vector<std::uint8_t> Bytes(const CMemBlock& block) {
    return {block.GetData(), block.GetData() + block.GetSize()};
}

// The header is 14 bytes of little-endian fields. Each cell is 8 colour bytes (two -1 values)
// followed by UTF-16LE text. The marker sits only between cells, so none follows the last one.
TEST(GridRowRecord, SmallRowHasTheDesignedBytes) {
    const CMemBlock record = Build(2, 0x01020304, {u"a", u"\u4E2D"});
    const std::vector<std::uint8_t> expected = {
        0x02, 0x00, 0x00, 0x00,                         // icon
        0xFF, 0xFF, 0xFF, 0xFF,                         // selected-state icon
        0x04, 0x03, 0x02, 0x01,                         // user value
        0x00,                                           // bold
        0x00,                                           // check state
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // cell 0 colours
        0x61, 0x00,                                     // "a"
        0x01, 0x02, 0x03, 0x04,                         // marker
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // cell 1 colours
        0x2D, 0x4E,                                     // U+4E2D
    };
    EXPECT_EQ(Bytes(record), expected);
    EXPECT_EQ(record.GetSize(), record.GetCapacity()) << "one exact allocation per row";
}

// An index past the last cell, or a negative one, finds no cell. Reading it yields empty text and
// colour -1 rather than a failure.
TEST(GridRowRecord, CellsAreFoundByTheMarker) {
    const CMemBlock record = Build(-1, 0, {u"name", u"", u"folder"});
    EXPECT_EQ(CountCells(record), 3);
    EXPECT_EQ(CellText(record, 0), CWString(u"name"));
    EXPECT_EQ(CellText(record, 1), CWString(u""));
    EXPECT_EQ(CellText(record, 2), CWString(u"folder"));
    EXPECT_EQ(CellText(record, 3), CWString(u"")) << "missing cell";
    EXPECT_EQ(CellTextColour(record, 2), -1);
    EXPECT_EQ(CellTextColour(record, 3), -1);
    EXPECT_FALSE(FindCell(record, 3).Exists());
    EXPECT_FALSE(FindCell(record, -1).Exists());
}

// Writing cell 3 of a two-cell record creates cell 2 as empty text with both colours -1. Rewriting
// cell 1 with a longer text keeps its colours, its neighbours and the header.
TEST(GridRowRecord, ReplacingACellPadsMissingCellsAndKeepsColours) {
    CMemBlock record = Build(-1, 0, {u"a", u"b"});
    ASSERT_TRUE(SetCellColours(record, 1, 0x0000FF, 0x00FF00));
    ASSERT_TRUE(ReplaceCellText(record, 3, u"x"));
    EXPECT_EQ(CountCells(record), 4);
    EXPECT_EQ(CellText(record, 2), CWString(u""));
    EXPECT_EQ(CellTextColour(record, 2), -1);
    EXPECT_EQ(CellBackColour(record, 2), -1);
    EXPECT_EQ(CellText(record, 3), CWString(u"x"));

    ASSERT_TRUE(ReplaceCellText(record, 1, u"longer text"));
    EXPECT_EQ(CellText(record, 1), CWString(u"longer text"));
    EXPECT_EQ(CellTextColour(record, 1), 0x0000FF);
    EXPECT_EQ(CellBackColour(record, 1), 0x00FF00);
    EXPECT_EQ(CellText(record, 0), CWString(u"a"));
    EXPECT_EQ(CellText(record, 3), CWString(u"x"));
    EXPECT_EQ(ReadInt32(record, IconOffset), -1);
}

TEST(GridRowRecord, MarkerBytesAcrossTwoCodeUnitsDoNotSplitACell) {
    // U+0100 U+0302 U+0504 are the bytes 00 01 02 03 04 05: the marker at an odd offset.
    const std::u16string_view straddling = u"\u0100\u0302\u0504";
    const CMemBlock record = Build(-1, 0, {straddling, u"folder"});
    // The count must stay 2, so the walk may match the marker only at code-unit boundaries, not at
    // the odd offset inside cell 0.
    EXPECT_EQ(CountCells(record), 2);
    EXPECT_EQ(CellText(record, 0), CWString(straddling));
    EXPECT_EQ(CellText(record, 1), CWString(u"folder"));
}

// A 4-byte record holds only the icon. Reads past its end give 0 or empty, and a byte write past
// its end fails. Replacing cell 1 still succeeds, growing the record and leaving cell 0 empty with
// colour -1.
TEST(GridRowRecord, ShortRecordsReadAsZeroAndEmpty) {
    CMemBlock record;
    record.AppendInt32(5);
    EXPECT_EQ(ReadInt32(record, IconOffset), 5);
    EXPECT_EQ(ReadInt32(record, UserValueOffset), 0);
    EXPECT_EQ(ReadByte(record, CheckOffset), 0);
    EXPECT_EQ(CellText(record, 0), CWString(u""));
    EXPECT_FALSE(WriteByte(record, CheckOffset, 1));
    ASSERT_TRUE(ReplaceCellText(record, 1, u"b"));
    EXPECT_EQ(CellText(record, 1), CWString(u"b"));
    EXPECT_EQ(CellTextColour(record, 0), -1);
}

} // namespace
