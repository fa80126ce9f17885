// The table of output formats: one row per writer, with the OutputFormat codes that reach it,
// their extensions and display names, the writer's factory and the traits the run, the command
// line, the log and the wizard read. Adding a format is one row here and one writer.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "contract/engine_format.h"
#include "contract/format_writer.h"

namespace tabrix {

// One OutputFormat code: the extension that chooses it and the wizard's name for it.
struct OutputFormatEntry {
    int code;
    std::string_view extension;    // with its dot
    std::string_view description;  // as the wizard's file types show it
};

// When the run measures the column structure over every row before writing.
enum class Measuring {
    kNever,
    kAlways,          // the output declares its columns (DBF, SQL)
    kWhenFixedWidth,  // text laid out in fixed widths
};

struct FormatRow {
    EngineFormat engine;
    std::string_view name;  // in messages: "CSV", "DBF", ...
    std::vector<OutputFormatEntry> codes;
    std::vector<std::string_view> otherExtensions;  // accepted as well (".html")
    WriterFactory create;                           // null while the writer is not built
    bool text;           // one line of text per row, in the run's encoding
    bool byteOrderMark;  // starts with EF BB BF under /utf8 (without /nobom)
    Measuring measure;
    bool book;           // a workbook: made even without rows, logs 0 records
    bool opensOwnFiles;  // the writer opens its files in Head (the run opens none)
    std::vector<std::string_view> sideFiles;  // extensions of files it may make beside the main one
    bool testsDuplicates;                     // /SKIPDUPS applies
    bool writesRows;                          // false: the output holds only the structure
    bool laysRowsAlone;  // RowStart and Cell only read the source: rows may be laid out in parallel
    bool leavesCommaDelimiter;  // later runs of the process keep "," as the delimiter
};

std::span<const FormatRow> FormatTable();
// The row of an engine format, or null.
const FormatRow* FormatRowOfEngine(int engineFormat);
// The row an OutputFormat code collapses to, or null outside 1..15.
const FormatRow* FormatRowOf(int outputFormat);
// The entry of an OutputFormat code, or null.
const OutputFormatEntry* OutputFormatByCode(int code);
// The lowest code whose extension (with its dot, compared without regard to case) is
// `extension`, so ".dbf" gives 1; 0 when no format has it.
int OutputFormatByExtension(std::string_view extension);
// Every code in code order, as the wizard's file types list them.
std::vector<OutputFormatEntry> OutputFormatEntries();

// Replaces the row of `row.engine` and returns the row it had (tests drive the real run with a
// writer and traits of their own).
FormatRow ReplaceFormatRow(const FormatRow& row);

}  // namespace tabrix
