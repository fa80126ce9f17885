// The evaluation of the options in their fixed order. Most options only set a field of the
// settings (or of the batch parameters) to a value: those are rows of ordered tables. What does
// more (opening the log and the console, reading list files, the separator, the code page
// byte, the column, filter and type lists, the quote character) is a named step between the
// tables. A later row or step in the order wins over an earlier one that sets the same field
// (/HDR over /nohdr).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_arguments.h"

namespace tabrix {

// The values only the command-line batch uses, for the length of one batch.
struct BatchParameters {
    bool noSheetName = false;                 // /nosheetname
    bool recurse = false;                     // /recurse
    std::string targetExtension;              // /TO, lower case; empty when not given
    std::int32_t sheetNumber = 0;             // /sheetnum: (1-based); 0 = all sheets
    bool sourceHeader = false;                // /SRCHDR
    bool logAppend = false;                   // /logappend
    std::string sortColumnName;               // /SORTBY:
    std::optional<std::string> templatePath;  // /template:

    // The column names the options themselves name, so that the batch can tell the user
    // about a name no column of a sheet has (each name once, in the order given).
    std::vector<std::string> columnsOptionNames;  // /COLUMNS:
    std::vector<std::string> filterOptionNames;   // /FILTER2:
    std::vector<std::string> typesOptionNames;    // /TYPES:

    // A file the line names (list, filter, column list, type list, template) that cannot be
    // read: the message shown for each. The batch stops before converting anything.
    std::vector<std::string> unreadableFiles;
};

// Sets commandLineMode, dbfVersionDefault and workbookHeaderRow, then evaluates every option
// that does not need a source, in order; this opens the log (/LOG, /LOG:F, /logappend) and the
// console, and reads the /LIST: file (its entries trimmed of blanks, tabs and CR).
// Returns false when a file the line names could not be read (in batch.unreadableFiles).
bool EvaluateLineOptions(const CommandArguments& line, BatchParameters& batch);
// /recurse and /TO.
void EvaluateSourceOptions(const CommandArguments& line, BatchParameters& batch);
// The options evaluated once the output format (settings.outputFormat) is known, from
// /sheetnames: to /SEP. `outputToken` is the output as named on the line (an output ending in
// ".tsv" selects TAB). Returns false when a file the line names could not be read.
bool EvaluateFormatOptions(const CommandArguments& line, BatchParameters& batch,
                           const std::string& outputToken);
// /SRCHDR and /template:, evaluated after the sources were found. Returns false when the
// template cannot be read.
bool EvaluateSourceHeaderOptions(const CommandArguments& line, BatchParameters& batch);

}  // namespace tabrix
