// The writer of delimited and fixed-width text: TXT, CSV and TSV share one code path.
#pragma once

#include <string>

#include "contract/format_writer.h"

namespace tabrix {

class TextWriter : public FormatWriter {
  public:
    // Fixed-width text lays date and memo columns out in the width of their longest text
    // (unless a width was set for them).
    int Prepare(RunState& run, std::string* error) override;
    int Head(RunState& run, std::string* error) override;
    void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
              char type, std::int32_t decimals) override;
    void RowEnd(RunState& run) override;
    int Tail(RunState& run, std::string* error) override;

  private:
    std::string cell_;  // the cell text being laid out
};

std::unique_ptr<FormatWriter> CreateTextWriter(int outputFormat);

// The header line of delimited text (also written in fixed-width mode), without the row end.
std::string TextHeaderLine(const RunState& run);

// One field as delimited text puts it on its line: the cell text (dates re-ordered for TXT and
// CSV with an explicit date order), line breaks made blanks, the decimal comma, the quoting
// rules and the trimming. A field quoted by the quote character has that character doubled
// inside; a field the quote settings leave unquoted is wrapped in double quotes (its own
// doubled) when a reader would misread it: it holds the delimiter or begins with a double
// quote. `field` receives the text and whether it was quoted (the fixed-width layout then
// drops the opening quote with /notrim).
struct TextField {
    std::string text;  // placeholder or opening quote first, unless trimmed away
    bool quoted = false;
};
void BuildTextField(const RunState& run, std::int32_t row, std::int32_t column, char type,
                    std::string& scratch, TextField& field);

}  // namespace tabrix
