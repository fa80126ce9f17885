#include "spreadsheet/stored_book.h"

namespace tabrix {

Sheet* StoredBook::GetSheet(int index) {
    if (index < 0 || index >= SheetCount())
        return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (!sheets_[i] && listed_[i].read) {
        std::string error;
        sheets_[i] = listed_[i].read(&error);
        if (!sheets_[i]) {
            error_ = std::move(error);
            return nullptr;
        }
        listed_[i].read = nullptr;
    }
    return sheets_[i].get();
}

std::string StoredBook::SheetName(int index) {
    if (index < 0 || index >= SheetCount())
        return std::string();
    return listed_[static_cast<std::size_t>(index)].name;
}

int StoredBook::SheetHidden(int index) {
    if (index < 0 || index >= SheetCount())
        return kSheetVisible;
    return listed_[static_cast<std::size_t>(index)].visibility;
}

void StoredBook::AddSheet(std::unique_ptr<StoredSheet> sheet) {
    listed_.push_back(Listed{sheet->Name(), sheet->Hidden(), nullptr});
    sheets_.push_back(std::move(sheet));
}

void StoredBook::AddSheetWhenUsed(std::string name, int visibility, SheetReader read) {
    listed_.push_back(Listed{std::move(name), visibility, std::move(read)});
    sheets_.push_back(nullptr);
}

void StoredBook::Reset() {
    error_.clear();
    date1904_ = false;
    sheets_.clear();
    listed_.clear();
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
        total += sheet ? sheet->MemoryUsed() : 0;
    return total;
}

}  // namespace tabrix
