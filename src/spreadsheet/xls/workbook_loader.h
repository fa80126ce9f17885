// The semantics of the .xls reader: walks the workbook globals and each worksheet substream of a
// BIFF5/7/8 workbook stream and fills a StoredBook with sheets, formats and strings.
#pragma once

#include <string>

#include "spreadsheet/stored_book.h"
#include "spreadsheet/xls/record_reader.h"

namespace tabrix {

enum class LoadStatus {
    kOk,
    kEncrypted,  // the globals hold a FILEPASS record
    kBroken,     // anything else; the error says what and where
};

// Loads the workbook stream into `book`, which the caller has reset. On failure `error` gets the
// cause (without the file name) and the book holds whatever was loaded before it; the caller
// discards that.
LoadStatus LoadWorkbookStream(ByteSource& stream, StoredBook* book, std::string* error);

}  // namespace tabrix
