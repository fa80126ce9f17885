// Command-line batches run as a user runs them: the real tbrx on fixture workbooks, in a folder
// of its own with its own settings and state folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "run_program.h"
#include "support/file_text.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunTbrx;

const fs::path kFixtures = TABRIX_FIXTURES;
const std::string kSmallCsv = "Code,Amount\r\nA1,10\r\nB2,20\r\n";
const std::string kPeopleCsv =
    "Name,Age,Price,Born,Note\r\n\"Smith, John\",42,1.5,03/15/2024,He said \"hi\"\r\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CommandLineBatchTest : public ::testing::Test {
  protected:
    void SetUp() override { folder = FreshTestFolder("batch"); }
    void TearDown() override { fs::remove_all(folder); }

    ProgramResult Run(const std::vector<std::string>& arguments) {
        return RunTbrx(arguments,
                       {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                        "XDG_STATE_HOME=" + (folder / "state").string(), "LC_ALL=C.UTF-8"},
                       folder.string());
    }
    // Copies a fixture (a path under tests/fixtures) to `to` (relative to the test's folder).
    void Copy(const std::string& fixture, const std::string& to) {
        fs::create_directories((folder / to).parent_path());
        fs::copy_file(kFixtures / fixture, folder / to, fs::copy_options::overwrite_existing);
    }
    std::string Read(const std::string& relative) const { return ReadWhole(folder / relative); }
    bool Exists(const std::string& relative) const { return fs::exists(folder / relative); }
    bool SettingsSaved() const { return fs::exists(folder / "config/tabrix/registry.reg"); }

    fs::path folder;
};

