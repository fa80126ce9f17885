// Workbook output as a user gets it: the real tbrx converts workbooks made by another program
// (tests/fixtures/books) into new .xls and .xlsx books, read back with our readers and with
// xlrd / openpyxl where they are installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "books/book_document.h"
#include "platform/output_file.h"
#include "run_program.h"
#include "spreadsheet/book.h"
#include "support/book_oracle.h"
#include "support/file_text.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunTbrx;

const fs::path kFixtures = fs::path(TABRIX_FIXTURES) / "books";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class BookOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder =
            fs::temp_directory_path() / ("tabrix-books-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(kFixtures))
            if (entry.path().extension() == ".xlsx")
                fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    void TearDown() override { fs::remove_all(folder); }

    ProgramResult Run(const std::vector<std::string>& arguments) {
        const std::vector<std::string> environment = {
            "XDG_CONFIG_HOME=" + (folder / "config").string(),
            "XDG_STATE_HOME=" + (folder / "state").string(), "LC_ALL=C.UTF-8",
            "TMPDIR=" + folder.string()};
        return RunTbrx(arguments, environment, folder.string());
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // No temporary or scratch file is left behind.
    void ExpectNoLeftovers() const {
        for (const std::string& file : Files()) {
            EXPECT_EQ(file.find(".tbrx-"), std::string::npos) << file;
            EXPECT_NE(file.rfind("uuu", 0), 0u) << file;
        }
    }
    std::unique_ptr<Book> Load(const std::string& name) const {
        const std::string path = (folder / name).string();
        auto book = Book::Create(name.ends_with(".xlsx") ? BookKind::kXlsx : BookKind::kXls);
        EXPECT_TRUE(book->Load(path)) << book->ErrorMessage();
        return book;
    }
    // The oracle's text, or "" (and the test is marked skipped) when the oracle is missing.
    std::string Oracle(const std::string& name) const {
        const std::string path = (folder / name).string();
        if (!testing::OracleAvailable(path))
            return "";
        return testing::OracleDump(path);
    }
    // A workbook of `rows` data rows below a header (Name, Number); rows listed in `empty` are
    // left empty. Written with the library the program writes with; the checks of what the
    // program makes of it use the oracle.
    // With `second`, a sheet Short of three rows follows.
    void MakeLongSheet(const std::string& name, int rows, const std::vector<int>& empty = {},
                       bool second = false) {
        std::string error;
        auto book = NewBook::Create(BookKind::kXlsx, &error);
        ASSERT_TRUE(book) << error;
        NewSheet* sheet = book->AddSheet("Long");
        sheet->WriteStr(0, 0, "Name");
        sheet->WriteStr(0, 1, "Number");
        int n = 0;
        for (int r = 1; r <= rows + static_cast<int>(empty.size()); ++r) {
            if (std::find(empty.begin(), empty.end(), r) != empty.end())
                continue;
            ++n;
            sheet->WriteStr(r, 0, "row " + std::to_string(n));
            sheet->WriteNum(r, 1, n);
        }
        if (second) {
            NewSheet* other = book->AddSheet("Short");
            for (int r = 0; r < 3; ++r)
                other->WriteStr(r, 0, "short " + std::to_string(r));
        }
        OutputFile file;
        ASSERT_TRUE(file.Open((folder / name).string(), OutputFile::Mode::kReplace, &error));
        ASSERT_TRUE(book->Save(file)) << book->ErrorMessage();
        ASSERT_TRUE(file.Finish(nullptr, &error) && file.Commit(&error)) << error;
    }

    fs::path folder;
};

class BothKindsTest : public BookOutputTest, public ::testing::WithParamInterface<const char*> {};

// The sheets of a workbook go into one book, named after the source sheets, each with its
// header row; the log says 0 records for each run.
TEST_P(BothKindsTest, TheSheetsOfAWorkbookGoIntoOneBook) {
    const std::string out = std::string("all") + GetParam();
    const ProgramResult r = Run({"three.xlsx", out, "/LOG:log.txt", "/nostamp"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& file : Files())  // one book, no output per sheet
        EXPECT_TRUE(file == out || file == "log.txt" || file.ends_with(".xlsx")) << file;
    auto book = Load(out);
    ASSERT_EQ(book->SheetCount(), 3);
    const char* const names[] = {"North", "South", "West"};
    for (int s = 0; s < 3; ++s) {
        const Sheet& sheet = *book->GetSheet(s);
        EXPECT_EQ(sheet.Name(), names[s]);
        EXPECT_EQ(sheet.LastRow(), s + 2);  // header and s + 1 rows
        EXPECT_STREQ(sheet.ReadStr(0, 0), "Name");
        EXPECT_EQ(sheet.ReadNum(1, 1), (s + 1) * 10);
    }
    const std::string log = ReadWhole(folder / "log.txt");
    std::size_t saved = 0;
    for (std::size_t at = log.find(" saved 0 records"); at != std::string::npos;
         at = log.find(" saved 0 records", at + 1))
        ++saved;
    EXPECT_EQ(saved, 3u) << log;
    ExpectNoLeftovers();

    const std::string dump = Oracle(out);
    if (dump.empty())
        GTEST_SKIP() << "no xlrd/openpyxl to check the book against";
    for (const char* line :
         {"sheet North\n", "sheet South\n", "sheet West\n", "0,1: text Qty | General\n",
          "2,0: text west 2 | General\n", "3,1: number 32.0 | General\n"})
        EXPECT_TRUE(Contains(dump, line)) << line << dump;
}

// Two workbooks of one batch give two books, each with only its own sheets; the same names
// with /SHEETS2BOOKS give a book per sheet.
TEST_P(BothKindsTest, TwoWorkbooksOfABatchGiveTwoBooks) {
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    fs::create_directories(folder / "apart");
    fs::rename(folder / "three.xlsx", folder / "in/three.xlsx");
    fs::rename(folder / "second.xlsx", folder / "in/second.xlsx");
    const std::string to = std::string("/TO") + (GetParam() + 1);
    ProgramResult r = Run({"in/*.xlsx", "out", to});
    ASSERT_EQ(r.status, 0) << r.err;
    auto three = Load(std::string("out/three") + GetParam());
    auto second = Load(std::string("out/second") + GetParam());
    ASSERT_EQ(three->SheetCount(), 3);
    ASSERT_EQ(second->SheetCount(), 2);
    EXPECT_EQ(second->GetSheet(0)->Name(), "East");
    EXPECT_EQ(second->GetSheet(1)->Name(), "Central");

    // A pattern into one output collects the sheets of every match in one book.
    r = Run({"in/*.xlsx", std::string("one") + GetParam(), "/LOG:log.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto one = Load(std::string("one") + GetParam());
    ASSERT_EQ(one->SheetCount(), 5);
    EXPECT_EQ(one->GetSheet(0)->Name(), "East");  // second.xlsx comes first in byte order
    EXPECT_EQ(one->GetSheet(4)->Name(), "West");

    r = Run({"in/second.xlsx", std::string("apart/s") + GetParam(), "/SHEETS2BOOKS"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> books;
    for (const auto& entry : fs::directory_iterator(folder / "apart"))
        books.push_back(entry.path().filename().string());
    std::sort(books.begin(), books.end());
    ASSERT_EQ(books.size(), 2u);
    for (const std::string& name : books)
        EXPECT_EQ(Load("apart/" + name)->SheetCount(), 1) << name;
}

// Output columns show the selected positions in order: the header names and data of source
// columns Item, Price and Code stand in output columns 0 to 2, and each output column takes
// the width and hidden state of the column it shows. Numbers keep their currency format; an
// integer column (type I) stays numbers and a date column dates, each with its source format.
TEST_P(BothKindsTest, ColumnsTakeTheLayoutOfTheColumnTheyShow) {
    const std::string out = std::string("lay") + GetParam();
    ProgramResult r =
        Run({"layout.xlsx", out, "/COLUMNS:Item,Price,Code,Amount,When", "/TYPES:Amount:I"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto book = Load(out);
    const Sheet& sheet = *book->GetSheet(0);
    EXPECT_EQ(sheet.Name(), "Prices");
    const char* const header[] = {"Item", "Price", "Code", "Amount", "When"};
    for (int c = 0; c < 5; ++c)
        EXPECT_STREQ(sheet.ReadStr(0, c), header[c]);
    const double widths[] = {25, 14, 6, 8, 12};
    const bool hidden[] = {false, false, true, false, false};
    for (int c = 0; c < 5; ++c) {
        EXPECT_NEAR(sheet.ColWidth(c), widths[c], 0.08) << c;
        EXPECT_EQ(sheet.ColHidden(c) != 0, hidden[c]) << c;
    }
    const Format* format = nullptr;
    EXPECT_EQ(sheet.ReadNum(2, 1, &format), 1234.5);
    ASSERT_TRUE(format && book->CustomNumFormat(format->numFormatId));
    EXPECT_STREQ(book->CustomNumFormat(format->numFormatId), "\"$\"#,##0.00");
    EXPECT_EQ(sheet.ReadNum(1, 3), 3);
    EXPECT_EQ(sheet.ReadNum(1, 4), 45366);  // 15 March 2024
    EXPECT_TRUE(sheet.IsDate(1, 4));

    const std::string dump = Oracle(out);
    if (dump.empty())
        GTEST_SKIP() << "no xlrd/openpyxl to check the book against";
    for (const char* line : {"col 0 width 25.00 hidden 0\n", "col 1 width 14.00 hidden 0\n",
                             "col 2 width 6.00 hidden 1\n", "1,1: number 1.5 | \"$\"#,##0.00\n",
                             "2,1: number 1234.5 | \"$\"#,##0.00\n", "1,3: number 3.0 | General\n",
                             "2,4: date 2023-12-31T00:00:00 | yyyy-mm-dd\n"})
        EXPECT_TRUE(Contains(dump, line)) << line << dump;
}

// Number, integer and date types are written as numbers with the source format, every other
// type as the cell's text.
TEST_F(BookOutputTest, TypeLettersDecideNumbersOrTexts) {
    const struct {
        char type;
        bool number;
    } cases[] = {{'F', true},  {'N', true}, {'O', true},  {'Y', true}, {'I', true},
                 {'C', false}, {'D', true}, {'L', false}, {'M', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string out = std::string("t") + c.type + ".xls";
        const ProgramResult r =
            Run({"layout.xlsx", out, std::string("/TYPES:Price:") + c.type + "10"});
        ASSERT_EQ(r.status, 0) << r.err;
        auto book = Load(out);
        const Sheet& sheet = *book->GetSheet(0);
        ASSERT_EQ(sheet.CellType(2, 2), c.number ? kCellNumber : kCellString);
        if (c.number) {
            const Format* format = nullptr;
            EXPECT_EQ(sheet.ReadNum(2, 2, &format), 1234.5);
            EXPECT_STREQ(book->CustomNumFormat(format->numFormatId), "\"$\"#,##0.00");
        } else {
            EXPECT_STREQ(sheet.ReadStr(2, 2), "1234.5");
        }
    }
}

// New books count dates from 1900: a date number of a 1904 book keeps its day, other numbers
// stay as they are.
TEST_F(BookOutputTest, DatesOfA1904BookKeepTheirDay) {
    fs::copy_file(fs::path(TABRIX_FIXTURES) / "xlsx_openpyxl_1904.xlsx", folder / "mac.xlsx");
    const ProgramResult r =
        Run({"mac.xlsx", "mac.xls", "/sheetnum:1", "/nosheetname", "/nohdr", "/TYPES:Field1:N10"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto book = Load("mac.xls");
    ASSERT_FALSE(book->Date1904());
    const Sheet& sheet = *book->GetSheet(0);
    EXPECT_EQ(sheet.ReadNum(2, 0), 43904 + 1462);  // 15 March 2024
    EXPECT_TRUE(sheet.IsDate(2, 0));
    EXPECT_EQ(sheet.ReadNum(4, 0), 45366.5);  // General: no date
}

// /SKIPDUPS applies to books as to every other output (a row in other case is no duplicate);
// /nowritehdr leaves the header out.
TEST_P(BothKindsTest, SkipDupsAndNoHeader) {
    const std::string out = std::string("d") + GetParam();
    const ProgramResult r = Run({"dups.xlsx", out, "/SKIPDUPS", "/nowritehdr"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto book = Load(out);
    const Sheet& sheet = *book->GetSheet(0);
    ASSERT_EQ(sheet.LastRow(), 4);
    EXPECT_STREQ(sheet.ReadStr(0, 0), "a");
    EXPECT_STREQ(sheet.ReadStr(1, 0), "b");
    EXPECT_STREQ(sheet.ReadStr(2, 0), "A");
    EXPECT_STREQ(sheet.ReadStr(3, 0), "c");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BothKindsTest, ::testing::Values(".xls", ".xlsx"),
                         [](const auto& info) { return std::string(info.param + 1); });

// /ASXML cannot make an .xlsx output: the run is refused and leaves no file.
TEST_F(BookOutputTest, AsXmlWithAnXlsxOutputIsRefused) {
    const ProgramResult r = Run({"dups.xlsx", "x.xlsx", "/ASXML"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.err, "x.xlsx")) << r.err;
    EXPECT_TRUE(Contains(r.err, "/ASXML")) << r.err;
    EXPECT_FALSE(fs::exists(folder / "x.xlsx"));
    ExpectNoLeftovers();
}

// Columns past the 256 of an .xls sheet are reported and left out, never wrapped.
TEST_F(BookOutputTest, ColumnsPastTheLimitAreReportedAndLeftOut) {
    ProgramResult r = Run({"wide.xlsx", "w.xls", "/LOG:log.txt", "/nostamp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(ReadWhole(folder / "log.txt"),
                         "w.xls: 44 of the 300 columns lie past the 256 columns"))
        << ReadWhole(folder / "log.txt");
    auto book = Load("w.xls");
    const Sheet& sheet = *book->GetSheet(0);
    EXPECT_EQ(sheet.LastCol(), 256);
    EXPECT_STREQ(sheet.ReadStr(0, 255), "c256");
    EXPECT_EQ(sheet.ReadNum(1, 255), 256);

    r = Run({"wide.xlsx", "w.xlsx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Load("w.xlsx")->GetSheet(0)->LastCol(), 300);
}

// 150,000 rows to .xls: the first 65,535 rows go to out_1.xls, the next to out_2.xls and the
// last 18,930 to out.xls, each book with the header row; /keepdate dates every part.
TEST_F(BookOutputTest, ALongSheetIsSplitEvery65535Rows) {
    MakeLongSheet("long.xlsx", 150000);
    const ProgramResult r = Run({"long.xlsx", "out.xls", "/keepdate"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat source;
    ASSERT_EQ(stat((folder / "long.xlsx").c_str(), &source), 0);
    const struct {
        const char* name;
        int rows;
        int first;
    } parts[] = {{"out_1.xls", 65535, 1}, {"out_2.xls", 65535, 65536}, {"out.xls", 18930, 131071}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        auto book = Load(part.name);
        const Sheet& sheet = *book->GetSheet(0);
        EXPECT_EQ(sheet.Name(), "Long");
        ASSERT_EQ(sheet.LastRow(), part.rows + 1);
        EXPECT_STREQ(sheet.ReadStr(0, 1), "Number");
        EXPECT_EQ(sheet.ReadNum(1, 1), part.first);
        EXPECT_EQ(sheet.ReadNum(part.rows, 1), part.first + part.rows - 1);
        struct stat info;
        ASSERT_EQ(stat((folder / part.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, source.st_mtim.tv_sec);
    }
    ExpectNoLeftovers();
    const std::string dump = Oracle("out_2.xls");
    if (dump.empty())
        GTEST_SKIP() << "no xlrd to check the parts against";
    EXPECT_TRUE(Contains(dump, "65535,1: number 131070.0 | General\n"));
    EXPECT_FALSE(Contains(dump, "65536,"));
}

// An .xlsx output goes on in .xlsx parts; rows skipped right after the 65,535th written row
// make no further split.
TEST_F(BookOutputTest, XlsxPartsAndSkippedRowsAtTheSplit) {
    MakeLongSheet("gap.xlsx", 65545, {65537, 65538, 65539});
    ProgramResult r = Run({"gap.xlsx", "g.xlsx", "/skipempty"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(folder / "g_1.xlsx"));
    EXPECT_FALSE(fs::exists(folder / "g_2.xlsx"));
    EXPECT_EQ(Load("g_1.xlsx")->GetSheet(0)->LastRow(), 65536);
    auto last = Load("g.xlsx");
    EXPECT_EQ(last->GetSheet(0)->LastRow(), 11);
    EXPECT_EQ(last->GetSheet(0)->ReadNum(1, 1), 65536);

    // Exactly 65,535 rows need no split at all.
    MakeLongSheet("full.xlsx", 65535);
    r = Run({"full.xlsx", "f.xls"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(folder / "f_1.xls"));
    EXPECT_EQ(Load("f.xls")->GetSheet(0)->LastRow(), 65536);
}

// A sheet of a shared .xls book splits too (an .xls sheet holds no more): the part holds the
// sheets so far, the book at the output path the rest of the long sheet and the sheets after it.
TEST_F(BookOutputTest, ASharedXlsBookSplitsAtTheRowLimit) {
    MakeLongSheet("two.xlsx", 65540, {}, true);
    const ProgramResult r = Run({"two.xlsx", "s.xls"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto part = Load("s_1.xls");
    ASSERT_EQ(part->SheetCount(), 1);
    EXPECT_EQ(part->GetSheet(0)->LastRow(), 65536);
    auto rest = Load("s.xls");
    ASSERT_EQ(rest->SheetCount(), 2);
    EXPECT_EQ(rest->GetSheet(0)->Name(), "Long");
    EXPECT_EQ(rest->GetSheet(0)->LastRow(), 6);
    EXPECT_EQ(rest->GetSheet(0)->ReadNum(1, 1), 65536);
    EXPECT_EQ(rest->GetSheet(1)->Name(), "Short");
}

// A split part that cannot be written fails the run, and every target keeps what it held.
TEST_F(BookOutputTest, AFailedSplitLeavesEveryTargetAsItWas) {
    MakeLongSheet("long.xlsx", 65540);
    WriteWhole(folder / "keep.xls", "the earlier output");
    fs::create_directories(folder / "keep_1.xls");  // the first part's name is a folder
    const ProgramResult r = Run({"long.xlsx", "keep.xls"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.err, "keep")) << r.err;
    EXPECT_EQ(ReadWhole(folder / "keep.xls"), "the earlier output");
    ExpectNoLeftovers();
}

// Split names: the extension of the file name is cut (in any case), never a ".xls" inside a
// folder name, and a name without one gets the kind's extension.
TEST(SplitNameTest, NamesOfTheParts) {
    struct Case {
        const char* path;
        BookKind kind;
        const char* part2;
    };
    const Case cases[] = {
        {"out.xls", BookKind::kXls, "out_2.xls"},
        {"/data/OUT.XLS", BookKind::kXls, "/data/OUT_2.XLS"},
        {"/a.xls.d/out.xls", BookKind::kXls, "/a.xls.d/out_2.xls"},
        {"/a.xls.d/table", BookKind::kXls, "/a.xls.d/table_2.xls"},
        {"book.xlsx", BookKind::kXlsx, "book_2.xlsx"},
        {"book.dat", BookKind::kXlsx, "book.dat_2.xlsx"},
        {"dir/.xls", BookKind::kXls, "dir/.xls_2.xls"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitPartName(c.path, 2, c.kind), c.part2) << c.path;
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// Sheet names a book cannot take are made usable, and repeated ones numbered.
TEST(SheetNameTest, UsableNames) {
    std::string error;
    auto book = NewBook::Create(BookKind::kXls, &error);
    ASSERT_TRUE(book) << error;
    const std::vector<std::string> taken = {"North", std::string(31, 'n')};
    struct Case {
        std::string wanted;
        std::string usable;
    };
    const std::vector<Case> cases = {
        {"South", "South"},
        {"north", "north (2)"},
        {"Q1/Q2", "Q1_Q2"},
        {"a[1]:*?\\", "a_1_____"},
        {"'quoted'", "_quoted_"},
        {"", "Sheet1"},
        {std::string(40, 'x'), std::string(31, 'x')},
        {std::string(31, 'N'), std::string(27, 'N') + " (2)"},
        {"Ünïcödé " + std::string(30, 'u'), "Ünïcödé " + std::string(23, 'u')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsableSheetName(*book, taken, c.wanted), c.usable) << c.wanted;
        EXPECT_TRUE(SheetNameFault(BookKind::kXls, c.usable).empty()) << c.usable;
    }
}

}  // namespace
}  // namespace tabrix
