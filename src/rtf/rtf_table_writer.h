// The writer of RTF output: the sheet as one table in a Rich Text Format document, a header
// row with the column names and one row per kept source row.
//
// Every conversion gives the same document shape: the fonts Times New Roman and Arial, the
// colours black, red, silver and white, single borders of width 5 around every cell on a white
// ground, justified text; header cells 2200 twips wide (20 characters of 110 twips), data
// cells 4400. Cell texts lose their leading and trailing blanks and show as they are in the
// sheet (see RtfTextEncoder).
//
// The writer opens its document through the run. In append mode a run adds its table, in a
// section of its own after an empty paragraph, to the document an earlier run closed; a file
// that is no such document is refused before anything changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "contract/format_writer.h"
#include "rtf/rtf_document.h"
#include "rtf/rtf_text.h"

namespace tabrix {

class RtfTableWriter : public FormatWriter {
  public:
    RtfTableWriter();
    // Opens the document, sets the table up and writes the header row.
    int Head(RunState& run, std::string* error) override;
    void RowStart(RunState& run) override;
    void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
              char type, std::int32_t decimals) override;
    void RowEnd(RunState& run) override;
    // Closes the document; a failed write is reported by the run's finish.
    int Tail(RunState& run, std::string* error) override;

    // The right edges of the k-th cell (from 1) of the header and of a data row, in twips.
    static constexpr std::int32_t kHeaderCellWidth = 2200;
    static constexpr std::int32_t kDataCellWidth = 4400;

  private:
    // One cell of `text` (plain UTF-8) ending at `rightEdge`.
    void WriteCell(std::string_view text, std::int32_t rightEdge, bool newParagraph);

    RtfTextEncoder encoder_;
    RtfDocument document_;
    std::int32_t cellsInRow_ = 0;
    std::string text_;
    std::string fragment_;
};

std::unique_ptr<FormatWriter> CreateRtfWriter(int outputFormat);

}  // namespace tabrix
