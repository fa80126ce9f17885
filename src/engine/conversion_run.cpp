#include "engine/conversion_run.h"

#include <cstdio>
#include <memory>

#include "contract/format_writer.h"
#include "contract/output_text.h"
#include "contract/run_files.h"
#include "contract/run_log.h"
#include "engine/parallel_layout.h"
#include "engine/progress.h"
#include "engine/row_walk.h"
#include "engine/run_setup.h"
#include "formats/format_table.h"
#include "foundation/conversion_settings.h"
#include "platform/codepage.h"
#include "platform/shell.h"
#include "selection/sort_compare.h"
#include "source/source_table.h"

namespace tabrix {

namespace {

RowWalk PlanWalk(SourceTable& table, const FormatRow& format) {
    const OpenBook& book = *table.openBook;
    RowWalk walk;
    walk.sorted = settings.sortEnabled && settings.sortColumn >= 0 &&
                  settings.sortColumn < table.columnCount &&
                  SortTableRows(table, settings.sortColumn, settings.sortAscending);
    walk.first = book.firstDataRow;
    walk.rowOrder = &table.rowOrder;
    // Signed: a sheet without rows below its header has no visits, not 2^32 - 1.
    const std::int64_t sortedCount = table.rowOrder.count;
    walk.total = walk.sorted ? sortedCount : book.rowCount;
    walk.visits = walk.sorted ? sortedCount : std::int64_t{book.rowCount} - walk.first;
    if (!format.writesRows || walk.visits < 0)
        walk.visits = 0;
    return walk;
}

RowTests PlanTests(const SourceTable& table, const FormatRow& format) {
    RowTests tests;
    tests.skipEmpty = settings.skipEmptyRows != 0;
    tests.duplicates = settings.skipDuplicates && format.testsDuplicates;
    tests.wholeRow = settings.wholeRowFilter.has_value() && !settings.wholeRowFilter->empty();
    tests.filtered = !table.filterConditions.Empty();
    return tests;
}

// The run failed: nothing it began stays.
int Fail(RunFiles& files, const std::string& path, const std::string& cause) {
    files.Abandon();
    ReportRunFailure(path, cause);
    return 0;
}

// Puts the run's files in place and says what their code pages could not hold. Returns 1, or
// 0 after reporting the failure.
int FinishFiles(RunFiles& files, const std::string& path, const FormatRow& format) {
    std::string failedPath;
    std::string error;
    if (!files.Finish(settings.keepDate ? &sourceFileTime : nullptr, &failedPath, &error)) {
        ReportRunFailure(failedPath, error);
        return 0;
    }
    ReportUnwritableCharacters(path, format.text);
    return 1;
}

}  // namespace

int RunConversion(ProgressBar* progressBar, int finishBook, const std::string& sheetName,
                  OutputDocuments* documents) {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet) {
        ReportRunFailure(settings.outputPath, "no source sheet is open");
        return 0;
    }
    const int requestedFormat = settings.outputFormat;
    const FormatRow* format = FormatRowOf(requestedFormat);
    if (!format) {
        ReportRunFailure(settings.outputPath,
                         "no output type has the code " + std::to_string(requestedFormat));
        return 0;
    }

    PrepareColumns(*table, *format);
    OpenBook& book = *table->openBook;
    if (!format->book && book.rowCount == 0)
        return 1;  // nothing to write: no file at all

    if (!format->create) {
        ReportRunFailure(
            settings.outputPath,
            std::string("the output type ") + std::string(format->name) + " is not supported yet");
        return 0;
    }
    std::unique_ptr<FormatWriter> writer = format->create(requestedFormat);
    if (!writer) {
        // A row whose factory chooses its writer by the settings may have none for them.
        ReportRunFailure(
            settings.outputPath,
            std::string("the output type ") + std::string(format->name) + " is not supported yet");
        return 0;
    }

    ResetUnwritableCharacters();
    RunState run;
    run.table = table;
    run.openBook = &book;
    run.engineFormat = format->engine;
    run.outputPath = settings.outputPath;
    run.sheetName = sheetName.empty() ? "Sheet1" : sheetName;
    run.finishBook = finishBook;
    SelectPositions(run);

    std::string error;
    if (!writer->Prepare(run, &error)) {
        ReportRunFailure(run.outputPath, error);
        return 0;
    }
    SettleLastingChoices(run, *format, *writer);

    const bool mark = format->byteOrderMark && settings.utf8 && !settings.noBom;
    RunFiles files(documents, run.outputPath, mark ? "\xEF\xBB\xBF" : "");
    run.files = &files;
    if (!format->opensOwnFiles) {
        run.output = files.Open(run.outputPath, settings.appendOutput != 0, &error);
        if (!run.output)
            return Fail(files, run.outputPath, error);
    }
    if (!writer->Head(run, &error))
        return Fail(files, run.outputPath, error);
    if (writer->EndsAtHead())
        return FinishFiles(files, run.outputPath, *format);

    const RowWalk walk = PlanWalk(*table, *format);
    const RowTests tests = PlanTests(*table, *format);
    ConsoleProgress console(settings.consoleOutput);
    const RunProgress progress{progressBar, &console};
    // Rows that need no test in row order can be laid out on every core.
    if (format->laysRowsAlone && tests.OrderFree() && walk.visits >= kParallelMinimumRows &&
        LayoutThreadCount() > 1) {
        WalkRowsInParallel(run, *writer, format->create, requestedFormat, walk, tests, progress);
    } else if (format->laysRowsAlone && tests.duplicates && !tests.wholeRow && !tests.filtered &&
               walk.visits >= kParallelMinimumRows && LayoutThreadCount() > 1) {
        WalkDistinctRowsInParallel(run, *writer, format->create, requestedFormat, walk, tests,
                                   progress);
    } else {
        WalkRows(run, *writer, walk, tests, progress);
    }

    if (!writer->Tail(run, &error))
        return Fail(files, run.outputPath, error);
    if (!FinishFiles(files, run.outputPath, *format))
        return 0;

    if (settings.openAfter)
        ShellOpen(run.outputPath);
    if (settings.logFile) {
        char line[64];
        std::snprintf(line, sizeof line, " saved %d records\r\n", format->book ? 0 : run.records);
        WriteLog(NowStamp() + line);
    }
    return 1;
}

}  // namespace tabrix
