// Column lists: the columns to write, in the order to write them and with new names, or (with
// /EXCLUDE) the columns to leave out.
#pragma once

#include <string>

namespace tabrix {

// Appends one entry per line to settings.columnNames and settings.columnNewNames: trailing
// blanks and then one trailing ',' are removed; "name:new name" gives both, a line without ':'
// names a column and keeps its name. Names are cut to 254 characters. Returns 1, or 0 when
// the file cannot be opened (nothing is added).
int ReadColumnListFile(const std::string& path);

// Applies settings.columnNames / columnNewNames / excludeListed to the current table: fills
// settings.columnOrder and columnOrderCount with the listed columns in list order (a name
// listed twice is placed twice), renames the listed columns, and sets excludedColumns for the
// columns not listed (or, with excludeListed, for the listed ones, renaming nothing). Names are
// compared without regard to case.
void ApplyColumnList();

}  // namespace tabrix
