#include "selection/sort_compare.h"

#include <cmath>

#include "selection/sort_row_order.h"
#include "source/cell_text.h"

namespace tabrix {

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
    if (!book.sheet)
        return 0;
    const bool numberA = book.sheet->CellType(a, context.column) == kCellNumber;
    const bool numberB = book.sheet->CellType(b, context.column) == kCellNumber;
    int order = 0;
    if (numberA && numberB) {
        order = CompareNumbers(book.sheet->ReadNum(a, context.column),
                               book.sheet->ReadNum(b, context.column));
    } else if (numberA != numberB) {
        order = numberA ? -1 : 1;
    } else {
        CellText(book, a, context.column, context.first);
        CellText(book, b, context.column, context.second);
        order = CompareTexts(context.first, context.second);
    }
    return context.ascending ? order : -order;
}

void SortKeys::Read(const OpenBook& openBook, std::int32_t column, std::int32_t first,
                    std::int32_t count) {
    firstRow = first;
    const auto rows = static_cast<std::size_t>(count);
    isNumber.assign(rows, 0);
    numbers.assign(rows, 0.0);
    texts.clear();
    ends.clear();
    ends.reserve(rows);
    allNumbers = true;
    std::string cell;
    for (std::int32_t k = 0; k < count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (openBook.sheet && openBook.sheet->CellType(first + k, column) == kCellNumber) {
            isNumber[i] = 1;
            numbers[i] = openBook.sheet->ReadNum(first + k, column);
        } else {
            allNumbers = false;
            CellText(openBook, first + k, column, cell);
            texts += cell;
        }
        ends.push_back(texts.size());
    }
}

int SortKeys::Compare(std::int32_t a, std::int32_t b) const {
    const auto i = static_cast<std::size_t>(a - firstRow);
    const auto j = static_cast<std::size_t>(b - firstRow);
    if (isNumber[i] && isNumber[j])
        return CompareNumbers(numbers[i], numbers[j]);
    if (isNumber[i] != isNumber[j])
        return isNumber[i] ? -1 : 1;
    const std::size_t fromI = i == 0 ? 0 : ends[i - 1];
    const std::size_t fromJ = j == 0 ? 0 : ends[j - 1];
    return CompareTexts(std::string_view(texts).substr(fromI, ends[i] - fromI),
                        std::string_view(texts).substr(fromJ, ends[j] - fromJ));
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
    SortKeys keys;
    keys.Read(*book, column, book->firstDataRow, rows);
    std::int32_t* items = rowOrder.items.get();
    const auto count = static_cast<std::size_t>(rows);
    if (keys.allNumbers) {
        std::vector<double> numbers = std::move(keys.numbers);
        SortPositionsWithKeys(items, numbers.data(), rows, [ascending](double a, double b) {
            const int order = CompareNumbers(a, b);
            return ascending ? order : -order;
        });
        return 1;
    }
    // Each text's first eight bytes as one number, big-endian and padded with zeros: most
    // comparisons of texts end there, in the order of the texts' bytes. Numbers go first.
    struct TextKey {
        std::uint64_t prefix;
        std::uint32_t row;  // counted from firstDataRow
        bool number;
    };
    std::vector<TextKey> textKeys(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t from = k == 0 ? 0 : keys.ends[k - 1];
        const std::size_t length = keys.ends[k] - from;
        std::uint64_t prefix = 0;
        for (std::size_t b = 0; b < 8; ++b) {
            const auto byte = b < length ? static_cast<unsigned char>(keys.texts[from + b]) : 0u;
            prefix = prefix << 8 | byte;
        }
        textKeys[k] = TextKey{prefix, static_cast<std::uint32_t>(k), keys.isNumber[k] != 0};
    }
    const std::int32_t first = book->firstDataRow;
    SortPositionsWithKeys(items, textKeys.data(), rows,
                          [&keys, first, ascending](const TextKey& a, const TextKey& b) {
                              int order;
                              if (a.number != b.number)
                                  order = a.number ? -1 : 1;
                              else if (!a.number && a.prefix != b.prefix)
                                  order = a.prefix < b.prefix ? -1 : 1;
                              else
                                  order = keys.Compare(first + static_cast<std::int32_t>(a.row),
                                                       first + static_cast<std::int32_t>(b.row));
                              return ascending ? order : -order;
                          });
    return 1;
}

}  // namespace tabrix
