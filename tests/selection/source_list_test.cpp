#include "selection/source_list.h"

#include "column_list_files_helpers.h"

namespace tabrix {
namespace {

using namespace tabrix::testing;

class SourceListTest : public ListFileTest {};

TEST_F(SourceListTest, TakesWorkbookLinesOnly) {
    const std::string longPath = "/data/" + std::string(300, 'p') + ".xls";
    const std::string path =
        WriteFile("sources.txt",
                  "/data/a.xls  \r\n/data/b.csv\r\n\r\n   \r\n/data/C.XLSX\n/data/d.xlsm.bak\n" +
                      longPath + "\n/data/last.xls");
    ASSERT_EQ(ReadSourceListFile(path), 1);
    EXPECT_EQ(Texts(settings.sourceFileList),
              (std::vector<std::string>{"/data/a.xls", "/data/C.XLSX", "/data/d.xlsm.bak",
                                        longPath.substr(0, 254), "/data/last.xls"}));
    EXPECT_EQ(ReadSourceListFile(path + ".missing"), 0);
}

}  // namespace
}  // namespace tabrix
