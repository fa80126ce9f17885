// Delimited and fixed-width text, end to end: a workbook made by another program, converted by
// the real run, compared byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "engine/conversion_run.h"
#include "engine/progress.h"
#include "formats/format_table.h"
#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "platform/case_mapping.h"
#include "platform/codepage.h"
#include "selection/filter_rows.h"
#include "source/cell_text.h"
#include "source/source_table.h"
#include "support/capture.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

const std::string kPeople = std::string(TABRIX_FIXTURES) + "/engine/people.xlsx";
const std::string kQuoting = std::string(TABRIX_FIXTURES) + "/engine/quoting.xlsx";
const std::string kLetters = std::string(TABRIX_FIXTURES) + "/engine/letters.xlsx";
const std::string kReader = std::string(TABRIX_FIXTURES) + "/engine/read_delimited.py";
// The people workbook's last note, repeated here so that the expected texts below can be built
// from it. It must stay above kRow3, because that constant is made from it and constants in one
// source file are initialized in order of definition.
const std::string kLong(300, 'x');

// The texts of quoting.xlsx, in its row order; its second column numbers them from 1.
const char* const kQuotingTexts[] = {"a;b",
                                     "a,b",
                                     "a\tb",
                                     "a|b",
                                     "a b",
                                     "\"quoted\"",
                                     "  \"blank first\"",
                                     "O'Brien",
                                     "say \"hi\"",
                                     "line\nbreak;here",
                                     "x--y",
                                     "a-",
                                     "plain"};
// The header of the second column in quoting.xlsx. It holds a semicolon, a comma, a pipe, a blank,
// a tab and a double hyphen, so the header line needs quotes under whichever of the tested
// delimiters is in use.
const char kQuotingName[] = "a;b,c|d e\tf--g";

// "" when the texts are equal, else the line where they first differ, from both.
std::string FirstDifference(const std::string& a, const std::string& b) {
    // The comparison stops at the end of the shorter text, so a text that is merely the beginning
    // of the other still counts as different: only when both iterators reach their ends are the
    // two equal.
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end())
        return "";
    // Cuts out the whole line around position `at`. The backward search starts one character
    // earlier, so a line feed at `at` belongs to the line it ends. For "ab\ncd" against "ab\nce"
    // the difference is at 4, the line feed is found at 2, and the result is "cd" and "ce". When
    // no line feed follows, the count is huge and substr stops at the end of the text.
    auto line = [](const std::string& text, std::size_t at) {
        const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        return text.substr(from, text.find('\n', at) - from);
    };
    return "one thread: " + line(a, ia - a.begin()) + " | several: " + line(b, ib - b.begin());
}

// A fresh process-wide record with the command line's presets, and the people workbook open.
class TextOutputTest : public ::testing::Test {
  protected:
    // The settings are shared by the whole process, so they are reset before each test, and a case
    // only names what it changes. The comma set here is the delimiter of every case that gives
    // none, the TXT ones included.
    void SetUp() override {
        FreshSettings(DestroySourceTable);
        settings.commandLineMode = 1;
        settings.openAfter = 0;
        settings.delimiter = ",";
        // In the expected texts this pattern appears as 03/15/2024: month first and the year with
        // four digits.
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
        folder = FreshTestFolder("text");
    }
    void TearDown() override {
        StaticTearDown();
        fs::remove_all(folder);
    }

    // Opens the workbook and converts its first sheet into `name`; returns the file's bytes.
    std::string Convert(const std::string& name, int format, const std::string& book = kPeople) {
        // Each call adds one more source table. A test that converts again either calls
        // RunConversion directly on the workbook already open or clears the list first.
        settings.sourceTables.Append(CreateSourceTable(0))->path = book;
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void. A failed open is therefore recorded while the conversion still goes on.
        EXPECT_EQ(OpenSourceWorkbook(0), 1);
        settings.outputPath = (folder / name).string();
        settings.outputFormat = format;
        EXPECT_EQ(RunConversion(nullptr, 1, ""), 1);
        return ReadWhole(settings.outputPath);
    }

    fs::path folder;
};

// One parameter of the byte comparison: `options` changes the presets of SetUp, then the people
// workbook is converted to `output` in `format`, and the file must equal `expected` exactly, line
// ends included.
struct TextCase {
    const char* name;
    std::function<void()> options;
    const char* output;  // file name: its extension chooses TXT, CSV or TSV
    int format;
    std::string expected;
};

class TextCases : public TextOutputTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextCases, WritesTheExpectedBytes) {
    const TextCase& c = GetParam();
    // The options must run after SetUp, which would reset them, and before Convert, which starts
    // the run. Each parameter is a test of its own with a fresh SetUp, so no option reaches the
    // next case.
    c.options();
    const std::string bytes = Convert(c.output, c.format);
    EXPECT_EQ(bytes, c.expected);
}

// The third row after its name, for the cases that leave it unquoted and in the normal date order.
// The name is written out in each case, since its bytes depend on the encoding.
const std::string kRow3 = "0,-3,01/02/2000," + kLong;

