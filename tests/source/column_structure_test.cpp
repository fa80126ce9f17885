#include "source/column_structure.h"

#include <gtest/gtest.h>

#include "fake_book.h"
#include "source/cell_text.h"

namespace tabrix {
namespace {

using testing::ClearTables;
using testing::FakeBook;
using testing::FakeSheet;
using testing::TableOverFake;

class ColumnStructureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.firstRowHeader = 0;
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
    }
    void TearDown() override { ClearTables(); }
};

std::string Names(const SourceTable& table) {
    std::string out;
    for (auto* n = table.sourceColumnNames.first; n; n = n->next)
        out += n->item->data + "|";
    return out;
}

TEST_F(ColumnStructureTest, HeaderNamesAreTrimmedCutAndEmptyOnesExcluded) {
    settings.firstRowHeader = 1;  // take row 0 as it is
    auto book = std::make_unique<FakeBook>();
    const std::string longName = "Ä" + std::string(300, 'n');
    book->AddSheet().Row(0, {"  Name ", "   ", longName, "Price"}).Row(1, {"a", "b", "c", "d"});
    SourceTable* table = TableOverFake(std::move(book));
    ASSERT_EQ(table->sourceColumnNames.count, 4);
    EXPECT_EQ(ColumnName(0), "Name");
    EXPECT_EQ(ColumnName(1), "");
    EXPECT_EQ(ColumnName(2), "Ä" + std::string(253, 'n'));  // 254 characters, not bytes
    EXPECT_EQ(ColumnName(3), "Price");
    EXPECT_EQ(ColumnName(4), "");
    EXPECT_EQ(settings.excludedColumns, (std::vector<std::int32_t>{0, 1, 0, 0}));
    DefaultNames();
    EXPECT_EQ(Names(*table), "Field1|Field2|Field3|Field4|");
}

TEST_F(ColumnStructureTest, InferenceFollowsTheColumnOrderOfEvents) {
    auto book = std::make_unique<FakeBook>();
    FakeSheet& sheet = book->AddSheet();
    sheet.Row(0, {"Flag", "Mixed", "Memo", "Sex", "Amount", "Letters"});
    const std::string longText(300, 'm');
    const std::vector<std::vector<std::string>> rows = {
        {"T", "T", "short", "F", "", "ab"},
        {"F", "F", std::string(12, 'x'), "M", "", "T"},
        {"T", "True", longText, "F", "", ""},
        {"", "", "later text that is longer", "", "", ""},
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        sheet.Row(static_cast<int>(r) + 1, rows[r]);
    sheet.Num(1, 4, 2).Num(2, 4, 2.5).Num(3, 4, 2.25);
    SourceTable* table = TableOverFake(std::move(book));
    ASSERT_EQ(table->openBook->firstDataRow, 1);
    table->types[4] = 'N';  // as the probe of a first open leaves it: width 1, no decimals
    table->widths[4] = 1;
    table->decimals[4] = 0;
    for (int c : {0, 1, 2, 3, 5})
        table->widths[static_cast<std::size_t>(c)] = 1;
    InferColumnStructure();
    const std::string types(table->types.begin(), table->types.end());
    EXPECT_EQ(types, "LLMCNC");
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{1, 1, 12, 1, 4, 2}));
    EXPECT_EQ(table->decimals[4], 2);  // the most any value has: 2.25 keeps both digits
}

TEST_F(ColumnStructureTest, TypesGivenByTheUserAndEmptySheetsStayAsTheyAre) {
    auto book = std::make_unique<FakeBook>();
    book->AddSheet().Row(0, {"A", "B"}).Row(1, {"x", "T"}).Row(2, {"y", "Maybe"});
    SourceTable* table = TableOverFake(std::move(book));
    table->types = {'D', 'L'};
    table->widths = {8, 1};
    InferColumnStructure();
    EXPECT_EQ(table->types, (std::vector<char>{'D', 'L'}));
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{8, 1}));

    auto headerOnly = std::make_unique<FakeBook>();
    headerOnly->AddSheet().Row(0, {"A", "B"});
    ClearTables();
    table = TableOverFake(std::move(headerOnly));
    table->widths = {3, 4};
    InferColumnStructure();
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{3, 4}));
}

constexpr double kMarch15 = 45366.0;  // 15 March 2024

