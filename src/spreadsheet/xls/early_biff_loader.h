// The semantics of the BIFF2, BIFF3 and BIFF4 worksheet forms: a record stream in a file of its
// own (no compound file, no workbook globals) that holds one worksheet with its own formats, XFs,
// code page and date system. It becomes a StoredBook of one sheet, read like a BIFF5-8 sheet.
//
// These forms number FORMAT records by their position and store every format string, the
// built-in ones included. A string that is one of the built-in formats takes that format's
// BIFF8 id (with no stored string, as a BIFF8 file has it), so that the number rules tied to
// built-in ids treat the cell as they would the same sheet saved in a newer form; any other
// string gets an id from 164 on, in the order of its FORMAT record.
#pragma once

#include <string>
#include <string_view>

#include "spreadsheet/stored_book.h"
#include "spreadsheet/xls/record_reader.h"
#include "spreadsheet/xls/workbook_loader.h"

namespace tabrix {

// Loads the stream into `book` (reset by the caller) as one sheet named `sheetName`. On failure
// `error` gets the cause without the file name; a BIFF4 workbook (several sheets in one stream),
// a chart or a macro sheet is refused with a text naming the form.
LoadStatus LoadEarlyBiffStream(ByteSource& stream, const std::string& sheetName, StoredBook* book,
                               std::string* error);

// The BIFF8 id of a built-in number format written out as `text` (compared without regard to
// ASCII case, double quotes and backslashes, which writers use differently), or -1.
int BuiltInFormatId(std::string_view text);

}  // namespace tabrix
