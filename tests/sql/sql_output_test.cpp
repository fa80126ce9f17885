// SQL and PRG scripts, end to end: a workbook made by another program, converted by the real
// run, compared byte for byte with the golden files in tests/golden/sql (made again by
// tests/golden/sql/regenerate.sh after a deliberate change), and read back statement by
// statement.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/conversion_run.h"
#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "platform/utf8.h"
#include "source/cell_text.h"
#include "source/source_table.h"
#include "sql/script_tokens.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

const std::string kScript = std::string(TABRIX_FIXTURES) + "/sql/script.xlsx";
const std::string kNames = std::string(TABRIX_FIXTURES) + "/sql/names.xlsx";
const std::string kMany = std::string(TABRIX_FIXTURES) + "/engine/many.xlsx";
const fs::path kGolden = fs::path(TABRIX_FIXTURES).parent_path() / "golden" / "sql";
constexpr std::size_t kScriptRows = 9;

// A fresh process-wide record with the command line's presets for an SQL output.
class SqlOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FreshSettings(DestroySourceTable);
        settings.commandLineMode = 1;
        settings.openAfter = 0;
        settings.delimiter = ",";
        settings.quoteChar = '\'';
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
        folder = FreshTestFolder("sql");
    }
    void TearDown() override {
        if (settings.logFile) {
            std::fclose(settings.logFile);
            settings.logFile = nullptr;
        }
        StaticTearDown();
        fs::remove_all(folder);
    }

    // Converts the first sheet of `book` into `name`; returns the run's result.
    int Run(const std::string& name, int format, const std::string& book = kScript) {
        settings.sourceTables.Clear();
        settings.sourceTables.Append(CreateSourceTable(0))->path = book;
        EXPECT_EQ(OpenSourceWorkbook(0), 1);
        settings.outputPath = (folder / name).string();
        settings.outputFormat = format;
        return RunConversion(nullptr, 1, "");
    }
    std::string Convert(const std::string& name, int format, const std::string& book = kScript) {
        EXPECT_EQ(Run(name, format, book), 1);
        return ReadWhole(settings.outputPath);
    }

    fs::path folder;
};

// The statements a script must consist of: DROP and CREATE (unless left out), one INSERT a
// row, batch separators; nothing a value could have added.
void ExpectWholeStatements(const std::string& script, std::size_t rows, bool tableStatements) {
    const bool mySql = settings.sqlDialect == 2;
    const ScriptStatements read = SplitStatements(script, mySql);
    EXPECT_TRUE(read.balanced);
    std::size_t drops = 0;
    std::size_t creates = 0;
    std::size_t inserts = 0;
    for (const std::string& statement : read.statements) {
        if (statement.rfind("DROP TABLE ", 0) == 0 || statement.rfind("if exists ( ", 0) == 0)
            ++drops;
        else if (statement.rfind("CREATE TABLE ", 0) == 0)
            ++creates;
        else if (statement.rfind("insert into ", 0) == 0)
            ++inserts;
        else
            EXPECT_EQ(statement, "Go");
    }
    EXPECT_EQ(drops, tableStatements ? 1u : 0u);
    EXPECT_EQ(creates, tableStatements ? 1u : 0u);
    EXPECT_EQ(inserts, rows);
}

struct GoldenCase {
    const char* name;  // the golden file, tests/golden/sql/<name>.sql (or .prg)
    std::function<void()> options;
    int format = kFormatSql;
};

