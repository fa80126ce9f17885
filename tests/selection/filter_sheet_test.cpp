#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection/filter_parse.h"
#include "selection/filter_rows.h"
#include "sheet_fixture.h"

namespace tabrix {
namespace {

// The People sheet: Name, City, Amount; data rows 1 to 8.
//   1 Smith New York 100        5 apple Boston 3000000000
//   2 Smithers York 250         6 (empty) Madrid -3000000000
//   3 Blacksmith London 99      7 Zoe (empty) 0
//   4 Smyth Paris 99.5          8 " Anna" "2024 Expo" 5
struct RowFilterCase {
    const char* name;  // conditions on Name, City, Amount ("" = none)
    const char* city;
    const char* amount;
    std::vector<int> kept;
};

const RowFilterCase kRowFilterCases[] = {
    {"SMITH", "", "", {1, 2}},
    {"*mith*", "", "", {1, 2, 3}},
    {"S?ITH", "", "", {1, 2}},  // a prefix: Smithers too
    {"SM?TH", "", "", {1, 2, 4}},
    {"!A*", "", "", {1, 2, 3, 4, 6, 7, 8}},  // " Anna" starts with a blank
    {"<M", "", "", {3, 5, 6, 8}},
    {"empty()", "", "", {6}},
    {"", "!empty()", "", {1, 2, 3, 4, 5, 6, 8}},
    {"", "", ">=100", {1, 2, 5}},  // 99.5 is below 100, however close
    {"", "", "<99.6", {3, 4, 6, 7, 8}},
    {"", "", "<0", {6}},
    {"", "", "!0", {1, 2, 3, 4, 5, 6, 8}},
    {"SM", "!NEW*", "", {2, 4}},  // every condition must keep the row
    {"  s", "", "  >=100", {1, 2}},
};

class RowFilters : public SheetTest {};

TEST_P(RowFilters, KeepTheRowsEveryConditionAccepts) {
    SourceTable& table = Open("People");
    ASSERT_EQ(table.columnCount, 3);
    ASSERT_EQ(table.openBook->firstDataRow, 1);
    ASSERT_EQ(table.types[2], 'N');
    for (const RowFilterCase& c : kRowFilterCases) {
        table.filterConditions.Clear();
        for (const char* text : {c.name, c.city, c.amount}) {
            auto* condition = new FilterCondition;
            condition->conditionText = text;
            ParseCondition(*condition);
            table.filterConditions.Append(condition);
        }
        std::vector<int> kept;
        for (int row = 1; row < table.openBook->rowCount; ++row) {
            if (!RowFailsConditions(table, row))
                kept.push_back(row);
        }
        EXPECT_EQ(kept, c.kept) << "\"" << c.name << "\" \"" << c.city << "\" \"" << c.amount
                                << "\"";
    }
}

TEST_P(RowFilters, ConditionRejectsLooksAtOneColumnOfTheCurrentTable) {
    SourceTable& table = Open("People");
    BuildConditionsFromPairs(table, settings.filterList);  // no pairs: empty conditions
    ASSERT_EQ(table.filterConditions.count, 3);
    EXPECT_EQ(ConditionRejects(1, 0), 0);
    table.filterConditions.SeekTo(2)->conditionText = ">200";
    ParseCondition(*table.filterConditions.SeekTo(2));
    table.filterConditions.Rewind();
    EXPECT_NE(ConditionRejects(1, 2), 0);        // 100
    EXPECT_EQ(ConditionRejects(2, 2), 0);        // 250
    EXPECT_EQ(ConditionRejects(1, 7), 0);        // no such column
    EXPECT_EQ(table.filterConditions.index, 0);  // the caller's cursor stays
}

TEST_P(RowFilters, PairsBecomeConditionsByColumnName) {
    SourceTable& table = Open("People");
    ItemList<FilterPair> pairs;
    pairs.Init(DeleteItem<FilterPair>);
    pairs.Append(new FilterPair{"nope", "x"});
    pairs.Append(new FilterPair{"amount", " >=100"});
    pairs.Append(new FilterPair{"NAME", "!s*"});
    pairs.Append(new FilterPair{"Name", "ignored"});  // the first pair for a column wins
    BuildConditionsFromPairs(table, pairs);
    ASSERT_EQ(table.filterConditions.count, 3);
    const FilterCondition* name = table.filterConditions.SeekTo(0);
    const FilterCondition* city = table.filterConditions.SeekTo(1);
    const FilterCondition* amount = table.filterConditions.SeekTo(2);
    EXPECT_EQ(name->op, kFilterNot);
    EXPECT_EQ(name->operand, "s*");
    EXPECT_EQ(city->conditionText, "");
    EXPECT_EQ(amount->conditionText, ">=100");
    EXPECT_EQ(amount->op, kFilterGreaterOrEqual);
    std::vector<int> kept;
    for (int row = 1; row < table.openBook->rowCount; ++row) {
        if (!RowFailsConditions(table, row))
            kept.push_back(row);
    }
    EXPECT_EQ(kept, (std::vector<int>{5}));
}

struct PatternCase {
    const char* pattern;
    std::vector<int> kept;
};

const PatternCase kPatternCases[] = {
    {"*2024*", {8}}, {"*york*", {1, 2}},  // upper-cased wherever the pattern came from
    {"YORK", {2}},                        // without '*' it must match the start of a column's text
    {"ANNA", {8}},                        // leading blanks of a cell are passed over
    {"100", {1}},    {"3000000000", {5}}, {"-3", {6}}, {"*", {1, 2, 3, 4, 5, 6, 7, 8}},
    {"NOWHERE", {}},
};

TEST_P(RowFilters, WholeRowPatternMatchesAnyColumn) {
    Open("People");
    for (const PatternCase& c : kPatternCases) {
        settings.wholeRowFilter = c.pattern;
        std::vector<int> kept;
        for (int row = 1; row < 9; ++row) {
            if (WholeRowMatches(row))
                kept.push_back(row);
        }
        EXPECT_EQ(kept, c.kept) << c.pattern;
    }
    settings.wholeRowFilter.reset();
    EXPECT_EQ(WholeRowMatches(3), 1);  // no pattern: every row stays
}

// The Dates sheet: When, Label; data rows 1 to 7.
//   1 1999-12-31            4 2000-01-02              7 (empty)
//   2 2000-01-01 00:00      5 the text "12/31/1999"
//   3 2000-01-01 10:00      6 2024-03-15 18:30
struct DateFilterCase {
    const char* condition;
    std::vector<int> kept;
};

const DateFilterCase kDateFilterCases[] = {
    {">01/01/2000", {4, 5, 6}},  // the text cell still compares as text
    {">=2000-01-01", {2, 3, 4, 6}},
    {"01/01/2000", {2, 3}},
    {"!01/01/2000", {1, 4, 5, 6, 7}},
    {"<01/01/2000 10:00", {1, 2, 7}},  // an empty cell sorts first as a text
    {"<=01/01/2000 10:00", {1, 2, 3, 7}},
    {">03/15/2024 18:29:59", {5, 6}},
    {"<3/15/2024", {1, 2, 3, 4, 5, 7}},
    {"*1999*", {1, 5}},  // a pattern is no date: the texts the cells show are matched
};

// Keeps the rows of the Dates sheet that the condition on its When column accepts.
std::vector<int> KeptByDateCondition(SourceTable& table, const char* text) {
    table.filterConditions.Clear();
    auto* condition = new FilterCondition;
    condition->conditionText = text;
    ParseCondition(*condition);
    table.filterConditions.Append(condition);
    std::vector<int> kept;
    for (int row = 1; row < table.openBook->rowCount; ++row) {
        if (!RowFailsConditions(table, row))
            kept.push_back(row);
    }
    return kept;
}

TEST_P(RowFilters, DateConditionsCompareTheDatesOfDateCells) {
    settings.dateOrder = '0';
    settings.dateSeparator = '/';
    SetUserDateFormat(DateFormatFromPattern("%m/%d/%Y"));
    SourceTable& table = Open("Dates");
    ASSERT_EQ(table.types[0], 'D');
    for (const DateFilterCase& c : kDateFilterCases) {
        EXPECT_EQ(KeptByDateCondition(table, c.condition), c.kept) << c.condition;
    }
}

TEST_F(SheetTest, DateConditionsUseTheDateSystemOfTheBook) {
    settings.dateOrder = '0';
    settings.dateSeparator = '/';
    SetUserDateFormat(DateFormatFromPattern("%m/%d/%Y"));
    SourceTable* table = CreateSourceTable(0);
    settings.sourceTables.Append(table);
    table->path = std::string(TABRIX_FIXTURES) + "/selection/dates1904.xlsx";
    ASSERT_EQ(OpenSourceWorkbook(1), 1);
    ASSERT_TRUE(table->openBook->book->Date1904());
    for (const DateFilterCase& c : kDateFilterCases) {
        EXPECT_EQ(KeptByDateCondition(*table, c.condition), c.kept) << c.condition;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RowFilters, testing::ValuesIn(kFixtureFiles));

}  // namespace
}  // namespace tabrix
