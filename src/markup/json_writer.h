// The writer of JSON: one array on one line, one object per written row whose members are the
// column names and the cell texts.
#pragma once

#include <string>

#include "contract/format_writer.h"

namespace tabrix {

class JsonWriter : public FormatWriter {
  public:
    // Settles the member names of the columns (read by every writer of the run).
    int Prepare(RunState& run, std::string* error) override;
    int Head(RunState& run, std::string* error) override;
    void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
              char type, std::int32_t decimals) override;
    void RowEnd(RunState& run) override;
    int Tail(RunState& run, std::string* error) override;

  private:
    std::string cell_;  // the cell text
};

std::unique_ptr<FormatWriter> CreateJsonWriter(int outputFormat);

}  // namespace tabrix
