// BuildCommandLine and the pages' additions by table (edge cases of Linux paths, and
// the changes that make the line go through our parser), the shell form of the line as a
// POSIX shell reads it back, and the script file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_arguments.h"
#include "foundation/output_format.h"
#include "platform/messages.h"
#include "support/capture.h"
#include "support/file_text.h"
#include "support/test_folder.h"
#include "wizard/command_line.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using Gap = CommandLineGap;
using Words = std::vector<std::string>;

// The builders below put this path into the choices and the tests expect it back as the first
// argument. It holds no character that ShellWord quotes.
constexpr const char* kProgram = "/opt/tabrix/tbrx";

// One workbook /data/book.xlsx with a header row and the columns Name, Amount, Note.
CommandLineChoices OneBook(int format, const std::string& output) {
    CommandLineChoices c;
    c.program = kProgram;
    c.outputFormat = format;
    c.source = "/data/book.xlsx";
    c.output = output;
    // Counts the rows above the data, so 1 means the header is the first row. The header cases
    // below set it to 0 for a sheet without a header and to 3 for a header further down.
    c.firstDataRow = 1;
    // Read together with writeHeader: when the header test finds the row by itself, a line without
    // a header row needs only /nocreatetable; when it does not, /SRCHDR stays and a gap is noted.
    c.headerFound = true;
    for (const char* name : {"Name", "Amount", "Note"}) {
        CommandLineColumn column;
        column.sourceName = name;
        column.name = name;
        c.columns.push_back(column);
        // The index is taken before the element is added, so the three columns get positions 0, 1
        // and 2, all written. The order of this list, not that of columns, is the order of the
        // output.
        c.positions.push_back({static_cast<int>(c.positions.size()), true});
    }
    return c;
}

// Leaves columns, positions and the header fields at their defaults, because a folder has no
// single sheet to take them from.
CommandLineChoices Folder(int format, const std::string& source, const std::string& output) {
    CommandLineChoices c;
    c.program = kProgram;
    c.outputFormat = format;
    c.folderMode = true;
    c.source = source;
    c.output = output;
    return c;
}

// BuildCommandLine has to come first: it starts the line that the page then appends to, and the
// tests compare the words in order. The default page stands for a page on which nothing was
// chosen.
CommandLine Sheet(const CommandLineChoices& c, const SheetPageLine& page = {}) {
    CommandLine line = BuildCommandLine(c);
    AddSheetPageOptions(line, c, page);
    return line;
}

// Even the default page adds a word for delimited text: CSV cases that set no delimiter expect
// "/SEP,".
CommandLine Text(const CommandLineChoices& c, const TextPageLine& page = {}) {
    CommandLine line = BuildCommandLine(c);
    AddTextPageOptions(line, c, page);
    return line;
}

// The default page adds nothing, as MeasuredAgainTypesOfHtml shows. Options appear once a value
// differs from its default.
CommandLine Html(const CommandLineChoices& c, const HtmlPageLine& page = {}) {
    CommandLine line = BuildCommandLine(c);
    AddHtmlPageOptions(line, c, page);
    return line;
}

// One row of the table. The line is built by a function and not stored, so both parameterized
// tests build their own from fresh choices, and a failure while building falls inside a test.
struct LineCase {
    const char* name;
    std::function<CommandLine()> build;
    Words arguments;  // after the program
    std::vector<Gap> gaps;
};

