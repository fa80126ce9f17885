#include "wizard/command_line_choices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/conversion_settings.h"
#include "platform/paths.h"
#include "source/column_structure.h"
#include "source/source_table.h"

namespace tabrix {

namespace {

std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(path, error);
    return error ? path : whole.string();
}

bool Flag(const std::vector<std::uint8_t>& flags, std::size_t c) {
    return c < flags.size() && flags[c] != 0;
}

void AddTable(CommandLineChoices& choices, const SourceTable& table) {
    const OpenBook& book = *table.openBook;
    choices.firstDataRow = book.firstDataRow;
    choices.headerFound = book.sheet && RowZeroIsHeader(book);
    bool typesAlike = true;
    bool numbersAlike = true;
    CompareWithOpeningProbe(table, &typesAlike, &numbersAlike);
    choices.probeTypesDiffer = !typesAlike;
    choices.probeNumbersDiffer = !numbersAlike;
    choices.probedAgain = table.probe != SheetProbe::kOpened;
    if (book.book) {
        choices.sheetCount = book.book->SheetCount();
        for (int i = 0; i < choices.sheetCount; ++i) {
            if (book.book->GetSheet(i) == book.sheet) {
                choices.sheetIndex = i;
                choices.sheetName = book.sheet->Name();
            }
        }
    }

    // Element c of each list belongs to column c.
    std::vector<const FilterCondition*> conditionOf;
    for (auto* node = table.filterConditions.first; node; node = node->next)
        conditionOf.push_back(node->item);
    const std::size_t columns = static_cast<std::size_t>(std::max(0, table.columnCount));
    std::size_t c = 0;
    for (auto* node = table.sourceColumnNames.first; node && c < columns; node = node->next, ++c) {
        CommandLineColumn column;
        // The command line reads the header from the first row (/SRCHDR, or its header test).
        column.sourceName = book.firstDataRow > 0 && book.sheet
                                ? HeaderCellName(book, 0, static_cast<std::int32_t>(c))
                                : DefaultColumnName(static_cast<std::int32_t>(c));
        column.name = node->item->data;
        column.typed =
            Flag(table.typeSet, c) || Flag(table.widthSet, c) || Flag(table.decimalsSet, c);
        if (c < table.types.size())
            column.type = table.types[c];
        if (c < table.widths.size())
            column.width = table.widths[c];
        if (c < table.decimals.size())
            column.decimals = table.decimals[c];
        if (c < conditionOf.size() && conditionOf[c])
            column.condition = conditionOf[c]->conditionText;
        choices.columns.push_back(std::move(column));
    }

    // The positions the run writes (SelectPositions of the run).
    const std::int32_t positions =
        settings.columnOrderCount != 0 ? settings.columnOrderCount : table.columnCount;
    for (std::int32_t p = 0; p < positions; ++p) {
        const std::size_t at = static_cast<std::size_t>(p);
        CommandLinePosition position;
        position.column = at < settings.columnOrder.size() ? settings.columnOrder[at] : p;
        position.written = !(at < settings.excludedColumns.size() && settings.excludedColumns[at]);
        choices.positions.push_back(position);
    }
}

}  // namespace

CommandLineChoices CurrentCommandLineChoices(const SheetChoices& sheet) {
    CommandLineChoices choices;
    choices.program = ProgramFolder() + "/tbrx";
    choices.outputFormat = settings.outputFormat;
    choices.folderMode = settings.folderMode != 0;
    choices.appendOutput = choices.folderMode && settings.appendOutput != 0;
    choices.output = Absolute(settings.outputPath);
    choices.keepDate = settings.keepDate != 0;
    choices.openAfter = settings.openAfter != 0;
    choices.utf8 = settings.utf8 != 0;
    choices.writeHeader = settings.writeHeader != 0;
    choices.skipDuplicates = settings.skipDuplicates != 0;
    choices.skipEmptyRows = settings.skipEmptyRows != 0;
    if (choices.folderMode) {
        choices.source = Absolute(settings.sourcePath);
        return choices;
    }
    choices.onlyThisSheet = sheet.onlyThisSheet;
    choices.columnsEdited = settings.columnsEdited != 0;
    choices.sortEnabled = settings.sortEnabled != 0;
    choices.sortColumn = settings.sortColumn;
    choices.sortDescending = settings.sortAscending == 0;
    const SourceTable* table = CurrentSourceTable();
    if (!table)
        return choices;
    choices.source = Absolute(table->path);
    if (table->openBook)
        AddTable(choices, *table);
    return choices;
}

}  // namespace tabrix
