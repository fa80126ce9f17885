#include "spreadsheet/book.h"
#include "spreadsheet/xls/xls_book.h"
#include "spreadsheet/xlsx/xlsx_book.h"

namespace tabrix {

std::unique_ptr<Book> Book::Create(BookKind kind) {
    return kind == BookKind::kXlsx ? CreateXlsxBook() : CreateXlsBook();
}

}  // namespace tabrix
