// Single odd cells in a sound workbook are warnings, not failures: the real tbrx converts the
// rest of the sheet, says which file, sheet and cell on standard error and in the log, and
// exits with success.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "run_program.h"
#include "spreadsheet/xls_test_files.h"
#include "support/book_oracle.h"
#include "support/file_text.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunTbrx;
using namespace xlstest;

const fs::path kOdd = fs::path(TABRIX_FIXTURES) / "cli/odd";
const std::string kBaseCsv = "Name,Qty\r\nann,1\r\nbob,2.5\r\ncid,3\r\n";
const std::string kEmptiedCsv = "Name,Qty\r\nann,1\r\nbob,\r\ncid,3\r\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class OddCellsTest : public ::testing::Test {
  protected:
    void SetUp() override { folder = FreshTestFolder("odd"); }
    void TearDown() override { fs::remove_all(folder); }

    ProgramResult Run(const std::vector<std::string>& arguments) {
        return RunTbrx(arguments,
                       {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                        "XDG_STATE_HOME=" + (folder / "state").string(), "LC_ALL=C.UTF-8"},
                       folder.string());
    }
    std::string Read(const std::string& relative) const { return ReadWhole(folder / relative); }

    fs::path folder;
};

// The base workbook as another program reads it: what every odd twin must still give, but for
// the one cell each case makes odd.
TEST_F(OddCellsTest, TheBaseConvertsAsAnotherReaderReadsIt) {
    const std::string base = (kOdd / "base.xlsx").string();
    ProgramResult r = Run({base, "base.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Read("base.csv"), kBaseCsv);
    if (!testing::OracleAvailable(base))
        GTEST_SKIP() << "openpyxl is not installed";
    const std::string dump = testing::OracleDump(base);
    for (const char* cell :
         {"0,0: text Name", "0,1: text Qty", "1,0: text ann", "1,1: number 1.0", "2,0: text bob",
          "2,1: number 2.5", "3,0: text cid", "3,1: number 3.0"})
        EXPECT_NE(dump.find(cell), std::string::npos) << cell << "\n" << dump;
}

TEST_F(OddCellsTest, EachOddCellIsAWarningAndTheRestConverts) {
    const struct {
        const char* file;
        const char* warning;  // after "Tabrix: FILE: sheet Data, "
        const std::string* csv;
    } cases[] = {
        {"shared_index",
         "cell B3: shared string 99 is past the table, which holds 0; the cell is "
         "read as empty",
         &kEmptiedCsv},
        {"shared_garbage",
         "cell B3: the shared-string index \"x9\" is not a number; the cell is read as empty",
         &kEmptiedCsv},
        {"nan", "cell B3: the value \"nan\" is not a finite number; the cell is read as empty",
         &kEmptiedCsv},
        {"inf", "cell B3: the value \"inf\" is not a finite number; the cell is read as empty",
         &kEmptiedCsv},
        {"minus_inf",
         "cell B3: the value \"-inf\" is not a finite number; the cell is read as empty",
         &kEmptiedCsv},
        {"huge", "cell B3: the value \"1e400\" is not a finite number; the cell is read as empty",
         &kEmptiedCsv},
        {"not_a_number",
         "cell B3: the value \"12abc\" is not a finite number; the cell is read as empty",
         &kEmptiedCsv},
        {"bad_boolean", "cell B3: the boolean \"2\" cannot be read; the cell is read as empty",
         &kEmptiedCsv},
        {"unknown_type", "cell B3: unknown cell type \"zz\"; the cell is read as empty",
         &kEmptiedCsv},
        {"past_last_column",
         "cell XFE3: the cell is past XFD1048576; it is left out, with the cells after it that "
         "have no reference",
         &kBaseCsv},
        {"past_last_row",
         "cell A1048577: the cell is past XFD1048576; it is left out, with the cells after it "
         "that have no reference",
         &kBaseCsv},
        {"row_zero_ref",
         "cell \"A0\": not a cell reference; it is left out, with the cells after it that have no "
         "reference",
         &kBaseCsv},
        {"long_letters",
         "cell \"AAAAAAAAA1\": not a cell reference; it is left out, with the cells after it that "
         "have no reference",
         &kBaseCsv},
        {"row_past_last",
         "row 1048577: the row is past row 1048576; its cells without a reference, and the rows "
         "after it without a number, are left out",
         &kBaseCsv},
        {"row_zero",
         "row \"0\": not a row number; its cells without a reference, and the rows after it "
         "without a number, are left out",
         &kBaseCsv},
        {"unknown_style",
         "cell B3: format index 99 is not defined (the book has 1); the default format is used",
         &kBaseCsv},
        // Nothing is sized from a dimension or a merged range, however large.
        {"whole_sheet_ranges", nullptr, &kBaseCsv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string source = (kOdd / (std::string(c.file) + ".xlsx")).string();
        fs::remove(folder / "run.log");
        ProgramResult r = Run({source, "out.csv", "/LOG:run.log", "/nostamp"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Read("out.csv"), *c.csv);
        const std::vector<std::string> told = Lines(r.err);
        if (!c.warning) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        const std::string line = source + ": sheet Data, " + c.warning;
        EXPECT_EQ(told, std::vector<std::string>{"Tabrix: " + line});
        const std::vector<std::string> logged = Lines(Read("run.log"));
        EXPECT_NE(std::find(logged.begin(), logged.end(), line), logged.end()) << Read("run.log");
    }
}

// A file full of odd cells cannot flood the log: ten of a kind, then one line for the rest.
TEST_F(OddCellsTest, RepeatedWarningsAreCappedPerKind) {
    const std::string source = (kOdd / "many_nans.xlsx").string();
    ProgramResult r = Run({source, "out.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> told = Lines(r.err);
    ASSERT_EQ(told.size(), 11u) << r.err;
    EXPECT_EQ(told[0], "Tabrix: " + source +
                           ": sheet Data, cell C3: the value \"nan\" is not a finite number; the "
                           "cell is read as empty");
    EXPECT_EQ(told[10], "Tabrix: " + source +
                            ": sheet Data: ... 13 more number cells that are not finite or not a "
                            "number (read as empty)");
    // The cells around the odd ones are all there.
    EXPECT_EQ(Lines(Read("out.csv"))[3].substr(0, 7), "bob,2.5");
}

// The older form: a shared-string index past the table, NaN and infinities in NUMBER, RK and
// FORMULA records, a column past XFD, an XF index the globals do not define.
TEST_F(OddCellsTest, OddCellsOfAnXlsFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string sst =
        Record(0x00FC, U32(2) + U32(2) + Compressed("Name") + Compressed("Qty"));
    const std::string records =
        Record(0x00FD, Cell(0, 0) + U32(0)) + Record(0x00FD, Cell(0, 1) + U32(1)) +
        Record(0x00FD, Cell(1, 0) + U32(7)) + Number(1, 1, 1.5) +            // index past the table
        Number(2, 0, nan) + Record(0x027E, Cell(2, 1) + U32(0x7FF00000)) +   // NaN, RK infinity
        Record(0x0006, Cell(3, 0) + F64(-inf) + U16(0) + U32(0) + U16(0)) +  // FORMULA -inf
        Record(0x0203, Cell(3, 1, 40) + F64(4)) +                            // unknown XF
        Number(3, 20000, 9);                                                 // past XFD
    {
        std::ofstream out(folder / "odd.xls", std::ios::binary);
        const std::string file = CompoundFile("Workbook", BookStream(sst, {{"S", records}}));
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    ProgramResult r = Run({"odd.xls", "out.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out.csv"), "Name,Qty\r\n,1.5\r\n,\r\n,4\r\n");
    const std::string at = "Tabrix: odd.xls: sheet S, ";
    EXPECT_EQ(Lines(r.err),
              (std::vector<std::string>{
                  at + "cell A2: shared string 7 is past the table, which holds 2; the cell is "
                       "read as empty",
                  at + "cell A3: the number is not finite (NaN); the cell is read as empty",
                  at + "cell B3: the number is not finite (infinity); the cell is read as empty",
                  at + "cell A4: the number is not finite (minus infinity); the cell is read as "
                       "empty",
                  at + "cell B4: format index 40 is not defined (the book has 0); the default "
                       "format is used",
                  at + "cell ACOG4: the cell is past XFD1048576; it is left out",
              }));
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// A sheet's memory follows its cells, not its range: cells at A1 and XFD1048576 load and
// convert under a limit of address space far below what a grid of that range would take.
// /skipempty keeps the output small (the last row's one value lies past the columns the test
// looks at); the progress still reaches its end across the million rows left out.
TEST_F(OddCellsTest, SparseSheetsTakeMemoryByTheirCells) {
    const std::string far = (kOdd / "sparse_far.xlsx").string();
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit = "true";  // the sanitizer's shadow memory takes terabytes of it
#else
    const std::string limit = "ulimit -v 1048576";
#endif
    const std::string command = limit + " && cd '" + folder.string() + "' && XDG_CONFIG_HOME='" +
                                (folder / "config").string() + "' XDG_STATE_HOME='" +
                                (folder / "state").string() + "' '" +
                                std::string(TABRIX_BINARY_DIR) + "/tbrx' '" + far +
                                "' far.csv /skipempty /console > console.txt 2>&1";
    ASSERT_EQ(std::system(("bash -c \"" + command + "\"").c_str()), 0) << Read("console.txt");
    std::string csv = Read("far.csv");
    if (csv.rfind("\xEF\xBB\xBF", 0) == 0)
        csv.erase(0, 3);  // the byte order mark of UTF-8 text, when that is the setting
    EXPECT_EQ(csv.substr(0, 14), "Field1,Field2,");
    EXPECT_EQ(Lines(csv).size(), 2u);
    EXPECT_EQ(Lines(csv)[1], "1" + std::string(16383, ','));
    const std::string console = Read("console.txt");
    ASSERT_GE(console.size(), 15u);
    EXPECT_EQ(console.substr(console.size() - 15), "Converted 100%\n") << console.substr(0, 200);

    // Every empty field of a sparse sheet is written: A1 and XFD1000 make 1000 rows of 16,384.
    ProgramResult r = Run({(kOdd / "sparse_near.xlsx").string(), "near.csv", "/nohdr"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(Read("near.csv"));
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines[0], "1" + std::string(16383, ','));
    EXPECT_EQ(lines[500], std::string(16383, ','));
    EXPECT_EQ(lines[999], std::string(16383, ',') + "2");
}

}  // namespace
}  // namespace tabrix
