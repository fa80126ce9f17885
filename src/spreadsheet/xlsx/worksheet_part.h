// A worksheet part: column widths and hidden state (<cols>), and every cell of <sheetData>.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabrix {

class SheetBuilder;
class StringPool;
class ZipArchive;

// Streams the part into `builder`. Cell types: s (shared string, index checked against
// `sharedStrings`), str and inlineStr (text), b, e, n and d (an ISO 8601 date, stored as its
// date number in the book's date system). Cells and rows without a reference follow their
// predecessor. Returns 1, or 0 with *error = "<part> line N: <cause>".
int ReadWorksheetPart(ZipArchive& archive, std::string_view part, const StringPool& sharedStrings,
                      bool date1904, SheetBuilder* builder, std::string* error);

// Parts larger than a few times `bytes` have their rows read by several parsers at once, in runs
// of about that many bytes (1 MiB unless set; tests and the fuzzers set it small), by up to
// `workers` threads (0: one fewer than the processors, at most 8).
void SetRowRunBytes(std::size_t bytes, unsigned workers = 0);

// An ISO 8601 date, date-time or time ("2024-03-15", "2024-03-15T14:30:00.250", "14:30:00") as
// a date number; a zone suffix (Z, +01:00) is accepted and ignored, as cells hold local times.
bool ParseIsoDate(std::string_view text, bool date1904, double* value);

}  // namespace tabrix
