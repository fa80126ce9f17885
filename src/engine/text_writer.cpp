#include "engine/text_writer.h"

#include <charconv>

#include "engine/engine_format.h"
#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/case_mapping.h"
#include "platform/utf8.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

// Doubles every double quote of text[from..].
void DoubleQuotes(std::string& text, std::size_t from) {
    for (std::size_t i = text.find('"', from); i != std::string::npos; i = text.find('"', i + 2))
        text.insert(i, 1, '"');
}

void TrimBlanks(std::string& text) {
    TrimRight(text);
    TrimLeft(text);
}

// The field laid out in exactly `width` characters: right-aligned (padded on the left), or
// left-aligned with /padl; a longer text keeps its first `width` characters.
void AppendFixedWidth(std::string& line, std::string_view text, std::size_t width) {
    const std::size_t chars = CharCount(text);
    if (chars >= width) {
        line.append(text.substr(0, ByteLengthOfChars(text, width)));
        return;
    }
    if (!settings.padLeft)
        line.append(width - chars, ' ');
    line.append(text);
    if (settings.padLeft)
        line.append(width - chars, ' ');
}

}  // namespace

std::string TextHeaderLine(const RunState& run) {
    std::string header;
    const char quote = settings.quoteChar;
    if (settings.rowId)
        header += quote == '"' ? "\"ROWID\"," : "ROWID,";
    for (const std::int32_t position : run.selected) {
        if (quote)
            header.push_back(quote);
        header += ColumnName(run.ColumnAt(position));
        if (quote)
            header.push_back(quote);
        if (position != run.lastSelected)
            header += settings.delimiter;
    }
    if (settings.headerLowerCase)
        header = LowerCase(header);
    if (settings.headerCapCase)
        header = UpperCase(header);
    return header;
}

int TextWriter::Head(RunState& run, std::string* /*error*/) {
    if (settings.writeHeader)
        run.output.WriteText(TextHeaderLine(run) + settings.lineEnd);
    return 1;
}

void BuildTextField(RunState& run, std::int32_t row, std::int32_t column, char type,
                    TextField& field) {
    std::string& text = field.text;
    const bool reorderDate = (type == 'D' || type == 'T') && settings.explicitDateOrder &&
                             (run.engineFormat == kEngineTxt || run.engineFormat == kEngineCsv);
    if (reorderDate) {
        CellTextOrdered(*run.openBook, row, column, run.cell, settings.dateOrder);
    } else {
        CellText(*run.openBook, row, column, run.cell);
    }
    text.assign(1, ' ');
    text += run.cell;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n')
            text[i] = ' ';
    if (type == 'N' && settings.decimalSeparator != '.') {
        const std::size_t dot = text.find('.');
        if (dot != std::string::npos)
            text[dot] = settings.decimalSeparator;
    }

    const char quote = settings.quoteChar;
    field.quoted = false;
    if (settings.allQuotes || (quote && !(type == 'N' && quote == '"'))) {
        const char q = quote ? quote : '"';
        text[0] = q;
        if (q == '"')
            DoubleQuotes(text, 1);
        text.push_back(q);
        field.quoted = true;
    } else if (!settings.fixedWidth && settings.delimiter == "," &&
               text.find(',') != std::string::npos) {
        DoubleQuotes(text, 1);
        text[0] = '"';
        text.push_back('"');
        field.quoted = true;
    }
    if (!settings.noTrim)
        TrimBlanks(text);
}

void TextWriter::Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                      char type, std::int32_t /*decimals*/) {
    TextField field;
    BuildTextField(run, row, column, type, field);
    std::string_view text = field.text;
    if (settings.fixedWidth) {
        // With /notrim the layout starts at the second character: the placeholder, or the
        // opening quote of a quoted field, is dropped.
        if (settings.noTrim && !text.empty())
            text.remove_prefix(1);
        const std::size_t width = static_cast<std::size_t>(
            column < static_cast<std::int32_t>(run.table->widths.size()) ? run.table->widths[column]
                                                                         : 1);
        AppendFixedWidth(run.line, text, width);
        return;
    }
    if (settings.noTrim && !field.quoted && !text.empty())
        text.remove_prefix(1);
    run.line.append(text);
    if (position != run.lastSelected)
        run.line += settings.delimiter;
}

void TextWriter::RowEnd(RunState& run) {
    if (settings.rowId) {
        char number[16];
        char* end = std::to_chars(number, number + sizeof number, run.records).ptr;
        *end++ = ',';
        run.output.WriteBytes(std::string_view(number, end - number));
    }
    run.line += settings.lineEnd;
    run.output.WriteText(run.line);
    run.line.clear();
}

int TextWriter::Tail(RunState& /*run*/, std::string* /*error*/) {
    return 1;
}

}  // namespace tabrix