TEST_F(CommandLineBatchTest, SingleFileWithBlanksInItsPathsAndThroughACommandFile) {
    Copy("cli/small.xls", "my books/small book.xls");
    fs::create_directories(folder / "out dir");
    ProgramResult r = Run({"my books/small book.xls", "out dir/result file.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out dir/result file.csv"), kSmallCsv);
    EXPECT_EQ(r.err, "");

    // The same line from a file: quotes keep the blanks; the date token is expanded.
    WriteWhole(folder / "cmd.txt",
               "\"my books/small book.xls\" \"out dir/day [date:yyyy].tsv\" /HDR\r\nignored\r\n");
    r = Run({"@cmd.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::time_t clock = std::time(nullptr);
    std::tm now{};
    localtime_r(&clock, &now);
    EXPECT_EQ(Read("out dir/day " + std::to_string(now.tm_year + 1900) + ".tsv"),
              "Code\tAmount\r\nA1\t10\r\nB2\t20\r\n");
}

TEST_F(CommandLineBatchTest, EverySheetGetsItsOwnFileNamedAfterIt) {
    Copy("cli/sheets.xlsx", "sheets.xlsx");
    fs::create_directories(folder / "o.d");
    ProgramResult r = Run({"sheets.xlsx", "o.d/out.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("o.d/out_North.csv"), "Name,Qty\r\nann,1\r\nbob,2\r\n");
    EXPECT_EQ(Read("o.d/out_South.csv"), "Name,Qty\r\ncy,3\r\n");
    // A '/' in a sheet name cannot place an output in another folder.
    EXPECT_EQ(Read("o.d/out_Q1_Q2.csv"), "Name,Qty\r\ndee,4\r\n");
    EXPECT_FALSE(Exists("o.d/out_Q1"));
    EXPECT_FALSE(Exists("o.d/out_Secret.csv"));  // hidden

    const struct {
        std::vector<std::string> options;
        std::vector<std::string> files;
    } cases[] = {
        {{"/sheetnum:2"}, {"out_South.csv"}},
        {{"/sheetnum:2", "/nosheetname"}, {"out.csv"}},
        {{"/sheetnames:North,Q1/Q2"}, {"out_North.csv", "out_Q1_Q2.csv"}},
        {{"/exsheetnames:South,Q1/Q2"}, {"out_North.csv"}},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder / "s");
        fs::create_directories(folder / "s");
        std::vector<std::string> arguments = {"sheets.xlsx", "s/out.csv"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        r = Run(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder / "s"))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files) << ::testing::PrintToString(c.options);
    }
}

// A run reads only the sheets it converts: a broken sheet stops only the runs that use it, and
// says where it is broken.
TEST_F(CommandLineBatchTest, OnlyTheSheetsARunUsesAreRead) {
    Copy("cli/broken_second.xlsx", "book.xlsx");
    ProgramResult r = Run({"book.xlsx", "good.csv", "/sheetnum:1", "/nosheetname"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("good.csv"), "Name,Qty\r\nann,1\r\n");

    const std::string cause = "xl/worksheets/sheet2.xml line 1, column 549: mismatched tag";
    r = Run({"book.xlsx", "broken.csv", "/sheetnum:2", "/nosheetname"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(Contains(r.err, "book.xlsx: " + cause)) << r.err;
    EXPECT_FALSE(Exists("broken.csv"));

    // Every sheet: the good one is written, the broken one is told and the run fails.
    r = Run({"book.xlsx", "all.csv"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(Contains(r.err, cause)) << r.err;
    EXPECT_EQ(Read("all_Good.csv"), "Name,Qty\r\nann,1\r\n");
    EXPECT_FALSE(Exists("all_Broken.csv"));
}

TEST_F(CommandLineBatchTest, SheetsIntoOneBookKeepTheNameAsGiven) {
    Copy("cli/sheets.xlsx", "sheets.xlsx");
    const struct {
        std::vector<std::string> arguments;
        std::string output;  // the one name the first sheet's run writes (or reports)
        std::string notThis;
    } cases[] = {
        {{"sheets.xlsx", "out.xlsx"}, "out.xlsx", "out_North.xlsx"},
        {{"sheets.xlsx", "out.xls"}, "out.xls", "out_North.xls"},
        {{"sheets.xlsx", "out.xlsx", "/SHEETS2BOOKS"}, "out_North.xlsx", "out.xlsx"},
        {{"sheets.xlsx", "out.xls", "/ASXML"}, "out_North.xls", "out.xls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ProgramResult r = Run(c.arguments);
        // Until a format has its writer, the run reports the output it could not write.
        EXPECT_TRUE(Exists(c.output) || Contains(r.err, "Tabrix: " + c.output + ": ")) << r.err;
        EXPECT_FALSE(Exists(c.notThis) || Contains(r.err, "Tabrix: " + c.notThis + ": ")) << r.err;
        fs::remove(folder / c.output);
    }
}

TEST_F(CommandLineBatchTest, WildcardWithoutTargetGoesIntoOneFile) {
    Copy("cli/small.xls", "in/small.xls");
    Copy("cli/small.xls", "in/other.XLS");
    Copy("engine/people.xlsx", "in/people.xlsx");
    WriteWhole(folder / "in/readme.txt", "not a workbook");
    const ProgramResult r = Run({"in/*.xls", "all.csv", "/sheetnum:1", "/LOG:log.txt", "/nostamp"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string all = Read("all.csv");
    // One document after the other, no sheet-name suffix.
    EXPECT_TRUE(all.starts_with(kSmallCsv + kPeopleCsv)) << all;
    EXPECT_TRUE(all.ends_with(kSmallCsv)) << all;
    // Byte order of the names: "other.XLS" before "people.xlsx" before "small.xls".
    const std::string log = Read("log.txt");
    const std::size_t other = log.find("source file: in/other.XLS\r\nout file:all.csv\r\n");
    const std::size_t people = log.find("source file: in/people.xlsx\r\n");
    const std::size_t small = log.find("source file: in/small.xls\r\n");
    ASSERT_NE(other, std::string::npos) << log;
    EXPECT_LT(other, people);
    EXPECT_LT(people, small);
}

TEST_F(CommandLineBatchTest, WildcardWithTargetGivesEachWorkbookItsOwnFile) {
    Copy("cli/small.xls", "in/small.xls");
    Copy("engine/people.xlsx", "in/Book.Mine.XLSX");
    fs::create_directories(folder / "out");
    const ProgramResult r = Run({"in/*.XLS", "out", "/TOcsv", "/sheetnum:1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out/small.csv"), kSmallCsv);
    EXPECT_TRUE(Read("out/Book.Mine_People.csv").starts_with(kPeopleCsv));
}

TEST_F(CommandLineBatchTest, RecurseMirrorsTheTreeUnderTheOutputFolder) {
    Copy("cli/small.xls", "in/a.xls");
    Copy("cli/small.xls", "in/sub/b.xlsx.xls");
    Copy("engine/people.xlsx", "in/sub/deep/c.xlsx");
    WriteWhole(folder / "in/sub/notes.txt", "x");
    const ProgramResult r =
        Run({"in/*.xls", "out/", "/TOtxt", "/recurse", "/sheetnum:1", "/LOG:log.txt", "/nostamp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out/a.txt"), kSmallCsv);
    EXPECT_EQ(Read("out/sub/b.xlsx.txt"), kSmallCsv);
    EXPECT_TRUE(Read("out/sub/deep/c_People.txt").starts_with(kPeopleCsv));
    const std::string log = Read("log.txt");
    EXPECT_LT(log.find("in/sub/deep/c.xlsx"), log.find("in/sub/b.xlsx.xls")) << log;
    EXPECT_LT(log.find("in/sub/b.xlsx.xls"), log.find("in/a.xls")) << log;
    EXPECT_TRUE(Contains(log, "out file:out/sub/deep/c.txt\r\n"));

    // Workbooks only in sub-folders are found all the same.
    Copy("cli/small.xls", "only/sub/x.xls");
    const ProgramResult again = Run({"only/*.xls", "mirror", "/TOcsv", "/recurse"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Read("mirror/sub/x.csv"), kSmallCsv);
}

TEST_F(CommandLineBatchTest, ListFileNamesTheWorkbooks) {
    Copy("cli/small.xls", "in/small.xls");
    Copy("engine/people.xlsx", "in/people.xlsx");
    fs::create_directories(folder / "out");
    WriteWhole(folder / "list.txt", "in/small.xls\r\nin/notes.csv\r\n\r\nin/people.xlsx   \r\n");
    ProgramResult r = Run({"/LIST:list.txt", "out", "/TOcsv", "/sheetnum:1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out/small.csv"), kSmallCsv);
    EXPECT_TRUE(Read("out/people_People.csv").starts_with(kPeopleCsv));

    // An entry that cannot be opened ends the batch at once when no log is open...
    WriteWhole(folder / "list.txt", "in/missing.xls\nin/small.xls\n");
    fs::remove_all(folder / "out");
    fs::create_directories(folder / "out");
    fs::remove_all(folder / "config");
    r = Run({"/LIST:list.txt", "out", "/TOcsv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "in/missing.xls")) << r.err;
    EXPECT_FALSE(Exists("out/small.csv"));
    EXPECT_FALSE(SettingsSaved());
    // ...and is logged and passed over with a log.
    r = Run({"/LIST:list.txt", "out", "/TOcsv", "/LOG:log.txt"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(Read("out/small.csv"), kSmallCsv);
    EXPECT_TRUE(Contains(Read("log.txt"), "in/missing.xls: ")) << Read("log.txt");
}

TEST_F(CommandLineBatchTest, LogLinesStampsAndAppending) {
    Copy("engine/people.xlsx", "people.xlsx");
    ProgramResult r = Run({"people.xlsx", "out.csv", "/LOG:log.txt", "/nostamp"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The empty sheet writes no file and no "saved" line, and the log says so.
    const std::string emptySheet =
        "people.xlsx, sheet Empty: the sheet has no rows; no output is written\r\n";
    EXPECT_EQ(Read("log.txt"),
              "Tabrix v8.51\r\n source file: people.xlsx\r\nout file:out.csv\r\n"
              " saved 3 records\r\n" +
                  emptySheet);
    EXPECT_TRUE(Exists("out_People.csv"));
    EXPECT_FALSE(Exists("out_Empty.csv"));

    r = Run({"people.xlsx", "out.csv", "/LOG:log.txt", "/logappend", "/sheetnum:1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = Read("log.txt");
    const std::regex stamped(
        "Tabrix v8.51\r\n source file: people.xlsx\r\nout file:out.csv\r\n saved 3 records\r\n" +
        emptySheet +
        "Tabrix v8.51\r\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d source file: people.xlsx\r\n"
        "out file:out.csv\r\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d saved 3 records\r\n");
    EXPECT_TRUE(std::regex_match(log, stamped)) << log;

    // /logappend alone writes the default log.
    r = Run({"people.xlsx", "out.csv", "/logappend", "/nostamp", "/sheetnum:1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(Read("state/tabrix/tbrx.log"), " saved 3 records\r\n"));

    // /console: the banner and the progress on standard output; the log says so.
    r = Run({"people.xlsx", "out.csv", "/console", "/LOG:console.txt", "/nostamp", "/sheetnum:1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Tabrix v8.51\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Converted 100%\n")) << r.out;
    EXPECT_TRUE(Read("console.txt").starts_with("Tabrix v8.51\r\nAlloc console OK\r\n"));
}

TEST_F(CommandLineBatchTest, StopsBeforeConvertingSayWhyAndFailWithStatusTwo) {
    Copy("cli/small.xls", "small.xls");
    const struct {
        std::vector<std::string> arguments;
        std::string logged;  // the log's text after its first line ("" = none expected)
        std::string said;    // part of standard error
    } cases[] = {
        {{"a.csv", "b.csv", "/LOG:log.txt"}, "No .xls/.xlsx file in command line", ""},
        {{"in/*.xls", "all.csv", "/LOG:log.txt"}, "in/*.xls: files not found\r\n", ""},
        {{"in/*.xls", "all.csv"}, "", "in/*.xls: files not found"},
        {{"small.xls"}, "", "no output"},
        {{"small.xls", "out.foo"}, "", "unknown output type '.foo'"},
        {{"small.xls", "out.jsonl"}, "", "unknown output type '.jsonl'"},
        {{"small.xls", "out.d/"}, "", "has no extension"},
        {{"in/*.xls", "outdir"}, "", "has no extension"},
        {{"/LIST:list.txt", "outdir"}, "", "needs /TOext"},
        {{"small.xls", "out.csv", "/sheetnames:Nope"}, "", "nothing was converted"},
    };
    WriteWhole(folder / "list.txt", "small.xls\n");
    for (const auto& c : cases) {
        fs::remove(folder / "log.txt");
        const ProgramResult r = Run(c.arguments);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(r.status, 2) << r.err;
        if (!c.logged.empty()) {
            EXPECT_EQ(Read("log.txt"), "Tabrix v8.51\r\n" + c.logged);
        }
        if (!c.said.empty()) {
            EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
        }
    }
}

TEST_F(CommandLineBatchTest, FailuresAreNeverReportedAsSuccess) {
    Copy("cli/small.xls", "small.xls");
    // A single named workbook that cannot be opened: exit at once, nothing saved.
    ProgramResult r = Run({"missing.xls", "out.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "missing.xls")) << r.err;
    EXPECT_FALSE(SettingsSaved());
    // With a log it is logged and the batch ends with status 3.
    r = Run({"missing.xls", "out.csv", "/LOG:log.txt", "/nostamp"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(Read("log.txt"), "out file:out.csv\r\nmissing.xls: ")) << Read("log.txt");
    EXPECT_TRUE(SettingsSaved());

    // An output that cannot be created.
    r = Run({"small.xls", "no/such/folder/out.csv"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.err, "no/such/folder/out.csv")) << r.err;

    // A format without a writer yet fails; one with a writer converts.
    for (const char* output : {"out.json", "out.rtf", "out.sql", "out.htm"}) {
        r = Run({"small.xls", output});
        if (r.status == 0) {
            EXPECT_TRUE(Exists(output)) << output;
        } else {
            EXPECT_EQ(r.status, 3) << output;
            EXPECT_TRUE(Contains(r.err, "not supported yet")) << r.err;
        }
    }
}

TEST_F(CommandLineBatchTest, AnOutputThatIsTheSourceIsRefused) {
    Copy("cli/small.xls", "data.xls.csv");
    const std::string before = Read("data.xls.csv");
    const ProgramResult r = Run({"data.xls.csv", "./data.xls.csv"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.err, "is the source workbook itself")) << r.err;
    EXPECT_EQ(Read("data.xls.csv"), before);
}

TEST_F(CommandLineBatchTest, RemoveSourceOnlyWhenEveryOutputWasWritten) {
    Copy("cli/small.xls", "small.xls");
    ProgramResult r = Run({"small.xls", "no/such/out.csv", "/rmsrc"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Exists("small.xls"));
    EXPECT_TRUE(Contains(r.err, "the source is kept")) << r.err;

    r = Run({"small.xls", "out.csv", "/rmsrc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out.csv"), kSmallCsv);
    EXPECT_FALSE(Exists("small.xls"));
}

TEST_F(CommandLineBatchTest, AFileTheLineNamesThatCannotBeReadStopsTheBatchBeforeAnyOutput) {
    Copy("cli/small.xls", "small.xls");
    fs::create_directories(folder / "out");
    fs::create_directories(folder / "a folder");
    const struct {
        std::vector<std::string> arguments;
        std::string file;   // the file the message names
        std::string cause;  // and its cause
        std::string output;
    } cases[] = {
        {{"small.xls", "out.csv", "/FILTER:missing.flt"}, "missing.flt", "No such file", "out.csv"},
        {{"small.xls", "out.csv", "/COLUMNSLIST:cols.txt"}, "cols.txt", "No such file", "out.csv"},
        {{"small.xls", "out.csv", "/TYPESLIST:types.txt"}, "types.txt", "No such file", "out.csv"},
        {{"small.xls", "out.csv", "/template:t.tc"}, "t.tc", "No such file", "out.csv"},
        {{"small.xls", "out.csv", "/FILTER:a folder"}, "a folder", "it is a folder", "out.csv"},
        // A device is never read: /dev/zero would fill memory with one endless line.
        {{"/LIST:/dev/zero", "out", "/TOcsv"}, "/dev/zero", "it is a device", "out/small.csv"},
        {{"small.xls", "out.csv", "/TYPESLIST:/dev/zero"}, "/dev/zero", "it is a device",
         "out.csv"},
        {{"/LIST:books.txt", "out", "/TOcsv"}, "books.txt", "No such file", "out/small.csv"},
        {{"/LIST:books.txt", "small.xls", "out", "/TOcsv"},
         "books.txt",
         "No such file",
         "out/small.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ProgramResult r = Run(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Contains(r.err, "Tabrix: cannot read the ")) << r.err;
        EXPECT_TRUE(Contains(r.err, c.file + ": " + c.cause)) << r.err;
        EXPECT_FALSE(Exists(c.output));

        // With a log the log holds it too.
        std::vector<std::string> logged = c.arguments;
        logged.push_back("/LOG:log.txt");
        r = Run(logged);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Contains(Read("log.txt"), c.file + ": " + c.cause)) << Read("log.txt");
        EXPECT_FALSE(Exists(c.output));
    }
}

TEST_F(CommandLineBatchTest, NamesNoColumnHasAreToldForEverySheetAndTheConversionGoesOn) {
    Copy("cli/sheets.xlsx", "sheets.xlsx");
    ProgramResult r = Run({"sheets.xlsx", "out.csv", "/COLUMNS:qty,Nope,Nope", "/FILTER2:Gone:x",
                           "/TYPES:QTY:N5,Missing:C3", "/SORTBY:Absent"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The filter on Gone keeps every row; "qty" names the column Qty and renames it.
    EXPECT_EQ(Read("out_North.csv"), "qty\r\n1\r\n2\r\n");
    for (const std::string sheet : {"North", "South", "Q1/Q2"}) {
        const std::string where = "Tabrix: sheets.xlsx, sheet " + sheet + ": no column is named ";
        EXPECT_TRUE(Contains(r.err, where + "'Nope' (/COLUMNS:); the name is passed over\n"))
            << r.err;
        EXPECT_TRUE(Contains(r.err, where + "'Gone' (/FILTER2:)")) << r.err;
        EXPECT_TRUE(Contains(r.err, where + "'Missing' (/TYPES:)")) << r.err;
    }
    // Once per name and sheet; the sort is turned off at the first sheet, for the rest too.
    const auto count = [&r](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = r.err.find(part); at != std::string::npos;
             at = r.err.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("'Nope'"), 3u);
    EXPECT_EQ(count("'Absent' (/SORTBY:); the rows are not sorted"), 1u);
    EXPECT_FALSE(Contains(r.err, "'qty'"));
    EXPECT_FALSE(Contains(r.err, "'QTY'"));

    // The type list is matched after the column list renamed its columns; with a log, the log
    // is told instead of standard error.
    r = Run({"sheets.xlsx", "renamed.csv", "/sheetnum:1", "/COLUMNS:Name:Customer",
             "/TYPES:Customer:C9,Name:C9", "/LOG:log.txt", "/nostamp"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string log = Read("log.txt");
    EXPECT_TRUE(Contains(log, "sheet North: no column is named 'Name' (/TYPES:)")) << log;
    EXPECT_FALSE(Contains(log, "'Customer'")) << log;
}

TEST_F(CommandLineBatchTest, AFolderOutputIntoAFolderThatIsNotThereStopsOnce) {
    Copy("cli/small.xls", "in/small.xls");
    Copy("cli/small.xls", "in/other.xls");
    WriteWhole(folder / "list.txt", "in/small.xls\nin/other.xls\n");
    WriteWhole(folder / "plain", "a file");
    const struct {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"in/*.xls", "nodir", "/TOcsv"}, "the output folder nodir does not exist"},
        {{"/LIST:list.txt", "nodir/", "/TOcsv"}, "the output folder nodir/ does not exist"},
        {{"in/*.xls", "plain", "/TOcsv"}, "the output folder plain is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ProgramResult r = Run(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "Tabrix: " + c.said + "; nothing is converted\n");
        EXPECT_FALSE(Exists("nodir"));
    }
    // A walk makes the folders it needs.
    const ProgramResult r = Run({"in/*.xls", "nodir", "/TOcsv", "/recurse"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("nodir/small.csv"), kSmallCsv);
}

TEST_F(CommandLineBatchTest, ListLinesAreTrimmedAndEmptyLinesSkipped) {
    Copy("cli/small.xls", "in/small.xls");
    Copy("engine/people.xlsx", "in/people.xlsx");
    fs::create_directories(folder / "out");
    WriteWhole(folder / "list.txt", "  in/small.xls\t\r\n\r\n \t \r\n\tin/people.xlsx \r\n");
    const ProgramResult r = Run({"/LIST:list.txt", "out", "/TOcsv", "/sheetnum:1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out/small.csv"), kSmallCsv);
    EXPECT_TRUE(Read("out/people_People.csv").starts_with(kPeopleCsv));
}

TEST_F(CommandLineBatchTest, ASheetWithoutRowsIsTold) {
    Copy("engine/people.xlsx", "people.xlsx");
    const ProgramResult r = Run({"people.xlsx", "out.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "Tabrix: people.xlsx, sheet Empty: the sheet has no rows; no output is written\n");
    EXPECT_FALSE(Exists("out_Empty.csv"));
}

TEST_F(CommandLineBatchTest, ALaterOutputOfTheBatchNeverReplacesAnEarlierOne) {
    const struct {
        std::vector<std::string> fixtures;  // copied into in/
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> files;  // output, its one data line
        std::vector<std::string> moved;  // the outputs that had to take another name
    } cases[] = {
        {{"rep.xls", "rep.xlsx"},
         {"in/*.xls", "out", "/TOcsv"},
         {{"rep_A.csv", "rep.xls A,1"},
          {"rep_B.csv", "rep.xls B,1"},
          {"rep_C.csv", "rep.xls C,1"},
          {"rep_D.csv", "rep.xls D,1"},
          {"rep_A_2.csv", "rep.xlsx A,1"},
          {"rep_B_2.csv", "rep.xlsx B,1"},
          {"rep_C_2.csv", "rep.xlsx C,1"}},
         {"rep_A", "rep_B", "rep_C"}},
        {{"x.xlsx", "x_1.xlsx"},
         {"in/*.xls", "out", "/TOcsv"},
         {{"x_1.csv", "x.xlsx 1,1"}, {"x_2.csv", "x.xlsx 2,1"}, {"x_1_2.csv", "x_1.xlsx Only,4"}},
         {"x_1"}},
        {{"slashes.xlsx"},
         {"in/slashes.xlsx", "out/s.csv"},
         {{"s_a_b.csv", "slashes.xlsx a/b,3"}, {"s_a_b_2.csv", "slashes.xlsx a_b,3"}},
         {"s_a_b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        fs::remove_all(folder / "in");
        fs::remove_all(folder / "out");
        for (const std::string& fixture : c.fixtures)
            Copy("cli/" + fixture, "in/" + fixture);
        fs::create_directories(folder / "out");
        // A file from before the batch is replaced as always.
        WriteWhole(folder / "out" / c.files[0].first, "old");
        for (int pass = 0; pass < 2; ++pass) {  // the second run finds the first one's files
            std::vector<std::string> arguments = c.arguments;
            arguments.insert(arguments.end(), {"/LOG:log.txt", "/nostamp"});
            const ProgramResult r = Run(arguments);
            EXPECT_EQ(r.status, 0) << r.err;
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(folder / "out"))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names.size(), c.files.size()) << ::testing::PrintToString(names);
            for (const auto& [name, line] : c.files)
                EXPECT_EQ(Read("out/" + name), "From,Qty\r\n" + line + "\r\n") << name;
            const std::string log = Read("log.txt");
            std::size_t saved = 0;
            for (std::size_t at = log.find(" saved 1 records"); at != std::string::npos;
                 at = log.find(" saved 1 records", at + 1))
                ++saved;
            EXPECT_EQ(saved, c.files.size()) << log;
            for (const std::string& moved : c.moved) {
                const std::string said = "out/" + moved +
                                         ".csv was already written by this batch; this output "
                                         "goes to out/" +
                                         moved + "_2.csv";
                EXPECT_TRUE(Contains(r.err, "Tabrix: " + said + "\n")) << r.err;
                EXPECT_TRUE(Contains(log, said + "\r\n")) << log;
            }
        }
    }
}

TEST_F(CommandLineBatchTest, UnknownArgumentsAreReportedAndChangeNothing) {
    Copy("cli/small.xls", "small.xls");
    const ProgramResult r =
        Run({"small.xls", "out.csv", "/HDRX", "third", "/nohdr", "/oem", "/clearhistory"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "Tabrix: ignoring argument '/HDRX'\nTabrix: ignoring argument '/oem'\n"
              "Tabrix: ignoring argument 'third'\n");
    EXPECT_EQ(Read("out.csv"), kSmallCsv);  // /nohdr: the first row is data, no header line
}

}  // namespace
}  // namespace tabrix
