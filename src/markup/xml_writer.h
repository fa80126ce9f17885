// The writer of record XML and of RSS 2.0 (/RSS2): one element per written row, one child per
// cell. The channel form (/CHANNEL) writes the records as items of a Channel element.
#pragma once

#include <string>
#include <vector>

#include "contract/format_writer.h"

namespace tabrix {

class XmlWriter : public FormatWriter {
  public:
    // Settles the element names of the columns (read by every writer of the run).
    int Prepare(RunState& run, std::string* error) override;
    int Head(RunState& run, std::string* error) override;
    void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
              char type, std::int32_t decimals) override;
    void RowEnd(RunState& run) override;
    int Tail(RunState& run, std::string* error) override;

  private:
    std::string cell_;       // the cell text
    std::string scratch_;    // its escaped form
    std::string row_;        // the row as it is written
    std::string recordTag_;  // settled by Head
};

std::unique_ptr<FormatWriter> CreateXmlWriter(int outputFormat);

// The text of a cell as an XML element holds it: the cell text with '&', '"', '<' and '>'
// escaped, no-break spaces made blanks, blanks at both ends removed. Appended to `out`;
// `scratch` is work space.
void AppendXmlValue(std::string& out, std::string_view cellText, std::string& scratch);

// The root and record tags in force ("Root" and "Record" when not set), as element names.
std::string XmlRootTag();
std::string XmlRecordTag();

}  // namespace tabrix
