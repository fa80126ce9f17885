#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "selection/sort_compare.h"
#include "selection/sort_row_order.h"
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

// Row 1 holds the text "10", a later row the number 9: the number goes first, by value, then
// the texts by their bytes, the empty cell first among them.
TEST_P(RowSort, NumbersGoBeforeTextsWhateverRowOneHolds) {
    SourceTable& table = Open("Texts");
    ASSERT_EQ(SortTableRows(table, 0, 1), 1);
    ExpectAllDataRows(table);
    const Texts ascending{"9",
                          "",
                          "10",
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
    EXPECT_LT(RowCompare(context, 0, 1), 0);
    EXPECT_GT(RowCompare(context, 0, 2), 0);
    EXPECT_EQ(RowCompare(context, 1, 1), 0);
    context.ascending = 0;
    EXPECT_GT(RowCompare(context, 0, 1), 0);

    // In the Texts sheet row 1 holds the text "10" and row 2 the number 9.
    SourceTable& texts = Open("Texts");
    texts.rowOrder.Resize(2);
    texts.rowOrder.FillIdentity(1);
    context.openBook = texts.openBook.get();
    context.rowOrder = &texts.rowOrder;
    context.ascending = 1;
    EXPECT_GT(RowCompare(context, 0, 1), 0);
}

// The sort reads each row's key once: the order must be the one the comparator that reads both
// cells on every comparison gives, ties included, for every column and direction.
TEST_P(RowSort, KeysReadOnceGiveTheOrderOfCellsReadPerComparison) {
    for (const char* sheet : {"People", "Numbers", "Texts", "Keys", "Dates"}) {
        SourceTable& table = Open(sheet);
        for (std::int32_t column = 0; column < table.openBook->columnCount; ++column) {
            for (std::int32_t ascending : {1, 0}) {
                ASSERT_EQ(SortTableRows(table, column, ascending), 1);
                const std::vector<std::int32_t> sorted(
                    table.rowOrder.items.get(), table.rowOrder.items.get() + table.rowOrder.count);
                table.rowOrder.FillIdentity(table.openBook->firstDataRow);
                RowCompareContext context;
                context.openBook = table.openBook.get();
                context.rowOrder = &table.rowOrder;
                context.column = column;
                context.ascending = ascending;
                SortRowOrder(table.rowOrder, [&context](std::int32_t i, std::int32_t j) {
                    return RowCompare(context, i, j);
                });
                const std::vector<std::int32_t> expected(
                    table.rowOrder.items.get(), table.rowOrder.items.get() + table.rowOrder.count);
                EXPECT_EQ(sorted, expected) << sheet << " column " << column << " " << ascending;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RowSort, testing::ValuesIn(kFixtureFiles));

}  // namespace
}  // namespace tabrix
