/*
 * Runs a loaded book through the real conversion, once for each small sheet and output format,
 * with the bits of one number choosing settings, filter and columns. The book is handed to a
 * source table in the global settings, because the conversion takes its input from there. Settings
 * are made fresh before and after, and the discarding file calls are in place only in between. A
 * conversion may fail; what must hold is that it leaves no file in the sandbox.
 */
#include "fuzz_support.h"

#include "engine/conversion_run.h"
#include "formats/format_table.h"
#include "selection/column_list.h"
#include "selection/filter_rows.h"

namespace tabrix::fuzz {

namespace {

// Per sheet, as the batch does after measuring it: a condition on the first column (bits 21 to
// 23 choose it), and a column list of the last and the first column (bit 24, with /EXCLUDE by
// bit 25).
void SelectRowsAndColumns(SourceTable& table, std::uint32_t variant) {
    // Bit 21 switches the condition on and bits 22 to 24 pick the entry: the value 5 there gives
    // "1". Bit 24 also switches on the column list, so the last four entries always come with one.
    static const char* const kConditions[] = {">=1",          "!empty()", "<M",   "*A*",
                                              ">=2024-01-01", "1",        "!a?c", "<=12:30"};
    // The settings outlive a sheet, so what the previous one set is cleared first, even when this
    // sheet has no columns.
    settings.filterList.Clear();
    table.filterConditions.Clear();
    settings.columnNames.Clear();
    settings.columnNewNames.Clear();
    settings.columnOrderCount = 0;
    if (table.columnCount == 0)
        return;
    const std::string first = ColumnName(0);
    if ((variant >> 21) & 1) {
        settings.filterList.Append(new FilterPair{first, kConditions[(variant >> 22) % 8]});
        BuildConditionsFromPairs();
    }
    if ((variant >> 24) & 1) {
        settings.excludeListed = (variant >> 25) & 1;
        // On a sheet with one column both names are the same, so the list then names that column
        // twice.
        for (const std::string& listed : {ColumnName(table.columnCount - 1), first}) {
            settings.columnNames.Append(new TextBuffer(std::string_view(listed)));
            settings.columnNewNames.Append(new TextBuffer(std::string_view("new " + listed)));
        }
        ApplyColumnList();
    }
}

}  // namespace

void ConvertEverySheet(std::unique_ptr<Book> book, std::uint32_t variant) {
    FreshSettings();
    ChooseSettings(variant);
    // Static, because SetFileCalls is given its address.
    static DiscardingFileCalls discarding;
    SetFileCalls(&discarding);
    SourceTable* table = settings.sourceTables.Append(CreateSourceTable(0));
    table->path = "fuzz";
    table->openBook = std::make_unique<OpenBook>();
    table->openBook->book = std::move(book);
    Book& source = *table->openBook->book;
    const std::vector<OutputFormatEntry> formats = OutputFormatEntries();
    // TABRIX_FUZZ_TRACE=1: each conversion's outcome on standard error.
    static const bool trace = std::getenv("TABRIX_FUZZ_TRACE") != nullptr;
    for (int i = 0; i < source.SheetCount(); ++i) {
        Sheet* sheet = source.GetSheet(i);
        // The order matters: the null test guards SmallSheet, and only a small sheet is selected.
        if (!sheet || !SmallSheet(*sheet) || !SelectSourceSheet(i))
            continue;
        const std::string name = sheet->Name();
        // Needs the sheet selected, as it works from that sheet's column count and names.
        SelectRowsAndColumns(*table, variant);
        for (const OutputFormatEntry& format : formats) {
            settings.outputFormat = format.code;
            settings.outputPath = Sandbox() + "/out/fuzz" + std::string(format.extension);
            const int converted = RunConversion(nullptr, 1, name);
            if (trace)
                std::fprintf(stderr, "fuzz: sheet %d to %s: %s\n", i,
                             std::string(format.extension).c_str(),
                             converted ? "written" : "failed");
            RequireEmpty("out", "converting to " + std::string(format.extension));
            RequireEmpty("tmp", "converting to " + std::string(format.extension));
        }
    }
    SetFileCalls(nullptr);
    FreshSettings();
}

}  // namespace tabrix::fuzz
