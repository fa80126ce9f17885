// The .xlsx/.xlsm reader: the zip container, each part streamed through an XML parser.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "spreadsheet/book.h"

namespace tabrix {

std::unique_ptr<Book> CreateXlsxBook();

// Loads a workbook held in memory into `book` (which must come from CreateXlsxBook); `name`
// stands for the file in error texts. The buffer is only read during the call.
int LoadXlsxFromMemory(Book* book, const void* data, std::size_t size, const std::string& name);

}  // namespace tabrix
