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
