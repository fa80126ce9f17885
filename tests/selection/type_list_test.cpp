#include "selection/type_list.h"

#include "column_list_files_helpers.h"
#include "source/column_structure.h"

namespace tabrix {
namespace {

using namespace tabrix::testing;

class TypeListTest : public ListFileTest {};

TEST_F(TypeListTest, ParsesEntries) {
    const struct {
        const char* text;
        TypeEntryParse result;
        const char* name;
        char type;
        int width;
        int decimals;
    } cases[] = {
        {"Price:N10.2", TypeEntryParse::kEntry, "Price", 'N', 10, 2},
        {"Code:C20", TypeEntryParse::kEntry, "Code", 'C', 20, 0},
        {"Flag:L", TypeEntryParse::kEntry, "Flag", 'L', 0, 0},
        {"When:T19", TypeEntryParse::kEntry, "When", 'T', 19, 0},
        {"Amount:N,.3", TypeEntryParse::kEntry, "Amount", 'N', 0, 3},
        {"Qty:N8", TypeEntryParse::kEntry, "Qty", 'N', 8, kDecimalsUnset},  // measured later
        {"Qty:N8.0", TypeEntryParse::kEntry, "Qty", 'N', 8, 0},
        {"Text:C10.2", TypeEntryParse::kEntry, "Text", 'C', 10, 0},  // decimals only for N
        {"Big:C255", TypeEntryParse::kEntry, "Big", 'C', 255, 0},
        {"Big:C256", TypeEntryParse::kRefused, "", 'C', 0, 0},
        {"Big:C99999999999999999999", TypeEntryParse::kRefused, "", 'C', 0, 0},
        {"Dec:N10.300", TypeEntryParse::kRefused, "", 'C', 0, 0},
        {"Empty:", TypeEntryParse::kRefused, "", 'C', 0, 0},
        {"no colon", TypeEntryParse::kNoColon, "", 'C', 0, 0},
    };
    for (const auto& c : cases) {
        ColumnInfo entry;
        std::string problem;
        EXPECT_EQ(ParseTypeEntry(c.text, entry, problem), c.result) << c.text;
        EXPECT_EQ(entry.name, c.name) << c.text;
        EXPECT_EQ(entry.type, c.type) << c.text;
        EXPECT_EQ(entry.width, c.width) << c.text;
        EXPECT_EQ(entry.decimals, c.decimals) << c.text;
        EXPECT_EQ(problem.empty(), c.result != TypeEntryParse::kRefused) << c.text;
    }
}

TEST_F(TypeListTest, FileEntriesAreAppliedToTheColumnsTheyName) {
    MessageCatcher catcher;
    const std::string path = WriteFile(
        "types.txt", "PRICE:N10.2\r\nno entry here\r\nCode:C20\r\nFlag:L\r\nQty:N300\r\n");
    ASSERT_EQ(ReadTypeListFile(path), 1);
    ASSERT_EQ(settings.typeList.count, 3);
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_NE(catcher.messages[0].find(path + ": line 5"), std::string::npos);

    SourceTable* table = TableWithHeader({"Price", "Code", "Flag", "Qty"});
    table->widths = {1, 1, 7, 1};
    table->decimals = {0, 4, 0, 0};
    int applied = 0;
    for (std::int32_t column = 0; column < table->columnCount; ++column)
        applied += settings.typeList.ForEach(
            [&](ColumnInfo* entry) { return ApplyTypeEntry(*entry, column); });
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(table->types, (std::vector<char>{'N', 'C', 'L', 'C'}));
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{10, 20, 7, 1}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{2, 4, 0, 0}));
    EXPECT_EQ(table->widthSet, (std::vector<std::uint8_t>{1, 1, 0, 0}));
    EXPECT_EQ(table->decimalsSet, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(table->typeSet, (std::vector<std::uint8_t>{1, 1, 1, 0}));

    ColumnInfo unnamed;  // an entry without a name names no column, not even an unnamed one
    unnamed.type = 'D';
    EXPECT_EQ(ApplyTypeEntry(unnamed, 0), 0);
    EXPECT_EQ(ApplyTypeEntry(*settings.typeList.first->item, 99), 0);
    EXPECT_EQ(ReadTypeListFile(path + ".missing"), 0);
}

TEST_F(TypeListTest, TheMeasurementKeepsWhatTheEntriesSet) {
    settings.firstRowHeader = 1;
    auto book = std::make_unique<FakeBook>();
    FakeSheet& sheet = book->AddSheet();
    sheet.Row(0, {"Price", "Code", "Qty", "Flag"});
    const double prices[] = {12.5, 3.14159, 1234567.891};
    const char* const codes[] = {"AB", "CDEFG", "T"};
    for (int r = 1; r <= 3; ++r)
        sheet.Num(r, 0, prices[r - 1]).Str(r, 1, codes[r - 1]).Num(r, 2, prices[r - 1] * 2);
    sheet.Str(1, 3, "T").Str(2, 3, "F").Str(3, 3, "T");
    SourceTable* table = TableOverFake(std::move(book));
    settings.firstRowHeader = 0;
    std::string problem;
    for (const char* text : {"Price:N10.2", "Code:C3", "Qty:N8", "Flag:C"}) {
        ColumnInfo entry;
        ASSERT_EQ(ParseTypeEntry(text, entry, problem), TypeEntryParse::kEntry) << text;
        for (std::int32_t column = 0; column < table->columnCount; ++column)
            ApplyTypeEntry(entry, column);
    }
    InferColumnStructure();
    // Flag stays 'C' as its entry says, though it holds only T and F. Qty's decimals are
    // measured within its width 8: beside 2469135 none fit.
    EXPECT_EQ(std::string(table->types.begin(), table->types.end()), "NCNC");
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{10, 3, 8, 1}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

}  // namespace
}  // namespace tabrix
