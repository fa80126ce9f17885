#include "spreadsheet/stored_book.h"

namespace tabrix {

Sheet* StoredBook::GetSheet(int index) {
    if (index < 0 || index >= SheetCount())
        return nullptr;
    return sheets_[index].get();
}

void StoredBook::Reset() {
    error_.clear();
    date1904_ = false;
    sheets_.clear();
    formats_.Clear();
    shared_.Clear();
}

int StoredBook::Fail(std::string message) {
    Reset();
    error_ = std::move(message);
    return 0;
}

std::size_t StoredBook::MemoryUsed() const {
    std::size_t total = shared_.MemoryUsed();
    for (const auto& sheet : sheets_)
        total += sheet->MemoryUsed();
    return total;
}

}  // namespace tabrix
