// Feeds arbitrary bytes to the .xlsx reader as a whole file, reads back what it loaded, loads
// it again with the rows of every sheet cut into tiny runs for several parsers (the loads must
// agree on success and on every cell read), and converts it into every output format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "spreadsheet/xlsx/row_runs.h"
#include "spreadsheet/xlsx/xlsx_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::Sandbox();
    tabrix::SetRowRunBytes(std::size_t{1} << 30);
    auto one = tabrix::CreateXlsxBook();
    int loaded = tabrix::LoadXlsxFromMemory(one.get(), data, size, "fuzz.xlsx");
    std::string seen = loaded ? tabrix::fuzz::Walk(*one) : one->ErrorMessage();

    // Two parsers, and six, which append the runs themselves.
    for (unsigned parsers : {2u, 6u}) {
        tabrix::SetRowRunBytes(16, parsers);
        auto runs = tabrix::CreateXlsxBook();
        int loadedInRuns = tabrix::LoadXlsxFromMemory(runs.get(), data, size, "fuzz.xlsx");
        if (loaded != loadedInRuns)
            tabrix::fuzz::Fail("the loads in runs disagree on success");
        if (loaded && tabrix::fuzz::Walk(*runs) != seen)
            tabrix::fuzz::Fail("the loads in runs read other cells");
    }
    if (loaded)
        tabrix::fuzz::ConvertEverySheet(std::move(one), tabrix::fuzz::VariantOf(data, size));
    return 0;
}
