// The .xls reader: BIFF8 (and BIFF5/7) records of the "Workbook"/"Book" stream of an OLE2 file.
#pragma once

#include <memory>

#include "spreadsheet/book.h"

namespace tabrix {

std::unique_ptr<Book> CreateXlsBook();

}  // namespace tabrix
