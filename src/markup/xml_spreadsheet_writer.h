// The writer of the XML spreadsheet (an .xls output with /ASXML): one worksheet, a bold header
// row with the column names, then one row of typed cells per written row.
#pragma once

#include <string>

#include "contract/format_writer.h"

namespace tabrix {

class XmlSpreadsheetWriter : public FormatWriter {
  public:
    // Opens the output itself: the XLS row of the format table leaves the files to its writer.
    int Head(RunState& run, std::string* error) override;
    void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
              char type, std::int32_t decimals) override;
    void RowEnd(RunState& run) override;
    int Tail(RunState& run, std::string* error) override;

  private:
    std::string cell_;  // the cell text
    std::string row_;   // the row as it is written
};

std::unique_ptr<FormatWriter> CreateXmlSpreadsheetWriter(int outputFormat);

// Whether a cell's text is written as a number: its column is of a numeric type ('+', 'F',
// 'I', 'N', 'O', 'Y') and the text is a plain decimal number that a reader takes as one.
bool WrittenAsNumber(char type, std::string_view text);

}  // namespace tabrix