// The first case is the baseline: a field is quoted for a comma or a line break, while double
// quotes in its middle, as in He said "hi", need nothing. With a double quote set, CSV wraps texts
// and dates but not numbers and doubles the inner quotes; with an apostrophe set, TXT wraps the
// numbers too. When editing the texts, keep in mind that a hex escape swallows any hex digits that
// follow it.
INSTANTIATE_TEST_SUITE_P(
    Options, TextCases,
    ::testing::Values(TextCase{"DefaultCsv", [] {}, "p.csv", kFormatCsv,
                               "Name,Age,Price,Born,Note\r\n"
                               "\"Smith, John\",42,1.5,03/15/2024,He said \"hi\"\r\n"
                               "padded,7,2.25,12/31/1999,\"line\nbreak\"\r\n"
                               "Caf\xE9 \x80," +
                                   kRow3 + "\r\n"},
                      TextCase{"DoubleQuotesAllButNumbers", [] { settings.quoteChar = '"'; },
                               "p.csv", kFormatCsv,
                               "\"Name\",\"Age\",\"Price\",\"Born\",\"Note\"\r\n"
                               "\"Smith, John\",42,1.5,\"03/15/2024\",\"He said \"\"hi\"\"\"\r\n"
                               "\"  padded  \",7,2.25,\"12/31/1999\",\"line\nbreak\"\r\n"
                               "\"Caf\xE9 \x80\",0,-3,\"01/02/2000\",\"" +
                                   kLong + "\"\r\n"},
                      TextCase{"SingleQuotesKeepInnerBlanks", [] { settings.quoteChar = '\''; },
                               "p.txt", kFormatTxt,
                               "'Name','Age','Price','Born','Note'\r\n"
                               "'Smith, John','42','1.5','03/15/2024','He said \"hi\"'\r\n"
                               "'  padded  ','7','2.25','12/31/1999','line\nbreak'\r\n"
                               "'Caf\xE9 \x80','0','-3','01/02/2000','" +
                                   kLong + "'\r\n"},
                      TextCase{"CommaDecimalsAreQuotedByTheCommaRule",
                               [] {
                                   // With a decimal comma 1.5 becomes 1,5, which now holds the
                                   // delimiter and so gets quotes, while 42 stays bare. The line
                                   // end set below ends the rows only; the break inside the note
                                   // is a lone line feed in every case.
                                   settings.decimalSeparator = ',';
                                   settings.writeHeader = 0;
                                   settings.lineEnd = "\n";
                               },
                               "p.csv", kFormatCsv,
                               "\"Smith, John\",42,\"1,5\",03/15/2024,He said \"hi\"\n"
                               "padded,7,\"2,25\",12/31/1999,\"line\nbreak\"\n"
                               "Caf\xE9 \x80," +
                                   kRow3 + "\n"},
                      TextCase{"TabsRowIdAndLowerCaseHeader",
                               [] {
                                   // The word "tab" and the tab character itself, used in a later
                                   // case, give the same delimiter. Smith, John needs no quotes
                                   // here because the comma no longer separates anything. The
                                   // lower-case setting also reaches the heading of the row
                                   // number, rowid.
                                   settings.delimiter = "tab";
                                   settings.rowId = 1;
                                   settings.headerLowerCase = 1;
                               },
                               "p.tsv", kFormatTsv,
                               "rowid\tname\tage\tprice\tborn\tnote\r\n"
                               "1\tSmith, John\t42\t1.5\t03/15/2024\tHe said \"hi\"\r\n"
                               "2\tpadded\t7\t2.25\t12/31/1999\t\"line\nbreak\"\r\n"
                               "3\tCaf\xE9 \x80\t0\t-3\t01/02/2000\t" +
                                   kLong + "\r\n"},
                      TextCase{"RowIdTakesTheFieldDelimiter",
                               [] {
                                   // The row number is treated as a number of the CSV, so it stays
                                   // bare while its heading ROWID is quoted like the other
                                   // headings, and the semicolon follows it as it follows any
                                   // field.
                                   settings.delimiter = ";";
                                   settings.rowId = 1;
                                   settings.quoteChar = '"';
                               },
                               "p.csv", kFormatCsv,
                               "\"ROWID\";\"Name\";\"Age\";\"Price\";\"Born\";\"Note\"\r\n"
                               "1;\"Smith, John\";42;1.5;\"03/15/2024\";\"He said \"\"hi\"\"\"\r\n"
                               "2;\"  padded  \";7;2.25;\"12/31/1999\";\"line\nbreak\"\r\n"
                               "3;\"Caf\xE9 \x80\";0;-3;\"01/02/2000\";\"" +
                                   kLong + "\"\r\n"},
                      TextCase{"ExplicitDateOrderReordersCsvDates",
                               [] {
                                   // The order is the character '1', not the number. Together with
                                   // the explicit flag it puts the day first, so 03/15/2024
                                   // becomes 15.03.2024 with the separator set below.
                                   settings.dateOrder = '1';
                                   settings.explicitDateOrder = 1;
                                   settings.dateSeparator = '.';
                                   settings.writeHeader = 0;
                               },
                               "p.csv", kFormatCsv,
                               "\"Smith, John\",42,1.5,15.03.2024,He said \"hi\"\r\n"
                               "padded,7,2.25,31.12.1999,\"line\nbreak\"\r\n"
                               "Caf\xE9 \x80,0,-3,02.01.2000," +
                                   kLong + "\r\n"},
                      TextCase{"TsvKeepsTheNormalDateText",
                               [] {
                                   // The same order and flag as in the CSV case before, yet the
                                   // dates of a TSV keep their month first and their slashes.
                                   settings.dateOrder = '1';
                                   settings.explicitDateOrder = 1;
                                   settings.delimiter = "\t";
                                   settings.writeHeader = 0;
                               },
                               "p.tsv", kFormatTsv,
                               "Smith, John\t42\t1.5\t03/15/2024\tHe said \"hi\"\r\n"
                               "padded\t7\t2.25\t12/31/1999\t\"line\nbreak\"\r\n"
                               "Caf\xE9 \x80\t0\t-3\t01/02/2000\t" +
                                   kLong + "\r\n"},
                      TextCase{"Utf8WithMark",
                               [] {
                                   // The mark EF BB BF comes once, before the first row even
                                   // without a header. The accented letter takes two bytes and the
                                   // euro sign three, where the code page cases have the single
                                   // bytes E9 and 80.
                                   settings.utf8 = 1;
                                   settings.writeHeader = 0;
                               },
                               "p.csv", kFormatCsv,
                               "\xEF\xBB\xBF\"Smith, John\",42,1.5,03/15/2024,He said \"hi\"\r\n"
                               "padded,7,2.25,12/31/1999,\"line\nbreak\"\r\n"
                               "Caf\xC3\xA9 \xE2\x82\xAC," +
                                   kRow3 + "\r\n"},
                      TextCase{"NoTrimKeepsTheCellText",
                               [] {
                                   // Without this setting an unquoted field loses its outer
                                   // blanks, as the baseline shows with padded. Blanks alone are
                                   // no reason for quotes, so the kept text stands bare between
                                   // its commas.
                                   settings.noTrim = 1;
                                   settings.writeHeader = 0;
                               },
                               "p.txt", kFormatTxt,
                               "\"Smith, John\",42,1.5,03/15/2024,He said \"hi\"\r\n"
                               "  padded  ,7,2.25,12/31/1999,\"line\nbreak\"\r\n"
                               "Caf\xE9 \x80," +
                                   kRow3 + "\r\n"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST_F(TextOutputTest, FixedWidthMeasuresUnsizedColumnsAndPadsEitherSide) {
    // Both runs of this test use the one open workbook and differ only in the side on which the
    // blanks go.
    settings.fixedWidth = 1;
    settings.writeHeader = 0;
    // Name 11 wide (its longest text), Age 2, Price 5 (-3 at two decimals), Born 10 (its date
    // text), Note 300 (its memo-length text, whole: no memo block number in a text file).
    const std::string noteBlanks(300 - 12, ' ');
    // The blanks go before the text by default: 1.5 in five places becomes two blanks and 1.5. The
    // note He said "hi" has 12 characters, so 288 blanks fill its 300 places.
    std::string bytes = Convert("f.txt", kFormatTxt);
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")),
              "Smith, John42  1.503/15/2024" + noteBlanks + "He said \"hi\"");
    // The search starts at the name itself, so the five blanks that fill its 11 places in front
    // are not part of the comparison.
    EXPECT_EQ(bytes.substr(bytes.rfind("Caf")), "Caf\xE9 \x80 0   -301/02/2000" + kLong + "\r\n");

    // With this setting the blanks come after the text: 1.5 is now followed by its two blanks, and
    // the note by its 288.
    settings.padLeft = 1;
    settings.outputFormat = kFormatTxt;
    settings.outputPath = (folder / "g.txt").string();
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    bytes = ReadWhole(settings.outputPath);
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")),
              "Smith, John421.5  03/15/2024He said \"hi\"" + noteBlanks);
}

TEST_F(TextOutputTest, FixedWidthKeepsAWidthSetExplicitly) {
    settings.fixedWidth = 1;
    settings.writeHeader = 0;
    // The entries name the columns in lower case although the sheet has Name and Note, and they
    // still apply. A width given this way wins over the measured one, even if text is lost.
    settings.typeList.Append(new ColumnInfo{"name", 'C', 5, 0});
    settings.typeList.Append(new ColumnInfo{"note", 'M', 20, 0});
    const std::string bytes = Convert("f.txt", kFormatTxt);
    // Five places leave Smith of the full name, and the age follows at once in its two measured
    // places.
    EXPECT_EQ(bytes.substr(0, 7), "Smith42");
    // The last 22 bytes are the 20 places of the note and the CR LF, so the 300 letters were cut
    // to the width given.
    EXPECT_EQ(bytes.substr(bytes.size() - 22), std::string(20, 'x') + "\r\n");
}

// Quotes take room in a fixed-width field: the measured widths make room for them, so no field
// loses its end, and every line is as long as the others.
TEST_F(TextOutputTest, FixedWidthQuotedFieldsKeepTheirWholeText) {
    // The settings of one round and the beginning that one line of its file must have.
    struct Case {
        const char* name;
        char quote;
        int allQuotes;
        int noTrim;
        int padLeft;
        std::size_t row;  // 0-based line of the file
        std::string start;
    };
    // The widths include the quotes. Smith, John takes 13 places with them, so the quoted padded
    // text of 12 gets one blank in front. In the first case 2.25 with its quotes makes the price
    // six wide, so '1.5' gets one blank too. In the last case the doubled quotes bring the first
    // note to 16 characters, in a field of 300 and two quotes.
    const Case cases[] = {
        {"apostrophe", '\'', 0, 0, 0, 0, "'Smith, John''42' '1.5''03/15/2024'"},
        {"double, numbers bare", '"', 0, 0, 0, 1, " \"  padded  \" 7 2.25\"12/31/1999\""},
        {"notrim keeps both quotes", '"', 0, 1, 0, 1, " \"  padded  \" 7 2.25\"12/31/1999\""},
        {"all quoted, doubled inside", 0, 1, 0, 1, 0,
         "\"Smith, John\"\"42\"\"1.5\" \"03/15/2024\"\"He said \"\"hi\"\"\"" +
             std::string(302 - 16, ' ')},
    };
    int run = 0;
    for (const Case& c : cases) {
        // The rounds share one test and therefore one set of settings, so each round sets all of
        // them again; otherwise a value of the round before would remain.
        settings.fixedWidth = 1;
        settings.writeHeader = 0;
        settings.quoteChar = c.quote;
        settings.allQuotes = c.allQuotes;
        settings.noTrim = c.noTrim;
        settings.padLeft = c.padLeft;
        // Convert adds a table on each call, so the list is emptied to leave the new workbook as
        // the only one.
        settings.sourceTables.Clear();
        const std::string bytes = Convert("q" + std::to_string(run++) + ".txt", kFormatTxt);
        std::istringstream in(bytes);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // The second row's note holds a line feed in the workbook. Three lines mean that it does
        // not come out as one in a fixed-width file, where it would split the record in two.
        ASSERT_EQ(lines.size(), 3u) << c.name;
        EXPECT_EQ(lines[c.row].substr(0, c.start.size()), c.start) << c.name;
        // The lengths include the CR, which getline leaves on each line; as all three have it,
        // they can still be compared.
        EXPECT_EQ(lines[0].size(), lines[1].size()) << c.name;
        EXPECT_EQ(lines[0].size(), lines[2].size()) << c.name;
    }
}

// Delimited text as another program reads it back: every field whole, whatever the delimiter
// and the quote settings, and the header line as many fields as the rows.
struct ReadBackCase {
    // One pair of writer settings and the matching way to read the file. The reader is told its
    // delimiter separately, because the writer's setting may be a word such as tab.
    const char* name;
    const char* delimiter;  // as /SEP leaves it
    const char* readerDelimiter;
    char quote;  // the quote character setting; 0: none
    bool allQuotes;
};

// GoogleTest finds this function by the type of its argument when it prints a parameter. Without
// it a test's description would show the raw bytes of the struct.
void PrintTo(const ReadBackCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadBackCases : public TextOutputTest, public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(ReadBackCases, EveryFieldReadsBackWhole) {
    const ReadBackCase& c = GetParam();
    // Tries whether the interpreter starts and can load its csv module. Where it can't, the test
    // is reported as skipped instead of failed, and nothing is converted.
    if (!Capture("/usr/bin/python3 -c 'import csv' 2>/dev/null"))
        GTEST_SKIP() << "python3 is not installed";
    settings.delimiter = c.delimiter;
    settings.quoteChar = c.quote;
    settings.allQuotes = c.allQuotes;
    Convert("q.csv", kFormatCsv, kQuoting);
    // The quote character wrapped for the shell: an apostrophe goes inside double quotes, a double
    // quote inside apostrophes. With no quote character set the reader still expects double
    // quotes, since those are what the writer puts around a field that needs them.
    const std::string readerQuote = c.quote == '\'' ? "\"'\"" : "'\"'";
    // The path and the delimiter stand in apostrophes because the shell would otherwise take a
    // semicolon or a pipe as its own syntax and cut the command there.
    const std::optional<std::string> read =
        Capture("/usr/bin/python3 " + kReader + " '" + settings.outputPath + "' '" +
                c.readerDelimiter + "' " + readerQuote);
    ASSERT_TRUE(read.has_value());
    // The expected reader output has the character 1F between fields and a line feed after each
    // record. The header is checked as a record like the others, so a heading split at a delimiter
    // would show up here.
    std::string expected = std::string("Text\x1f") + kQuotingName + "\n";
    int number = 0;
    // A line break reads back as it is, inside its quoted field.
    for (const std::string text : kQuotingTexts) {
        expected += text + "\x1f" + std::to_string(++number) + "\n";
    }
    EXPECT_EQ(*read, expected);
}

// The first five cases set no quote character and leave it to the writer to quote what needs it;
// the other four set one. The last argument turns the case names into test names, so they must be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Delimiters, ReadBackCases,
    ::testing::Values(ReadBackCase{"Comma", ",", ",", 0, false},
                      ReadBackCase{"Semicolon", ";", ";", 0, false},
                      ReadBackCase{"Tab", "tab", "tab", 0, false},
                      ReadBackCase{"Space", "space", "space", 0, false},
                      ReadBackCase{"Pipe", "|", "|", 0, false},
                      ReadBackCase{"SemicolonDoubleQuotes", ";", ";", '"', false},
                      ReadBackCase{"TabAllQuotes", "tab", "tab", '"', true},
                      ReadBackCase{"SemicolonSingleQuotes", ";", ";", '\'', false},
                      ReadBackCase{"SpaceSingleQuotes", "space", "space", '\'', false}),
    [](const ::testing::TestParamInfo<ReadBackCase>& info) { return info.param.name; });

TEST_F(TextOutputTest, ADelimiterOfSeveralCharactersIsNeverMadeByAFieldEnd) {
    // "a-" before "--" would make "a---12", which a reader splits after "a".
    settings.delimiter = "--";
    // Quotes appear where the text contains the whole delimiter (x--y and the heading), ends in a
    // part of it (a-), has a line break, or begins with a double quote, also after blanks.
    // Semicolons, commas, tabs and pipes are ordinary text here, and the quotes in say "hi" are
    // harmless in the middle.
    EXPECT_EQ(Convert("d.txt", kFormatTxt, kQuoting),
              "Text--\"a;b,c|d e\tf--g\"\r\n"
              "a;b--1\r\na,b--2\r\na\tb--3\r\na|b--4\r\na b--5\r\n"
              "\"\"\"quoted\"\"\"--6\r\n\"  \"\"blank first\"\"\"--7\r\nO'Brien--8\r\n"
              "say \"hi\"--9\r\n\"line\nbreak;here\"--10\r\n\"x--y\"--11\r\n\"a-\"--12\r\n"
              "plain--13\r\n");
}

TEST_F(TextOutputTest, FixedWidthFieldsAreNeverWrapped) {
    // Fields are found by position: a comma or a leading double quote needs no quotes.
    settings.fixedWidth = 1;
    settings.writeHeader = 0;
    // The searched pieces begin and end with CR LF, so they check the full width of a line: twelve
    // blanks and a,b make 15, seven blanks and "quoted" make 15, and the number follows in its two
    // places.
    const std::string bytes = Convert("f.txt", kFormatTxt, kQuoting);
    // Text is 15 wide ("  \"blank first\"" and "line break;here"), the number 2.
    EXPECT_NE(bytes.find("\r\n            a,b 2\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\r\n       \"quoted\" 6\r\n  \"blank first\" 7\r\n"), std::string::npos)
        << bytes;
}

TEST_F(TextOutputTest, CharactersTheCodePageLacksAreToldOncePerRun) {
    // Alpha in the name, Omega and a Chinese letter in the rows; the e with diaeresis fits.
    testing::internal::CaptureStderr();
    // The count is of characters, not of fields or rows: one lost in the heading and two in the
    // row ?mega ? make the three of the message below.
    EXPECT_EQ(Convert("l.csv", kFormatCsv, kLetters), "Name ?\r\nZo\xEB\r\n?mega ?\r\nplain\r\n");
    const std::string told = ": 3 characters could not be written in CP1252 and became '?'";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tabrix: " + settings.outputPath + told + "; /utf8 keeps them\n");

    // The next run counts afresh, and tells the open log too.
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    // The log receives the same message in its own dress: a blank in front instead of the
    // program's name, and CR LF at the end. Time stamps are turned off so that the line can be
    // compared exactly.
    settings.logFile = log;
    settings.logTimeStamps = 0;
    settings.outputFormat = kFormatCsv;
    testing::internal::CaptureStderr();
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(told), std::string::npos);
    // A stream open for both writing and reading must be repositioned between the two, and the
    // line to read lies at the start.
    std::rewind(log);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
    EXPECT_EQ(std::string(line), " " + settings.outputPath + told + "; /utf8 keeps them\r\n");
    // The setting is cleared before the stream is closed, because two more runs follow in this
    // test and they would otherwise be left with a pointer to a closed file.
    settings.logFile = nullptr;
    std::fclose(log);

    // UTF-8 holds every letter: nothing to tell.
    settings.utf8 = 1;
    settings.outputFormat = kFormatCsv;
    testing::internal::CaptureStderr();
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A table is always 8-bit: the way out is another code page.
    settings.outputFormat = kFormatDbase3;
    // UTF-8 is still switched on from the step before, yet the loss is told again for the table,
    // and the hint names TABRIX_CODEPAGE instead of /utf8.
    settings.outputPath = (folder / "l.dbf").string();
    testing::internal::CaptureStderr();
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be written in CP1252 and became '?'; TABRIX_CODEPAGE can name"),
              std::string::npos)
        << said;
}