// Both parameterized tests run over each row, so a new row must satisfy both: source and output
// come first, then options that the parser knows, none of them twice. Names become test names and
// therefore must be unique and made of letters and digits.
const LineCase kLineCases[] = {
    // Source folder with a blank, DBF (dBase III): the folder with "/*", the output
    // folder, /todbf; and what makes our batch walk the folder as the wizard does.
    {"FolderWithBlank",
     [] { return Sheet(Folder(kFormatDbase3, "/home/ann/My Data", "/home/ann/Out")); },
     {"/home/ann/My Data/*", "/home/ann/Out", "/todbf", "/recurse", "/sheetnum:1", "/nosheetname"},
     {}},
    {"FolderEndingInSlash",
     [] { return Sheet(Folder(kFormatJson, "/in/", "/srv/out")); },
     {"/in/*", "/srv/out", "/tojson", "/recurse", "/sheetnum:1", "/nosheetname"},
     {}},
    {"FolderAsAPattern",
     [] { return Sheet(Folder(kFormatJson, "/in/*.xlsx", "/srv/out")); },
     {"/in/*.xlsx", "/srv/out", "/tojson", "/recurse", "/sheetnum:1", "/nosheetname"},
     {}},
    // Every workbook of the folder into one file: its extension names the format (with /to it
    // would be taken for a folder); the variant of a .dbf is an option.
    {"FolderIntoOneFile",
     [] {
         // The variant word moves to the end here: a folder output has /todbf right after the
         // paths, while one .dbf file has no /to word and gets /VFP from the page step.
         CommandLineChoices c = Folder(kFormatFoxPro, "/in", "/out/all.dbf");
         c.appendOutput = true;
         return Sheet(c);
     },
     {"/in/*", "/out/all.dbf", "/recurse", "/sheetnum:1", "/nosheetname", "/VFP"},
     {}},
    {"FolderIntoOneFileOfAnotherType",
     [] {
         // CSV into a .txt file: with no /to word the extension alone would name the format, and
         // it names another one, hence the gap.
         CommandLineChoices c = Folder(kFormatCsv, "/in", "/out/all.txt");
         c.appendOutput = true;
         return Text(c);
     },
     {"/in/*", "/out/all.txt", "/recurse", "/sheetnum:1", "/nosheetname", "/HDR", "/SEP,"},
     {Gap::kOutputExtension}},
    {"FolderTextWithoutHeaderLine",
     [] {
         CommandLineChoices c = Folder(kFormatTxt, "/in", "/srv/out");
         // Swaps the /HDR of the case above for /nocreatetable.
         c.writeHeader = false;
         TextPageLine page;
         // Tab, space and the bar are written as words (/SEPTAB, /SEPSPACE, /SEPPIPE), other
         // single characters as themselves, as in "/SEP;".
         page.delimiter = "tab";
         return Text(c, page);
     },
     {"/in/*", "/srv/out", "/totxt", "/recurse", "/sheetnum:1", "/nosheetname", "/nocreatetable",
      "/SEPTAB"},
     {}},
    // Sorting on Amount descending and skipping duplicates.
    {"SortDescendingAndDuplicates",
     [] {
         CommandLineChoices c = OneBook(kFormatDbase3, "/data/out.dbf");
         c.sortEnabled = true;
         // A zero-based index into columns, so 1 is Amount; the line carries the column's name and
         // not its number.
         c.sortColumn = 1;
         c.sortDescending = true;
         c.skipDuplicates = true;
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.dbf", "/SRCHDR", "/SORTBY:Amount", "/DESC", "/SKIPDUPS"},
     {}},
    {"SortAscendingEmptyRowsKeepDateOpen",
     [] {
         CommandLineChoices c = OneBook(kFormatDbase7, "/data/out.dbf");
         c.sortEnabled = true;
         // Index 2 is Note. Ascending order has no word of its own; only descending adds /DESC.
         c.sortColumn = 2;
         c.skipEmptyRows = true;
         c.keepDate = true;
         c.openAfter = true;
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.dbf", "/SRCHDR", "/SORTBY:Note", "/skipempty", "/dbase7",
      "/keepdate", "/open"},
     {}},
    {"DbaseFour",
     [] { return Sheet(OneBook(kFormatDbase4, "/data/out.dbf")); },
     {"/data/book.xlsx", "/data/out.dbf", "/SRCHDR", "/DBASE4"},
     {}},
    // CSV with ";" and "All fields in quotes".
    {"CsvSemicolonAllQuotes",
     [] {
         TextPageLine page;
         page.delimiter = ";";
         // For CSV, /ALLQUOTES already stands for the double quote, so no /DOUBLEQUOTA follows.
         // SqlAllQuotesDouble below expects both words for SQL.
         page.allQuotes = true;
         page.quote = '"';
         return Text(OneBook(kFormatCsv, "/data/out.csv"), page);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR", "/SEP;", "/ALLQUOTES"},
     {}},
    {"TextSwitches",
     [] {
         CommandLineChoices c = OneBook(kFormatTxt, "/data/out.txt");
         c.utf8 = true;
         TextPageLine page;
         // Fixed width does not suppress the delimiter: the line carries /FIXEDWIDTH and /SEPPIPE
         // side by side.
         page.fixedWidth = true;
         page.delimiter = "|";
         page.quote = '\'';
         page.lineFeed = true;
         page.decimal = ',';
         return Text(c, page);
     },
     {"/data/book.xlsx", "/data/out.txt", "/SRCHDR", "/FIXEDWIDTH", "/SEPPIPE", "/SINGLEQUOTA",
      "/LF", "/comma", "/utf8"},
     {}},
    {"SpaceDelimiterDoubleQuotes",
     [] {
         TextPageLine page;
         page.delimiter = "space";
         page.quote = '"';
         return Text(OneBook(kFormatCsv, "/data/out.csv"), page);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR", "/SEPSPACE", "/DOUBLEQUOTA"},
     {}},
    {"DelimiterOfTwoCharacters",
     [] {
         TextPageLine page;
         // The line has no form for a delimiter of two characters, so the /SEP word is left out
         // altogether and the gap tells the user.
         page.delimiter = "::";
         return Text(OneBook(kFormatCsv, "/data/out.csv"), page);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR"},
     {Gap::kDelimiter}},
    // PostgreSQL; the GO count is written too.
    {"SqlPostgres",
     [] {
         TextPageLine page;
         // The dialect is an index: 4 gives /POSTGRESQL, 2 gives /MYSQL further down, and the
         // default adds no word.
         page.dialect = 4;
         // In SQL the single quote goes without a word, whereas TextSwitches expects /SINGLEQUOTA
         // for the same character in a text file. SQL with no quote at all is the case that leaves
         // a gap.
         page.quote = '\'';
         page.go = true;
         page.goEvery = 7;
         page.fullInsert = true;
         return Text(OneBook(kFormatSql, "/data/out.sql"), page);
     },
     {"/data/book.xlsx", "/data/out.sql", "/SRCHDR", "/POSTGRESQL", "/go:7", "/insertwithcolumns"},
     {}},
    {"SqlAnsiWithoutQuote",
     [] {
         CommandLineChoices c = OneBook(kFormatSql, "/data/out.sql");
         // The header row is still found by the test, so /nocreatetable replaces /SRCHDR instead
         // of joining it.
         c.writeHeader = false;
         return Text(c);
     },
     {"/data/book.xlsx", "/data/out.sql", "/nocreatetable"},
     {Gap::kQuote}},
    {"SqlAllQuotesDouble",
     [] {
         TextPageLine page;
         page.dialect = 2;
         page.allQuotes = true;
         page.quote = '"';
         return Text(OneBook(kFormatSql, "/data/out.sql"), page);
     },
     {"/data/book.xlsx", "/data/out.sql", "/SRCHDR", "/MYSQL", "/ALLQUOTES", "/DOUBLEQUOTA"},
     {}},
    // The header: none in the sheet (with or without a header line), one found by the header
    // test without a header line, one the test would not find, one below the first row.
    {"NoHeaderRowWithHeaderLine",
     [] {
         CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
         // Zero rows above the data: there is no header to read, yet writeHeader is left on, which
         // together give /autohdr.
         c.firstDataRow = 0;
         // Both names change together, to Field1, Field2 and Field3. Changing only the written
         // name would count as a rename and bring in a /columns option.
         for (std::size_t i = 0; i < c.columns.size(); ++i)
             c.columns[i].sourceName = c.columns[i].name = "Field" + std::to_string(i + 1);
         return Text(c);
     },
     {"/data/book.xlsx", "/data/out.csv", "/autohdr", "/SEP,"},
     {}},
    {"NoHeaderRowNoHeaderLine",
     [] {
         CommandLineChoices c = OneBook(kFormatDbase3, "/data/out.dbf");
         c.firstDataRow = 0;
         // No header to read and none to write gives /nohdr, where the case above had /autohdr.
         c.writeHeader = false;
         // With no columns at all the builder must still produce a whole line.
         c.columns.clear();
         c.positions.clear();
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.dbf", "/nohdr"},
     {}},
    {"FoundHeaderWithoutHeaderLine",
     [] {
         CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
         c.writeHeader = false;
         return Text(c);
     },
     {"/data/book.xlsx", "/data/out.csv", "/nocreatetable", "/SEP,"},
     {}},
    {"ForcedHeaderWithoutHeaderLine",
     [] {
         CommandLineChoices c = OneBook(kFormatTsv, "/data/out.tsv");
         c.writeHeader = false;
         // The header test would miss this row, so /SRCHDR must stay for it to be read as a
         // header. The wish to write no header line then has no place on the line and becomes a
         // gap.
         c.headerFound = false;
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.tsv", "/SRCHDR"},
     {Gap::kHeaderLine}},
    {"HeaderInThirdRow",
     [] {
         CommandLineChoices c = OneBook(kFormatJson, "/data/out.json");
         // /SRCHDR says that there is a header but not in which row, so a header in the third row
         // is noted as a gap.
         c.firstDataRow = 3;
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.json", "/SRCHDR"},
     {Gap::kHeaderRow}},
    // Columns: moved, left out and renamed ("name found:name written"); a comma needs quotes.
    {"ColumnsMovedRenamedLeftOut",
     [] {
         CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
         // Only the written name changes; sourceName stays Name, which gives the pair
         // "Name:Client's $(id) & <x>". The shell characters stay bare because arguments are
         // quoted later, by ShellWord.
         c.columns[0].name = "Client's $(id) & <x>";
         c.columns[2].sourceName = c.columns[2].name = "a,b";
         // Positions 1, 0, 2 put Amount first, then Name, then "a,b". The last one gets double
         // quotes because a bare comma would split it into two entries.
         c.positions = {{1, true}, {0, true}, {2, true}};
         c.columnsEdited = true;
         return Text(c);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR",
      "/columns:Amount,Name:Client's $(id) & <x>,\"a,b\"", "/SEP,"},
     {}},
    {"ColumnLeftOutWithoutEditFlag",
     [] {
         CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
         // columnsEdited stays false: one unwritten position is enough to bring in the list, which
         // then names just Name and Note.
         c.positions[1].written = false;
         return Text(c);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR", "/columns:Name,Note", "/SEP,"},
     {}},
    {"RenameAlone",
     [] {
         CommandLineChoices c = OneBook(kFormatXml, "/data/out.xml");
         // One rename makes the list name all three columns, since a column missing from the list
         // is one left out of the output.
         c.columns[2].name = "Remark";
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.xml", "/SRCHDR", "/columns:Name,Amount,Note:Remark"},
     {}},
    {"ColumnNamesTheListCannotCarry",
     [] {
         CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
         // A colon parts the found name from the written one, so "a:b" cannot stand in the list.
         // The repeated name below is a second obstacle; together they drop the whole /columns
         // option and leave a single gap.
         c.columns[0].sourceName = c.columns[0].name = "a:b";
         c.columns[2].sourceName = c.columns[2].name = "amount";  // Amount again
         c.columnsEdited = true;
         return Text(c);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR", "/SEP,"},
     {Gap::kColumnNames}},
    {"TypesAndFilters",
     [] {
         CommandLineChoices c = OneBook(kFormatDbase3, "/data/out.dbf");
         // Only typed columns go into /TYPES: Amount becomes N10.2 from type, width and decimals,
         // Note becomes C20 without decimals, and Name is absent.
         c.columns[1].typed = true;
         c.columns[1].type = 'N';
         c.columns[1].width = 10;
         c.columns[1].decimals = 2;
         c.columns[2].typed = true;
         c.columns[2].type = 'C';
         c.columns[2].width = 20;
         c.columns[0].condition = "a*";
         // The comma in the condition would split the filter list, so the entry is quoted as a
         // whole, column name included; "Name:a*" needs no quotes.
         c.columns[1].condition = ">=1,5";
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.dbf", "/SRCHDR", "/TYPES:Amount:N10.2,Note:C20",
      "/FILTER2:Name:a*,\"Amount:>=1,5\""},
     {}},
    // "Convert only this sheet" of a workbook of two sheets; the sheet's name holds
    // what a shell would run.
    {"OnlyThisSheet",
     [] {
         CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
         c.sheetCount = 2;
         // Zero-based here and one-based on the line, so index 1 becomes /sheetnum:2.
         c.sheetIndex = 1;
         c.sheetName = "a'b;$(x)&|<>";
         c.onlyThisSheet = true;
         return Text(c);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR", "/sheetnames:a'b;$(x)&|<>", "/sheetnum:2",
      "/nosheetname", "/SEP,"},
     {}},
    {"SeveralSheetsFromTheTextPage",
     [] {
         CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
         // Three sheets and no onlyThisSheet: a text file per sheet is noted as a gap, while the
         // single .xlsx book of the next case takes all three without one.
         c.sheetCount = 3;
         return Text(c);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR", "/SEP,"},
     {Gap::kSheetOutputs}},
    {"SeveralSheetsIntoOneBook",
     [] {
         CommandLineChoices c = OneBook(kFormatXlsx, "/data/out.xlsx");
         c.sheetCount = 3;
         SheetPageLine page;
         // Affects only what is written to the book: /SRCHDR stays, so the source's header is
         // still read as a header.
         page.bookHeaderRow = false;
         return Sheet(c, page);
     },
     {"/data/book.xlsx", "/data/out.xlsx", "/SRCHDR", "/nowritehdr"},
     {}},
    {"SeveralSheetsIntoBooksOfTheirOwn",
     [] {
         CommandLineChoices c = OneBook(kFormatXls, "/data/out.xls");
         c.sheetCount = 3;
         SheetPageLine page;
         page.xlsAsXml = true;
         // Splitting the sheets into separate books brings back the gap that one common book
         // avoids.
         page.sheetToBook = true;
         return Sheet(c, page);
     },
     {"/data/book.xlsx", "/data/out.xls", "/SRCHDR", "/ASXML", "/SHEETS2BOOKS"},
     {Gap::kSheetOutputs}},
    {"XmlTags",
     [] {
         SheetPageLine page;
         page.rootTag = "Orders";
         // The blank stays as it is: an argument is one word whatever it holds, and quoting
         // belongs to the shell form.
         page.recordTag = "Order line";
         return Sheet(OneBook(kFormatXml, "/data/out.xml"), page);
     },
     {"/data/book.xlsx", "/data/out.xml", "/SRCHDR", "/roottag:Orders", "/recordtag:Order line"},
     {}},
    // HTML: pages, form, numbers, title; the colours as RRGGBB and together; the border.
    {"HtmlEverything",
     [] {
         HtmlPageLine page;
         page.paging = true;
         page.rowsPerPage = 20;
         page.form = true;
         page.numbers = true;
         page.title = "It's \"mine\" & $HOME";
         // Red is the lowest byte: 0x563412 holds red 12, green 34 and blue 56 and is written
         // 123456. The background was not touched, yet its default ffffff is written too, since
         // the two colours go together.
         page.textColor = 0x563412;
         page.border = 3;
         return Html(OneBook(kFormatHtml, "/data/out.htm"), page);
     },
     {"/data/book.xlsx", "/data/out.htm", "/SRCHDR", "/MAXPERPAGE=20", "/ASFORM", "/NUMBER",
      "/TITLE=It's \"mine\" & $HOME", "/COLOR=123456", "/BACKGROUND=ffffff", "/BORDER=3"},
     {}},
    {"HtmlBackgroundAlone",
     [] {
         HtmlPageLine page;
         // The reverse of the case above: E0F0FF is written fff0e0, and the untouched text colour
         // comes along as 000000.
         page.background = 0xE0F0FF;
         return Html(OneBook(kFormatHtml, "/data/out.html"), page);
     },
     {"/data/book.xlsx", "/data/out.html", "/SRCHDR", "/COLOR=000000", "/BACKGROUND=fff0e0"},
     {}},
    // Paths that our parser would take for options, or drop; a source without ".xls"; an
    // output whose extension names another format.
    {"PathsLikeOptions",
     [] { return Sheet(Folder(kFormatCsv, "/open", "/data")); },
     {"/open/*", "/./data", "/tocsv", "/recurse", "/sheetnum:1", "/nosheetname", "/HDR"},
     {}},
    {"OutputNamedLikeAnOption",
     [] {
         // A bare /HDR would be read as an option. "/./HDR" names the same file but matches no
         // option.
         CommandLineChoices c = OneBook(kFormatRtf, "/HDR");
         c.source = "/data/book.bin";
         return Sheet(c);
     },
     {"/data/book.bin", "/./HDR", "/SRCHDR"},
     {Gap::kSourceName, Gap::kOutputExtension}},
    // A sheet the wizard measured again (a tab, a header change): where it counts, a note.
    {"MeasuredAgainWidthsOfADbf",
     [] {
         CommandLineChoices c = OneBook(kFormatDbase3, "/data/out.dbf");
         // Differing number widths count here because a DBF field has a fixed width; the same
         // flags leave no gap for the delimited text of the next case.
         c.probeNumbersDiffer = c.probedAgain = true;
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.dbf", "/SRCHDR"},
     {Gap::kMeasurement}},
    {"MeasuredAgainWidthsOfDelimitedText",
     [] {
         CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
         c.probeNumbersDiffer = c.probedAgain = true;
         return Text(c);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR", "/SEP,"},
     {}},
    {"MeasuredAgainWidthsOfFixedWidthText",
     [] {
         CommandLineChoices c = OneBook(kFormatTxt, "/data/out.txt");
         c.probeNumbersDiffer = c.probedAgain = true;
         TextPageLine page;
         // Fixed width makes the measured widths part of the output again, so the flags that were
         // harmless for CSV now give a gap.
         page.fixedWidth = true;
         return Text(c, page);
     },
     {"/data/book.xlsx", "/data/out.txt", "/SRCHDR", "/FIXEDWIDTH", "/SEP,"},
     {Gap::kMeasurement}},
    {"MeasuredAgainTypesOfQuotedText",
     [] {
         CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
         c.probeTypesDiffer = c.probedAgain = true;
         TextPageLine page;
         // With a quote character set, differing types are noted for text; HTML in the next case
         // takes the same flags without a note.
         page.quote = '"';
         return Text(c, page);
     },
     {"/data/book.xlsx", "/data/out.csv", "/SRCHDR", "/SEP,", "/DOUBLEQUOTA"},
     {Gap::kMeasurement}},
    {"MeasuredAgainTypesOfHtml",
     [] {
         CommandLineChoices c = OneBook(kFormatHtml, "/data/out.htm");
         c.probeTypesDiffer = c.probedAgain = true;
         return Html(c);
     },
     {"/data/book.xlsx", "/data/out.htm", "/SRCHDR"},
     {}},
    {"MeasuredAgainClipper",
     [] {
         CommandLineChoices c = OneBook(kFormatPrg, "/data/out.prg");
         // For this format probing again is enough for the gap, with neither of the two differ
         // flags set.
         c.probedAgain = true;
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.prg", "/SRCHDR"},
     {Gap::kMeasurement}},
    {"SortColumnNamedTwice",
     [] {
         CommandLineChoices c = OneBook(kFormatDbase3, "/data/out.dbf");
         // NAME and the first column's Name are the same when case is ignored, so a sort by name
         // is ambiguous. The /SORTBY word is still written and the gap goes with it.
         c.columns[2].sourceName = c.columns[2].name = "NAME";
         c.sortEnabled = true;
         c.sortColumn = 2;
         return Sheet(c);
     },
     {"/data/book.xlsx", "/data/out.dbf", "/SRCHDR", "/SORTBY:NAME"},
     {Gap::kSortColumn}},
};

// GoogleTest finds this overload by argument lookup and shows the case name in its output; without
// it, the struct would appear as raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class BuildCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(BuildCommandLineTest, ArgumentsAndGaps) {
    const LineCase& c = GetParam();
    const CommandLine line = c.build();
    // Must stop the test, because front() and begin() + 1 below are undefined for an empty vector.
    ASSERT_FALSE(line.arguments.empty());
    EXPECT_EQ(line.arguments.front(), kProgram);
    EXPECT_EQ(Words(line.arguments.begin() + 1, line.arguments.end()), c.arguments);
    EXPECT_EQ(line.gaps, c.gaps);
}

// Every argument after the program reaches our parser as what it was made for: the first two
// are the source and the output, each other one an option of the vocabulary, none reported.
TEST_P(BuildCommandLineTest, OurParserTakesEveryArgument) {
    const CommandLine line = GetParam().build();
    std::vector<std::string> messages;
    // The handler holds a reference to the local messages, so the previous one has to be back
    // before this function ends. No assertion that could return early stands between the two
    // calls.
    const MessageHandler previous =
        SetMessageHandler([&messages](const std::string& text) { messages.push_back(text); });
    const Words arguments(line.arguments.begin() + 1, line.arguments.end());
    const CommandArguments gathered = GatherArguments(arguments);
    SetMessageHandler(previous);
    EXPECT_EQ(messages, std::vector<std::string>());
    // Guards begin() + 2 in the next check.
    ASSERT_GE(arguments.size(), 2u);
    EXPECT_EQ(gathered.positionals, Words(arguments.begin(), arguments.begin() + 2));
    std::size_t options = 0;
    // Counts the options that were given; an option not on the line has an empty slot.
    for (const auto& value : gathered.options)
        options += value.has_value() ? 1 : 0;
    // For FolderWithBlank, six arguments less the two paths must fill four slots. A repeated
    // option would fill one slot twice and an unknown word none, so either makes the count fall
    // short.
    EXPECT_EQ(options, arguments.size() - 2);  // no option twice, none swallowed
}

INSTANTIATE_TEST_SUITE_P(Lines, BuildCommandLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The line of many renamed columns is longer than the 2,048 bytes of the original buffer:
// nothing is cut.
TEST(BuildCommandLine, ALongLineIsWhole) {
    CommandLineChoices c = OneBook(kFormatCsv, "/data/out.csv");
    // The three columns of OneBook have to go, or positions built from i would point at the wrong
    // entries.
    c.columns.clear();
    c.positions.clear();
    for (int i = 0; i < 300; ++i) {
        CommandLineColumn column;
        column.sourceName = "Column number " + std::to_string(i);
        column.name = "Renamed column " + std::to_string(i);
        c.columns.push_back(column);
        c.positions.push_back({i, true});
    }
    const CommandLine line = Text(c);
    const std::string shown = ShownCommandLine(line.arguments);
    // The bound is 8,192 characters. The 300 entries run from 32 to 36 characters, and with their
    // commas they come to nearly 10,900.
    EXPECT_GT(shown.size(), 2048u * 4);
    // The quote right after the last entry shows that the list reached its end and that its shell
    // word was closed.
    EXPECT_NE(shown.find("Column number 299:Renamed column 299'"), std::string::npos);
}

TEST(ShellWord, QuotesOnlyWhereNeeded) {
    EXPECT_EQ(ShellWord("/opt/tabrix/tbrx"), "/opt/tabrix/tbrx");
    EXPECT_EQ(ShellWord("/SEP,"), "/SEP,");
    EXPECT_EQ(ShellWord("/columns:a:b,c"), "/columns:a:b,c");
    // The literal is split after \xbc because the c of "cher" is a hex digit and would be taken
    // into the escape. The UTF-8 bytes themselves need no quoting.
    EXPECT_EQ(ShellWord("/home/ann/B\xc3\xbc"
                        "cher/x.xlsx"),
              "/home/ann/B\xc3\xbc"
              "cher/x.xlsx");
    // Unquoted, the semicolon would end the command.
    EXPECT_EQ(ShellWord("/SEP;"), "'/SEP;'");
    EXPECT_EQ(ShellWord("/home/ann/My Data/*"), "'/home/ann/My Data/*'");
    // Nothing can be escaped inside single quotes, so the word closes them, adds an escaped quote
    // and opens them again.
    EXPECT_EQ(ShellWord("a'b"), "'a'\\''b'");
    // Without the quotes an empty argument would vanish and those after it would move up by one.
    EXPECT_EQ(ShellWord(""), "''");
    EXPECT_EQ(ShellWord("~x"), "'~x'");
    EXPECT_EQ(ShellWord("#x"), "'#x'");
    EXPECT_EQ(ShellWord("x=y"), "'x=y'");  // an assignment as the first word
    // The slash keeps this from being an assignment, since no variable name can hold one, so the
    // equals sign can stay bare.
    EXPECT_EQ(ShellWord("/TITLE=x"), "/TITLE=x");
}

// What a shell gives the program for the shown line and for the script: the arguments as
// they were, whatever shell syntax they hold.
TEST(ShellWord, AShellReadsTheWordsBack) {
    const fs::path folder = FreshTestFolder("command-line");
    // The two touch commands among the words would create this file if a shell ever ran them.
    const fs::path marker = folder / "ran";
    const Words words = {
        "plain",
        "two words",
        "a'b",
        "a'b;$(x)&|<>",
        "$(touch " + marker.string() + ")",
        "`touch " + marker.string() + "`",
        "\"dq\" \\ back",
        "*",
        "~",
        "#hash",
        "x=y",
        "!bang",
        "tab\there",
        "line\nbreak",
        "",
        "\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac",
        "{a,b}",
        "[ab]",
        "/SEP;",
        "a\\'b",
    };
    // printf repeats its format for each remaining argument, so each word comes back in brackets
    // on a line of its own. The brackets make the empty word and the edges of the others visible.
    Words command = {"printf", "[%s]\\n"};
    command.insert(command.end(), words.begin(), words.end());
    std::string expected;
    for (const std::string& word : words)
        expected += "[" + word + "]\n";

    WriteWhole(folder / "shown.sh", ShownCommandLine(command) + "\n");
    // Runs from the root folder, where an unquoted * would expand to the names found there and
    // spoil the comparison.
    const std::optional<std::string> fromShown =
        Capture("cd / && sh '" + (folder / "shown.sh").string() + "'");
    ASSERT_TRUE(fromShown);
    EXPECT_EQ(*fromShown, expected);

    const std::string script = ShellScript(command);
    // A search limited to position 0 tests for a prefix. Unlike the shown line, the script quotes
    // even plain words such as 'printf'.
    EXPECT_EQ(script.rfind("#!/bin/sh\n'printf' '[%s]\\n' 'plain' 'two words' 'a'\\''b' ", 0), 0u)
        << script;
    WriteWhole(folder / "script.sh", script);
    const std::optional<std::string> fromScript =
        Capture("cd / && sh '" + (folder / "script.sh").string() + "'");
    ASSERT_TRUE(fromScript);
    EXPECT_EQ(*fromScript, expected);
    // Checked after both runs, so it covers the shown line as well as the script.
    EXPECT_FALSE(fs::exists(marker));  // nothing in a word ran
}

TEST(WriteScriptFile, ModeContentAndReplacement) {
    const fs::path folder = FreshTestFolder("command-line");
    const fs::path path = folder / "run.sh";
    // Longer than the new content, so any tail left from the old file would show up in the
    // comparison.
    WriteWhole(path, "old text that is longer than the new one\n");
    // A mode without execute bits: the expected 0755 cannot simply be carried over from the
    // replaced file.
    chmod(path.c_str(), 0600);
    // Under this mask a plainly created file would lose its group and other bits, turning 0755
    // into 0700.
    const mode_t mask = umask(077);  // the mode does not depend on the umask
    std::string error;
    const bool written = WriteScriptFile(path.string(), "#!/bin/sh\n'x'\n", &error);
    // The umask belongs to the whole process, so it is restored before the ASSERT, which would
    // leave the function on failure.
    umask(mask);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(ReadWhole(path), "#!/bin/sh\n'x'\n");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask 07777 drops the file type bits but keeps setuid, setgid and sticky, so none of
    // those may be set either.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    // One entry in the folder means that the replacement left no temporary file beside the script.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(WriteScriptFile, FailuresSayWhyAndLeaveNothing) {
    const fs::path folder = FreshTestFolder("command-line");
    std::string error;
    EXPECT_FALSE(WriteScriptFile((folder / "missing" / "run.sh").string(), "x", &error));
    // The error text is the system's own message for the failed call, here for a folder that does
    // not exist.
    EXPECT_EQ(error, std::strerror(ENOENT));
    // A folder already holding the script's name makes the write fail with a different error.
    fs::create_directory(folder / "taken.sh");
    // Cleared so that the text checked next can only come from the second call.
    error.clear();
    EXPECT_FALSE(WriteScriptFile((folder / "taken.sh").string(), "x", &error));
    EXPECT_EQ(error, std::strerror(EISDIR));
    EXPECT_TRUE(fs::is_directory(folder / "taken.sh"));
    // Only taken.sh is left: the first failure did not create the missing folder, and the second
    // left no partial file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tabrix
