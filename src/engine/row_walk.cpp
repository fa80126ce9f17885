#include "engine/row_walk.h"

#include <string>

#include "foundation/conversion_settings.h"
#include "selection/duplicate_key.h"
#include "selection/duplicate_table.h"
#include "selection/filter_rows.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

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

void LayOutRow(RunState& run, FormatWriter& writer, std::int32_t row) {
    const SourceTable& table = *run.table;
    run.row = row;
    writer.RowStart(run);
    for (const std::int32_t position : run.selected) {
        const std::int32_t column = run.ColumnAt(position);
        writer.Cell(run, row, position, column, TypeOf(table, column), DecimalsOf(table, column));
    }
}

void ShowProgress(const RowWalk& walk, std::int64_t k, std::int32_t row,
                  const RunProgress& progress) {
    const std::int64_t current = walk.Current(k, row);
    if (progress.bar)
        progress.bar->Update(current, walk.total);
    if (progress.console)
        progress.console->Update(current, walk.total);
}

void EndRow(RunState& run, FormatWriter& writer, const RowWalk& walk, std::int64_t k,
            std::int32_t row, const RunProgress& progress) {
    ShowProgress(walk, k, row, progress);
    ++run.records;
    run.row = row;
    run.loopRow = walk.first + k;
    writer.RowEnd(run);
}

void WalkRows(RunState& run, FormatWriter& writer, const RowWalk& walk, const RowTests& tests,
              const RunProgress& progress) {
    const OpenBook& book = *run.openBook;
    SourceTable& table = *run.table;  // filter conditions are prepared as they are first used
    DuplicateTable duplicates;
    if (tests.duplicates)
        HashInit(duplicates, DuplicateBucketsFor(walk.visits));
    std::string key;
    std::string keyCell;
    for (std::int64_t k = 0; k < walk.visits; ++k) {
        const std::int32_t row = walk.RowAt(k);
        run.line.clear();
        bool kept = !(tests.skipEmpty && UsedCellSpan(book, row, kEmptyRowScanLimit) == 0);
        if (kept && tests.duplicates) {
            BuildRowKey(book, row, table.columnCount, key, keyCell);
            kept = !SeenBefore(duplicates, key, row);
        }
        kept = kept && !(tests.wholeRow && !WholeRowMatches(row));
        kept = kept && !(tests.filtered && RowFailsConditions(table, row));
        if (!kept) {
            // Rows left out move the progress on too: a long stretch of them is no halt.
            ShowProgress(walk, k, row, progress);
            continue;
        }
        LayOutRow(run, writer, row);
        EndRow(run, writer, walk, k, row, progress);
    }
}

}  // namespace tabrix
