// The .xlsx writer: libxlsxwriter in constant-memory mode (each row goes to the library's
// scratch file as soon as the next begins; strings are written inline). The library writes the
// finished package to a scratch file of ours in $TMPDIR, which Save then copies into the output
// file, so the book gets the run's file duties like every other output.
#pragma once

#include <memory>
#include <string>

#include "spreadsheet/book.h"

namespace tabrix {

// Null, with *error set, when the library cannot start a book (no scratch file).
std::unique_ptr<NewBook> CreateXlsxNewBook(std::string* error);

// The width libxlsxwriter must be given so that the file stores `stored` characters (what
// Sheet::ColWidth reads back): the library adds the cell padding of its default font.
double LibraryColumnWidth(double stored);

}  // namespace tabrix
