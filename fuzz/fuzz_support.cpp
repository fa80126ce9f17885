#include "fuzz_support.h"

#include "engine/conversion_run.h"
#include "formats/format_table.h"

namespace tabrix::fuzz {

void ConvertEverySheet(std::unique_ptr<Book> book, std::uint32_t variant) {
    FreshSettings();
    ChooseSettings(variant);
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
        if (!sheet || !SmallSheet(*sheet) || !SelectSourceSheet(i))
            continue;
        const std::string name = sheet->Name();
        for (const OutputFormatEntry& format : formats) {
            settings.outputFormat = format.code;
            settings.outputPath = Sandbox() + "/out/fuzz" + std::string(format.extension);
            const int converted = RunConversion(nullptr, 1, name);
            if (trace)
                std::fprintf(stderr, "fuzz: sheet %d to %s: %s\n", i,
                             std::string(format.extension).c_str(), converted ? "written" : "failed");
            RequireEmpty("out", "converting to " + std::string(format.extension));
            RequireEmpty("tmp", "converting to " + std::string(format.extension));
        }
    }
    SetFileCalls(nullptr);
    FreshSettings();
}

}  // namespace tabrix::fuzz