TEST_F(TextOutputTest, AnUncreatableOutputFailsVisibly) {
    settings.sourceTables.Append(CreateSourceTable(0))->path = kPeople;
    ASSERT_EQ(OpenSourceWorkbook(0), 1);
    // Neither of the two folders exists, and the run does not create them: it returns 0 and names
    // the file in its message.
    settings.outputPath = (folder / "no" / "such" / "x.csv").string();
    settings.outputFormat = kFormatCsv;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunConversion(nullptr, 1, ""), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("x.csv"), std::string::npos);
    EXPECT_FALSE(fs::exists(settings.outputPath));
}

TEST_F(TextOutputTest, AnEmptySheetCreatesNoFileAndAFormatNotBuiltYetIsRefused) {
    settings.sourceTables.Append(CreateSourceTable(0))->path = kPeople;
    // A sheet without cells counts as a success: the run returns 1 and simply leaves no file
    // behind.
    ASSERT_EQ(OpenSourceWorkbook(2), 1);  // the sheet without cells
    settings.outputPath = (folder / "e.csv").string();
    settings.outputFormat = kFormatCsv;
    EXPECT_EQ(RunConversion(nullptr, 1, ""), 1);
    EXPECT_FALSE(fs::exists(settings.outputPath));

    // A format whose writer is not in the table yet.
    ASSERT_EQ(OpenSourceWorkbook(1), 1);
    // A copy of the table row, so clearing its creator changes nothing until ReplaceFormatRow puts
    // the copy into the table. That call hands back the row it displaced.
    FormatRow unbuilt = *FormatRowOfEngine(kEngineRtf);
    unbuilt.create = nullptr;
    const FormatRow previous = ReplaceFormatRow(unbuilt);
    settings.outputPath = (folder / "x.rtf").string();
    settings.outputFormat = kFormatRtf;
    testing::internal::CaptureStderr();
    // EXPECT and not ASSERT: a failed ASSERT would leave the test before the old row is put back,
    // and the later tests in this process would find the format without a writer.
    EXPECT_EQ(RunConversion(nullptr, 1, ""), 0);
    ReplaceFormatRow(previous);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not supported yet"), std::string::npos);
    EXPECT_FALSE(fs::exists(settings.outputPath));
}

