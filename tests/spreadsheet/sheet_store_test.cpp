/*
 * Cells, warnings and column widths go into a SheetBuilder, and Finish turns them into a sheet
 * that is read by row and column; these tests check what comes out against what went in. The
 * builder works with a format table and a string pool that must be filled before it, which the
 * fixture does. Cells may come in any order and more than once, and bad input becomes a warning
 * instead of a failure. The last test exercises the string pool alone.
 */
#include "spreadsheet/sheet_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace tabrix {
namespace {

// Gives the tests three cell formats, at indexes 0 to 2, and one shared string at index 0. The
// expected warnings quote these counts, so adding an entry here changes their texts.
class SheetStoreTest : public testing::Test {
  protected:
    SheetStoreTest() {
        // A cell names its format by the position of the AddXf call, not by the number format id:
        // index 0 stands for id 0, index 1 for the date format 14 and index 2 for the custom
        // format 164.
        formats_.AddXf(0);
        formats_.AddXf(14);
        formats_.AddXf(164);
        formats_.SetNumFormat(164, "000");
        formats_.Finish();
        std::uint32_t index;
        shared_.Add("shared", &index);
    }
    // Builders get the addresses of both tables. As members of the fixture they outlive the
    // builders and sheets that are local to a test.
    FormatTable formats_;
    StringPool shared_;
};

TEST_F(SheetStoreTest, ReadsEveryKindBack) {
    SheetBuilder b(&formats_, &shared_);
    ASSERT_TRUE(b.AddNumber(0, 0, 2.5, 0));
    ASSERT_TRUE(b.AddString(0, 1, "own", 0));
    // The last two arguments are the index in the shared table and the format index, so this is
    // the string "shared" with number format 164.
    ASSERT_TRUE(b.AddSharedString(0, 2, 0, 2));
    ASSERT_TRUE(b.AddBool(1, 0, true, 0));
    ASSERT_TRUE(b.AddError(1, 1, 0));
    // Row 3 is added before row 2 on purpose; reading must not depend on the order of adding.
    ASSERT_TRUE(b.AddBlank(3, 4, 2));
    ASSERT_TRUE(b.AddNumber(2, 0, 45366.5, 1));
    auto s = b.Finish("Data", kSheetHidden);

    EXPECT_EQ(s->Name(), "Data");
    EXPECT_EQ(s->Hidden(), kSheetHidden);
    EXPECT_EQ(s->LastRow(), 4);  // the blank at row 3 counts
    EXPECT_EQ(s->LastCol(), 5);
    EXPECT_EQ(s->CellType(0, 0), kCellNumber);
    EXPECT_EQ(s->ReadNum(0, 0), 2.5);
    // The start value 99 shows whether ReadStr really sets the length.
    std::size_t len = 99;
    EXPECT_STREQ(s->ReadStr(0, 1, &len), "own");
    EXPECT_EQ(len, 3u);
    EXPECT_STREQ(s->ReadStr(0, 2), "shared");
    EXPECT_EQ(s->CellFormat(0, 2)->numFormatId, 164);
    EXPECT_EQ(s->CellType(1, 0), kCellBoolean);
    EXPECT_EQ(s->ReadBool(1, 0), 1);
    EXPECT_EQ(s->CellType(1, 1), kCellError);
    EXPECT_EQ(s->CellType(3, 4), kCellBlank);
    // Nothing was added here, which reads as empty, while the cell beside it was added without a
    // value and reads as blank.
    EXPECT_EQ(s->CellType(3, 3), kCellEmpty);
    EXPECT_EQ(s->ReadStr(0, 0), nullptr);
    const Format* f = nullptr;
    EXPECT_EQ(s->ReadNum(2, 0, &f), 45366.5);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->numFormatId, 14);
    EXPECT_EQ(s->IsDate(2, 0), 1);
    EXPECT_EQ(s->IsDate(0, 0), 0);
    // Inside the bounds every position has a format, outside none.
    ASSERT_NE(s->CellFormat(3, 0), nullptr);
    // No cell was added at this position, so it gets the default format, index 0. Row 4 is already
    // outside, as the sheet has rows 0 to 3.
    EXPECT_EQ(s->CellFormat(3, 0)->numFormatId, 0);
    EXPECT_EQ(s->CellFormat(4, 0), nullptr);
    EXPECT_EQ(s->CellType(-1, 0), kCellEmpty);
    EXPECT_EQ(s->CellType(0, 5), kCellEmpty);
}

