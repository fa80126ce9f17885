// The row comparator of the sort: the rows at two positions of the table's row order, compared
// by the sort column, read from the workbook on every comparison.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/item_array.h"
#include "source/source_table.h"

namespace tabrix {

enum class SortMode {
    kText,     // cell texts, byte by byte (UTF-8 bytes: code point order, case matters)
    kNumeric,  // cell numbers
};

// Numeric when sheet row 1 of `column` holds a number, whatever the other rows hold; text
// otherwise (also when the book has no sheet or no row 1).
SortMode DecideSortMode(const OpenBook& openBook, std::int32_t column);

// -1, 0 or 1 as a is below, equal to or above b: a strict weak order on every double, so that
// the sort orders any column. Numbers however close or far apart keep their order (0 and -0
// are equal); a NaN, which no reader gives, sorts after every number and equals another NaN.
int CompareNumbers(double a, double b);
// -1, 0 or 1 by unsigned byte order.
int CompareTexts(std::string_view a, std::string_view b);

// What RowCompare needs. The book and the row order are borrowed and must outlive the context;
// the two texts are scratch space reused by every comparison.
struct RowCompareContext {
    const OpenBook* openBook = nullptr;
    const ItemArray<std::int32_t>* rowOrder = nullptr;
    std::int32_t column = 0;
    std::int32_t ascending = 1;  // 0: the whole order reversed
    SortMode mode = SortMode::kText;
    std::string first, second;
};

// Compares the rows at positions i and j of the row order by the sort column: negative, zero
// or positive as row i sorts before, with or after row j.
int RowCompare(RowCompareContext& context, std::int32_t i, std::int32_t j);

// Sorts the table's rows before a run: rowOrder gets the rows firstDataRow .. rowCount-1, the
// mode is decided on row 1 of `column`, and the entries are sorted with RowCompare. Returns 1;
// 0 (rowOrder left empty) when the table has no loaded sheet.
int SortTableRows(SourceTable& table, std::int32_t column, std::int32_t ascending);

}  // namespace tabrix
