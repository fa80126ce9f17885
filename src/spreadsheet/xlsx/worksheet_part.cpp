#include "spreadsheet/xlsx/worksheet_part.h"

#include "spreadsheet/xlsx/row_runs.h"
#include "spreadsheet/xlsx/worksheet_handler.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace tabrix {

int ReadWorksheetPart(ZipArchive& archive, std::string_view part, const StringPool& sharedStrings,
                      bool date1904, SheetBuilder* builder, std::string* error) {
    int read = ReadRowRuns(archive, part, sharedStrings, date1904, builder, error);
    if (read >= 0)
        return read;
    WorksheetHandler handler(sharedStrings, date1904, builder);
    return ParsePart(archive, part, handler, error);
}

}  // namespace tabrix
