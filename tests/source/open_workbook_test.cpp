// Opening real workbooks (tests/fixtures/source, made by openpyxl and xlwt): the kind chosen by
// the first bytes whatever the name, the header test, the names and the type probe, missing
// sheets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "source/cell_text.h"
#include "source/column_structure.h"
#include "source_fixtures.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

std::string Letters(const SourceTable& table) {
    return std::string(table.types.begin(), table.types.end());
}

std::string Names(const SourceTable& table) {
    std::string out;
    for (auto* n = table.sourceColumnNames.first; n; n = n->next)
        out += n->item->data + "|";
    return out;
}

class OpenWorkbookTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
        settings.allToChar = settings.sourceNoHeader = settings.autoHeader = 0;
        settings.firstRowHeader = settings.keepDate = 0;
    }
    void TearDown() override {
        SetUp();
        ClearSourceTables();
    }
    std::string Book() const { return std::string("book") + GetParam(); }
};

TEST_P(OpenWorkbookTest, FirstSheetIsMeasuredAndInferred) {
    SourceTable* table = OpenFixture(Book());
    ASSERT_NE(table, nullptr) << CurrentSourceTable()->openBook->errorText;
    const OpenBook& openBook = *table->openBook;
    EXPECT_EQ(openBook.rowCount, 4);
    EXPECT_EQ(openBook.columnCount, 6);
    EXPECT_EQ(openBook.firstDataRow, 1);  // the year at the start of the first cell decides nothing
    EXPECT_EQ(Names(*table), "2024 sales|Region|Share|Rate|Amount|When|");
    // Share has the whole-percent format ("25%"): 'C'; Rate ("0.125") stays 'N'.
    EXPECT_EQ(Letters(*table), "NCCNND");
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 8}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{0, 0, 0, 3, 0, 0}));

    InferColumnStructure();
    EXPECT_EQ(Letters(*table), "NCCNND");
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{2, 5, 3, 5, 4, 8}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{0, 0, 0, 3, 2, 0}));
}

TEST_P(OpenWorkbookTest, HeaderOptionsAndOtherSheets) {
    const struct {
        int sheetNumber;
        int noHeader, autoHeader, firstRow;
        int firstDataRow;
        const char* names;
        const char* letters;
    } cases[] = {
        {0, 1, 0, 0, 0, "Field1|Field2|Field3|Field4|Field5|Field6|", "NCCNND"},
        {1, 0, 1, 0, 0, "Field1|Field2|Field3|Field4|Field5|Field6|", "NCCNND"},
        {2, 0, 0, 0, 0, "Field1|Field2|Field3|", "CNN"},  // a number in the second column
        {2, 0, 0, 1, 1, "Name|2024|Total|", "CNN"},
        {3, 0, 0, 0, 0, "Field1|Field2|", "CC"},  // one row: nothing to probe
    };
    for (const auto& c : cases) {
        settings.sourceNoHeader = c.noHeader;
        settings.autoHeader = c.autoHeader;
        settings.firstRowHeader = c.firstRow;
        SourceTable* table = OpenFixture(Book(), c.sheetNumber);
        ASSERT_NE(table, nullptr) << c.sheetNumber;
        EXPECT_EQ(table->openBook->firstDataRow, c.firstDataRow) << c.sheetNumber;
        EXPECT_EQ(Names(*table), c.names) << c.sheetNumber;
        EXPECT_EQ(Letters(*table), c.letters) << c.sheetNumber;
    }
}

TEST_P(OpenWorkbookTest, AllToCharOnlyOnTheFirstOpen) {
    settings.allToChar = 1;
    SourceTable* table = OpenFixture(Book());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Letters(*table), "CCCCCC");
    ASSERT_EQ(SelectSourceSheet(1), 1);
    EXPECT_EQ(table->openBook->firstDataRow, 0);
    EXPECT_EQ(Letters(*table), "CNN");
    EXPECT_EQ(table->widths, (std::vector<std::uint8_t>{4, 20, 20}));
    EXPECT_EQ(table->decimals, (std::vector<std::uint8_t>{0, 0, 2}));  // "0.00" is id 2
    ASSERT_EQ(SelectSourceSheet(0), 1);
    EXPECT_EQ(Letters(*table), "NCCNND");  // the '%' rule holds on a sheet change too
}

TEST_P(OpenWorkbookTest, ASheetPastTheLastFails) {
    EXPECT_EQ(OpenFixture(Book(), 4), nullptr);
    const OpenBook& openBook = *CurrentSourceTable()->openBook;
    EXPECT_NE(openBook.errorText.find("no sheet 4 (it has 3)"), std::string::npos);
    EXPECT_EQ(openBook.errorText.rfind(SourceFixture(Book()), 0), 0u);
    EXPECT_EQ(CurrentSourceTable()->columnCount, 0);
}

