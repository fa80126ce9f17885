#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/conversion_settings.h"
#include "selection/filter_compare.h"
#include "selection/filter_parse.h"
#include "spreadsheet/book.h"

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
    // Numeric columns compare the numbers themselves, however close or far apart.
    {">=100", "100", 'N', true},
    {">=100", "250", 'N', true},
    {">=100", "99", 'N', false},
    {">=100", "99.5", 'N', false},
    {">=100", "99.9", 'N', false},
    {">=100", "99.9999999", 'N', false},
    {">=100", "100.0000001", 'N', true},
    {"<1", "0.5", 'N', true},
    {"<1", "0.999", 'N', true},
    {"<1", "1", 'N', false},
    {"<=1", "1", 'N', true},
    {">5.2", "5.7", 'N', true},
    {">5.2", "5.2", 'N', false},
    {"<5.2", "5.1", 'N', true},
    {"5.2", "5.2", 'N', true},
    {"5.2", "5.20", 'N', true},
    {"100", "100.7", 'N', false},
    {"100", "101", 'N', false},
    {"!100", "100.7", 'N', true},
    {"!100", "101", 'N', true},
    {"!100", "100", 'N', false},
    {"<5", "abc", 'N', true},  // no number: 0
    {"!0", "", 'N', false},
    {"0", "-0", 'N', true},
    {"<=-2.5", "-3", 'N', true},
    {"<-2.5", "-3", 'N', true},
    {"<-2.5", "-2.5", 'N', false},
    {">-0.1", "0", 'N', true},
    {">0", "1e3", 'N', true},
    {">0", "1e-9", 'N', true},
    {">1e400", "1e400", 'N', false},  // both infinite: equal
    {">=1e400", "1e400", 'N', true},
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

struct DateReadCase {
    const char* text;
    char order;  // '0' m/d/y, '1' d/m/y, '2' y/m/d
    std::uint8_t precision;
    DateParts parts;  // when read
};

const DateReadCase kDateReadCases[] = {
    {"01/31/2000", '0', kOperandDay, {2000, 1, 31}},
    {"1/2/2000", '0', kOperandDay, {2000, 1, 2}},
    {"1/2/2000", '1', kOperandDay, {2000, 2, 1}},
    {"31.01.2000", '1', kOperandDay, {2000, 1, 31}},
    {"2000-01-31", '0', kOperandDay, {2000, 1, 31}},  // year first in any order in force
    {"2000-01-31", '1', kOperandDay, {2000, 1, 31}},
    {"2000/1/31", '2', kOperandDay, {2000, 1, 31}},
    {"  2000-01-31  ", '0', kOperandDay, {2000, 1, 31}},
    {"02/29/2024", '0', kOperandDay, {2024, 2, 29}},
    {"02/29/1900", '0', kOperandDay, {1900, 2, 29}},  // the 1900 system's phantom day
    {"2000-01-31 10:05", '0', kOperandMinute, {2000, 1, 31, 10, 5}},
    {"2000-01-31T10:05:09", '0', kOperandSecond, {2000, 1, 31, 10, 5, 9}},
    {"01/31/2000 12:00:00 AM", '0', kOperandSecond, {2000, 1, 31, 0, 0, 0}},
    {"01/31/2000 1:30 pm", '0', kOperandMinute, {2000, 1, 31, 13, 30}},
    {"01/31/2000 12:30PM", '0', kOperandMinute, {2000, 1, 31, 12, 30}},
    {"31/01/2000", '0', kOperandNoDate, {}},  // no month 31
    {"01/31/2000", '1', kOperandNoDate, {}},
    {"31/01/2000", '2', kOperandNoDate, {}},  // y/m/d in force: the year must come first
    {"02/29/2023", '0', kOperandNoDate, {}},  // no such day
    {"01/01/99", '0', kOperandNoDate, {}},    // the century would be a guess
    {"01/01/02000", '0', kOperandNoDate, {}},
    {"01/01-2000", '0', kOperandNoDate, {}},  // two different separators
    {"01 01 2000", '0', kOperandNoDate, {}},
    {"2000-01-31x", '0', kOperandNoDate, {}},
    {"2000-01-31 25:00", '0', kOperandNoDate, {}},
    {"2000-01-31 10:60", '0', kOperandNoDate, {}},
    {"2000-01-31 10:5", '0', kOperandNoDate, {}},
    {"2000-01-31 13:00 PM", '0', kOperandNoDate, {}},
    {"2000-01-31 10:00 XM", '0', kOperandNoDate, {}},
    {"20000131", '0', kOperandNoDate, {}},
    {"01/*/2000", '0', kOperandNoDate, {}},  // a wildcard pattern stays a pattern
    {"", '0', kOperandNoDate, {}},
};

TEST(ReadConditionDate, ReadsTheOrderInForceOrYearFirst) {
    for (const DateReadCase& c : kDateReadCases) {
        DateParts parts{1, 1, 1, 1, 1, 1};
        const std::uint8_t precision = ReadConditionDate(c.text, c.order, '/', &parts);
        EXPECT_EQ(precision, c.precision) << "\"" << c.text << "\" order " << c.order;
        if (precision == kOperandNoDate || precision != c.precision)
            continue;
        EXPECT_EQ(std::vector<int>(
                      {parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second}),
                  std::vector<int>({c.parts.year, c.parts.month, c.parts.day, c.parts.hour,
                                    c.parts.minute, c.parts.second}))
            << c.text;
    }
    // The separator in force counts too.
    DateParts parts;
    EXPECT_EQ(ReadConditionDate("31|01|2000", '1', '|', &parts), kOperandDay);
    EXPECT_EQ(parts.month, 1);
    EXPECT_EQ(ReadConditionDate("31|01|2000", '1', '/', &parts), kOperandNoDate);
}

