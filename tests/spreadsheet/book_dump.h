// A loaded book as text, one line per sheet, cell and listed column, in the form the fixture
// generators write from a second reader (tests/fixtures/make_*_fixtures.py):
//   sheet <index> <name> <visibility> <LastRow> <LastCol>
//   cell <row> <col> <number|string|bool|error|blank> <value> <numFmtId> <format or -> <date>
//   col <col> <width> <hidden>
// Fields are tab-separated; numbers and widths print as %.17g; names, strings and formats escape
// backslash, tab, newline and CR.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "spreadsheet/book.h"

namespace tabrix::testing_dump {

// The columns to list per sheet index, in order.
using DumpColumns = std::map<int, std::vector<int>>;

// The columns an expected dump lists ("col" lines), by sheet.
DumpColumns ListedColumns(const std::string& expected);

std::string DumpBook(Book& book, const DumpColumns& columns);

// Loads `path` the way the program does: by its first bytes, or where they tell nothing by
// extension (".xlsx"/".xlsm" anywhere in the path, any case, means the newer form), and once
// more with the other form when the first failure says "not a xls". Returns the book, or
// nullptr with *error set.
std::unique_ptr<Book> LoadLikeTheProgram(const std::string& path, std::string* error);

// The first line where two dumps differ, as "line N: expected ... / got ...", or "".
std::string FirstDifference(const std::string& expected, const std::string& actual);

}  // namespace tabrix::testing_dump
