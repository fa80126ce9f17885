// The writer of HTML pages: a head with the title, a coloured body and one table with a row
// per record (table layout) or a small two-column table per record (form layout), optionally
// split into pages chained by links. Unlike the other writers it walks the table's columns in
// sheet order, leaving out those excluded by column number.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contract/format_writer.h"

namespace tabrix {

class HtmlWriter : public FormatWriter {
  public:
    int Head(RunState& run, std::string* error) override;
    // The columns and names Head settled, for laying rows out on another thread.
    std::unique_ptr<FormatWriter> LayoutWriter() const override;
    // Lays the whole row out, reading its cells by column number, and encodes it.
    void RowStart(RunState& run) override;
    void Cell(RunState&, std::int32_t, std::int32_t, std::int32_t, char, std::int32_t) override {}
    // Starts the next page when the row begins one, then writes the row.
    void RowEnd(RunState& run) override;
    int Tail(RunState& run, std::string* error) override;

  private:
    void SwitchPage(RunState& run);
    void AppendValue(RunState& run, std::int32_t column, bool trim);
    std::string PageName(int page) const;

    bool form_ = false;
    bool paging_ = false;
    std::vector<std::int32_t> columns_;  // written, in sheet order
    std::vector<std::string> names_;     // their names, escaped
    std::string head_;                   // the title and the encoding: heads every page
    std::string bodyLine_;               // starts every page
    std::string tableHead_;              // table layout: starts every page's table
    std::string folder_;                 // of the output, with its '/' (or empty)
    std::string name_;                   // the output's file name
    int page_ = 0;                       // 0: the output file itself
    std::string error_;                  // a page that could not be made
    std::string cell_;
};

std::unique_ptr<FormatWriter> CreateHtmlWriter(int outputFormat);

// The HTML of a cell value: empty gives a no-break space; a value that looks like an address
// (an at sign, "www.", "http:", ":\", "ftp.") becomes a link to it (a mail link with the at
// sign), unless it names a scheme other than http, https, ftp and file; otherwise the escaped
// text. Appended to `out`.
void AppendHtmlValue(std::string& out, std::string_view value);

// A file name as a relative link: every byte outside letters, digits and "-._~!$'()*+,;=@"
// percent-encoded.
std::string PercentEncodedName(std::string_view name);

}  // namespace tabrix
