#include "text/text_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "contract/engine_format.h"
#include "contract/field_rules.h"
#include "contract/output_text.h"
#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/case_mapping.h"
#include "platform/utf8.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

// Whether a field written without quotes would be read back as something else: it holds the
// delimiter; or its end and the delimiter after it make a delimiter that starts inside the
// field (a field ending in "-" before the delimiter "--"); or it begins with a double quote,
// which a reader takes for the start of a quoted field.
bool NeedsWrapping(std::string_view written, std::string_view delimiter) {
    if (written.empty())
        return false;
    if (written.front() == '"')
        return true;
    // A line break inside quotes belongs to the field; bare, it would end the record.
    // Two scans of the whole field: find_first_of would call memchr once per byte.
    if (std::memchr(written.data(), '\n', written.size()) ||
        std::memchr(written.data(), '\r', written.size()))
        return true;
    if (delimiter.empty())
        return false;
    if (written.find(delimiter) != std::string_view::npos)
        return true;
    const std::size_t length = delimiter.size();
    for (std::size_t k = 1; k < length && k <= written.size(); ++k) {
        if (written.substr(written.size() - k) == delimiter.substr(0, k) &&
            delimiter.substr(k) == delimiter.substr(0, length - k))
            return true;
    }
    return false;
}

// The part of a field (placeholder first) that is written when it is not quoted.
std::string_view UnquotedPart(std::string_view field) {
    field.remove_prefix(std::min<std::size_t>(1, field.size()));
    return settings.noTrim ? field : TrimBlanks(field);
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

// The widths of a fixed-width run in characters, per source column. They are kept here, not
// in the table, whose widths stop at 255: a memo column is as wide as its longest text.
// Prepare settles them before any row is laid out; the writers a run makes for its layout
// threads only read them.
struct FixedLayout {
    const SourceTable* table = nullptr;
    std::vector<std::size_t> widths;
};

FixedLayout& PreparedLayout() {
    static FixedLayout layout;
    return layout;
}

std::size_t FixedWidthOf(const RunState& run, std::int32_t column) {
    const FixedLayout& layout = PreparedLayout();
    const auto c = static_cast<std::size_t>(column);
    if (layout.table == run.table && c < layout.widths.size())
        return layout.widths[c];
    return c < run.table->widths.size() ? run.table->widths[c] : 1;
}

}  // namespace

namespace {

// BuildTextField without the trimming: the field's text stays whole and the returned view is
// the part of it the line gets, so that no field is moved to lose its placeholder.
std::string_view LayOutField(const RunState& run, std::int32_t row, std::int32_t column, char type,
                             std::string& scratch, TextField& field) {
    std::string& text = field.text;
    const bool reorderDate = (type == 'D' || type == 'T') && settings.explicitDateOrder &&
                             (run.engineFormat == kEngineTxt || run.engineFormat == kEngineCsv);
    if (reorderDate) {
        CellTextOrdered(*run.openBook, row, column, scratch, settings.dateOrder);
    } else {
        CellText(*run.openBook, row, column, scratch);
    }
    text.assign(1, ' ');
    text += scratch;
    // A delimited field keeps its line breaks inside quotes; a fixed-width line has no room.
    if (settings.fixedWidth)
        BlankLineBreaks(text, 1);
    if (type == 'N' && settings.decimalSeparator != '.') {
        const std::size_t dot = text.find('.');
        if (dot != std::string::npos)
            text[dot] = settings.decimalSeparator;
    }

    field.quoted = false;
    if (const char q = SettingsQuoteFor(type)) {
        text[0] = q;
        DoubleQuotes(text, 1, q);
        text.push_back(q);
        field.quoted = true;
    } else if (!settings.fixedWidth && NeedsWrapping(UnquotedPart(text), settings.delimiter)) {
        // Fixed-width fields are cut by position, not by a delimiter: they are never wrapped.
        DoubleQuotes(text, 1, '"');
        text[0] = '"';
        text.push_back('"');
        field.quoted = true;
    }
    std::string_view view = text;
    if (!settings.noTrim) {
        while (!view.empty() && view.back() == ' ')
            view.remove_suffix(1);
        while (!view.empty() && view.front() == ' ')
            view.remove_prefix(1);
    }
    return view;
}

// The part of a laid-out field that a fixed-width line gets. With /notrim an unquoted field
// loses its placeholder and nothing else; a quoted one keeps both its quotes.
std::string_view FixedWidthField(const RunState& run, std::int32_t row, std::int32_t column,
                                 char type, std::string& scratch, TextField& field) {
    std::string_view text = LayOutField(run, row, column, type, scratch, field);
    if (settings.noTrim && !field.quoted && !text.empty())
        text.remove_prefix(1);
    return text;
}

}  // namespace

