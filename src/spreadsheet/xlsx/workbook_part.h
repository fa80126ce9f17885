// The parts that describe a workbook as a whole: the workbook part (sheet names, their order
// and state, the date system), the styles part (number formats per cell format) and the
// shared-string table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

class FormatTable;
class StringPool;
class ZipArchive;

struct WorkbookSheet {
    std::string name;
    int visibility = 0;  // kSheetVisible, kSheetHidden, kSheetVeryHidden
    std::string relId;   // the relationship that locates its part
};

struct WorkbookInfo {
    bool date1904 = false;
    std::vector<WorkbookSheet> sheets;
};

// Each returns 1, or 0 with *error = "<part> line N: <cause>".
int ReadWorkbookPart(ZipArchive& archive, std::string_view part, WorkbookInfo* info,
                     std::string* error);
// Custom number formats (numFmts) and the number-format id of every cellXfs entry, in order.
int ReadStylesPart(ZipArchive& archive, std::string_view part, FormatTable* formats,
                   std::string* error);
// Every <si> in order: its text, or its rich runs joined, phonetic runs left out.
int ReadSharedStringsPart(ZipArchive& archive, std::string_view part, StringPool* pool,
                          std::string* error);

}  // namespace tabrix
