#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection/duplicate_key.h"
#include "selection/duplicate_table.h"
#include "sheet_fixture.h"

namespace tabrix {
namespace {

class DuplicateRows : public SheetTest {};

// The Keys sheet, rows 1 to 12:
//   1 ab|c   2 A|BC (other case, other split)   3 x|y   4 X|Y (other case)
//   5, 6, 7: three 30,000-character cells; 5 and 7 alike, 6 differs in its last character
//   8 q|1 (a number)   9 Q|"1" (a text)   10 a|bc (other split)   11 Q|1 (the text of 9)
//   12 abc (the letters of 1 in one cell)
TEST_P(DuplicateRows, SkipsRowsWhoseKeyCameBefore) {
    SourceTable& table = Open("Keys");
    ASSERT_EQ(table.columnCount, 3);
    DuplicateTable seen;
    HashInit(seen, kDuplicateBuckets);
    std::string key, cell;
    std::vector<int> duplicates;
    for (int row = 1; row < table.openBook->rowCount; ++row) {
        BuildRowKey(*table.openBook, row, table.columnCount, key, cell);
        if (SeenBefore(seen, key, row))
            duplicates.push_back(row);
    }
    // Only rows whose every cell reads the same are duplicates: case and splits count.
    EXPECT_EQ(duplicates, (std::vector<int>{7, 11}));
    EXPECT_EQ(seen.entryCount, 10);

    BuildRowKey(*table.openBook, 6, table.columnCount, key, cell);
    EXPECT_EQ(key.size(), 90'000u + 3 * 6);  // never cut
    EXPECT_EQ(key.back(), '2');
    ASSERT_NE(HashFind(seen, key), nullptr);
    EXPECT_EQ(HashFind(seen, key)->row, 6);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DuplicateRows, testing::ValuesIn(kFixtureFiles));

}  // namespace
}  // namespace tabrix
