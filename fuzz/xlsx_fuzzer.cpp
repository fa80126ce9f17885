// Feeds arbitrary bytes to the .xlsx reader as a whole file and reads back what it loaded.
#include <cstddef>
#include <cstdint>

#include "spreadsheet/book.h"
#include "spreadsheet/xlsx/xlsx_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto book = tabrix::CreateXlsxBook();
    if (!tabrix::LoadXlsxFromMemory(book.get(), data, size, "fuzz.xlsx"))
        return 0;
    tabrix::DateParts parts;
    for (int i = 0; i < book->SheetCount(); ++i) {
        tabrix::Sheet* sheet = book->GetSheet(i);
        // Bounds may be a million rows; the corner and the first rows and columns are enough
        // to reach every stored kind.
        int rows = sheet->LastRow() < 64 ? sheet->LastRow() : 64;
        int cols = sheet->LastCol() < 64 ? sheet->LastCol() : 64;
        for (int r = -1; r <= rows; ++r) {
            for (int c = -1; c <= cols; ++c) {
                int type = sheet->CellType(r, c);
                const tabrix::Format* format = nullptr;
                double v = sheet->ReadNum(r, c, &format);
                if (format)
                    (void)book->CustomNumFormat(format->numFormatId);
                if (type == tabrix::kCellString) {
                    std::size_t length = 0;
                    const char* text = sheet->ReadStr(r, c, &length);
                    if (text == nullptr || text[length] != '\0')
                        __builtin_trap();
                }
                (void)sheet->ReadBool(r, c);
                if (sheet->IsDate(r, c))
                    (void)book->DateUnpack(v, &parts);
            }
            (void)sheet->ColWidth(r);
            (void)sheet->ColHidden(r);
        }
        (void)sheet->CellType(sheet->LastRow() - 1, sheet->LastCol() - 1);
    }
    return 0;
}
