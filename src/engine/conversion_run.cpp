#include "engine/conversion_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/engine_format.h"
#include "engine/format_writer.h"
#include "engine/progress.h"
#include "engine/run_log.h"
#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/shell.h"
#include "platform/utf8.h"
#include "selection/duplicate_key.h"
#include "selection/duplicate_table.h"
#include "selection/filter_rows.h"
#include "selection/sort_compare.h"
#include "selection/type_list.h"
#include "source/cell_text.h"
#include "source/column_structure.h"

namespace tabrix {

namespace {

constexpr std::int32_t kEmptyRowScanLimit = 255;

bool IsTextEngineFormat(int format) {
    return format == kEngineTxt || format == kEngineCsv || format == kEngineTsv;
}

// The formats whose head starts with the UTF-8 byte order mark under /utf8.
bool TakesByteOrderMark(int format) {
    return format == kEngineTxt || format == kEngineXml || format == kEngineCsv ||
           format == kEngineSql || format == kEngineTsv;
}

bool IsBook(int format) {
    return format == kEngineXls || format == kEngineXlsx;
}

// The inference leaves date columns at the 8 characters of a stored date; laid out as text they
// need the width of their longest date text, or every date would lose its last characters.
void MeasureDateColumns(SourceTable& table) {
    OpenBook& book = *table.openBook;
    std::string text;
    for (std::int32_t c = 0; c < table.columnCount; ++c) {
        if (c >= static_cast<std::int32_t>(table.types.size()) || table.types[c] != 'D')
            continue;
        std::size_t width = 1;
        for (std::int32_t r = book.firstDataRow; r < book.rowCount; ++r) {
            CellText(book, r, c, text);
            width = std::max(width, CharCount(text));
        }
        table.widths[c] = static_cast<std::uint8_t>(std::min<std::size_t>(width, 255));
    }
}

// Steps 2 to 4 of the set-up: names from the header row, the type list, the measured structure.
void PrepareColumns(SourceTable& table, int collapsedFormat) {
    if (settings.commandLineMode && table.forceHeader && settings.columnNames.Empty())
        NamesFromHeaderRow();

    if (!settings.typeList.Empty()) {
        for (std::int32_t column = 0; column < table.columnCount; ++column) {
            settings.typeList.ForEach(
                [column](ColumnInfo* entry) { return ApplyTypeEntry(*entry, column); });
        }
    }

    if (table.structureInferred)
        return;
    const int engine = EngineFormatOf(collapsedFormat);
    // DBF and SQL declare their columns by the measured structure, and fixed-width text lays
    // them out by it (keeping the widths a type list, a template or the field dialog set).
    // Delimited CSV is measured too by the rules, but nothing it writes depends on the result
    // (the measurement only widens, and turns 'C' into 'M' or 'L'), so that pass over every
    // cell is saved.
    const bool measure = collapsedFormat == kFormatDbase3 || collapsedFormat == kFormatSql ||
                         (settings.fixedWidth && IsTextEngineFormat(engine));
    if (!measure)
        return;
    std::vector<std::uint8_t> keptWidths = table.widths;
    InferColumnStructure();
    if (settings.fixedWidth && IsTextEngineFormat(engine)) {
        MeasureDateColumns(table);
        for (std::size_t c = 0; c < table.widthSet.size() && c < table.widths.size(); ++c)
            if (table.widthSet[c])
                table.widths[c] = keptWidths[c];
    }
}

// Step 7: the selected positions and the last of them.
void SelectPositions(RunState& run) {
    const SourceTable& table = *run.table;
    const bool commandLineKeepsAll = settings.commandLineMode && !settings.excludeListed;
    run.positionCount = table.columnCount;
    if (!settings.excludeListed && settings.columnOrderCount != 0)
        run.positionCount = settings.columnOrderCount;
    for (std::int32_t p = 0; p < run.positionCount; ++p) {
        const bool excluded = p < static_cast<std::int32_t>(settings.excludedColumns.size()) &&
                              settings.excludedColumns[p] != 0;
        if (!commandLineKeepsAll && excluded)
            continue;
        run.selected.push_back(p);
        if (settings.sortColumn < 0)
            settings.sortColumn = p;
    }
    run.lastSelected = run.selected.empty() ? -1 : run.selected.back();
}

void NormaliseDelimiter() {
    if (settings.delimiter == "tab")
        settings.delimiter = "\t";
    if (settings.delimiter == "space")
        settings.delimiter = " ";
}

char TypeOf(const SourceTable& table, std::int32_t column) {
    return column >= 0 && column < static_cast<std::int32_t>(table.types.size())
               ? table.types[column]
               : 'C';
}

std::int32_t DecimalsOf(const SourceTable& table, std::int32_t column) {
    return column >= 0 && column < static_cast<std::int32_t>(table.decimals.size())
               ? table.decimals[column]
               : 0;
}

}  // namespace

int RunConversion(ProgressBar* progressBar, int finishBook, const std::string& sheetName) {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet) {
        ReportRunFailure(settings.outputPath, "no source sheet is open");
        return 0;
    }

