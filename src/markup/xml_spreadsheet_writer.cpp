#include "markup/xml_spreadsheet_writer.h"

#include "contract/output_text.h"
#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "markup/markup_text.h"
#include "platform/digits.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A run of digits from text[i]; returns how many.
std::size_t Digits(std::string_view text, std::size_t i) {
    std::size_t n = 0;
    while (i + n < text.size() && IsDigit(text[i + n]))
        ++n;
    return n;
}

std::string_view DateFormatOf(char dateOrder) {
    switch (dateOrder) {
        case '1':
            return "dd/mm/yyyy";
        case '2':
            return "yyyy/mm/dd";
        default:
            return "mm/dd/yyyy";
    }
}

// The ISO text of a date cell of a date column, as a DateTime cell holds it; false for every
// other cell. Only days at midnight: a reader of these documents in wide use keeps either the
// day or the time of a DateTime, so a moment with a time stays its text. Days before March
// 1900 a reader counting from 1900 gets wrong.
bool DateValue(const OpenBook& openBook, std::int32_t row, std::int32_t column, char type,
               std::string& out) {
    if (type != 'D' && type != 'T' && type != '@')
        return false;
    if (!openBook.sheet || !openBook.book)
        return false;
    const Sheet& sheet = *openBook.sheet;
    if (sheet.CellType(row, column) != kCellNumber || !sheet.IsDate(row, column) ||
        CellDateForm(openBook, row, column) != DateForm::kDate)
        return false;
    DateParts p;
    if (!openBook.book->DateUnpackToSecond(sheet.ReadNum(row, column), &p))
        return false;
    if (p.hour != 0 || p.minute != 0 || p.second != 0)
        return false;
    if (p.year < 1900 || (p.year == 1900 && p.month < 3) || p.year > 9999)
        return false;
    out.clear();
    AppendDecimal(out, p.year, 4);
    out += '-';
    AppendDecimal(out, p.month, 2);
    out += '-';
    AppendDecimal(out, p.day, 2);
    out += "T00:00:00.000";
    return true;
}

}  // namespace

bool WrittenAsNumber(char type, std::string_view text) {
    switch (type) {
        case '+':
        case 'F':
        case 'I':
        case 'N':
        case 'O':
        case 'Y':
            break;
        default:
            return false;
    }
    // A cell of a numeric column may hold a text, be empty or carry a format ("50%"); typed
    // Number, a reader would refuse the document or lose the cell.
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const std::size_t whole = Digits(text, i);
    i += whole;
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        fraction = Digits(text, i + 1);
        i += 1 + fraction;
    }
    if (whole == 0 && fraction == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const std::size_t exponent = Digits(text, j);
        if (exponent == 0)
            return false;
        i = j + exponent;
    }
    return i == text.size();
}

int XmlSpreadsheetWriter::Head(RunState& run, std::string* error) {
    run.output = run.files->Open(run.outputPath, settings.appendOutput != 0, error);
    if (!run.output)
        return 0;
    std::string head =
        "<?xml version=\"1.0\" encoding=\"" + DocumentEncodingName() +
        "\" standalone=\"yes\"?>\r\n"
        "<?mso-application progid=\"Excel.Sheet\"?>\r\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
        " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
        " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\r\n"
        " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
        " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\r\n"
        " <Styles>\r\n"
        "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\r\n"
        "   <Alignment ss:Vertical=\"Bottom\"/>\r\n"
        "   <Borders/>\r\n"
        "   <Font/>\r\n"
        "   <Interior/>\r\n"
        "   <NumberFormat/>\r\n"
        "   <Protection/>\r\n"
        "  </Style>\r\n"
        "  <Style ss:ID=\"header\"><Font x:Family=\"Swiss\" ss:Bold=\"1\"/></Style>\r\n"
        "<Style ss:ID=\"Date\"><NumberFormat ss:Format=\"";
    head += DateFormatOf(settings.dateOrder);
    head += ";@\"/></Style>\r\n</Styles>\r\n<Worksheet ss:Name=\"Sheet1\">\r\n<Table>\r\n<Row>\r\n";
    if (settings.rowId)
        head += "<Cell ss:StyleID=\"header\"><Data ss:Type=\"String\">ROWID</Data></Cell>\r\n";
    for (const std::int32_t position : run.selected) {
        head += "<Cell ss:StyleID=\"header\"><Data ss:Type=\"String\">";
        AppendXmlEscaped(head, ColumnName(run.ColumnAt(position)));
        head += "</Data></Cell>\r\n";
    }
    head += "</Row>\r\n";
    WriteOutputText(*run.output, head);
    return 1;
}

void XmlSpreadsheetWriter::Cell(RunState& run, std::int32_t row, std::int32_t /*position*/,
                                std::int32_t column, char type, std::int32_t /*decimals*/) {
    // A date stays a date to the spreadsheet that reads the document.
    if (DateValue(*run.openBook, row, column, type, cell_)) {
        run.line += "<Cell ss:StyleID=\"Date\"><Data ss:Type=\"DateTime\">";
        run.line += cell_;
        run.line += "</Data></Cell>\r\n";
        return;
    }
    CellText(*run.openBook, row, column, cell_);
    const std::string_view text = TrimBlanks(cell_);
    run.line += WrittenAsNumber(type, text) ? "<Cell><Data ss:Type=\"Number\">"
                                            : "<Cell><Data ss:Type=\"String\">";
    AppendXmlEscaped(run.line, text);
    run.line += "</Data></Cell>\r\n";
}

void XmlSpreadsheetWriter::RowEnd(RunState& run) {
    row_.assign("<Row>\r\n");
    // The record number is a cell of its own: text between the cells would be no cell at all.
    if (settings.rowId) {
        row_ += "<Cell><Data ss:Type=\"Number\">";
        AppendNumber(row_, run.records);
        row_ += "</Data></Cell>\r\n";
    }
    row_ += run.line;
    row_ += settings.lineEnd;
    row_ += "</Row>\r\n";
    WriteOutputText(*run.output, row_);
    run.line.clear();
}

int XmlSpreadsheetWriter::Tail(RunState& run, std::string* /*error*/) {
    WriteOutputText(*run.output, "</Table>\r\n</Worksheet>\r\n</Workbook>\r\n");
    return 1;
}

std::unique_ptr<FormatWriter> CreateXmlSpreadsheetWriter(int /*outputFormat*/) {
    return std::make_unique<XmlSpreadsheetWriter>();
}

}  // namespace tabrix