TEST_F(TextOutputTest, AppendWritesAWholeDocumentPerRun) {
    settings.utf8 = 1;
    settings.appendOutput = 1;
    Convert("a.csv", kFormatCsv);
    settings.outputFormat = kFormatCsv;
    // The second run writes to the same path with appending still on, so the file holds the
    // results of both.
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    const std::string bytes = ReadWhole(settings.outputPath);
    const std::string header = "\xEF\xBB\xBFName,Age,Price,Born,Note\r\n";
    EXPECT_EQ(bytes.find(header), 0u);
    // The search starts behind the first header, so it can only succeed on a second one, with its
    // own byte order mark in the middle of the file.
    EXPECT_NE(bytes.find(header, header.size()), std::string::npos);
}

// The many-rows workbook converted on one thread and on eight (into the first page, for HTML).
std::array<std::string, 2> ConvertOnOneAndSeveralThreads(const fs::path& folder,
                                                         int format = kFormatCsv,
                                                         const std::string& extension = ".csv") {
    const std::string many = std::string(TABRIX_FIXTURES) + "/engine/many.xlsx";
    std::array<std::string, 2> bytes;
    for (int i = 0; i < 2; ++i) {
        // The last argument lets the second round replace the value of the first. The variable is
        // removed after the loop, so the thread count does not carry over to later tests.
        setenv("TABRIX_THREADS", i == 0 ? "1" : "8", 1);
        settings.sourceTables.Clear();
        settings.sourceTables.Append(CreateSourceTable(0))->path = many;
        EXPECT_EQ(OpenSourceWorkbook(0), 1);
        // The two rounds write under different names, so the second leaves the first one's files,
        // its further HTML pages included, in place for comparison.
        settings.outputPath =
            (folder / (std::string(i == 0 ? "one" : "eight") + extension)).string();
        settings.outputFormat = format;
        EXPECT_EQ(RunConversion(nullptr, 1, ""), 1);
        bytes[i] = ReadWhole(settings.outputPath);
    }
    unsetenv("TABRIX_THREADS");
    return bytes;
}

