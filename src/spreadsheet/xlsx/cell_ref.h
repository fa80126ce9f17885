// A1-style cell references as the worksheet part writes them in <c r="...">.
#pragma once

#include <cstdint>

namespace tabrix {

enum class CellRefStatus { kOk, kMalformed, kOutOfRange };

// Parses "B7" into row 6, col 1 (0-based). Column letters may be lower case; anything after
// the digits, a missing part, row 0, or a number too long makes the reference malformed; a
// column past XFD or a row past 1048576 is out of range.
CellRefStatus ParseCellRef(const char* text, std::uint32_t* row, std::uint32_t* col);

// A row number attribute ("1" .. "1048576") into a 0-based row.
CellRefStatus ParseRowNumber(const char* text, std::uint32_t* row);

}  // namespace tabrix
