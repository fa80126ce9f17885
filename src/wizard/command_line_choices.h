// The wizard's choices as the command line is built from them: the settings, the
// current table and its sheet, and what the sheet page decided. No Qt here; the pages add the
// choices of their own controls.
#pragma once

#include "wizard/command_line.h"
#include "wizard/sheet_conversion.h"

namespace tabrix {

// The choices of the settings (folder mode, paths, format, sort, duplicates, empty rows, keep
// date, UTF-8, header line) and, for one workbook, of the current table: its sheet, the header
// row, its columns with the names the command line finds them by and the names written, the
// output positions, the types the user set and the filter conditions. Relative paths are made
// absolute, so that the line converts the same files wherever it is run. The program is the
// running program's folder with "tbrx".
CommandLineChoices CurrentCommandLineChoices(const SheetChoices& sheet);

}  // namespace tabrix