struct DateConditionCase {
    const char* condition;
    DateParts cell;  // the date cell's value
    bool kept;
};

const DateConditionCase kDateConditionCases[] = {
    {">01/01/2000", {1999, 12, 31}, false},
    {">01/01/2000", {1999, 12, 31, 23, 59, 59}, false},
    {">01/01/2000", {2000, 1, 1}, false},
    {">01/01/2000", {2000, 1, 1, 10}, false},  // the same day, whatever its time
    {">01/01/2000", {2000, 1, 2}, true},
    {">=01/01/2000", {2000, 1, 1, 23, 59, 59}, true},
    {"<01/01/2000", {2000, 1, 1, 0, 0, 1}, false},
    {"<01/01/2000", {1999, 12, 31, 23, 59, 59}, true},
    {"<=2000-01-01", {2000, 1, 1, 18}, true},
    {"01/01/2000", {2000, 1, 1, 18}, true},  // equal: the same day
    {"01/01/2000", {2000, 1, 2}, false},
    {"!01/01/2000", {2000, 1, 1, 12}, false},
    {"!01/01/2000", {2001, 1, 1}, true},
    // A five-digit year is no date: the texts compare, and "01/01/9999" sorts after it.
    {"<01/01/10000", {9999, 1, 1}, false},
    // With a time: the cell's time to the second, or to the minute when no seconds are named.
    {">01/01/2000 10:00", {2000, 1, 1, 10}, false},
    {">01/01/2000 10:00", {2000, 1, 1, 10, 0, 59}, false},
    {">01/01/2000 10:00", {2000, 1, 1, 10, 1}, true},
    {">=01/01/2000 10:00", {2000, 1, 1, 10, 0, 0, 1}, true},
    {"01/01/2000 10:00", {2000, 1, 1, 10, 0, 30}, true},
    {"01/01/2000 10:00:00", {2000, 1, 1, 10, 0, 30}, false},
    {"01/01/2000 10:00:01", {2000, 1, 1, 10, 0, 0, 600}, true},  // shown rounded: 10:00:01
    {"<2000-01-01 10:00:00", {2000, 1, 1, 9, 59, 59, 400}, true},
    {"<2000-01-01 10:00:00", {2000, 1, 1, 9, 59, 59, 600}, false},
    {">01/01/2000 12:00 AM", {2000, 1, 1, 0, 0, 30}, false},
    {">01/01/2000 12:00 PM", {2000, 1, 1, 13}, true},
    {"<03/01/1900", {1900, 2, 29}, true},
    {">02/28/1900", {1900, 2, 29}, true},
    {"empty()", {2000, 1, 1}, false},  // the empty() test still looks at the text
};

class DateConditionTable : public testing::TestWithParam<DateConditionCase> {};

TEST_P(DateConditionTable, ComparesTheDateOfADateCell) {
    const DateConditionCase& c = GetParam();
    settings.dateOrder = '0';
    settings.dateSeparator = '/';
    // The text is what such a cell shows; only the text decides when the condition is no date.
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", c.cell.month, c.cell.day, c.cell.year);
    for (const bool date1904 : {false, true}) {
        if (date1904 && c.cell.year < 1904)
            continue;
        FilterCondition condition;
        condition.conditionText = c.condition;
        ParseCondition(condition);
        const CellDate date{PackDate(c.cell, date1904), date1904};
        for (const char type : {'D', 'N', 'C'}) {
            EXPECT_EQ(ConditionRejectsCell(condition, text, type, &date) == 0, c.kept)
                << "condition \"" << c.condition << "\" cell " << text << " " << c.cell.hour << ":"
                << c.cell.minute << ":" << c.cell.second << "." << c.cell.millisecond << " type "
                << type << (date1904 ? " 1904" : " 1900");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DateConditionTable, testing::ValuesIn(kDateConditionCases));

TEST(DateCondition, OtherCellsAndOrdersKeepTheirComparison) {
    settings.dateOrder = '0';
    settings.dateSeparator = '/';
    FilterCondition condition;
    condition.conditionText = ">01/01/2000";
    ParseCondition(condition);
    // A text cell in a date column compares as text: "12/31/1999" sorts after "01/01/2000".
    EXPECT_EQ(ConditionRejectsCell(condition, "12/31/1999", 'D'), 0);
    // A date cell whose number is no date is shown as a number and compared as that text.
    const CellDate negative{-5, false};
    EXPECT_NE(ConditionRejectsCell(condition, "-5", 'D', &negative), 0);

    // The order in force decides how the condition reads; it is read when first used.
    settings.dateOrder = '1';
    condition.conditionText = ">02/01/2000";  // 2 January
    ParseCondition(condition);
    const CellDate first{PackDate({2000, 1, 3}, false), false};
    EXPECT_EQ(ConditionRejectsCell(condition, "03/01/2000", 'D', &first), 0);
    settings.dateOrder = '0';  // a prepared condition keeps its reading
    EXPECT_EQ(ConditionRejectsCell(condition, "03/01/2000", 'D', &first), 0);
    ParseCondition(condition);  // 1 February now
    EXPECT_NE(ConditionRejectsCell(condition, "03/01/2000", 'D', &first), 0);
}

}  // namespace
}  // namespace tabrix
