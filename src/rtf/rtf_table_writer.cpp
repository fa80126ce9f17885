#include "rtf/rtf_table_writer.h"

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/codepage.h"
#include "source/cell_text.h"
#include "source/source_table.h"

namespace tabrix {

namespace {

constexpr std::string_view kFonts = "Times New Roman;Arial;";
// Black, red, silver and white.
constexpr std::string_view kColours = "0;0;0;255;0;0;192;192;192;255;255;255";
constexpr std::int32_t kWhite = 3;
constexpr std::int32_t kPadding = 20;
constexpr std::int32_t kJustified = 3;
constexpr std::int32_t kCentred = 1;

void SetUpTable(RtfDocument& document) {
    RowStyle& row = document.RowRecord();
    row.alignment = 0;
    row.topPadding = row.bottomPadding = row.leftPadding = row.rightPadding = kPadding;

    CellStyle& cell = document.CellRecord();
    cell.verticalAlignment = kCentred;
    cell.textFlow = 0;
    for (BorderSpec* border : {&cell.left, &cell.right, &cell.top, &cell.bottom}) {
        border->on = true;
        border->kind = 0;  // single
        border->width = 5;
    }
    cell.shading.on = true;
    cell.shading.pattern = 0;
    cell.shading.percentage = 0;
    cell.shading.background = kWhite;

    ParagraphStyle& paragraph = document.ParagraphRecord();
    paragraph.spaceBefore = 0;
    paragraph.spaceAfter = 0;
    paragraph.inTable = true;
    paragraph.alignment = kJustified;
}

}  // namespace

RtfTableWriter::RtfTableWriter() : encoder_(AnsiCodePage()), document_(encoder_.CodePage()) {}

void RtfTableWriter::WriteCell(std::string_view text, std::int32_t rightEdge, bool newParagraph) {
    fragment_.clear();
    encoder_.Append(text, fragment_);
    document_.CellStart(rightEdge);
    document_.Paragraph(fragment_, newParagraph);
    document_.CellEnd();
}

int RtfTableWriter::Head(RunState& run, std::string* error) {
    std::string cause;
    const RtfResult opened =
        settings.appendOutput
            ? document_.OpenToAppend(*run.files, run.outputPath, kFonts, kColours, &cause)
            : document_.Open(*run.files, run.outputPath, kFonts, kColours, &cause);
    if (opened == RtfResult::kNotOpened) {
        *error = cause;
        return 0;
    }
    // A table added to a document gets an empty paragraph before it, or a reader joins it to
    // the table above.
    if (document_.Continues())
        document_.Paragraph("", true);
    SetUpTable(document_);

    document_.RowStart();
    std::int32_t k = 0;
    for (const std::int32_t position : run.selected)
        WriteCell(ColumnName(run.ColumnAt(position)), ++k * kHeaderCellWidth, true);
    document_.RowEnd();
    return 1;
}

void RtfTableWriter::RowStart(RunState& /*run*/) {
    cellsInRow_ = 0;
    document_.RowStart();
}

void RtfTableWriter::Cell(RunState& run, std::int32_t row, std::int32_t /*position*/,
                          std::int32_t column, char /*type*/, std::int32_t /*decimals*/) {
    CellText(*run.openBook, row, column, text_);
    TrimRight(text_);
    TrimLeft(text_);
    WriteCell(text_, ++cellsInRow_ * kDataCellWidth, false);
}

void RtfTableWriter::RowEnd(RunState& /*run*/) {
    document_.RowEnd();
}

int RtfTableWriter::Tail(RunState& /*run*/, std::string* /*error*/) {
    document_.Close();
    return 1;
}

std::unique_ptr<FormatWriter> CreateRtfWriter(int /*outputFormat*/) {
    return std::make_unique<RtfTableWriter>();
}

}  // namespace tabrix