TEST_F(TextOutputTest, RowsLaidOutOnSeveralThreadsGiveTheSameBytes) {
    settings.skipEmptyRows = 1;
    settings.rowId = 1;
    const std::array<std::string, 2> bytes = ConvertOnOneAndSeveralThreads(folder);
    // The helper returns only the first differing line of each file, so a failure does not print
    // thousands of rows.
    EXPECT_EQ(FirstDifference(bytes[0], bytes[1]), "");
    // 6000 rows less every seventh (empty) one, numbered without gaps.
    EXPECT_NE(bytes[0].find("\r\n5143,6000,,4500,06/05/2036,TRUE\r\n"), std::string::npos);
    // Of 6000 rows 857 are multiples of seven, which leaves 5143, and the header adds one line
    // feed. The count also shows that no cell of this workbook brings a line break of its own.
    EXPECT_EQ(std::count(bytes[0].begin(), bytes[0].end(), '\n'), 5143 + 1);
}

// Every format whose rows are laid out on several threads, in the code page (which the layout
// threads encode into) and in UTF-8: the bytes of one thread, pages and row numbers included.
TEST_F(TextOutputTest, EveryFormatLaidOutOnSeveralThreadsGivesTheSameBytes) {
    struct Case {
        int format;
        const char* extension;
    };
    const Case cases[] = {{kFormatTsv, ".tsv"}, {kFormatHtml, ".htm"}, {kFormatXml, ".xml"},
                          {kFormatSql, ".sql"}, {kFormatJson, ".json"}, {kFormatTxt, ".txt"}};
    for (const int utf8 : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.extension) + (utf8 ? " utf8" : " code page"));
            settings.utf8 = utf8;
            settings.skipEmptyRows = 1;
            settings.numberRows = 1;
            settings.htmlPaging = 1;
            // The 5143 rows left fill five pages of 1000 and begin a sixth, so page ends fall in
            // the middle of work shared between threads.
            settings.rowsPerPage = 1000;
            std::array<std::string, 2> bytes =
                ConvertOnOneAndSeveralThreads(folder, c.format, c.extension);
            // The pages link to each other by the names of their run.
            const auto sameNames = [](std::string text) {
                // Each search begins at the front again. The loop ends because the replacement
                // does not contain the word that is looked for.
                for (std::size_t at; (at = text.find("eight")) != std::string::npos;)
                    text.replace(at, 5, "one");
                return text;
            };
            EXPECT_EQ(FirstDifference(bytes[0], sameNames(bytes[1])), "");
            if (c.format == kFormatHtml) {
                // The helper returns only the file at the output path, so two of the further pages
                // are read from the folder and compared here, an early one and a late one.
                for (const char* page : {"1.htm", "5.htm"}) {
                    const std::string one = ReadWhole(folder / (std::string("one") + page));
                    EXPECT_NE(one.find(utf8 ? ", \xC3\xA9</TD>" : ", \xE9</TD>"), std::string::npos);
                    EXPECT_EQ(FirstDifference(one, sameNames(ReadWhole(
                                                       folder / (std::string("eight") + page)))),
                              "")
                        << page;
                }
            } else if (c.format != kFormatJson || utf8) {  // JSON escapes without /utf8
                // Equal files could both be wrong in the same way, so a row near the end is also
                // checked for the letter in the encoding asked for.
                EXPECT_NE(bytes[0].find(utf8 ? "name 05998, \xC3\xA9" : "name 05998, \xE9"),
                          std::string::npos);
            }
        }
    }
}

