// Cell text on workbooks written by other programs: the rows of tests/fixtures/source/cells.*
// (see make_source_fixtures.py), the same cases in the .xls and the .xlsx form.
#include <gtest/gtest.h>

#include <cmath>

#include "source/cell_text.h"
#include "source_fixtures.h"

namespace tabrix {
namespace {

struct FixtureCase {
    double value;  // what column A of the row holds (NaN: not a number)
    const char* text;
};

// Row r of the fixture is entry r here.
const FixtureCase kCases[] = {
    {2.5, "2.5"},
    {-3, "-3"},
    {1e-7, "0.0000001"},
    {0.25, "25%"},
    {0.25, "0.25"},
    {7, "007"},
    {7, "7"},
    {3, "3"},
    {12345.678, "12345.678"},
    {45366, "03/15/2024"},
    {45366 + 14.5 / 24, "3/15/2024 02:30:00 PM"},
    {45366 + 14.5 / 24, "15/03/2024 14:30:00"},
    {45366 + 14.5 / 24, "03/15/2024"},
    {45366 + (86400 - 0.4) / 86400, "2024-03-16 00:00:00"},
    {45366 + 14.5 / 24, "15.03.2024 14:30:00"},
    {45366 + 14.5 / 24, "14:30:00"},
    {NAN, "Grüße, 東京"},
    {NAN, "TRUE"},
    {NAN, ""},
    {0.1 + 0.2, "0.3"},
    {99999999999.99, "99999999999.99"},
    {4018.99999998843, "4018.99999998843"},
    {1.5e20, "1.5E+20"},
    {0.39600694444444445, "09:30:15"},
    {0.75, "06:00:00 PM"},
    {1.5, "36:00:00"},
    {45292.09232060185, "2024-01-01 02:12:57"},  // 02:12:56.5: halves go up
};

class FixtureCellTextTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override { SetUserDateFormat(DateFormatFromPattern("%m/%d/%y")); }
    void TearDown() override { ClearSourceTables(); }
};

TEST_P(FixtureCellTextTest, EveryRowGivesItsText) {
    SourceTable* table = OpenFixture(GetParam());
    ASSERT_NE(table, nullptr);
    const OpenBook& openBook = *table->openBook;
    ASSERT_EQ(openBook.rowCount, static_cast<int>(std::size(kCases)));
    std::string text;
    for (int r = 0; r < openBook.rowCount; ++r) {
        const FixtureCase& c = kCases[r];
        const Sheet& sheet = *openBook.sheet;
        const char* format = sheet.ReadStr(r, 1);
        if (!std::isnan(c.value)) {
            ASSERT_EQ(sheet.CellType(r, 0), kCellNumber) << "row " << r;
            ASSERT_NEAR(sheet.ReadNum(r, 0), c.value, 1e-9) << "row " << r;
        }
        CellText(openBook, r, 0, text);
        EXPECT_EQ(text, c.text) << GetParam() << " row " << r << " format " << format;
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, FixtureCellTextTest,
                         ::testing::Values("cells.xls", "cells.xlsx"));

}  // namespace
}  // namespace tabrix
