// The row comparator of the sort: the rows at two positions of the table's row order, compared
// by the sort column. RowCompare reads both cells from the workbook; the sort itself reads each
// row's key once beforehand (SortKeys) and makes the same comparisons on the keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/item_array.h"
#include "source/source_table.h"

namespace tabrix {

// The order of a column's cells, whatever mix of them it holds: number cells (dates among
// them) by value, before every other cell; the others by their cell texts, byte by byte (UTF-8
// bytes: code point order, case matters), an empty cell being the empty text. So 9 sorts
// before 10 even where row 1 holds a text, and a text never passes for 0.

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
    std::string first, second;
};

// Compares the rows at positions i and j of the row order by the sort column: negative, zero
// or positive as row i sorts before, with or after row j.
int RowCompare(RowCompareContext& context, std::int32_t i, std::int32_t j);

// The sort column's key of every row firstRow .. firstRow + count - 1, read once: the number
// or the cell text RowCompare would read.
struct SortKeys {
    std::int32_t firstRow = 0;
    std::vector<char> isNumber;     // row k holds a number
    std::vector<double> numbers;    // row k's number (0 for the others)
    std::string texts;              // every other row's text, one after another
    std::vector<std::size_t> ends;  // row k's text ends at ends[k] (empty for a number)
    bool allNumbers = true;

    void Read(const OpenBook& openBook, std::int32_t column, std::int32_t first, std::int32_t count);
    // As RowCompare on rows a and b (ascending).
    int Compare(std::int32_t a, std::int32_t b) const;
};

// Sorts the table's rows before a run: rowOrder gets the rows firstDataRow .. rowCount-1,
// sorted by RowCompare's order on keys read once per row. Returns 1;
// 0 (rowOrder left empty) when the table has no loaded sheet.
int SortTableRows(SourceTable& table, std::int32_t column, std::int32_t ascending);

}  // namespace tabrix
