// The .xlsx/.xlsm reader: the zip container, each part streamed through an XML parser.
#pragma once

#include <memory>

#include "spreadsheet/book.h"

namespace tabrix {

std::unique_ptr<Book> CreateXlsxBook();

}  // namespace tabrix
