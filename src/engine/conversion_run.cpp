#include "engine/conversion_run.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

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

// Which rows a run visits, in which order, and how progress counts them.
struct RowWalk {
    bool sorted = false;
    std::int32_t first = 0;
    const ItemArray<std::int32_t>* rowOrder = nullptr;
    std::int64_t total = 0;   // the progress total
    std::int64_t visits = 0;  // rows to visit

    std::int32_t RowAt(std::int64_t k) const {
        return sorted ? (*rowOrder)[static_cast<std::uint32_t>(k)]
                      : first + static_cast<std::int32_t>(k);
    }
    // Sorted runs count visits; others count sheet rows, so both end at 100%.
    std::int64_t Current(std::int64_t k, std::int32_t row) const {
        return sorted ? k + 1 : row + 1;
    }
};

// The cells of one kept row, at every selected position.
void LayOutRow(RunState& run, FormatWriter& writer, std::int32_t row) {
    const SourceTable& table = *run.table;
    writer.RowStart(run);
    for (const std::int32_t position : run.selected) {
        const std::int32_t column = run.ColumnAt(position);
        writer.Cell(run, row, position, column, TypeOf(table, column), DecimalsOf(table, column));
    }
}

// A kept row is done: progress, the record count, the writer's row end.
void EndRow(RunState& run, FormatWriter& writer, const RowWalk& walk, std::int64_t k,
            std::int32_t row, ProgressBar* progressBar, ConsoleProgress& console) {
    const std::int64_t current = walk.Current(k, row);
    if (progressBar)
        progressBar->Update(current, walk.total);
    console.Update(current, walk.total);
    ++run.records;
    writer.RowEnd(run);
}

// Below this many rows the threads cost more than they save.
constexpr std::int64_t kParallelMinimumRows = 4096;
constexpr std::int64_t kRowsPerChunk = 1024;

// The threads that lay rows out: every core this process may run on (at most 16), or
// TABRIX_THREADS when it is set.
unsigned WorkerCount() {
    unsigned count = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        count = static_cast<unsigned>(CPU_COUNT(&allowed));
    if (const char* wanted = std::getenv("TABRIX_THREADS"); wanted && *wanted)
        count = static_cast<unsigned>(std::strtoul(wanted, nullptr, 10));
    return std::clamp(count, 1u, 16u);
}

// The lines of one chunk of visits: kept[i] tells whether visit i was kept, and its line is
// text[ends[j-1] .. ends[j]) for the j-th kept one.
struct LaidOutChunk {
    std::vector<char> kept;
    std::vector<std::size_t> ends;
    std::string text;
};

// Lays the rows out on several threads, a round of chunks at a time, and hands them to the
// writer's row end on this thread in row order: the output is the same as the one-thread walk.
void WalkRowsInParallel(RunState& run, FormatWriter& writer, const RowWalk& walk,
                        ProgressBar* progressBar, ConsoleProgress& console) {
    const unsigned threads = WorkerCount();
    UserDateFormat();  // settled before the threads read it
    std::vector<RunState> locals(threads);
    for (RunState& local : locals) {
        local.table = run.table;
        local.openBook = run.openBook;
        local.outputFormat = run.outputFormat;
        local.engineFormat = run.engineFormat;
        local.outputPath = run.outputPath;
        local.positionCount = run.positionCount;
        local.selected = run.selected;
        local.lastSelected = run.lastSelected;
    }
    const OpenBook& book = *run.openBook;
    const std::int64_t chunksPerRound = static_cast<std::int64_t>(threads) * 4;

    for (std::int64_t roundStart = 0; roundStart < walk.visits;
         roundStart += chunksPerRound * kRowsPerChunk) {
        const std::int64_t roundEnd =
            std::min(walk.visits, roundStart + chunksPerRound * kRowsPerChunk);
        const std::size_t chunkCount =
            static_cast<std::size_t>((roundEnd - roundStart + kRowsPerChunk - 1) / kRowsPerChunk);
        std::vector<LaidOutChunk> chunks(chunkCount);
        std::atomic<std::size_t> next{0};
        auto work = [&](unsigned t) {
            RunState& local = locals[t];
            for (std::size_t c = next++; c < chunkCount; c = next++) {
                LaidOutChunk& chunk = chunks[c];
                const std::int64_t from = roundStart + static_cast<std::int64_t>(c) * kRowsPerChunk;
                const std::int64_t to = std::min(roundEnd, from + kRowsPerChunk);
                chunk.kept.assign(static_cast<std::size_t>(to - from), 0);
                for (std::int64_t k = from; k < to; ++k) {
                    const std::int32_t row = walk.RowAt(k);
                    if (settings.skipEmptyRows && UsedCellSpan(book, row, kEmptyRowScanLimit) == 0)
                        continue;
                    local.line.clear();
                    LayOutRow(local, writer, row);
                    chunk.text += local.line;
                    chunk.ends.push_back(chunk.text.size());
                    chunk.kept[static_cast<std::size_t>(k - from)] = 1;
                }
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) {
            try {
                pool.emplace_back(work, t);
            } catch (const std::system_error&) {
                break;  // fewer threads: this one and those started share the chunks
            }
        }
        work(0);
        for (std::thread& thread : pool)
            thread.join();

        for (std::size_t c = 0; c < chunkCount; ++c) {
            const LaidOutChunk& chunk = chunks[c];
            const std::int64_t from = roundStart + static_cast<std::int64_t>(c) * kRowsPerChunk;
            std::size_t line = 0;
            for (std::size_t i = 0; i < chunk.kept.size(); ++i) {
                if (!chunk.kept[i])
                    continue;
                const std::size_t begin = line == 0 ? 0 : chunk.ends[line - 1];
                run.line.assign(chunk.text, begin, chunk.ends[line] - begin);
                ++line;
                const std::int64_t k = from + static_cast<std::int64_t>(i);
                EndRow(run, writer, walk, k, walk.RowAt(k), progressBar, console);
            }
        }
    }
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

    RowWalk walk;
    walk.sorted = settings.sortEnabled && settings.sortColumn >= 0 &&
                  settings.sortColumn < table->columnCount &&
                  SortTableRows(*table, settings.sortColumn, settings.sortAscending);
    walk.first = book.firstDataRow;
    walk.rowOrder = &table->rowOrder;
    walk.total = walk.sorted ? table->rowOrder.count : book.rowCount;
    walk.visits = walk.sorted ? table->rowOrder.count : book.rowCount - walk.first;
    if (format == kEnginePrg)
        walk.visits = 0;

    ConsoleProgress console(settings.consoleOutput);
    const bool checkDuplicates = settings.skipDuplicates && writer->SkipsDuplicates();
    const bool wholeRow = settings.wholeRowFilter.has_value() && !settings.wholeRowFilter->empty();
    const bool filtered = !table->filterConditions.Empty();

    // Rows that need no test in row order (duplicates) and no filter (whose conditions are
    // prepared as they are first used) can be laid out on every core.
    if (writer->FormatsRowsAlone() && !checkDuplicates && !wholeRow && !filtered &&
        walk.visits >= kParallelMinimumRows && WorkerCount() > 1) {
        WalkRowsInParallel(run, *writer, walk, progressBar, console);
    } else {
        for (std::int64_t k = 0; k < walk.visits; ++k) {
            const std::int32_t row = walk.RowAt(k);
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
            if (filtered && RowFailsConditions(*table, row))
                continue;
            LayOutRow(run, *writer, row);
            EndRow(run, *writer, walk, k, row, progressBar, console);
        }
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