TEST_F(SheetStoreTest, UnknownXfAndBadReferences) {
    SheetBuilder b(&formats_, &shared_);
    // An unknown format index does not stop the cell, which gets the default format. No warning
    // for A1 is expected below: that warning comes from CheckXf, called further down for D1.
    EXPECT_TRUE(b.AddNumber(0, 0, 1, 999));
    // Places past the sheet are left out, a shared index past the table and a number that is
    // not finite make blank cells: each with a warning, none a failure.
    EXPECT_TRUE(b.AddNumber(kMaxRows, 0, 1, 0));
    EXPECT_TRUE(b.AddString(0, kMaxCols, "x", 0));
    EXPECT_TRUE(b.AddSharedString(0, 1, 1, 0));  // the table has one string
    EXPECT_TRUE(b.AddNumber(0, 2, std::nan(""), 0));
    EXPECT_EQ(b.CheckXf(0, 3, 999), 0u);
    auto s = b.Finish("S", kSheetVisible);
    // The cells left out do not stretch the sheet, and neither does CheckXf, which adds no cell.
    // The last column comes from the blank at column 2.
    EXPECT_EQ(s->LastRow(), 1);
    EXPECT_EQ(s->LastCol(), 3);
    EXPECT_EQ(s->CellFormat(0, 0)->numFormatId, 0);
    EXPECT_EQ(s->CellType(0, 1), kCellBlank);
    EXPECT_EQ(s->CellType(0, 2), kCellBlank);
    EXPECT_EQ(s->Warnings(),
              (std::vector<std::string>{
                  "sheet S, cell A1048577: the cell is past XFD1048576; it is left out",
                  "sheet S, cell XFE1: the cell is past XFD1048576; it is left out",
                  "sheet S, cell B1: shared string 1 is past the table, which holds 1; the cell "
                  "is read as empty",
                  "sheet S, cell C1: the number is not finite (NaN); the cell is read as empty",
                  "sheet S, cell D1: format index 999 is not defined (the book has 3); the "
                  "default format is used"}));
}

// Warnings are capped per kind, also when builders of runs are appended one to another.
TEST_F(SheetStoreTest, WarningsAreCappedPerKindAcrossAppendedBuilders) {
    SheetBuilder sheet(&formats_, &shared_);
    // The second builder stands for a later run of rows, filled separately and then appended.
    SheetBuilder run = sheet.Empty();
    for (std::uint32_t c = 0; c < 7; ++c)
        sheet.AddNumber(0, c, std::nan(""), 0);
    for (std::uint32_t c = 0; c < 30; ++c)
        run.AddNumber(1, c, std::nan(""), 0);
    run.AddNumber(kMaxRows, 0, 1, 0);
    ASSERT_TRUE(sheet.Append(std::move(run)));
    const std::vector<std::string> lines = sheet.Finish("S", kSheetVisible)->Warnings();
    // The two builders together meet 37 numbers that are not finite. Ten are listed, one line
    // tells of the cell past the sheet and one sums up the rest: 12 lines. Caps kept separately
    // would list 7 and 10 of the numbers.
    ASSERT_EQ(lines.size(), 12u);
    // The first seven lines come from row 0 of the first builder, so this is the first one of the
    // appended run. Three of its lines still fit under the cap of ten.
    EXPECT_EQ(lines[7], "sheet S, cell A2: the number is not finite (NaN); the cell is read as "
                        "empty");
    EXPECT_EQ(lines[10], "sheet S, cell A1048577: the cell is past XFD1048576; it is left out");
    EXPECT_EQ(lines[11], "sheet S: ... 27 more number cells that are not finite or not a number "
                         "(read as empty)");
}

// Rows out of order and repeated cells, as older files and odd writers give them, in a sheet
// large enough to span several cell blocks; read back in random order.
TEST_F(SheetStoreTest, OutOfOrderAndRepeatedCellsLastWins) {
    SheetBuilder b(&formats_, &shared_);
    const std::uint32_t rows = 3000, cols = 12;
    // The test comes before the decrement, so the loop reaches row 0 and ends there, although an
    // unsigned counter can never be negative.
    for (std::uint32_t r = rows; r-- > 0;) {
        for (std::uint32_t c = 0; c < cols; ++c)
            ASSERT_TRUE(b.AddNumber(r, c, -1, 0));
    }
    // The second pass writes every cell again with the rows rising and the columns falling. With
    // fewer than 100 columns each value names its own place, for example 703 for row 7, column 3,
    // so a mixed-up cell shows.
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = cols; c-- > 0;)
            ASSERT_TRUE(b.AddNumber(r, c, r * 100.0 + c, 0));
    }
    ASSERT_TRUE(b.AddNumber(5, 5, 1, 0));
    ASSERT_TRUE(b.AddString(5, 5, "last", 0));
    auto s = b.Finish("S", 0);
    EXPECT_EQ(s->LastRow(), static_cast<int>(rows));
    EXPECT_EQ(s->LastCol(), static_cast<int>(cols));
    EXPECT_STREQ(s->ReadStr(5, 5), "last");
    // A fixed start makes the positions the same in every run. The low bits of such a generator
    // repeat quickly, so the row and column are taken from higher ones.
    std::uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        int r = static_cast<int>((x >> 8) % rows), c = static_cast<int>((x >> 4) % cols);
        // This cell ended as a string, so it has no number to compare.
        if (r == 5 && c == 5)
            continue;
        ASSERT_EQ(s->ReadNum(r, c), r * 100.0 + c) << r << "," << c;
    }
}

