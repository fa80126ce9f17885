// Measuring a sheet: the header test, the type probe and the 'C' widths, on in-memory books.
#include <gtest/gtest.h>

#include "fake_book.h"
#include "source/cell_text.h"
#include "source/source_table.h"

namespace tabrix {
namespace {

using testing::ClearTables;
using testing::FakeBook;
using testing::TableOverFake;

class SheetMeasureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.firstRowHeader = settings.sourceNoHeader = settings.autoHeader = 0;
        settings.allToChar = 0;
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
    }
    void TearDown() override {
        settings.firstRowHeader = settings.sourceNoHeader = settings.autoHeader = 0;
        ClearTables();
    }
};

TEST_F(SheetMeasureTest, HeaderTest) {
    const struct {
        std::vector<std::string> row0;
        bool firstRow;
        int firstDataRow;
    } cases[] = {
        {{"2024 sales", "Region", "Total"}, false, 1},  // a year in the first column is fine
        {{"2024 sales", "1st region", "Total"}, false, 0},
        {{"Name", "  7 days"}, false, 0},   // leading blanks do not hide a digit
        {{"Name", "", "Total"}, false, 0},  // one empty cell: data
        {{"Name", "   ", "Total"}, false, 0},
        {{"Name", "", "Total"}, true, 1},  // /firstrow: a header whatever it holds
    };
    for (const auto& c : cases) {
        settings.firstRowHeader = c.firstRow;
        auto book = std::make_unique<FakeBook>();
        book->AddSheet().Row(0, c.row0).Row(1, {"x", "y", "z"});
        SourceTable* table = TableOverFake(std::move(book));
        EXPECT_EQ(table->openBook->firstDataRow, c.firstDataRow) << c.row0[1];
        EXPECT_EQ(ColumnName(0), c.firstDataRow ? c.row0[0] : "Field1");
        ClearTables();
    }
}

TEST_F(SheetMeasureTest, ASheetChangeFollowsTheHeaderOptions) {
    const struct {
        std::vector<std::string> row0;
        int noHeader, autoHeader, firstRow, forceHeader;
        int firstDataRow;
        const char* firstName;
    } cases[] = {
        {{"Name", "Qty"}, 0, 0, 0, 0, 1, "Name"},
        {{"Name", "Qty"}, 1, 0, 0, 0, 0, "Field1"},  // /nohdr: row 0 is data
        {{"Name", "Qty"}, 0, 1, 0, 0, 0, "Field1"},  // /autohdr: the same
        {{"Name", "Qty"}, 0, 0, 1, 0, 1, "Name"},
        {{"Name", "2024"}, 0, 0, 0, 0, 0, "Field1"},  // the header test finds data
        {{"Name", "2024"}, 0, 0, 1, 0, 1, "Name"},    // /firstrow
        {{"Name", "2024"}, 0, 0, 0, 1, 1, "Name"},    // /SRCHDR
        {{"Name", "2024"}, 1, 0, 0, 1, 1, "Name"},    // /SRCHDR wins, as on the first sheet
    };
    for (const auto& c : cases) {
        settings.sourceNoHeader = c.noHeader;
        settings.autoHeader = c.autoHeader;
        settings.firstRowHeader = c.firstRow;
        auto book = std::make_unique<FakeBook>();
        book->AddSheet("first").Row(0, {"A", "B"}).Row(1, {"a", "b"});
        book->AddSheet("second").Row(0, c.row0).Row(1, {"x", "y"});
        SourceTable* table = TableOverFake(std::move(book));
        table->forceHeader = c.forceHeader;
        ASSERT_EQ(SelectSourceSheet(1), 1);
        const std::string what = c.row0[1] + " " + std::to_string(c.noHeader) +
                                 std::to_string(c.autoHeader) + std::to_string(c.firstRow) +
                                 std::to_string(c.forceHeader);
        EXPECT_EQ(table->openBook->firstDataRow, c.firstDataRow) << what;
        EXPECT_EQ(ColumnName(0), c.firstName) << what;
        EXPECT_EQ(table->sourceColumnNames.count, 2) << what;
        ClearTables();
    }
}

TEST_F(SheetMeasureTest, ASheetChangeProbesNumbersWidthsAndDates) {
    settings.allToChar = 1;  // not consulted on a sheet change
    auto book = std::make_unique<FakeBook>();
    book->AddSheet("first");
    book->AddSheet("second")
        .Row(0, {"Text", "Money", "Count", "Day", "Share"})
        .Str(1, 0, "ab")
        .Num(1, 1, 12.5, 4)
        .Num(1, 2, 3, 1)
        .Num(1, 3, 45366, 14)
        .Num(1, 4, 0.5, 9)
        .Str(2, 0, "a longer text")
        .Str(3, 0, std::string(400, 'w'));
    SourceTable* table = TableOverFake(std::move(book), 1);
    EXPECT_EQ(table->columnCount, 5);
    // The whole percentage reads "50%", which no numeric field holds: text, as on a first open.
    EXPECT_EQ(table->types, (std::vector<char>{'C', 'N', 'N', 'D', 'C'}));
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{255, 20, 20, 8, 3}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{0, 2, 0, 0, 0}));
    EXPECT_EQ(settings.columnOrder, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(settings.excludedColumns, (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(SelectSourceSheet(2), 0);  // no such sheet: nothing changes
    EXPECT_EQ(table->columnCount, 5);
}

TEST_F(SheetMeasureTest, RemeasureProbesTheFirstDataRowAndKeepsExclusions) {
    auto book = std::make_unique<FakeBook>();
    book->AddSheet()
        .Row(0, {"title", "", ""})
        .Row(1, {"A", "B", "C"})
        .Num(2, 0, 1.50)
        .Num(2, 1, 0.25, 9)
        .Str(2, 2, "x");
    SourceTable* table = TableOverFake(std::move(book));
    ASSERT_EQ(table->openBook->firstDataRow, 0);
    settings.excludedColumns[2] = 1;
    table->widthSet[0] = 1;
    table->openBook->firstDataRow = 2;
    RemeasureSourceTypes();
    EXPECT_EQ(table->types, (std::vector<char>{'N', 'N', 'C'}));  // no '%' rule here
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{1, 1, 1}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{1, 0, 0}));
    EXPECT_EQ(settings.excludedColumns[2], 1);
    EXPECT_EQ(table->widthSet, (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST_F(SheetMeasureTest, ReleaseKeepsTheMeasurement) {
    auto book = std::make_unique<FakeBook>();
    book->AddSheet().Row(0, {"A"}).Row(1, {"x"});
    SourceTable* table = TableOverFake(std::move(book));
    ReleaseSourceBook(table);
    EXPECT_EQ(table->openBook->book, nullptr);
    EXPECT_EQ(table->openBook->sheet, nullptr);
    EXPECT_EQ(ColumnName(0), "A");
    std::string text = "old";
    CellText(*table->openBook, 1, 0, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(SelectSourceSheet(0), 0);
}

}  // namespace
}  // namespace tabrix
