#include "spreadsheet/xlsx/xlsx_book.h"

#include "spreadsheet/stored_book.h"

namespace tabrix {
namespace {

class XlsxBook : public StoredBook {
  public:
    BookKind Kind() const override { return BookKind::kXlsx; }
    int Load(const std::string& path, const std::string&) override {
        return Fail(path + ": the xlsx reader is not built yet");
    }
};

}  // namespace

std::unique_ptr<Book> CreateXlsxBook() {
    return std::make_unique<XlsxBook>();
}

}  // namespace tabrix
