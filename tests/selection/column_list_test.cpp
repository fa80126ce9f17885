#include "selection/column_list.h"

#include "column_list_files_helpers.h"

namespace tabrix {
namespace {

using namespace tabrix::testing;

class ColumnListTest : public ListFileTest {};

TEST_F(ColumnListTest, FileEntriesKeepNamesAndNewNames) {
    const std::string longName(300, 'q');
    const std::string path =
        WriteFile("columns.txt", "Name:Customer  \r\nPrice , \r\n\r\nQty,,\r\n" + longName + "\n");
    ASSERT_EQ(ReadColumnListFile(path), 1);
    EXPECT_EQ(Texts(settings.columnNames),
              (std::vector<std::string>{"Name", "Price ", "", "Qty,", std::string(254, 'q')}));
    EXPECT_EQ(Texts(settings.columnNewNames),
              (std::vector<std::string>{"Customer", "Price ", "", "Qty,", std::string(254, 'q')}));
    EXPECT_EQ(ReadColumnListFile(path + ".missing"), 0);
    EXPECT_EQ(settings.columnNames.count, 5);
}

TEST_F(ColumnListTest, SelectsOrdersRenamesOrExcludes) {
    const struct {
        const char* file;
        int excludeListed;
        std::vector<std::int32_t> order;
        std::vector<std::string> names;
        std::vector<std::int32_t> excluded;
    } cases[] = {
        {"Name:Customer\nprice\n", 0, {0, 2}, {"Customer", "Qty", "price"}, {0, 1, 0}},
        {"Name:Customer\nprice\n", 1, {}, {"Name", "Qty", "Price"}, {1, 0, 1}},
        {"Price\nName\n", 0, {2, 0}, {"Name", "Qty", "Price"}, {0, 1, 0}},
        {"Nothing\nElse\n", 0, {}, {"Name", "Qty", "Price"}, {1, 1, 1}},
        {"Qty\nQty\nQty\nQty:Count\n", 0, {1, 1, 1, 1}, {"Name", "Qty", "Price"}, {1, 0, 1}},
    };
    for (const auto& c : cases) {
        Reset();
        ClearTables();
        TableWithHeader({"Name", "Qty", "Price"});
        settings.excludeListed = c.excludeListed;
        ASSERT_EQ(ReadColumnListFile(WriteFile("list.txt", c.file)), 1);
        ApplyColumnList();
        ASSERT_EQ(settings.columnOrderCount, static_cast<std::int32_t>(c.order.size())) << c.file;
        for (std::size_t k = 0; k < c.order.size(); ++k)
            EXPECT_EQ(settings.columnOrder[k], c.order[k]) << c.file << " position " << k;
        for (std::size_t j = 0; j < c.names.size(); ++j) {
            EXPECT_EQ(ColumnName(static_cast<std::int32_t>(j)), c.names[j]) << c.file;
            EXPECT_EQ(settings.excludedColumns[j], c.excluded[j]) << c.file << " column " << j;
        }
    }
}

}  // namespace
}  // namespace tabrix