// The duplicate test built on every core keeps what a test in row order keeps: the first row of
// every key (the cell texts, exactly), so the CSV without its repeated lines is the oracle. Empty rows have one key between them unless left
// out.
TEST_F(TextOutputTest, DuplicateRowsFoundOnSeveralThreadsAreThoseOfTheRowOrder) {
    const std::string repeats = std::string(TABRIX_FIXTURES) + "/engine/repeats.xlsx";
    for (const int skipEmpty : {0, 1}) {
        std::string bytes[2];
        // The run without the duplicate test comes first in the array and supplies the lines from
        // which the expected file is built.
        for (const int skipDuplicates : {0, 1}) {
            settings.skipEmptyRows = skipEmpty;
            settings.skipDuplicates = skipDuplicates;
            settings.sourceTables.Clear();
            settings.sourceTables.Append(CreateSourceTable(0))->path = repeats;
            ASSERT_EQ(OpenSourceWorkbook(0), 1);
            settings.outputPath =
                (folder / ("r" + std::to_string(skipDuplicates) + ".csv")).string();
            settings.outputFormat = kFormatCsv;
            // In the code page, different letters it lacks would all become '?', and rows with
            // different cells could give equal lines. In UTF-8 the lines stay as different as the
            // cell texts, which the comparison by lines relies on.
            settings.utf8 = 1;
            ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
            bytes[skipDuplicates] = ReadWhole(settings.outputPath);
        }
        std::istringstream all(bytes[0]);
        std::string line, expected;
        std::set<std::string> seen;
        bool header = true;
        while (std::getline(all, line)) {
            const std::string key = line.substr(0, line.size() - 1);  // without the CR
            // The header is always kept and never entered in the set, so a data row that reads
            // like it would not be taken for a repeat. For the rest, insert tells whether the line
            // is new, which keeps the first of each.
            if (header || seen.insert(key).second)
                expected += line + "\n";
            header = false;
        }
        EXPECT_EQ(FirstDifference(expected, bytes[1]), "") << skipEmpty;
        // The file must shrink by more than a tenth. Otherwise a workbook with few repeats would
        // let this test pass without proving much.
        EXPECT_LT(bytes[1].size(), bytes[0].size() * 9 / 10);
    }
}

