// The values of an SQL script's INSERT statements: the cell through the delimited field path
// with SQL's rules. A value can never end its literal early, and what is written bare is a
// plain number, null, a boolean keyword or Oracle's to_date call, nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "source/source_table.h"
#include "sql/sql_dialect.h"

namespace tabrix {

// -?(digits[.digits] | .digits)([eE][+-]?digits)?: a literal every dialect reads as a number.
bool IsPlainSqlNumber(std::string_view text);

// Appends `text` in `quote` quotes, each `quote` inside doubled; in the MySQL dialect, whose
// strings take the backslash as an escape, each backslash doubled too.
void AppendQuotedSqlText(std::string& out, std::string_view text, char quote, SqlDialect dialect);

// The date of a date cell as "YYYY-MM-DD" (with " hh:mm:ss", rounded to the second, when
// `withTime`). Returns false for a cell that is no number with a date format, or a number
// that is no date of the book.
bool SqlDateText(const OpenBook& openBook, std::int32_t row, std::int32_t column, bool withTime,
                 std::string& out);

// Appends the value of cell (row, column) of a column of type `type` as the INSERT statement
// writes it; a number keeps every digit whatever its column's decimals (the database rounds it
// to the declared scale). `scratch` is work space.
//  - Dates (D, and T with the time) in ISO form, quoted; Oracle's to_date(...) call bare; a
//    cell without a date gives null.
//  - An empty value of a column that holds no text (numbers, dates, logical) is null.
//  - Logical values T / TRUE and F / FALSE are the keywords TRUE and FALSE where the dialect
//    has them (Ansi, MySQL, PostgreSQL).
//  - Everything else is quoted as the quote settings say, with the apostrophe where they
//    would leave a value bare that is no plain number of a numeric column. Quoted values keep
//    their blanks; bare ones are trimmed.
void AppendSqlValue(const OpenBook& openBook, std::int32_t row, std::int32_t column, char type,
                    std::int32_t decimals, SqlDialect dialect, std::string& scratch,
                    std::string& line);

}  // namespace tabrix