TEST_P(OpenWorkbookTest, TheKindComesFromTheFirstBytesWhateverTheName) {
    const fs::path folder = fs::path(::testing::TempDir()) / "open_kinds";
    fs::create_directories(folder);
    const std::string other = std::string(GetParam()) == ".xls" ? ".xlsx" : ".xls";
    const struct {
        std::string name;
        BookKind kind;
    } cases[] = {
        {"renamed" + other, GetParam() == std::string(".xls") ? BookKind::kXls : BookKind::kXlsx},
        {"backup" + std::string(GetParam()) + ".bak",
         GetParam() == std::string(".xls") ? BookKind::kXls : BookKind::kXlsx},
    };
    for (const auto& c : cases) {
        const fs::path copy = folder / c.name;
        fs::copy_file(SourceFixture(Book()), copy, fs::copy_options::overwrite_existing);
        SourceTable* table = OpenFixture(copy.string());
        ASSERT_NE(table, nullptr) << c.name << ": " << CurrentSourceTable()->openBook->errorText;
        EXPECT_EQ(table->openBook->book->Kind(), c.kind) << c.name;
        EXPECT_EQ(table->columnCount, 6) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, OpenWorkbookTest, ::testing::Values(".xls", ".xlsx"));

// A BIFF2-4 worksheet is a file of one sheet named after the file, whatever its extension.
TEST(OpenWorkbookOldForms, AWorksheetFileOpensAsItsOneSheet) {
    const fs::path folder = fs::path(::testing::TempDir()) / "open_old";
    fs::create_directories(folder);
    for (const char* name : {"Old Ledger.xls", "Old Ledger.xlsx", "Old Ledger"}) {
        const fs::path copy = folder / name;
        fs::copy_file(std::string(TABRIX_FIXTURES) + "/biff3_cells.xls", copy,
                      fs::copy_options::overwrite_existing);
        SourceTable* table = OpenFixture(copy.string());
        ASSERT_NE(table, nullptr) << name << ": " << CurrentSourceTable()->openBook->errorText;
        const OpenBook& openBook = *table->openBook;
        EXPECT_EQ(openBook.book->Kind(), BookKind::kXls) << name;
        EXPECT_EQ(openBook.sheet->Name(), "Old Ledger") << name;
        EXPECT_EQ(openBook.rowCount, 8) << name;
        EXPECT_EQ(table->columnCount, 5) << name;
        EXPECT_EQ(OpenFixture(copy.string(), 2), nullptr) << name;
        EXPECT_NE(CurrentSourceTable()->openBook->errorText.find("no sheet 2 (it has 1)"),
                  std::string::npos)
            << name;
    }
    ClearSourceTables();
}

TEST(OpenWorkbookFailures, MissingAndForeignFilesFailWithTheReadersText) {
    const fs::path folder = fs::path(::testing::TempDir()) / "open_failures";
    fs::create_directories(folder);
    const std::string text = (folder / "notes.xls").string();
    FILE* f = std::fopen(text.c_str(), "wb");
    std::fputs("just some text\n", f);
    std::fclose(f);
    for (const std::string& path : {(folder / "missing.xlsx").string(), text}) {
        EXPECT_EQ(OpenFixture(path), nullptr) << path;
        const std::string& error = CurrentSourceTable()->openBook->errorText;
        EXPECT_EQ(error.rfind(path, 0), 0u) << error;
    }
    ClearSourceTables();
}

TEST(OpenWorkbookFiles, TemporaryFilesGoAndKeepDateReadsTheFileTime) {
    const fs::path tmp = fs::path(::testing::TempDir()) / "open_tmp";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const fs::path copy = tmp / "dated.xls";
    fs::copy_file(SourceFixture("book.xls"), copy);
    const timespec times[2] = {{1000000000, 0}, {1234567890, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);

    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    settings.keepDate = 1;
    sourceFileTime = {};
    SourceTable* table = OpenFixture(copy.string());
    settings.keepDate = 0;
    if (saved)
        ::setenv("TMPDIR", savedValue.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(sourceFileTime.tv_sec, 1234567890);
    EXPECT_EQ(sourceFileTime.tv_nsec, 500);
    int left = 0;
    for (const auto& entry : fs::directory_iterator(tmp))
        left += entry.path() != copy;
    EXPECT_EQ(left, 0);  // the loader's temporary file is gone
    EXPECT_EQ(ReadFileTime((tmp / "none.xls").string()), 0);
    ClearSourceTables();
}

}  // namespace
}  // namespace tabrix