TEST_F(ColumnStructureTest, ColumnsMeasuredOnSeveralThreadsGiveTheSameStructure) {
    // Columns whose type changes on a late row (memo, logical and back, logical after blanks,
    // date and time), numbers whose decimals and integer parts grow, and one type the user set.
    auto make = [] {
        auto book = std::make_unique<FakeBook>();
        FakeSheet& sheet = book->AddSheet();
        sheet.Row(0, {"Memo", "Flag", "Back", "Amount", "When", "Kept", "Plain", "Late"});
        for (int r = 1; r <= 400; ++r) {
            sheet.Row(
                r, {r == 333 ? std::string(300, 'm') : std::string(r % 17, 'x'), r % 2 ? "T" : "F",
                    r == 250 ? "Maybe" : "F", "", "", "k", std::to_string(r), r < 200 ? "" : "T"});
            sheet.Num(r, 3, r * 1.25 - (r == 390 ? 100000 : 0))
                .Num(r, 4, kMarch15 + r + (r == 300 ? 0.5 : 0), 22);
        }
        SourceTable* table = TableOverFake(std::move(book));
        table->typeSet[5] = 1;
        return table;
    };
    SourceTable* one = make();
    InferColumnStructure(1);
    const std::vector<char> types = one->types;
    const std::vector<std::uint8_t> widths = one->widths;
    const std::vector<std::uint8_t> decimals = one->decimals;
    EXPECT_EQ(std::string(types.begin(), types.end()), "MLCNTCCL");
    ClearTables();
    SourceTable* several = make();
    InferColumnStructure(4);
    EXPECT_EQ(several->types, types);
    EXPECT_EQ(several->widths, widths);
    EXPECT_EQ(several->decimals, decimals);
}

TEST_F(ColumnStructureTest, LongestColumnTextOfABigSheetCountsEveryRow) {
    // Enough rows for several threads; the longest texts on the first and the last row.
    auto book = std::make_unique<FakeBook>();
    FakeSheet& sheet = book->AddSheet();
    sheet.Row(0, {"Head", "Tail"});
    constexpr int kRows = 30000;
    for (int r = 1; r <= kRows; ++r)
        sheet.Row(r, {r == 1 ? std::string(40, 'a') : "x",
                      r == kRows ? "\xC3\xA9\xC3\xA9" + std::string(30, 'b') : "y"});
    SourceTable* table = TableOverFake(std::move(book));
    EXPECT_EQ(LongestColumnText(*table->openBook, 0), 40u);
    EXPECT_EQ(LongestColumnText(*table->openBook, 1), 32u);
    EXPECT_EQ(LongestColumnText(*table->openBook, 1, 2), 34u);
}

TEST_F(ColumnStructureTest, DateColumnsWithATimeOfDayBecomeDateTimeAndTimesCharacter) {
    auto book = std::make_unique<FakeBook>();
    book->SetFormat(170, "[$-409]m/d/yyyy h:mm AM/PM");
    FakeSheet& sheet = book->AddSheet();
    sheet.Row(0, {"Day", "Stamp", "Midnight", "Clock", "Mixed", "AmPm", "Span"});
    // Midnight: a thousandth of a millisecond is no time of day. AmPm: 23:59:59.6 shows as the
    // next midnight, yet as a date alone it would be the day before, so it is one.
    const struct {
        double day, stamp, midnight, clock, mixed, amPm, span;
    } rows[] = {
        {kMarch15 + 0.6, kMarch15, kMarch15, 0.396, kMarch15, kMarch15, 1.5},
        {kMarch15 + 1, kMarch15 + 14.5 / 24, kMarch15 + 0.001 / 86400000, 0.25, 0.25, kMarch15,
         0.5},
        {kMarch15 + 2, kMarch15 + 2, kMarch15 + 2, 0.5, kMarch15, kMarch15 + (86400 - 0.4) / 86400,
         2},
    };
    int r = 1;
    for (const auto& row : rows) {
        sheet.Num(r, 0, row.day, 14)
            .Num(r, 1, row.stamp, 22)
            .Num(r, 2, row.midnight, 22)
            .Num(r, 3, row.clock, 21)
            .Num(r, 4, row.mixed, r == 2 ? 20 : 14)
            .Num(r, 5, row.amPm, 170)
            .Num(r, 6, row.span, 46);
        ++r;
    }
    SourceTable* table = TableOverFake(std::move(book));
    ASSERT_EQ(table->openBook->firstDataRow, 1);
    // The probe on the first data row: times without a date are no dates.
    EXPECT_EQ(std::string(table->types.begin(), table->types.end()), "DDDCDDC");
    InferColumnStructure();
    EXPECT_EQ(std::string(table->types.begin(), table->types.end()), "DTDCCTC");
    // 'T': the longest text ("03/15/2024 14:30:00", "3/16/2024 12:00:00 AM"); a date column
    // that met a time measures its texts from the first row ("03/15/2024").
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{8, 19, 8, 8, 10, 21, 8}));
}

