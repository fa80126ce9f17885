#include "formats/format_table.h"

#include <algorithm>

#include "books/book_writer.h"
#include "dbase/dbf_writer.h"
#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "markup/html_writer.h"
#include "markup/json_writer.h"
#include "markup/xml_spreadsheet_writer.h"
#include "markup/xml_writer.h"
#include "rtf/rtf_table_writer.h"
#include "sql/sql_writer.h"
#include "text/text_writer.h"

namespace tabrix {

namespace {

// An .xls output is the XML spreadsheet with /ASXML, else a book; null while the book writer
// is not built.
std::unique_ptr<FormatWriter> CreateXlsWriter(int outputFormat) {
    if (settings.xlsAsXml)
        return CreateXmlSpreadsheetWriter(outputFormat);
    return CreateBookWriter(outputFormat);
}

std::vector<FormatRow>& Rows() {
    // clang-format off
    static std::vector<FormatRow> rows = {
        {.engine = kEngineDbf, .name = "DBF",
         .codes = {{1, ".dbf", "dBase III files (*.dbf)"}, {2, ".dbf", "dBase IV files (*.dbf)"},
                   {3, ".dbf", "Visual Foxpro (*.dbf)"}, {4, ".dbf", "dBase Level 7 (*.dbf)"}},
         .otherExtensions = {}, .create = CreateDbfWriter, .text = false, .byteOrderMark = false,
         .measure = Measuring::kAlways, .book = false, .opensOwnFiles = true,
         .sideFiles = {".dbt", ".fpt"}, .testsDuplicates = true, .writesRows = true,
         .laysRowsAlone = true, .leavesCommaDelimiter = false},
        {.engine = kEngineTxt, .name = "TXT", .codes = {{5, ".txt", "Text files (*.txt)"}},
         .otherExtensions = {}, .create = CreateTextWriter, .text = true, .byteOrderMark = true,
         .measure = Measuring::kWhenFixedWidth, .book = false, .opensOwnFiles = false,
         .sideFiles = {}, .testsDuplicates = true, .writesRows = true, .laysRowsAlone = true,
         .leavesCommaDelimiter = false},
        {.engine = kEngineHtml, .name = "HTML", .codes = {{6, ".htm", "HTML Documents (*.htm)"}},
         .otherExtensions = {".html"}, .create = CreateHtmlWriter, .text = true,
         .byteOrderMark = false, .measure = Measuring::kNever, .book = false,
         .opensOwnFiles = false, .sideFiles = {}, .testsDuplicates = true, .writesRows = true,
         .laysRowsAlone = true, .leavesCommaDelimiter = false},
        {.engine = kEnginePrg, .name = "PRG",
         .codes = {{7, ".prg", "Clipper, Foxpro files (*.prg)"}}, .otherExtensions = {},
         .create = CreatePrgWriter, .text = true, .byteOrderMark = false,
         .measure = Measuring::kNever, .book = false, .opensOwnFiles = false, .sideFiles = {},
         .testsDuplicates = true, .writesRows = false, .laysRowsAlone = false,
         .leavesCommaDelimiter = false},
        {.engine = kEngineXml, .name = "XML", .codes = {{8, ".xml", "XML files (*.xml)"}},
         .otherExtensions = {}, .create = CreateXmlWriter, .text = true, .byteOrderMark = true,
         .measure = Measuring::kNever, .book = false, .opensOwnFiles = false, .sideFiles = {},
         .testsDuplicates = true, .writesRows = true, .laysRowsAlone = true,
         .leavesCommaDelimiter = false},
        {.engine = kEngineXls, .name = "XLS", .codes = {{9, ".xls", "Excel files (*.xls)"}},
         .otherExtensions = {}, .create = CreateXlsWriter, .text = false, .byteOrderMark = false,
         .measure = Measuring::kNever, .book = true, .opensOwnFiles = true, .sideFiles = {},
         .testsDuplicates = true, .writesRows = true, .laysRowsAlone = false,
         .leavesCommaDelimiter = false},
        {.engine = kEngineXlsx, .name = "XLSX",
         .codes = {{10, ".xlsx", "Excel 2007-2024 files (*.xlsx)"}}, .otherExtensions = {},
         .create = CreateBookWriter, .text = false, .byteOrderMark = false,
         .measure = Measuring::kNever, .book = true, .opensOwnFiles = true, .sideFiles = {},
         .testsDuplicates = true,
         .writesRows = true, .laysRowsAlone = false, .leavesCommaDelimiter = false},
        {.engine = kEngineCsv, .name = "CSV", .codes = {{11, ".csv", "CSV files (*.csv)"}},
         .otherExtensions = {}, .create = CreateTextWriter, .text = true, .byteOrderMark = true,
         .measure = Measuring::kWhenFixedWidth, .book = false, .opensOwnFiles = false,
         .sideFiles = {}, .testsDuplicates = true, .writesRows = true, .laysRowsAlone = true,
         .leavesCommaDelimiter = false},
        {.engine = kEngineSql, .name = "SQL", .codes = {{12, ".sql", "SQL files (*.sql)"}},
         .otherExtensions = {}, .create = CreateSqlWriter, .text = true, .byteOrderMark = true,
         .measure = Measuring::kAlways, .book = false, .opensOwnFiles = false, .sideFiles = {},
         .testsDuplicates = true, .writesRows = true, .laysRowsAlone = true,
         .leavesCommaDelimiter = true},
        {.engine = kEngineRtf, .name = "RTF", .codes = {{13, ".rtf", "RTF files (*.rtf)"}},
         .otherExtensions = {}, .create = CreateRtfWriter, .text = false, .byteOrderMark = false,
         .measure = Measuring::kNever, .book = false, .opensOwnFiles = true, .sideFiles = {},
         .testsDuplicates = true, .writesRows = true, .laysRowsAlone = false,
         .leavesCommaDelimiter = false},
        {.engine = kEngineTsv, .name = "TSV", .codes = {{14, ".tsv", "TSV files (*.tsv)"}},
         .otherExtensions = {}, .create = CreateTextWriter, .text = true, .byteOrderMark = true,
         .measure = Measuring::kWhenFixedWidth, .book = false, .opensOwnFiles = false,
         .sideFiles = {}, .testsDuplicates = true, .writesRows = true, .laysRowsAlone = true,
         .leavesCommaDelimiter = false},
        {.engine = kEngineJson, .name = "JSON", .codes = {{15, ".json", "JSON files (*.json)"}},
         .otherExtensions = {}, .create = CreateJsonWriter, .text = true, .byteOrderMark = false,
         .measure = Measuring::kNever, .book = false, .opensOwnFiles = false, .sideFiles = {},
         .testsDuplicates = true, .writesRows = true, .laysRowsAlone = true,
         .leavesCommaDelimiter = false},
    };
    // clang-format on
    return rows;
}

}  // namespace

std::span<const FormatRow> FormatTable() {
    return Rows();
}

const FormatRow* FormatRowOfEngine(int engineFormat) {
    for (const FormatRow& row : Rows())
        if (row.engine == engineFormat)
            return &row;
    return nullptr;
}

const FormatRow* FormatRowOf(int outputFormat) {
    for (const FormatRow& row : Rows())
        for (const OutputFormatEntry& entry : row.codes)
            if (entry.code == outputFormat)
                return &row;
    return nullptr;
}

const OutputFormatEntry* OutputFormatByCode(int code) {
    for (const FormatRow& row : Rows())
        for (const OutputFormatEntry& entry : row.codes)
            if (entry.code == code)
                return &entry;
    return nullptr;
}

int OutputFormatByExtension(std::string_view extension) {
    int found = 0;
    for (const FormatRow& row : Rows()) {
        for (const OutputFormatEntry& entry : row.codes) {
            bool matches = EqualsNoCase(entry.extension, extension);
            for (const std::string_view other : row.otherExtensions)
                matches = matches || EqualsNoCase(other, extension);
            if (matches && (found == 0 || entry.code < found))
                found = entry.code;
        }
    }
    return found;
}

std::vector<OutputFormatEntry> OutputFormatEntries() {
    std::vector<OutputFormatEntry> entries;
    for (const FormatRow& row : Rows())
        entries.insert(entries.end(), row.codes.begin(), row.codes.end());
    std::sort(
        entries.begin(), entries.end(),
        [](const OutputFormatEntry& a, const OutputFormatEntry& b) { return a.code < b.code; });
    return entries;
}

FormatRow ReplaceFormatRow(const FormatRow& row) {
    for (FormatRow& existing : Rows()) {
        if (existing.engine == row.engine) {
            FormatRow previous = existing;
            existing = row;
            return previous;
        }
    }
    return row;
}

}  // namespace tabrix
