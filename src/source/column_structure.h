// Column names and types of the current table: names from the header row or by number, the
// full inference of types and widths over all data rows, and the names of the type letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabrix {

struct OpenBook;

// Names longer than this many characters are cut.
constexpr int kMaxNameChars = 254;

// Rebuilds sourceColumnNames from the header row (firstDataRow - 1) of the current table: the
// cell texts trimmed of blanks and cut to 254 characters. A column whose name is empty gets its
// settings.excludedColumns flag set.
void NamesFromHeaderRow();

// Rebuilds sourceColumnNames as "Field1", "Field2", ... after reading the column count again
// from the sheet.
void DefaultNames();

// The name NamesFromHeaderRow gives column `column` when the header is row `row` (0-based):
// the cell text trimmed of blanks and cut to 254 characters.
std::string HeaderCellName(const OpenBook& book, std::int32_t row, std::int32_t column);

// The name DefaultNames gives column `column` (0-based): "Field" and the column's number.
std::string DefaultColumnName(std::int32_t column);

// Types and sizes the columns of the current table over every data row: 'C' columns widen,
// become 'M' (a text over 254 characters) or 'L' (single T / F values); 'N' columns take the
// most decimals any value has and widen to hold every value at them; 'D' columns become 'T'
// (width: the longest text) when a value with a time format holds a time of day other than
// midnight (to the millisecond), and 'C' when one is a time without a date. Other letters are
// left alone. A type letter, width or decimals that table.typeSet, widthSet or decimalsSet
// mark as the user's stay exactly as they are; the measurement fills in only the rest.
// The columns of a big sheet are measured on several threads at once (`threads`; 0: the
// process's worker threads, one thread for a small sheet), with the same result.
void InferColumnStructure(unsigned threads = 0);

// The longest cell text of `column` over the data rows of the book's sheet, in characters,
// counting each one past ASCII as `wideBytes`. A big sheet's rows are read on several threads.
std::size_t LongestColumnText(const OpenBook& book, std::int32_t column,
                              std::size_t wideBytes = 1);

// The display name of a type letter ("Unknown" for a letter without one). *position (when
// given) receives the letter's place in the dialogs' type list, or -1. The text is static.
const char* TypeName(char letter, int* position = nullptr);

// Digits after the first '.' of a number's text, trailing '0' digits not counted (0 without a
// '.', and for an exponent form such as 1.5E+20), at most 255.
int DecimalsOfText(std::string_view text);

// The SQL type name of a letter, or nullptr when it has none. The text is static.
const char* SqlTypeName(char letter);

}  // namespace tabrix
