#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "selection/sort_compare.h"
#include "sheet_fixture.h"

namespace tabrix {
namespace {

class RowSort : public SheetTest {};

using Texts = std::vector<std::string>;

// Every data row exactly once.
void ExpectAllDataRows(const SourceTable& table) {
    std::vector<std::int32_t> rows(table.rowOrder.items.get(),
                                   table.rowOrder.items.get() + table.rowOrder.count);
    std::sort(rows.begin(), rows.end());
    std::vector<std::int32_t> expected;
    for (int r = table.openBook->firstDataRow; r < table.openBook->rowCount; ++r) {
        expected.push_back(r);
    }
    EXPECT_EQ(rows, expected);
}

TEST_P(RowSort, NumbersSortByValueHoweverFarApart) {
    SourceTable& table = Open("Numbers");
    ASSERT_EQ(DecideSortMode(*table.openBook, 0), SortMode::kNumeric);
    ASSERT_EQ(SortTableRows(table, 0, 1), 1);
    ExpectAllDataRows(table);
    // 1.2, 1.9 and 2 lie within 1 of each other and still sort by value.
    const Texts ascending{"minus-five-billion",
                          "minus-two-pow-31-minus-one",
                          "zero",
                          "one-two",
                          "one-nine",
                          "two",
                          "three",
                          "ten",
                          "two-pow-31",
                          "five-billion"};
    EXPECT_EQ(ColumnInRowOrder(table, 1), ascending);

    ASSERT_EQ(SortTableRows(table, 0, 0), 1);
    EXPECT_EQ(ColumnInRowOrder(table, 1), Texts(ascending.rbegin(), ascending.rend()));
}

TEST_P(RowSort, TextInRowOneSortsTheColumnAsText) {
    SourceTable& table = Open("Texts");
    ASSERT_EQ(DecideSortMode(*table.openBook, 0), SortMode::kText);
    ASSERT_EQ(SortTableRows(table, 0, 1), 1);
    ExpectAllDataRows(table);
    const Texts ascending{"",
                          "10",
                          "9",
                          "Apple",
                          "Eclair",
                          "Zebra",
                          "apple",
                          "\xC3\xA9"
                          "clair"};
    EXPECT_EQ(ColumnInRowOrder(table, 0), ascending);
    ASSERT_EQ(SortTableRows(table, 0, 0), 1);
    EXPECT_EQ(ColumnInRowOrder(table, 0), Texts(ascending.rbegin(), ascending.rend()));
}

TEST_P(RowSort, OneDataRowStaysAsItIs) {
    SourceTable& table = Open("Single");
    ASSERT_EQ(table.openBook->firstDataRow, 1);
    ASSERT_EQ(SortTableRows(table, 0, 1), 1);
    ASSERT_EQ(table.rowOrder.count, 1u);
    EXPECT_EQ(table.rowOrder[0], 1);
    // No data rows at all: an empty order.
    table.openBook->firstDataRow = table.openBook->rowCount;
    ASSERT_EQ(SortTableRows(table, 0, 1), 1);
    EXPECT_EQ(table.rowOrder.count, 0u);
}

TEST_P(RowSort, RowCompareComparesPositionsOfTheRowOrder) {
    SourceTable& table = Open("Numbers");
    table.rowOrder.Resize(3);
    table.rowOrder.FillIdentity(1);  // rows 1, 2, 3: values 3, 10, 2
    RowCompareContext context;
    context.openBook = table.openBook.get();
    context.rowOrder = &table.rowOrder;
    context.column = 0;
    context.mode = SortMode::kNumeric;
    EXPECT_LT(RowCompare(context, 0, 1), 0);
    EXPECT_GT(RowCompare(context, 0, 2), 0);
    EXPECT_EQ(RowCompare(context, 1, 1), 0);
    context.ascending = 0;
    EXPECT_GT(RowCompare(context, 0, 1), 0);
    context.mode = SortMode::kText;  // "3" against "10" by bytes
    context.ascending = 1;
    EXPECT_GT(RowCompare(context, 0, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RowSort, testing::ValuesIn(kFixtureFiles));

}  // namespace
}  // namespace tabrix
