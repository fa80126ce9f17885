// The differential check of the two readers of a run of rows: the scanner and expat read the
// same bytes into sheets of their own, and where the scanner does not decline, expat must
// accept the run too and give the same cells. Shared by the fuzzer and the test that replays
// the inputs it kept.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "spreadsheet/format_table.h"
#include "spreadsheet/sheet_store.h"
#include "spreadsheet/string_pool.h"
#include "spreadsheet/xlsx/row_scanner.h"
#include "spreadsheet/xlsx/worksheet_handler.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace tabrix::row_parsers {

// What could be read of a sheet: bounds, then every cell of the first rows and columns.
inline std::string Dump(const Sheet& sheet) {
    std::string seen =
        std::to_string(sheet.LastRow()) + ' ' + std::to_string(sheet.LastCol()) + '\n';
    const int rows = sheet.LastRow() < 300 ? sheet.LastRow() : 300;
    const int cols = sheet.LastCol() < 40 ? sheet.LastCol() : 40;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int type = sheet.CellType(r, c);
            if (type == kCellEmpty)
                continue;
            const Format* format = nullptr;
            char number[40];
            std::snprintf(number, sizeof number, "%.17g", sheet.ReadNum(r, c, &format));
            seen += std::to_string(r) + ',' + std::to_string(c) + ' ' + std::to_string(type) + ' ' +
                    number + ' ' + std::to_string(format ? format->numFormatId : -1) + ' ' +
                    std::to_string(sheet.ReadBool(r, c));
            if (const char* text = sheet.ReadStr(r, c))
                seen += std::string(" \"") + text + '"';
            seen += '\n';
        }
    }
    // Which cells were odd must not depend on the parser either.
    for (const std::string& warning : sheet.Warnings())
        seen += warning + '\n';
    return seen;
}

struct Outcome {
    RowScan scan = RowScan::kDeclined;
    bool expatRead = false;
    std::string difference;  // empty when the two agree (or the scanner declined)
};

// Reads `run` with both parsers. `rowKnown` as for a run cut from the middle of a part.
inline Outcome Compare(std::string_view run, bool rowKnown = false) {
    StringPool shared;
    std::uint32_t index;
    for (const char* s : {"a", "b", "c"})
        shared.Add(s, &index);
    FormatTable formats;
    for (int id : {0, 14, 164, 10})
        formats.AddXf(id);
    formats.SetNumFormat(164, "yyyy-mm-dd");
    formats.Finish();

    Outcome outcome;
    SheetBuilder fast(&formats, &shared);
    bool fastDepends = false;
    {
        WorksheetHandler handler(shared, false, &fast, rowKnown);
        outcome.scan = ScanRows(run.data(), run.size(), handler);
        fastDepends = handler.DependsOnPrevious();
    }
    SheetBuilder slow(&formats, &shared);
    bool slowDepends = false;
    std::string error;
    {
        WorksheetHandler handler(shared, false, &slow, rowKnown);
        XmlParser parser(handler, "run", 1);
        outcome.expatRead = parser.Feed("<sheetData>", 11, false) &&
                            parser.Feed(run.data(), run.size(), false) &&
                            parser.Feed("</sheetData>", 12, true);
        error = parser.Error();
        slowDepends = handler.DependsOnPrevious();
    }
    if (outcome.scan != RowScan::kDone)
        return outcome;
    if (!outcome.expatRead) {
        outcome.difference = "the scanner read what expat refuses: " + error;
        return outcome;
    }
    if (fastDepends != slowDepends) {
        outcome.difference = "they disagree on rows without numbers";
        return outcome;
    }
    const std::string a = Dump(*fast.Finish("s", 0));
    const std::string b = Dump(*slow.Finish("s", 0));
    if (a != b)
        outcome.difference = "scanner:\n" + a + "expat:\n" + b;
    return outcome;
}

}  // namespace tabrix::row_parsers
