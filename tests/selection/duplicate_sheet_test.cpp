#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection/duplicate_key.h"
#include "selection/duplicate_table.h"
#include "sheet_fixture.h"

namespace tabrix {
namespace {

class DuplicateRows : public SheetTest {};

// The Keys sheet, rows 1 to 9:
//   1 ab|c   2 A|BC (same letters, other split)   3 x|y   4 X|Y (other case)
//   5, 6, 7: three 30,000-character cells; 5 and 7 alike, 6 differs in its last character
//   8 q|1 (a number)   9 Q|"1" (a text)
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
    EXPECT_EQ(duplicates, (std::vector<int>{2, 4, 7, 9}));
    EXPECT_EQ(seen.entryCount, 5);

    BuildRowKey(*table.openBook, 1, table.columnCount, key, cell);
    EXPECT_EQ(key, "ABC");
    BuildRowKey(*table.openBook, 6, table.columnCount, key, cell);
    EXPECT_EQ(key.size(), 90'000u);  // never cut
    EXPECT_EQ(key.back(), '2');
    ASSERT_NE(HashFind(seen, key), nullptr);
    EXPECT_EQ(HashFind(seen, key)->row, 6);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DuplicateRows, testing::ValuesIn(kFixtureFiles));

}  // namespace
}  // namespace tabrix
