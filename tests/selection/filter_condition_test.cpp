#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "selection/filter_compare.h"
#include "selection/filter_parse.h"

namespace tabrix {
namespace {

struct ParseCase {
    const char* text;
    std::uint8_t op;
    const char* operand;
    const char* stored;  // conditionText after parsing
};

const ParseCase kParseCases[] = {
    {"SMITH", kFilterMatch, "SMITH", "SMITH"},
    {"   >=100", kFilterGreaterOrEqual, "100", ">=100"},  // leading blanks removed
    {">x", kFilterGreater, "x", ">x"},
    {"<", kFilterLess, "", "<"},
    {"<=a b", kFilterLessOrEqual, "a b", "<=a b"},
    {"!A*", kFilterNot, "A*", "!A*"},
    {"!>=5", kFilterGreaterOrEqual, "5", "!>=5"},  // the last prefix decides
    {"!<= x", kFilterLessOrEqual, " x", "!<= x"},  // the operand keeps its blanks
    {"><1", kFilterLess, "1", "><1"},
    {"=5", kFilterMatch, "=5", "=5"},
    {"a>b", kFilterMatch, "a>b", "a>b"},
    {"", kFilterMatch, "", ""},
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, SetsCodeAndOperand) {
    const ParseCase& c = GetParam();
    FilterCondition condition;
    condition.conditionText = c.text;
    condition.op = 99;
    ParseCondition(condition);
    EXPECT_EQ(condition.op, c.op) << c.text;
    EXPECT_EQ(condition.operand, c.operand) << c.text;
    EXPECT_EQ(condition.conditionText, c.stored) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseTable, testing::ValuesIn(kParseCases));

struct NumberCase {
    const char* text;
    double value;
};

const NumberCase kNumberCases[] = {
    {"12abc", 12}, {"  -3.5e2x", -350}, {"abc", 0},   {".5", 0.5},   {"5.", 5},  {"1e", 1},
    {"1e+", 1},    {"+7", 7},           {"-", 0},     {"", 0},       {"1,5", 1}, {"nan", 0},
    {"inf", 0},    {"0x10", 0},         {"\t42", 42}, {"1e-400", 0},
};

TEST(LeadingNumber, ReadsTheLeadingDecimalNumber) {
    for (const NumberCase& c : kNumberCases) {
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << "\"" << c.text << "\"";
    }
    EXPECT_TRUE(std::isinf(LeadingNumber("1e400")));
    EXPECT_LT(LeadingNumber("-1e400"), 0);
}

struct ConditionCase {
    const char* condition;
    const char* cell;
    char type;
    bool kept;
};

const ConditionCase kConditionCases[] = {
    // Numeric columns: the difference truncated toward zero.
    {">=100", "100", 'N', true},
    {">=100", "250", 'N', true},
    {">=100", "99", 'N', false},
    {">=100", "99.5", 'N', true},  // -0.5 counts as equal
    {"100", "100.7", 'N', true},
    {"100", "101", 'N', false},
    {"!100", "101", 'N', true},
    {"<5", "abc", 'N', true},  // no number: 0
    {"!0", "", 'N', false},
    {"<=-2.5", "-3", 'N', true},
    {"<-2.5", "-3", 'N', false},
    {">0", "1e3", 'N', true},
    // Values 2^31 or more apart keep their order.
    {">0", "3000000000", 'N', true},
    {"<0", "-3000000000", 'N', true},
    {"!0", "4294967296", 'N', true},
    {">-2147483648", "2147483648", 'N', true},
    // Text columns: upper-cased, prefix and wildcard matches.
    {"SMITH", "Smith", 'C', true},
    {"SMITH", "Smithers", 'C', true},
    {"smith", "SMITH", 'C', true},  // the operand is upper-cased too
    {"SMITH", "Smyth", 'C', false},
    {"*MITH*", "Blacksmith", 'C', true},
    {"S?ITH", "Smith", 'C', true},
    {"S?ITH", "Smyth", 'C', false},
    {"SM?TH", "Smyth", 'C', true},
    {"!A*", "Apple", 'C', false},
    {"!A*", "banana", 'C', true},
    {"!A*", "", 'C', true},
    {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89 2024", 'D', true},  // Unicode upper case
    // Ordering codes compare bytes after upper-casing.
    {"<M", "apple", 'C', true},
    {"<M", "Zoo", 'C', false},
    {"<M", "", 'C', true},
    {"<M", "m", 'C', false},
    {"<=M", "m", 'C', true},
    {">M", "m", 'C', false},
    {">=M", "mango", 'C', true},
    {"<Z", "\xC3\x89", 'C', false},  // UTF-8 bytes: code point order
    {">=100", "99", 'C', true},      // text order in a text column
    {">=100", "100", 'C', true},
    {">=100", "1", 'C', false},
    // empty() in any column and any case.
    {"empty()", "", 'C', true},
    {"empty()", "x", 'C', false},
    {"EMPTY()", "", 'N', true},
    {"empty()", "0", 'N', false},
    {"!empty()", "", 'C', false},
    {"!Empty()", "x", 'C', true},
    // Leading blanks of the condition do not count.
    {"   >=100", "100", 'N', true},
};

class ConditionTable : public testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTable, KeepsOrDropsTheRow) {
    const ConditionCase& c = GetParam();
    FilterCondition condition;
    condition.conditionText = c.condition;
    ParseCondition(condition);
    // Twice: the in-place upper-casing of the operand must not change the answer.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ConditionRejectsCell(condition, c.cell, c.type) == 0, c.kept)
            << "condition \"" << c.condition << "\" cell \"" << c.cell << "\" type " << c.type
            << " round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConditionTable, testing::ValuesIn(kConditionCases));

}  // namespace
}  // namespace tabrix
