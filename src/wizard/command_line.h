// The command line equivalent to the wizard's choices: the arguments of one run of
// the program that converts the way the wizard would, the text the Command Line dialog shows
// (the arguments joined for a POSIX shell) and the shell script it saves. No Qt and no
// process-wide state here: the wizard gathers its choices (command_line_choices.h), this part
// turns them into arguments, so that tests can check it by table.
//
// The line follows the wizard's order of choices, with these rules, each so that the line
// goes through our parser (src/cli) and converts the same way:
// - paths are plain arguments: no quotes of their own, '/' as the separator; a path that our
//   parser would take for an option (a folder named /open) is written as "/./open";
// - folder mode adds /recurse and /sheetnum:1 /nosheetname (the wizard converts the first sheet
//   of every workbook in the folder and its sub-folders), and leaves /to out when every
//   workbook goes into one output file (the output's extension names the format);
// - the header: /SRCHDR when the sheet has a header row and its header line is written (or
//   the format has none); /nocreatetable (not /nohdr, which would take the header row for data)
//   when the header test finds the header by itself and no header line is written; /autohdr
//   or /nohdr when the sheet has no header row;
// - /columns: whenever the written columns are not all columns in their order under their own
//   names (a rename alone, or a column without a name that the wizard leaves out, counts); each
//   renamed column is "name found:name written", the name found being the header cell's text
//   (which the command line finds), fields quoted with '"' where a comma needs it;
// - "Convert only this sheet" adds /sheetnum:N /nosheetname to /sheetnames: (the output keeps
//   its name, and no other sheet whose name begins the same is taken);
// - further options of our parser that carry a further choice of the wizard: /DBASE4 /VFP
//   /dbase7 (the dBase variant), /TYPES: (types the user set), /FILTER2: (the Filter dialog's
//   conditions), /keepdate, /open, /utf8 for every format, /ASXML /SHEETS2BOOKS /nowritehdr,
//   /roottag: /recordtag:, /go:N (the count too), /SINGLEQUOTA /DOUBLEQUOTA /LF /comma, /HDR in
//   folder mode, /BORDER=; /COLOR= and /BACKGROUND= are written as RRGGBB (the writer adds the
//   '#') and together (the writer takes /BACKGROUND= only with /COLOR=).
// What no option carries is listed in CommandLine::gaps (among it the wizard's measurement of
// a sheet reached through its tab, or after a header change, which differs from the
// measurement of a sheet the command line opens).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

// A column of the current sheet, by column number.
struct CommandLineColumn {
    std::string sourceName;  // the name the command line finds it by: the header cell or FieldN
    std::string name;        // the name the wizard writes (the Columns dialog may rename it)
    bool typed = false;      // the user set its type, width or decimals (field dialog, template)
    char type = 'C';
    int width = 0;
    int decimals = 0;
    std::string condition;  // the Filter dialog's condition on it; empty: none
};

// An output position: the column it writes and whether it is written.
struct CommandLinePosition {
    int column = 0;
    bool written = true;
};

// What the line is built from: the settings, the current sheet and the sheet page's choices.
struct CommandLineChoices {
    std::string program;  // the program's own path
    int outputFormat = 0;
    bool folderMode = false;
    std::string source;         // the workbook, or in folder mode the source folder
    std::string output;         // the output file, or in folder mode the output folder or file
    bool appendOutput = false;  // folder mode: every workbook into the one file `output`
    bool keepDate = false;
    bool openAfter = false;
    bool utf8 = false;
    bool writeHeader = true;  // the header line of text and SQL outputs

    // Single file only:
    int sheetCount = 1;
    int sheetIndex = 0;  // the current sheet, 0-based among all sheets of the workbook
    std::string sheetName;
    bool onlyThisSheet = false;
    int firstDataRow = 0;      // 0: no header row; n: the header is row n (1-based)
    bool headerFound = false;  // the header test finds row 1 a header by itself
    std::vector<CommandLineColumn> columns;
    std::vector<CommandLinePosition> positions;
    bool columnsEdited = false;
    bool sortEnabled = false;
    int sortColumn = -1;  // a column number
    bool sortDescending = false;
    bool skipDuplicates = false;
    bool skipEmptyRows = false;
    // How the sheet was measured differs from the command line's measurement of a sheet it
    // opens (the wizard measured it again after a tab or a header change): other type letters,
    // other widths or decimals of numeric columns, or any probe other than the opening one.
    bool probeTypesDiffer = false;
    bool probeNumbersDiffer = false;
    bool probedAgain = false;
};

