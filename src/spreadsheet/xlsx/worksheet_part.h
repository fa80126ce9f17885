// A worksheet part: column widths and hidden state (<cols>), and every cell of <sheetData>.
#pragma once

#include <string>
#include <string_view>

namespace tabrix {

class SheetBuilder;
class StringPool;
class ZipArchive;

// Streams the part into `builder`. Cell types: s (shared string, index checked against
// `sharedStrings`), str and inlineStr (text), b, e, n and d (an ISO 8601 date, stored as its
// date number in the book's date system). Cells and rows without a reference follow their
// predecessor. A large part has its rows read by several parsers at once (row_runs.h). Returns 1,
// or 0 with *error = "<part> line N: <cause>".
int ReadWorksheetPart(ZipArchive& archive, std::string_view part, const StringPool& sharedStrings,
                      bool date1904, SheetBuilder* builder, std::string* error);

}  // namespace tabrix
