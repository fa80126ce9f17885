#include "engine/run_setup.h"

#include "foundation/conversion_settings.h"
#include "selection/type_list.h"
#include "source/column_structure.h"

namespace tabrix {

void PrepareColumns(SourceTable& table, const FormatRow& format) {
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
    // Delimited text is not measured: nothing it writes depends on the measured widths and
    // letters (dates keep their text whether they measure as D, T or C), so that pass over
    // every cell is saved. The measurement keeps what a type list or template set.
    const bool measure = format.measure == Measuring::kAlways ||
                         (format.measure == Measuring::kWhenFixedWidth && settings.fixedWidth);
    if (!measure)
        return;
    InferColumnStructure();
}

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
    }
    run.lastSelected = run.selected.empty() ? -1 : run.selected.back();
}

void SettleLastingChoices(const RunState& run, const FormatRow& format,
                          const FormatWriter& writer) {
    settings.outputFormat = format.engine;
    if (settings.delimiter == "tab")
        settings.delimiter = "\t";
    if (settings.delimiter == "space")
        settings.delimiter = " ";
    if (format.leavesCommaDelimiter)
        settings.delimiter = ",";
    if (settings.sortColumn < 0 && !run.selected.empty())
        settings.sortColumn = run.selected.front();
    if (writer.NeedsOemText())
        settings.oemText = 1;
}

}  // namespace tabrix