    const int requestedFormat = settings.outputFormat;
    PrepareColumns(*table, CollapseDbfFormats(settings.outputFormat));
    settings.outputFormat = CollapseDbfFormats(settings.outputFormat);
    settings.outputFormat = EngineFormatOf(settings.outputFormat);
    const int format = settings.outputFormat;

    OpenBook& book = *table->openBook;
    if (!IsBook(format) && book.rowCount == 0)
        return 1;  // nothing to write: no file at all

    std::unique_ptr<FormatWriter> writer = CreateFormatWriter(format);
    if (!writer) {
        ReportRunFailure(
            settings.outputPath,
            std::string("the output type ") + EngineFormatName(format) + " is not supported yet");
        return 0;
    }

    RunState run;
    run.table = table;
    run.openBook = &book;
    run.outputFormat = requestedFormat;
    run.engineFormat = format;
    run.outputPath = settings.outputPath;
    run.sheetName = sheetName.empty() ? "Sheet1" : sheetName;
    run.finishBook = finishBook;
    SelectPositions(run);
    NormaliseDelimiter();

    std::string error;
    if (!writer->Prepare(run, &error)) {
        ReportRunFailure(run.outputPath, error);
        return 0;
    }
    if (writer->UsesOutputFile() && !run.output.Open(run.outputPath, settings.appendOutput != 0)) {
        ReportRunFailure(run.outputPath, std::strerror(errno));
        return 0;
    }
    if (format == kEngineSql)
        settings.delimiter = ",";

    if (TakesByteOrderMark(format) && settings.utf8 && !settings.noBom)
        run.output.WriteBytes("\xEF\xBB\xBF");
    if (!writer->Head(run, &error)) {
        run.output.Close(nullptr, nullptr);
        ReportRunFailure(run.outputPath, error);
        return 0;
    }

    DuplicateTable duplicates;
    HashInit(duplicates, kDuplicateBuckets);
    std::string key;
    std::string keyCell;

    const bool sorted = settings.sortEnabled && settings.sortColumn >= 0 &&
                        settings.sortColumn < table->columnCount &&
                        SortTableRows(*table, settings.sortColumn, settings.sortAscending);
    const std::int32_t first = book.firstDataRow;
    const std::int64_t total = sorted ? table->rowOrder.count : book.rowCount;
    const std::int64_t visits = sorted ? table->rowOrder.count : book.rowCount - first;

    ConsoleProgress console(settings.consoleOutput);
    const bool checkDuplicates = settings.skipDuplicates && writer->SkipsDuplicates();
    const bool wholeRow = settings.wholeRowFilter.has_value() && !settings.wholeRowFilter->empty();

    for (std::int64_t k = 0; k < visits && format != kEnginePrg; ++k) {
        const std::int32_t row = sorted ? table->rowOrder[static_cast<std::uint32_t>(k)]
                                        : first + static_cast<std::int32_t>(k);
        run.line.clear();
        if (settings.skipEmptyRows && UsedCellSpan(book, row, kEmptyRowScanLimit) == 0)
            continue;
        if (checkDuplicates) {
            BuildRowKey(book, row, table->columnCount, key, keyCell);
            if (SeenBefore(duplicates, key, row))
                continue;
        }
        if (wholeRow && !WholeRowMatches(row))
            continue;
        if (!table->filterConditions.Empty() && RowFailsConditions(*table, row))
            continue;

        writer->RowStart(run);
        for (const std::int32_t position : run.selected) {
            const std::int32_t column = run.ColumnAt(position);
            writer->Cell(run, row, position, column, TypeOf(*table, column),
                         DecimalsOf(*table, column));
        }
        // Sorted runs count visits; others count sheet rows, so both end at 100%.
        const std::int64_t current = sorted ? k + 1 : row + 1;
        if (progressBar)
            progressBar->Update(current, total);
        console.Update(current, total);
        ++run.records;
        writer->RowEnd(run);
    }

    const bool tailed = writer->Tail(run, &error);
    const std::timespec* times = settings.keepDate ? &sourceFileTime : nullptr;
    std::string closeError;
    const bool closed = run.output.Close(times, &closeError);
    if (!tailed || !closed) {
        ReportRunFailure(run.outputPath, tailed ? closeError : error);
        return 0;
    }

    if (settings.openAfter)
        ShellOpen(run.outputPath);
    if (settings.logFile) {
        char line[64];
        std::snprintf(line, sizeof line, " saved %d records\r\n", writer->LoggedRecords(run));
        WriteLog(NowStamp() + line);
    }
    return 1;
}

}  // namespace tabrix
