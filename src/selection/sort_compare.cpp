#include "selection/sort_compare.h"

#include <cmath>

#include "selection/sort_row_order.h"
#include "source/cell_text.h"

namespace tabrix {

SortMode DecideSortMode(const OpenBook& openBook, std::int32_t column) {
    if (openBook.sheet && openBook.sheet->CellType(1, column) == kCellNumber) {
        return SortMode::kNumeric;
    }
    return SortMode::kText;
}

int CompareNumbers(double a, double b) {
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    // Equal, or a NaN on one side: a NaN goes after every number, so the order stays total.
    return static_cast<int>(std::isnan(a)) - static_cast<int>(std::isnan(b));
}

int CompareTexts(std::string_view a, std::string_view b) {
    const int order = a.compare(b);  // char_traits<char> compares as unsigned bytes
    return (order > 0) - (order < 0);
}

int RowCompare(RowCompareContext& context, std::int32_t i, std::int32_t j) {
    const OpenBook& book = *context.openBook;
    const std::int32_t a = (*context.rowOrder)[static_cast<std::uint32_t>(i)];
    const std::int32_t b = (*context.rowOrder)[static_cast<std::uint32_t>(j)];
    int order = 0;
    if (context.mode == SortMode::kNumeric) {
        if (!book.sheet)
            return 0;
        order = CompareNumbers(book.sheet->ReadNum(a, context.column),
                               book.sheet->ReadNum(b, context.column));
    } else {
        CellText(book, a, context.column, context.first);
        CellText(book, b, context.column, context.second);
        order = CompareTexts(context.first, context.second);
    }
    return context.ascending ? order : -order;
}

int SortTableRows(SourceTable& table, std::int32_t column, std::int32_t ascending) {
    ItemArray<std::int32_t>& rowOrder = table.rowOrder;
    const OpenBook* book = table.openBook.get();
    if (!book || !book->sheet) {
        rowOrder.count = 0;
        return 0;
    }
    const std::int32_t rows =
        book->rowCount > book->firstDataRow ? book->rowCount - book->firstDataRow : 0;
    rowOrder.Resize(static_cast<std::uint32_t>(rows));
    rowOrder.FillIdentity(book->firstDataRow);
    RowCompareContext context;
    context.openBook = book;
    context.rowOrder = &rowOrder;
    context.column = column;
    context.ascending = ascending;
    context.mode = DecideSortMode(*book, column);
    SortRowOrder(rowOrder,
                 [&context](std::int32_t i, std::int32_t j) { return RowCompare(context, i, j); });
    return 1;
}

}  // namespace tabrix