TEST_F(ColumnStructureTest, WhatTheUserSetIsKeptAndOnlyTheRestMeasured) {
    auto book = std::make_unique<FakeBook>();
    FakeSheet& sheet = book->AddSheet();
    sheet.Row(0, {"Price", "Cents", "Wide", "Code", "Flag", "Long", "When", "Stamp", "Count"});
    const double prices[] = {12.5, 3.14159, 1234567.891};
    const char* const codes[] = {"AB", "CDEFG", "H"};
    const char* const flags[] = {"T", "F", "T"};
    for (int r = 1; r <= 3; ++r) {
        const double price = prices[r - 1];
        sheet.Num(r, 0, price).Num(r, 1, price).Num(r, 2, price / 1e6);
        sheet.Str(r, 3, codes[r - 1]).Str(r, 4, flags[r - 1]);
        sheet.Str(r, 5, r == 2 ? std::string(300, 'x') : "short");
        sheet.Num(r, 6, kMarch15 + 0.5, 22).Num(r, 7, kMarch15 + r, 14);
        sheet.Num(r, 8, price);
    }
    SourceTable* table = TableOverFake(std::move(book));
    table->types = {'N', 'N', 'N', 'C', 'C', 'C', 'D', 'T', 'N'};
    table->widths = {10, 1, 6, 3, 1, 1, 8, 1, 1};
    table->decimals = {2, 2, 0, 0, 0, 0, 0, 0, 0};
    table->typeSet = {1, 1, 1, 1, 1, 1, 1, 1, 0};
    table->widthSet = {1, 0, 1, 1, 0, 0, 0, 0, 0};
    table->decimalsSet = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    InferColumnStructure();
    EXPECT_EQ(std::string(table->types.begin(), table->types.end()), "NNNCCCDTN");
    // Price N10.2 and Code C3 exactly as given; Cents .2 takes the width its integer parts
    // need at two decimals (1234567.89); Wide 6 takes as many decimals as fit its width
    // beside 1.234567891 (4 of the 11 of 0.00000314159). A 'C' column the user named stays
    // 'C', neither 'L' nor 'M'; a 'T' measures its date-only texts.
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{10, 10, 6, 3, 1, 254, 8, 10, 13}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{2, 2, 4, 0, 0, 0, 0, 0, 5}));
}

TEST_F(ColumnStructureTest, NumbersInExponentFormCountTheirPlainDigits) {
    auto book = std::make_unique<FakeBook>();
    book->AddSheet()
        .Row(0, {"Big", "Tiny"})
        .Num(1, 0, 2.5)
        .Num(1, 1, 2.5e-21)
        .Num(2, 0, -1.5e20)
        .Num(2, 1, 0.125);
    SourceTable* table = TableOverFake(std::move(book));
    table->types = {'N', 'N'};
    table->widths = {1, 1};
    table->decimals = {0, 0};
    InferColumnStructure();
    // -150000000000000000000.5 would be 24 characters: 22 for the integer part, 2 for ".5";
    // 2.5E-21 adds nothing to 0.125.
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{24, 5}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{1, 3}));

    const struct {
        const char* text;
        int decimals;
    } cases[] = {{"12", 0},     {"2.50", 1}, {"0.0000001", 7}, {"1.5E+20", 0},
                 {"1.5 kg", 1}, {"3.", 0},   {"-0.125", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(DecimalsOfText(c.text), c.decimals) << c.text;
}

TEST(TypeNames, BothTables) {
    const struct {
        char letter;
        const char* name;
        int position;
        const char* sql;
    } cases[] = {
        {'C', "Character", 0, "Character"}, {'N', "Numeric", 1, "Numeric"},
        {'L', "Logical", 3, "Boolean"},     {'M', "Memo", 4, "Character"},
        {'T', "DateTime", 9, "TimeStamp"},  {'+', "Autoincrement", 12, "Numeric"},
        {'@', "Timestamp", 13, "DateTime"}, {'O', "Double", 14, "Numeric"},
        {'V', "Varchar", 16, nullptr},      {'Q', "VARBINARY", 15, nullptr},
        {'X', "Unknown", -1, nullptr},
    };
    for (const auto& c : cases) {
        int position = 99;
        EXPECT_STREQ(TypeName(c.letter, &position), c.name) << c.letter;
        EXPECT_EQ(position, c.position) << c.letter;
        EXPECT_STREQ(SqlTypeName(c.letter), c.sql) << c.letter;
    }
}

}  // namespace
}  // namespace tabrix