// The sheet page's switches of the formats that finish there.
struct SheetPageLine {
    std::string rootTag = "Root";
    std::string recordTag = "Record";
    bool xlsAsXml = false;
    bool bookHeaderRow = true;  // "Write Header" of XLS and XLSX
    bool sheetToBook = false;
};

// The text options page (TXT, CSV, SQL).
struct TextPageLine {
    bool fixedWidth = false;
    std::string delimiter = ",";  // as the list holds it: a character, "tab" or "space"
    bool allQuotes = false;
    char quote = 0;  // 0 none, '\'' or '"'
    bool lineFeed = false;
    char decimal = '.';
    int dialect = 0;  // 0 Ansi, 1 Oracle, 2 MySQL, 3 MS SQL, 4 PostgreSQL
    bool go = false;
    int goEvery = 100;
    bool fullInsert = false;
};

// The HTML options page.
struct HtmlPageLine {
    bool paging = false;
    int rowsPerPage = 50;
    bool form = false;
    bool numbers = false;
    std::string title;
    std::uint32_t textColor = 0;          // 0x00BBGGRR
    std::uint32_t background = 0xFFFFFF;  // 0x00BBGGRR
    int border = 1;
};

// What the line cannot carry; the conversion the line makes differs there.
enum class CommandLineGap {
    kSourceName,       // the workbook's name holds no ".xls": the command line refuses it
    kOutputExtension,  // the output's extension does not name the chosen format
    kHeaderRow,        // the header is not in the first row
    kHeaderLine,       // no header line, for a header row the header test does not find
    kSheetOutputs,     // several sheets: the command line names each output after its sheet
    kColumnNames,      // a column name the list cannot carry (a ':', a name twice, no name)
    kSortColumn,       // another column before the sort column has its name
    kFilter,           // a condition the list cannot carry (its column's name)
    kDelimiter,        // a delimiter that is not one character
    kQuote,            // an SQL script without a quote character
    kMeasurement,      // the sheet was measured again: other column types or numeric widths
};

struct CommandLine {
    std::vector<std::string> arguments;  // the program first
    std::vector<CommandLineGap> gaps;    // each at most once, in the order met
};

// The base line (program, paths, header, columns, sheet, sort, switches, types, filter).
CommandLine BuildCommandLine(const CommandLineChoices& choices);

// Each page's additions after the base line.
void AddSheetPageOptions(CommandLine& line, const CommandLineChoices& choices,
                         const SheetPageLine& page);
void AddTextPageOptions(CommandLine& line, const CommandLineChoices& choices,
                        const TextPageLine& page);
void AddHtmlPageOptions(CommandLine& line, const CommandLineChoices& choices,
                        const HtmlPageLine& page);

// `word` as a POSIX shell reads it back as one word: as it is when it holds only characters
// that no shell treats specially (and is no assignment such as x=y), otherwise in single
// quotes with each ' written as '\''.
std::string ShellWord(std::string_view word);
// `word` in single quotes, always.
std::string ShellQuoted(std::string_view word);
// The arguments as the dialog shows them: each ShellWord, joined by blanks.
std::string ShownCommandLine(const std::vector<std::string>& arguments);
// The script "Save as .sh file" writes: "#!/bin/sh", then the arguments, each ShellQuoted.
std::string ShellScript(const std::vector<std::string>& arguments);

// Writes `text` to `path` with mode 0755, replacing a file there only once the new one is
// whole (a temporary file in the same folder, renamed over it). Returns true, or false with
// the system's error text in *error (nothing is left behind then).
bool WriteScriptFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace tabrix
