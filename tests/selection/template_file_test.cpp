#include "selection/template_file.h"

#include "column_list_files_helpers.h"
#include "source/column_structure.h"

namespace tabrix {
namespace {

using namespace tabrix::testing;

class RecordingDialog : public TemplateDialog {
  public:
    void ShowColumn(int row, const std::string& name, const std::string& typeName,
                    const std::string& width) override {
        rows.push_back(std::to_string(row) + " " + name + " " + typeName + " " + width);
    }
    void ShowSystemError(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> rows;
    std::vector<std::string> errors;
};

class TemplateTest : public ListFileTest {};

TEST_F(TemplateTest, SaveAndLoadRestoreEveryColumn) {
    SourceTable* table = TableWithHeader({"Name", "Time: start", "Price"});
    table->types = {'C', 'D', 'N'};
    table->widths = {30, 8, 10};
    table->decimals = {0, 0, 2};
    settings.excludedColumns[1] = 1;  // excluded columns are saved too
    const std::string path = ::testing::TempDir() + "saved.tc";
    ASSERT_EQ(SaveTemplate(path), 1);
    EXPECT_EQ(ReadFile(path), "Name:C30.0\r\nTime: start:D8.0\r\nPrice:N10.2\r\n");

    ClearTables();
    table = TableWithHeader({"a", "b", "c"});
    RecordingDialog dialog;
    ASSERT_EQ(LoadTemplate(path, &dialog), 1);
    EXPECT_EQ(ColumnName(0), "Name");
    EXPECT_EQ(ColumnName(1), "Time: start");
    EXPECT_EQ(ColumnName(2), "Price");
    EXPECT_EQ(table->types, (std::vector<char>{'C', 'D', 'N'}));
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{30, 8, 10}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{0, 0, 2}));
    EXPECT_EQ(dialog.rows, (std::vector<std::string>{"0 Name Character 30", "1 Time: start Date 8",
                                                     "2 Price Numeric 10"}));
}

TEST_F(TemplateTest, ANameWithANulComesBackFromItsSavedTemplate) {
    // The saved line ends the name at the NUL; the reader drops NULs, so both agree.
    TableWithHeader({"a", "b"});
    const std::string path = WriteFile("nul.tc", std::string("x\0y:N5.1\r\n", 11));
    ASSERT_EQ(LoadTemplate(path, nullptr), 1);
    EXPECT_EQ(ColumnName(0), "xy");
    ASSERT_EQ(SaveTemplate(path), 1);
    EXPECT_EQ(ReadFile(path), "xy:N5.1\r\nb:C1.0\r\n");
}

TEST_F(TemplateTest, LinesArePositional) {
    MessageCatcher catcher;
    // What a line gives is marked as the user's (typeSet, widthSet, decimalsSet).
    const struct {
        const char* file;
        std::vector<std::string> names;
        std::string types;
        std::vector<std::uint8_t> widths;
        std::vector<std::uint8_t> widthSet;
        std::vector<std::uint8_t> typeSet;
        std::vector<std::uint8_t> decimalsSet;
    } cases[] = {
        {"Other:N12.3\r\n",
         {"Other", "B", "C"},
         "NCC",
         {12, 1, 1},
         {1, 0, 0},
         {1, 0, 0},
         {1, 0, 0}},  // fewer lines
        {"a:C1\nb:C2\nc:C3\nd:C4\n",
         {"a", "b", "c"},
         "CCC",
         {1, 2, 3},
         {1, 1, 1},
         {1, 1, 1},
         {0, 0, 0}},  // more
        {"no colon\n:L\nz:M300\n",
         {"A", "", "C"},
         "CLC",
         {1, 0, 1},
         {0, 0, 0},
         {0, 1, 0},
         {0, 0, 0}},
        {"x:\ny:N.2\n", {"x", "y", "C"}, "CNC", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        ClearTables();
        SourceTable* table = TableWithHeader({"A", "B", "C"});
        table->widths = {1, 1, 1};
        ASSERT_EQ(LoadTemplate(WriteFile("t.tc", c.file), nullptr), 1);
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(ColumnName(static_cast<std::int32_t>(j)), c.names[j]) << c.file;
        EXPECT_EQ(std::string(table->types.begin(), table->types.end()), c.types) << c.file;
        EXPECT_EQ(table->widths, c.widths) << c.file;
        EXPECT_EQ(table->widthSet, c.widthSet) << c.file;
        EXPECT_EQ(table->typeSet, c.typeSet) << c.file;
        EXPECT_EQ(table->decimalsSet, c.decimalsSet) << c.file;
    }
    ASSERT_EQ(catcher.messages.size(), 1u);  // the width above 255, line 3
    EXPECT_NE(catcher.messages[0].find("t.tc: line 3"), std::string::npos);
}

TEST_F(TemplateTest, AMissingFileIsReportedToTheDialogOnly) {
    TableWithHeader({"A"});
    MessageCatcher catcher;
    RecordingDialog dialog;
    const std::string path = ::testing::TempDir() + "missing.tc";
    EXPECT_EQ(LoadTemplate(path, &dialog), 0);
    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_EQ(dialog.errors[0].rfind(path + ": ", 0), 0u);
    EXPECT_EQ(LoadTemplate(path, nullptr), 0);
    EXPECT_TRUE(catcher.messages.empty());
    EXPECT_EQ(SaveTemplate(::testing::TempDir() + "no/such/folder.tc"), 0);
    EXPECT_EQ(catcher.messages.size(), 1u);
}

}  // namespace
}  // namespace tabrix
