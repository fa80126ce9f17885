// The .xls reader: BIFF8 (and BIFF5/7) records of the "Workbook"/"Book" stream of an OLE2 file,
// and BIFF2-4 worksheets, whose record stream is the file itself (one sheet, named after the
// file). The first bytes decide which, not the name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "spreadsheet/book.h"

namespace tabrix {

std::unique_ptr<Book> CreateXlsBook();

// Loads a workbook held in memory, as Load does a file; `name` stands for the file in error
// texts. Returns 1 when loaded, 0 with the book's ErrorMessage() set otherwise. The bytes are
// not needed after the call.
// REQUIRES: `book` was made by CreateXlsBook.
int LoadXlsFromMemory(Book& book, std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace tabrix