TEST_F(TextOutputTest, FixedWidthRowsLaidOutOnSeveralThreadsKeepTheMeasuredWidths) {
    // The threads' writers lay dates out in the width the run measured, not the table's 8.
    settings.skipEmptyRows = 1;
    settings.fixedWidth = 1;
    settings.writeHeader = 0;
    const std::array<std::string, 2> bytes = ConvertOnOneAndSeveralThreads(folder);
    EXPECT_EQ(FirstDifference(bytes[0], bytes[1]), "");
    // Taken from the file of the eight threads: the date has all its ten places between the amount
    // and TRUE. A narrower date would move or cut the fields after it.
    EXPECT_NE(bytes[1].find("   450006/05/2036 TRUE\r\n"), std::string::npos);
}

TEST_F(TextOutputTest, FixedWidthRecordNumbersKeepTheFieldsInTheirColumns) {
    // 6000 rows: the numbers 1 to 5143 take four places, so every line is as long as the next.
    settings.skipEmptyRows = 1;
    settings.fixedWidth = 1;
    settings.rowId = 1;
    settings.writeHeader = 0;
    // Only the file made on eight threads is looked at here; the first of the pair is dropped.
    const std::string bytes = ConvertOnOneAndSeveralThreads(folder)[1];
    std::istringstream lines(bytes);
    std::string line;
    std::set<std::size_t> lengths;
    while (std::getline(lines, line))
        lengths.insert(line.size());
    // The set keeps each length once, so a single entry means that all lines are equally long.
    EXPECT_EQ(lengths.size(), 1u);
    // The first number stands at the right of its four places; the last, 5143, fills them and so
    // follows the line feed directly.
    EXPECT_EQ(bytes.substr(0, 5), "   1 ");
    EXPECT_NE(bytes.find("\n5143"), std::string::npos);
}