TEST_F(SheetStoreTest, OrderedRepeatAndSparseRows) {
    SheetBuilder b(&formats_, &shared_);
    ASSERT_TRUE(b.AddNumber(0, 3, 1, 0));
    // The same cell comes twice in a row, so the cells are never out of order, yet the later value
    // must still replace the earlier one.
    ASSERT_TRUE(b.AddNumber(0, 3, 2, 0));
    ASSERT_TRUE(b.AddNumber(0, 7, 3, 0));
    ASSERT_TRUE(b.AddNumber(1'000'000, 2, 4, 0));
    auto s = b.Finish("S", 0);
    EXPECT_EQ(s->ReadNum(0, 3), 2);
    EXPECT_EQ(s->ReadNum(0, 7), 3);
    EXPECT_EQ(s->CellType(0, 5), kCellEmpty);
    EXPECT_EQ(s->ReadNum(1'000'000, 2), 4);
    EXPECT_EQ(s->CellType(999'999, 2), kCellEmpty);
    EXPECT_EQ(s->LastRow(), 1'000'001);
    // Even four bytes for each of the 1,000,001 rows would take about 4 MB, well over the bound of
    // 1 MiB.
    EXPECT_LT(s->MemoryUsed(), 1u << 20);  // no dense index for two rows far apart
}

TEST_F(SheetStoreTest, ColumnRangesLaterWins) {
    SheetBuilder b(&formats_, &shared_);
    b.SetDefaultColWidth(10);
    b.SetColumns(0, 9, 20, false);
    b.SetColumns(3, 4, 5, true);
    b.SetColumns(16000, 99999, 30, true);  // clamped to the last column
    auto s = b.Finish("S", 0);
    // Columns 3 and 4 are cut out of the first range, and column 5 is back to its width of 20.
    // Column 10 lies in no range and gets the default, as does the invalid column -1.
    EXPECT_EQ(s->ColWidth(2), 20);
    EXPECT_EQ(s->ColWidth(3), 5);
    EXPECT_EQ(s->ColHidden(4), 1);
    EXPECT_EQ(s->ColHidden(5), 0);
    EXPECT_EQ(s->ColWidth(5), 20);
    EXPECT_EQ(s->ColWidth(10), 10);
    EXPECT_EQ(s->ColWidth(-1), 10);
    EXPECT_EQ(s->ColWidth(static_cast<int>(kMaxCols - 1)), 30);
    EXPECT_EQ(s->ColHidden(static_cast<int>(kMaxCols - 1)), 1);
}

TEST(StringPool, RepairsTextAndKeepsPointers) {
    struct Case {
        std::string in, out;
    };
    // A zero byte is dropped, since it would end the text early for C string functions. Each byte
    // of a malformed sequence becomes a U+FFFD of its own: the cut-off two bytes of the last case
    // give two.
    const Case cases[] = {
        {"plain", "plain"},
        {std::string("a\0b", 3), "ab"},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\xFF", "\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"x\xE2\x82", "x\xEF\xBF\xBD\xEF\xBF\xBD"},  // truncated at the end
    };
    StringPool pool;
    std::uint32_t first;
    ASSERT_TRUE(pool.Add("first", &first));
    // The pointer is kept while the pool grows and compared at the end.
    const char* firstText = pool.Get(first);
    for (const Case& c : cases) {
        std::uint32_t index;
        ASSERT_TRUE(pool.Add(c.in, &index));
        std::size_t len;
        const char* text = pool.Get(index, &len);
        EXPECT_EQ(std::string(text, len), c.out);
        EXPECT_EQ(text[len], '\0');
    }
    // Enough text to fill many blocks, and one string larger than a block.
    std::string big(1 << 20, 'z');
    std::uint32_t bigIndex;
    ASSERT_TRUE(pool.Add(big, &bigIndex));
    // These add about 1.9 million bytes of text, so the pool has to take new memory many times.
    for (int i = 0; i < 100000; ++i) {
        std::uint32_t index;
        ASSERT_TRUE(pool.Add("some text of a cell", &index));
    }
    // The address itself is compared: a pool that moved its texts while growing would leave
    // callers with dangling pointers.
    EXPECT_EQ(pool.Get(first), firstText);
    EXPECT_STREQ(firstText, "first");
    std::size_t len;
    EXPECT_EQ(pool.Get(bigIndex, &len)[0], 'z');
    EXPECT_EQ(len, big.size());
}

}  // namespace
}  // namespace tabrix
