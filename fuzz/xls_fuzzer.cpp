// Feeds arbitrary bytes to the .xls reader and reads back what it loaded. Input that starts
// with the compound-file signature, or with a BIFF2-4 BOF (a worksheet file of the older forms),
// goes through the whole load as a file would; anything else is taken as a BIFF5-8 workbook
// stream itself, so that mutations reach the records instead of breaking the container almost
// every time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "spreadsheet/book.h"
#include "spreadsheet/file_signature.h"
#include "spreadsheet/stored_book.h"
#include "spreadsheet/xls/workbook_loader.h"
#include "spreadsheet/xls/xls_book.h"

namespace {

class StreamBook final : public tabrix::StoredBook {
  public:
    tabrix::BookKind Kind() const override { return tabrix::BookKind::kXls; }
    int Load(const std::string&, const std::string&) override { return 0; }
};

void Walk(tabrix::Book& book) {
    tabrix::DateParts parts;
    for (int i = 0; i < book.SheetCount(); ++i) {
        tabrix::Sheet* sheet = book.GetSheet(i);
        (void)sheet->Name().size();
        (void)sheet->Hidden();
        const int rows = sheet->LastRow() < 64 ? sheet->LastRow() : 64;
        const int cols = sheet->LastCol() < 64 ? sheet->LastCol() : 64;
        for (int r = -1; r <= rows; ++r) {
            for (int c = -1; c <= cols; ++c) {
                const int type = sheet->CellType(r, c);
                const tabrix::Format* format = nullptr;
                const double v = sheet->ReadNum(r, c, &format);
                if (format)
                    (void)book.CustomNumFormat(format->numFormatId);
                if (type == tabrix::kCellString) {
                    std::size_t length = 0;
                    const char* text = sheet->ReadStr(r, c, &length);
                    if (text == nullptr || text[length] != '\0')
                        __builtin_trap();
                }
                (void)sheet->ReadBool(r, c);
                if (sheet->IsDate(r, c))
                    (void)book.DateUnpack(v, &parts);
            }
            (void)sheet->ColWidth(r);
            (void)sheet->ColHidden(r);
        }
        (void)sheet->CellType(sheet->LastRow() - 1, sheet->LastCol() - 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    const tabrix::FileSignature signature = tabrix::SignatureOf(bytes);
    if (signature == tabrix::FileSignature::kCompoundFile ||
        signature == tabrix::FileSignature::kBiffStream) {
        auto book = tabrix::CreateXlsBook();
        if (tabrix::LoadXlsFromMemory(*book, bytes, "fuzz.xls")) {
            Walk(*book);
        } else if (book->ErrorMessage().rfind("fuzz.xls: ", 0) != 0) {
            __builtin_trap();  // a failure must name the file
        }
        return 0;
    }
    StreamBook book;
    std::string error;
    tabrix::SpanSource source(bytes);
    if (tabrix::LoadWorkbookStream(source, &book, &error) == tabrix::LoadStatus::kOk) {
        Walk(book);
    } else if (error.empty()) {
        __builtin_trap();  // a failure must say why
    }
    return 0;
}
