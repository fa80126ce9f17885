// What both kinds of new book share: their limits, the sheet-name rules, the factory.
#include <string>

#include "platform/case_mapping.h"
#include "platform/utf8.h"
#include "spreadsheet/book.h"
#include "spreadsheet/xls/biff_writer.h"
#include "spreadsheet/xlsx/xlsx_writer.h"

namespace tabrix {

BookLimits LimitsOf(BookKind kind) {
    if (kind == BookKind::kXls)
        return {.rows = 65536,
                .cols = 256,
                .sheetNameChars = 31,
                .formatChars = 255,
                .stringUnits = 32767};
    return {.rows = 1048576,
            .cols = 16384,
            .sheetNameChars = 31,
            .formatChars = 255,
            .stringUnits = 32767};
}

std::string PlaceFault(BookKind kind, int row, int col, int lastRow, int lastCol) {
    const BookLimits limits = LimitsOf(kind);
    if (row < 0 || row >= limits.rows || col < 0 || col >= limits.cols)
        return "cell (" + std::to_string(row) + ", " + std::to_string(col) + ") lies past the " +
               std::to_string(limits.rows) + " rows and " + std::to_string(limits.cols) +
               " columns of an " + (kind == BookKind::kXls ? ".xls" : ".xlsx") + " sheet";
    if (row < lastRow || (row == lastRow && col <= lastCol))
        return "cells go in order, row by row and left to right";
    return "";
}

std::string SheetNameFault(BookKind kind, std::string_view name) {
    if (name.empty())
        return "a sheet name cannot be empty";
    if (!IsValidUtf8(name))
        return "the sheet name is no valid UTF-8";
    const std::size_t limit = LimitsOf(kind).sheetNameChars;
    if (CharCount(name) > limit)
        return "a sheet name holds at most " + std::to_string(limit) + " characters";
    for (const char c : name) {
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos)
            return std::string("a sheet name cannot hold '") + c + "'";
        if (static_cast<unsigned char>(c) < 0x20)
            return "a sheet name cannot hold a control character";
    }
    if (name.front() == '\'' || name.back() == '\'')
        return "a sheet name cannot start or end with an apostrophe";
    return "";
}

bool SameSheetName(std::string_view a, std::string_view b) {
    return UpperCase(a) == UpperCase(b);
}

std::unique_ptr<NewBook> NewBook::Create(BookKind kind, std::string* error) {
    if (kind == BookKind::kXls)
        return CreateXlsNewBook();
    return CreateXlsxNewBook(error);
}

}  // namespace tabrix