class GoldenScripts : public SqlOutputTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenScripts, MatchTheirGoldenFileAndReadBackWhole) {
    const GoldenCase& c = GetParam();
    c.options();
    const std::string file = std::string(c.name) + (c.format == kFormatPrg ? ".prg" : ".sql");
    const std::string bytes = Convert(file, c.format);
    const fs::path golden = kGolden / file;
    if (std::getenv("TABRIX_REGENERATE_GOLDEN"))
        WriteWhole(golden, bytes);
    EXPECT_EQ(bytes, ReadWhole(golden)) << "regenerate with tests/golden/sql/regenerate.sh";
    if (c.format == kFormatSql)
        ExpectWholeStatements(bytes, settings.createOnly ? 0 : kScriptRows,
                              settings.writeHeader != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, GoldenScripts,
    ::testing::Values(GoldenCase{"ansi", [] {}},
                      GoldenCase{"ansi_double_quote", [] { settings.quoteChar = '"'; }},
                      GoldenCase{"ansi_no_quote_character", [] { settings.quoteChar = 0; }},
                      GoldenCase{"ansi_columns_rowid",
                                 [] {
                                     settings.insertWithColumns = 1;
                                     settings.rowId = 1;
                                 }},
                      GoldenCase{"oracle",
                                 [] {
                                     settings.sqlDialect = 1;
                                     settings.insertWithColumns = 1;
                                 }},
                      GoldenCase{"oracle_all_quotes",
                                 [] {
                                     settings.sqlDialect = 1;
                                     settings.allQuotes = 1;
                                 }},
                      GoldenCase{"mysql", [] { settings.sqlDialect = 2; }},
                      GoldenCase{"mysql_double_quote_utf8",
                                 [] {
                                     settings.sqlDialect = 2;
                                     settings.quoteChar = '"';
                                     settings.utf8 = 1;
                                     settings.insertWithColumns = 1;
                                 }},
                      GoldenCase{"mssql_go",
                                 [] {
                                     settings.sqlDialect = 3;
                                     settings.insertWithColumns = 1;
                                     settings.writeGo = 1;
                                     settings.goEvery = 4;
                                 }},
                      GoldenCase{"mssql_rowid_lf",
                                 [] {
                                     settings.sqlDialect = 3;
                                     settings.rowId = 1;
                                     settings.lineEnd = "\n";
                                 }},
                      GoldenCase{"postgresql_utf8_nobom",
                                 [] {
                                     settings.sqlDialect = 4;
                                     settings.utf8 = 1;
                                     settings.noBom = 1;
                                 }},
                      GoldenCase{"create_only", [] { settings.createOnly = 1; }},
                      GoldenCase{"no_create_table", [] { settings.writeHeader = 0; }},
                      GoldenCase{"clipper", [] {}, kFormatPrg},
                      GoldenCase{"clipper_utf8", [] { settings.utf8 = 1; }, kFormatPrg}),
    [](const auto& info) { return std::string(info.param.name); });

// Without /utf8 every byte of the script is in the code page, the statements' names too; with
// it every byte is UTF-8.
TEST_F(SqlOutputTest, TheWholeScriptIsInOneEncoding) {
    settings.insertWithColumns = 1;
    const std::string ansi = Convert("a.sql", kFormatSql);
    EXPECT_NE(ansi.find("\"Gr\xF6\xDF"
                        "e\"  "),
              std::string::npos);  // CREATE TABLE
    EXPECT_NE(ansi.find("Amount,Day,\"select\",\"Gr\xF6\xDF"
                        "e\",name1"),
              std::string::npos);
    EXPECT_NE(ansi.find("'Caf\xE9 \x80 Gr\xF6\xDF"
                        "e ?mega'"),
              std::string::npos);
    EXPECT_FALSE(IsValidUtf8(ansi));

    settings.utf8 = 1;
    const std::string utf8 = Convert("u.sql", kFormatSql);
    EXPECT_EQ(utf8.rfind("\xEF\xBB\xBF DROP TABLE ", 0), 0u);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_NE(utf8.find("Amount,Day,\"select\",\"Gr\u00f6\u00dfe\",name1"), std::string::npos);
    EXPECT_NE(utf8.find("'Caf\u00e9 \u20ac Gr\u00f6\u00dfe \u03a9mega'"), std::string::npos);
}

TEST_F(SqlOutputTest, CreateOnlyEndsTheRunWithTheTableStatementsAndLogsNoRecords) {
    settings.logFile = std::tmpfile();
    ASSERT_NE(settings.logFile, nullptr);
    settings.logTimeStamps = 0;
    settings.createOnly = 1;
    const std::string bytes = Convert("c.sql", kFormatSql);
    EXPECT_EQ(bytes.find("insert"), std::string::npos);
    EXPECT_NE(bytes.find(");\r\n"), std::string::npos);

    settings.createOnly = 0;
    Convert("r.sql", kFormatSql);
    std::rewind(settings.logFile);
    const std::string log = [] {
        std::string text;
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, settings.logFile)) > 0;)
            text.append(buffer, n);
        return text;
    }();
    // One record count, the second run's (after its note of the Omega that CP1252 lacks).
    EXPECT_EQ(log.find(" saved "), log.rfind(" saved "));
    EXPECT_NE(log.find(" saved 9 records\r\n"), std::string::npos) << log;
}

TEST_F(SqlOutputTest, GoSeparatesBatchesForMsSqlAlone) {
    settings.writeGo = 1;
    settings.goEvery = 3;
    settings.writeHeader = 0;
    settings.sqlDialect = 3;
    const std::string bytes = Convert("g.sql", kFormatSql);
    // After the 3rd, 6th and 9th INSERT.
    const ScriptStatements read = SplitStatements(bytes, false);
    std::vector<std::size_t> goAfter;
    std::size_t inserts = 0;
    for (const std::string& statement : read.statements) {
        if (statement == "Go")
            goAfter.push_back(inserts);
        else
            ++inserts;
    }
    EXPECT_EQ(goAfter, (std::vector<std::size_t>{3, 6, 9}));

    // Other databases would read the line as the start of a statement.
    for (const std::int32_t dialect : {0, 1, 2, 4}) {
        settings.sqlDialect = dialect;
        EXPECT_EQ(Convert("g.sql", kFormatSql).find("Go"), std::string::npos) << dialect;
    }
}

TEST_F(SqlOutputTest, RowsLaidOutOnSeveralThreadsGiveTheSameScript) {
    // Duplicates are tested in row order, so that run lays the rows out on one thread.
    settings.skipEmptyRows = 1;
    settings.rowId = 1;
    const std::string several = Convert("several.sql", kFormatSql, kMany);
    settings.skipDuplicates = 1;
    const std::string one = Convert("one.sql", kFormatSql, kMany);
    EXPECT_EQ(several, one);
    EXPECT_NE(one.find("\r\ninsert into Many values(5143,'6000','','4500','2036-06-05',"
                       "'TRUE');\r\n"),
              std::string::npos);
}

