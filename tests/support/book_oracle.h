// Reads a workbook with another program's reader (xlrd for .xls, openpyxl for .xlsx, both
// from Debian) into a plain text, so that tests check what we write against a reader that is
// not ours. The text: per sheet a line "sheet NAME", one line "col C width W hidden H" per
// column the file sets, and one line "R,C: KIND VALUE | FORMAT" per cell with a value.
#pragma once

#include <cstdio>
#include <string>

namespace tabrix::testing {

// Whether the oracle for `path`'s kind is installed.
bool OracleAvailable(const std::string& path);
// The oracle's text of the book, or "error: ..." when it could not read it.
std::string OracleDump(const std::string& path);

}  // namespace tabrix::testing
