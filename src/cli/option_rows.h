// The evaluation of the options in their fixed order: each group writes the settings (and the
// batch parameters) that its options stand for. A later option in the order wins over an
// earlier one that sets the same field (/HDR over /nohdr).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
};

// Sets commandLineMode, dbfVersionDefault and workbookHeaderRow, then evaluates every option
// that does not need a source, in order; this opens the log (/LOG, /LOG:F, /logappend) and the
// console, and reads the /LIST: file.
void EvaluateLineOptions(const CommandArguments& line, BatchParameters& batch);
// /recurse and /TO.
void EvaluateSourceOptions(const CommandArguments& line, BatchParameters& batch);
// The options evaluated once the output format is known, from /sheetnames: to /SEP.
// `outputToken` is the output as named on the line (an output ending in ".tsv" selects TAB).
void EvaluateFormatOptions(const CommandArguments& line, BatchParameters& batch,
                           const std::string& outputToken);
// /SRCHDR and /template:, evaluated after the sources were found.
void EvaluateSourceHeaderOptions(const CommandArguments& line, BatchParameters& batch);

}  // namespace tabrix