int TextWriter::Prepare(RunState& run, std::string* /*error*/) {
    FixedLayout& layout = PreparedLayout();
    layout.table = run.table;
    layout.widths.clear();
    if (!settings.fixedWidth)
        return 1;
    // The measured structure leaves date columns at the 8 characters of a stored date and memo
    // columns at the 10 of a memo block number; laid out as text they need the width of their
    // longest text, or every date and memo would lose its end. Quotes take room of their own
    // (two, and one more for each doubled quote inside), so quoted columns are measured as
    // written too. A width set explicitly stays.
    const SourceTable& table = *run.table;
    const OpenBook& book = *run.openBook;
    layout.widths.assign(table.widths.begin(), table.widths.end());
    std::string scratch;
    TextField field;
    for (std::int32_t c = 0; c < table.columnCount; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        if (i >= table.types.size() || i >= layout.widths.size())
            continue;
        if (i < table.widthSet.size() && table.widthSet[i])
            continue;
        const char type = table.types[i];
        const bool asText = type == 'D' || type == 'M';
        if (!asText && !SettingsQuoteFor(type))
            continue;
        std::size_t width = asText ? 1 : layout.widths[i];
        for (std::int32_t r = book.firstDataRow; r < book.rowCount; ++r)
            width = std::max(width, CharCount(FixedWidthField(run, r, c, type, scratch, field)));
        layout.widths[i] = width;
    }
    return 1;
}

std::string TextHeaderLine(const RunState& run) {
    std::string header;
    const char quote = settings.quoteChar;
    if (settings.rowId) {
        header += quote == '"' ? "\"ROWID\"" : "ROWID";
        header += settings.delimiter;
    }
    std::string name;
    for (const std::int32_t position : run.selected) {
        // Names are quoted like the fields below them, so that the line reads back as the
        // same number of fields.
        name = ColumnName(run.ColumnAt(position));
        const char wrap = quote ? quote : (NeedsWrapping(name, settings.delimiter) ? '"' : 0);
        if (wrap) {
            DoubleQuotes(name, 0, wrap);
            header.push_back(wrap);
            header += name;
            header.push_back(wrap);
        } else {
            header += name;
        }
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
        WriteOutputText(*run.output, TextHeaderLine(run) + settings.lineEnd);
    return 1;
}


void BuildTextField(const RunState& run, std::int32_t row, std::int32_t column, char type,
                    std::string& scratch, TextField& field) {
    const std::string_view view = LayOutField(run, row, column, type, scratch, field);
    const std::size_t begin = static_cast<std::size_t>(view.data() - field.text.data());
    field.text.resize(begin + view.size());
    field.text.erase(0, begin);
}

void TextWriter::Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                      char type, std::int32_t /*decimals*/) {
    if (settings.fixedWidth) {
        const std::string_view text = FixedWidthField(run, row, column, type, cell_, field_);
        AppendFixedWidth(run.line, text, FixedWidthOf(run, column));
    } else {
        std::string_view text = LayOutField(run, row, column, type, cell_, field_);
        if (settings.noTrim && !field_.quoted && !text.empty())
            text.remove_prefix(1);
        run.line.append(text);
        if (position != run.lastSelected)
            run.line += settings.delimiter;
    }
    if (position == run.lastSelected)
        EncodeOutputTextInPlace(run.line);
}

void TextWriter::RowEnd(RunState& run) {
    if (settings.rowId) {
        // The record number is a field like the others: followed by the field delimiter, or
        // in fixed width laid out as wide as the sheet's largest record number, so that the
        // fields after it stay in their columns.
        char number[16];
        char* end = std::to_chars(number, number + sizeof number, run.records).ptr;
        const std::string_view digits(number, static_cast<std::size_t>(end - number));
        std::string field;
        if (settings.fixedWidth) {
            const OpenBook& book = *run.openBook;
            const std::int64_t most = std::max<std::int64_t>(
                {1, static_cast<std::int64_t>(book.rowCount) - book.firstDataRow, run.records});
            AppendFixedWidth(field, digits, std::to_string(most).size());
        } else {
            field.assign(digits);
            field += settings.delimiter;
            EncodeOutputTextInPlace(field);  // the line beside it is encoded already
        }
        run.line.insert(0, field);
    }
    run.line += settings.lineEnd;
    run.output->Write(run.line);  // encoded as the last cell was laid out
    run.line.clear();
}

int TextWriter::Tail(RunState& /*run*/, std::string* /*error*/) {
    return 1;
}

std::unique_ptr<FormatWriter> CreateTextWriter(int /*outputFormat*/) {
    return std::make_unique<TextWriter>();
}

}  // namespace tabrix
