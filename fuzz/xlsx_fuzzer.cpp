// Feeds arbitrary bytes to the .xlsx reader as a whole file, reads back what it loaded, and
// loads it a second time with the rows of every sheet cut into tiny runs for several parsers:
// both loads must agree on success and on every cell read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "spreadsheet/book.h"
#include "spreadsheet/xlsx/row_runs.h"
#include "spreadsheet/xlsx/xlsx_book.h"

namespace {

// What the program could see of the book: names, bounds, and the cells of the first rows and
// columns (bounds may reach a million rows), read through every call.
std::string Walk(tabrix::Book& book) {
    std::string seen;
    tabrix::DateParts parts;
    for (int i = 0; i < book.SheetCount(); ++i) {
        tabrix::Sheet* sheet = book.GetSheet(i);
        seen += sheet->Name() + '\n' + std::to_string(sheet->Hidden()) + ' ' +
                std::to_string(sheet->LastRow()) + ' ' + std::to_string(sheet->LastCol()) + '\n';
        int rows = sheet->LastRow() < 64 ? sheet->LastRow() : 64;
        int cols = sheet->LastCol() < 64 ? sheet->LastCol() : 64;
        for (int r = -1; r <= rows; ++r) {
            for (int c = -1; c <= cols; ++c) {
                int type = sheet->CellType(r, c);
                const tabrix::Format* format = nullptr;
                double v = sheet->ReadNum(r, c, &format);
                seen += std::to_string(type) + ':' + std::to_string(v) + ':';
                if (format) {
                    const char* custom = book.CustomNumFormat(format->numFormatId);
                    seen += std::to_string(format->numFormatId) + (custom ? custom : "");
                }
                if (type == tabrix::kCellString) {
                    std::size_t length = 0;
                    const char* text = sheet->ReadStr(r, c, &length);
                    if (text == nullptr || text[length] != '\0')
                        __builtin_trap();
                    seen.append(text, length);
                }
                seen += std::to_string(sheet->ReadBool(r, c));
                if (sheet->IsDate(r, c)) {
                    seen += std::to_string(book.DateUnpack(v, &parts));
                }
                seen += ';';
            }
            seen += std::to_string(sheet->ColWidth(r)) + std::to_string(sheet->ColHidden(r));
        }
        seen += std::to_string(sheet->CellType(sheet->LastRow() - 1, sheet->LastCol() - 1));
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::SetRowRunBytes(std::size_t{1} << 30);
    auto one = tabrix::CreateXlsxBook();
    int loaded = tabrix::LoadXlsxFromMemory(one.get(), data, size, "fuzz.xlsx");
    std::string seen = loaded ? Walk(*one) : one->ErrorMessage();

    // Two parsers, and six, which append the runs themselves.
    for (unsigned parsers : {2u, 6u}) {
        tabrix::SetRowRunBytes(16, parsers);
        auto runs = tabrix::CreateXlsxBook();
        int loadedInRuns = tabrix::LoadXlsxFromMemory(runs.get(), data, size, "fuzz.xlsx");
        if (loaded != loadedInRuns)
            __builtin_trap();
        if (loaded && Walk(*runs) != seen)
            __builtin_trap();
    }
    return 0;
}
