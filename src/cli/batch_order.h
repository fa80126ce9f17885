// Whether the workbooks of a batch may be converted at the same time and still give what a run
// one after the other gives: the same outputs under the same names, the same log and messages,
// the same exit status. Only the outputs' file names are known before a workbook is opened
// (its sheets, and so the sheet-name suffixes and the _2 numbers, are not), so the decision
// rests on what can be told from the names alone, and errs on the side of order.
#pragma once

#include <string>
#include <vector>

namespace tabrix {

// What a batch does beyond its sources and their outputs.
struct BatchShape {
    bool appendOutput = false;      // every source into one file
    bool sortsRows = false;         // /SORTBY: (a sheet without the column ends sorting for the
                                    // workbooks after it)
    bool readsTemplate = false;     // /template: (read again before every sheet)
    bool endsAtUnopenable = false;  // a workbook that cannot be opened ends the process
    bool pagesHtml = false;         // HTML pages: page files are named stem + number
    std::string extension;          // of every output, with its dot (".csv")
    std::string outputFolder;       // where the outputs go (a walk makes folders below it)
};

// One source of the batch and the file output its runs start from (before the sheet-name
// suffix and any _2).
struct PlannedSource {
    std::string path;
    std::string output;
};

// Why the sources must be converted one after the other: empty when they may be converted at
// the same time. They must when the shape says so, when two sources are one file (the same
// path twice, a link to another source), and when a file one source's runs may write (its
// output, output_SHEET, output_2, a memo file, a page, a split part) could be another source's
// output, another source itself, or a folder another source's output goes into.
std::string OrderHazard(const BatchShape& shape, const std::vector<PlannedSource>& sources);

}  // namespace tabrix
