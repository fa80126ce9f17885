// An in-memory workbook for tests: cells are set one by one, formats by id and string.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/conversion_settings.h"
#include "source/source_table.h"
#include "spreadsheet/book.h"

namespace tabrix::testing {

class FakeBook;

class FakeSheet : public Sheet {
  public:
    FakeSheet(const FakeBook* book, std::string name) : book_(book), name_(std::move(name)) {}

    FakeSheet& Str(int row, int col, std::string text) {
        Cell& cell = Put(row, col, kCellString);
        cell.text = std::move(text);
        return *this;
    }
    // A string cell for which the reader gives no text.
    FakeSheet& NullStr(int row, int col) {
        Put(row, col, kCellString).nullText = true;
        return *this;
    }
    FakeSheet& Num(int row, int col, double value, int formatId = 0) {
        Cell& cell = Put(row, col, kCellNumber);
        cell.number = value;
        cell.format.numFormatId = formatId;
        return *this;
    }
    FakeSheet& Bool(int row, int col, bool value) {
        Put(row, col, kCellBoolean).number = value ? 1 : 0;
        return *this;
    }
    FakeSheet& Blank(int row, int col) {
        Put(row, col, kCellBlank);
        return *this;
    }
    // Strings of one row, from column 0.
    FakeSheet& Row(int row, const std::vector<std::string>& texts) {
        for (std::size_t c = 0; c < texts.size(); ++c)
            if (!texts[c].empty())
                Str(row, static_cast<int>(c), texts[c]);
        return *this;
    }

    const std::string& Name() const override { return name_; }
    int Hidden() const override { return 0; }
    int LastRow() const override { return lastRow_; }
    int LastCol() const override { return lastCol_; }
    int CellType(int row, int col) const override {
        const Cell* cell = Find(row, col);
        return cell ? cell->type : kCellEmpty;
    }
    const char* ReadStr(int row, int col, std::size_t* length) const override {
        const Cell* cell = Find(row, col);
        if (!cell || cell->type != kCellString || cell->nullText)
            return nullptr;
        if (length)
            *length = cell->text.size();
        return cell->text.c_str();
    }
    int ReadBool(int row, int col) const override {
        const Cell* cell = Find(row, col);
        return cell && cell->type == kCellBoolean && cell->number != 0;
    }
    double ReadNum(int row, int col, const Format** format) const override {
        const Cell* cell = Find(row, col);
        if (format)
            *format = cell ? &cell->format : nullptr;
        return cell && cell->type == kCellNumber ? cell->number : 0;
    }
    const Format* CellFormat(int row, int col) const override {
        const Cell* cell = Find(row, col);
        return cell ? &cell->format : nullptr;
    }
    int IsDate(int row, int col) const override;
    double ColWidth(int) const override { return 8.43; }
    int ColHidden(int) const override { return 0; }

  private:
    struct Cell {
        int type = kCellEmpty;
        std::string text;
        bool nullText = false;
        double number = 0;
        Format format;
    };
    Cell& Put(int row, int col, int type) {
        Cell& cell = cells_[{row, col}];
        cell = Cell{};
        cell.type = type;
        if (row + 1 > lastRow_)
            lastRow_ = row + 1;
        if (col + 1 > lastCol_)
            lastCol_ = col + 1;
        return cell;
    }
    const Cell* Find(int row, int col) const {
        const auto it = cells_.find({row, col});
        return it == cells_.end() ? nullptr : &it->second;
    }

    const FakeBook* book_;
    std::string name_;
    std::map<std::pair<int, int>, Cell> cells_;
    int lastRow_ = 0;
    int lastCol_ = 0;
};

class FakeBook : public Book {
  public:
    FakeSheet& AddSheet(std::string name = "Sheet1") {
        sheets_.push_back(std::make_unique<FakeSheet>(this, std::move(name)));
        return *sheets_.back();
    }
    void SetFormat(int id, std::string text) { formats_[id] = std::move(text); }

    BookKind Kind() const override { return BookKind::kXlsx; }
    int Load(const std::string&) override { return 1; }
    const std::string& ErrorMessage() const override { return error_; }
    int SheetCount() const override { return static_cast<int>(sheets_.size()); }
    Sheet* GetSheet(int index) override {
        return index >= 0 && index < SheetCount() ? sheets_[static_cast<std::size_t>(index)].get()
                                                  : nullptr;
    }
    const char* CustomNumFormat(int id) const override {
        const auto it = formats_.find(id);
        return it == formats_.end() ? nullptr : it->second.c_str();
    }
    bool Date1904() const override { return false; }

  private:
    std::vector<std::unique_ptr<FakeSheet>> sheets_;
    std::map<int, std::string> formats_;
    std::string error_;
};

inline int FakeSheet::IsDate(int row, int col) const {
    const Cell* cell = Find(row, col);
    if (!cell || cell->type != kCellNumber)
        return 0;
    const int id = cell->format.numFormatId;
    return IsDateFormat(id, book_->CustomNumFormat(id)) ? 1 : 0;
}

// An OpenBook over a fake book, for the renderers.
inline OpenBook OpenFake(std::unique_ptr<FakeBook> book, int sheet = 0) {
    OpenBook openBook;
    openBook.sheet = book->GetSheet(sheet);
    openBook.rowCount = openBook.sheet->LastRow();
    openBook.columnCount = openBook.sheet->LastCol();
    openBook.book = std::move(book);
    return openBook;
}

// Makes a current table over a fake book (measured by SelectSourceSheet(sheet)) and resets
// the settings the source side reads. Tear down with ClearTables().
inline SourceTable* TableOverFake(std::unique_ptr<FakeBook> book, int sheet = 0) {
    settings.sourceTables.Init(DestroySourceTable);
    SourceTable* table = settings.sourceTables.Append(CreateSourceTable(0));
    table->path = "fake.xlsx";
    table->openBook = std::make_unique<OpenBook>();
    table->openBook->book = std::move(book);
    SelectSourceSheet(sheet);
    return table;
}

inline void ClearTables() {
    settings.sourceTables.Clear();
}

}  // namespace tabrix::testing