// Header texts of quotes, brackets and statement ends, over one row.
TEST_F(SqlOutputTest, SheetAndHeaderTextsOnlyEverNameATableOrAColumn) {
    auto convertNames = [this](const std::string& name, int format) {
        settings.sourceTables.Clear();
        settings.sourceTables.Append(CreateSourceTable(0))->path = kNames;
        EXPECT_EQ(OpenSourceWorkbook(0), 1);
        settings.outputPath = (folder / name).string();
        settings.outputFormat = format;
        EXPECT_EQ(RunConversion(nullptr, 1, ""), 1);
        return ReadWhole(settings.outputPath);
    };
    settings.insertWithColumns = 1;
    const std::string names = "(say__hi_,it_s,x____DROP_TABLE_y____,Line_break,dup,DUP1,_a__b_)";
    for (const std::int32_t dialect : {0, 3}) {
        settings.sqlDialect = dialect;
        const std::string script = convertNames("n.sql", kFormatSql);
        ExpectWholeStatements(script, 1, true);
        const std::string table = dialect == 3 ? "[Names__ x]" : "\"Names__ x\"";
        EXPECT_NE(script.find(" CREATE TABLE " + table + " ("), std::string::npos) << script;
        EXPECT_NE(script.find("insert into " + table + " " + names + " values("), std::string::npos)
            << script;
    }

    // A Clipper string has no escapes: what would end it or its line becomes '_'.
    const std::string prg = convertNames("n.prg", kFormatPrg);
    // The table is named after the workbook, not the workbook: running the script keeps it.
    EXPECT_EQ(prg.rfind(" DBCREATE (\"names.dbf\", {;\r\n", 0), 0u) << prg;
    EXPECT_NE(prg.find("\r\n{\"say _hi_\",  "), std::string::npos);
    EXPECT_NE(prg.find("\r\n{\"x'); DROP TABLE y; --\",  "), std::string::npos);
    EXPECT_NE(prg.find("\r\n{\"Line_break\",  "), std::string::npos);
    EXPECT_EQ(std::count(prg.begin(), prg.end(), '"'), 2 + 7 * 4);
}

// The wizard leaves the last column out: the statements end after the last column written.
TEST_F(SqlOutputTest, TheLastWrittenColumnEndsTheStatements) {
    settings.commandLineMode = 0;
    settings.sourceTables.Append(CreateSourceTable(0))->path = kScript;
    ASSERT_EQ(OpenSourceWorkbook(0), 1);
    settings.excludedColumns.back() = 1;
    settings.insertWithColumns = 1;
    settings.outputPath = (folder / "l.sql").string();
    settings.outputFormat = kFormatSql;
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    const std::string script = ReadWhole(settings.outputPath);
    EXPECT_NE(script.find("\r\nNote                             Character(299));\r\ninsert"),
              std::string::npos);
    EXPECT_NE(script.find(",Flag,Note) values('O''Brien',"), std::string::npos);
    EXPECT_NE(script.find(",TRUE,'short');\r\n"), std::string::npos);

    settings.outputPath = (folder / "l.prg").string();
    settings.outputFormat = kFormatPrg;
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    const std::string prg = ReadWhole(settings.outputPath);
    const std::string end =
        "{\"Note\",                             \"C\",  255,  0  },; \r\n\r\n })";
    ASSERT_GE(prg.size(), end.size());
    EXPECT_EQ(prg.substr(prg.size() - end.size()), end);
}

// A scale narrower than the values is the database's to round to: the script keeps every
// digit (a cut would turn -0.25 into -0.2 where the database stores -0.3).
TEST_F(SqlOutputTest, NumbersKeepEveryDigitWhateverTheDeclaredScale) {
    settings.typeList.Append(new ColumnInfo{"Amount", 'N', 6, 1});
    const std::string script = Convert("scale.sql", kFormatSql);
    EXPECT_NE(script.find("Numeric(6,1)"), std::string::npos) << script;
    for (const char* value : {"'3.14'", "'0.01'", "'-0.25'", "'1234.5'"})
        EXPECT_NE(script.find(value), std::string::npos) << value;
}

TEST_F(SqlOutputTest, ATableNeedsAColumn) {
    settings.commandLineMode = 0;  // the wizard's choice of columns counts
    settings.sourceTables.Append(CreateSourceTable(0))->path = kScript;
    ASSERT_EQ(OpenSourceWorkbook(0), 1);
    std::fill(settings.excludedColumns.begin(), settings.excludedColumns.end(), 1);
    for (const int format : {kFormatSql, kFormatPrg}) {
        settings.outputPath = (folder / "none.out").string();
        settings.outputFormat = format;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunConversion(nullptr, 1, ""), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("no columns are selected"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(settings.outputPath));
    }
}

}  // namespace
}  // namespace tabrix