TEST_F(TextOutputTest, SortedRowsKeepTheFirstOfTheirDuplicatesAndFiltersSkipWithoutCounting) {
    const std::string order = std::string(TABRIX_FIXTURES) + "/engine/order.xlsx";
    settings.writeHeader = 0;
    settings.rowId = 1;
    settings.sortEnabled = 1;
    // Columns count from 0. As text, descending order would put 5 before 3000000000 and 10 last;
    // as numbers the order is 3000000000, 10, 5, 3, 2. The largest value does not fit a signed
    // 32-bit integer, so it also shows that the comparison is not done in one.
    settings.sortColumn = 1;  // Amount: numbers, so a numeric sort, here descending
    settings.sortAscending = 0;
    settings.skipDuplicates = 1;
    settings.sourceTables.Append(CreateSourceTable(0))->path = order;
    ASSERT_EQ(OpenSourceWorkbook(0), 1);
    settings.outputPath = (folder / "sorted.csv").string();
    settings.outputFormat = kFormatCsv;
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    const std::string sorted = ReadWhole(settings.outputPath);
    // The second kiwi repeats the first; Apple and APPLE differ in case, so both stay, in the
    // order the sort leaves their equal amounts in.
    const bool appleFirst = sorted.find("4,Apple,3,y\r\n") != std::string::npos;
    // The row numbers are those of the written rows: the dropped kiwi takes none. Both orders of
    // the two apples are accepted, since nothing but the amount decides the sort.
    EXPECT_EQ(sorted, std::string("1,plum,3000000000,x\r\n2,pear,10,x\r\n3,fig,5,x\r\n") +
                          (appleFirst ? "4,Apple,3,y\r\n5,APPLE,3,Y\r\n"
                                      : "4,APPLE,3,Y\r\n5,Apple,3,y\r\n") +
                          "6,kiwi,2,z\r\n");

    // The second run uses the same open workbook in sheet order. A row must pass both filters:
    // some text with an x in it, and an amount of at least 3. Apple has the amount but no x and is
    // left out.
    settings.sortEnabled = 0;
    settings.skipDuplicates = 0;
    settings.wholeRowFilter = "*x*";
    settings.filterList.Append(new FilterPair{"amount", ">=3"});
    // Turns the pairs in the list into the conditions of the run, so it has to come after the pair
    // is added and before the conversion.
    BuildConditionsFromPairs();
    settings.outputFormat = kFormatCsv;
    settings.outputPath = (folder / "filtered.csv").string();
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    // The rows passed over use no numbers, so those written are 1 to 3 without a gap.
    EXPECT_EQ(ReadWhole(settings.outputPath),
              "1,pear,10,x\r\n2,fig,5,x\r\n3,plum,3000000000,x\r\n");
}

// Keeps each percentage the base class asks to have drawn. Update in the base decides when that
// happens, and this is what the test counts.
class RecordingBar : public ProgressBar {
  public:
    std::vector<int> drawn;

  protected:
    void Draw(int percent) override { drawn.push_back(percent); }
};

TEST(ProgressTest, BarDrawsOncePerPercentAndConsoleOverwritesItself) {
    RecordingBar bar;
    // Three rows make one percent. Row 1 gives 0, row 3 gives 1 and row 300 gives 100, and the two
    // rows between each step draw nothing.
    for (int row = 1; row <= 300; ++row)
        bar.Update(row, 300);
    EXPECT_EQ(bar.drawn.size(), 101u);  // 0 % at the first row, then 1 .. 100
    EXPECT_EQ(bar.drawn.back(), 100);

    char text[256] = {};
    std::FILE* console = fmemopen(text, sizeof text, "w");
    ConsoleProgress progress(console);
    progress.Update(1, 3);
    progress.Update(2, 3);
    progress.Update(3, 3);
    // The stream buffers its output, so the text array is only complete once the stream is closed.
    std::fclose(console);
    // The percentages are cut, not rounded: two of three rows give 66. Each text after the first
    // is preceded by a carriage return alone, which takes the console back to the start of the
    // same line.
    EXPECT_STREQ(text, "Converted 33%\rConverted 66%\rConverted 100%");

    const ProgressBarGeometry two = ComputeProgressBarGeometry(2, 101, 20);
    EXPECT_FALSE(two.drawRaisedBlock);
    EXPECT_TRUE(two.drawWhiteRest);
    EXPECT_EQ(two.shownPercent, 2);
    // A percentage above 100 is limited: 120 is shown as 100 and fills the same 100 as a finished
    // bar.
    const ProgressBarGeometry full = ComputeProgressBarGeometry(120, 101, 20);
    EXPECT_EQ(full.filledWidth, 100);
    EXPECT_EQ(full.shownPercent, 100);
}

}  // namespace
}  // namespace tabrix
