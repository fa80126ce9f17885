// The wizard's folder conversion: the tables found in a source folder, converted into a
// mirrored export folder or appended to one file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "cli/file_search.h"
#include "cli/folder_batch.h"
#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "platform/messages.h"
#include "source/source_table.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = TABRIX_FIXTURES;
const std::string kSmallCsv = "Code,Amount\r\nA1,10\r\nB2,20\r\n";
const std::string kNorthCsv = "Name,Qty\r\nann,1\r\nbob,2\r\n";

class FolderBatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FreshSettings(DestroySourceTable);
        settings.openAfter = 0;
        settings.delimiter = ",";
        settings.outputFormat = kFormatCsv;
        root = fs::temp_directory_path() /
               ("tabrix-folder-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "src/sub");
        fs::copy_file(kFixtures / "cli/small.xls", root / "src/a.xls");
        fs::copy_file(kFixtures / "cli/sheets.xlsx", root / "src/sub/b.xlsx");
        settings.sourcePath = (root / "src").string();
        EnumerateFiles(settings.sourcePath, "*.xls", nullptr);
        previous = SetMessageHandler([this](const std::string& text) { messages.push_back(text); });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        StaticTearDown();
        fs::remove_all(root);
    }

    fs::path root;
    std::vector<std::string> messages;
    MessageHandler previous;
};

TEST_F(FolderBatchTest, EachWorkbookIntoTheMirroredExportFolder) {
    settings.exportPath = (root / "export").string();
    EXPECT_EQ(FolderBatch(nullptr), 1);
    EXPECT_EQ(ReadWhole(root / "export/a.csv"), kSmallCsv);
    EXPECT_EQ(ReadWhole(root / "export/sub/b.csv"), kNorthCsv);  // the first sheet only
    EXPECT_EQ(settings.outputFormat, kFormatCsv);
    EXPECT_TRUE(messages.empty());
}

TEST_F(FolderBatchTest, AppendedIntoOneFile) {
    settings.appendOutput = 1;
    settings.outputPath = (root / "all.csv").string();
    EXPECT_EQ(FolderBatch(nullptr), 1);
    // Sub-folders come first.
    EXPECT_EQ(ReadWhole(root / "all.csv"), kNorthCsv + kSmallCsv);
}

TEST_F(FolderBatchTest, AnOutputThatWouldBeTheSourceIsRefused) {
    settings.exportPath = settings.sourcePath + "/";
    settings.outputFormat = kFormatXls;
    const std::string before = ReadWhole(root / "src/a.xls");
    EXPECT_EQ(FolderBatch(nullptr), 0);
    EXPECT_EQ(ReadWhole(root / "src/a.xls"), before);
    const std::string refusal =
        (root / "src/a.xls").string() + ": the output is the source workbook";
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.starts_with(refusal);
    })) << ::testing::PrintToString(messages);
}

}  // namespace
}  // namespace tabrix
