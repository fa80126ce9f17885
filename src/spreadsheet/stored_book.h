// The part of a Book both readers share: the loaded sheets, the cell formats, the shared-string
// table and the date system. A reader derives from StoredBook, implements Kind and Load, and
// during Load fills the book through the "reader side" members below.
//
// Ownership: the book owns its sheets, formats and strings; every pointer it hands out stays
// valid until the next Load or the book's destruction.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/format_table.h"
#include "spreadsheet/sheet_store.h"
#include "spreadsheet/string_pool.h"

namespace tabrix {

class StoredBook : public Book {
  public:
    const std::string& ErrorMessage() const override { return error_; }
    int SheetCount() const override { return static_cast<int>(sheets_.size()); }
    Sheet* GetSheet(int index) override;
    std::string SheetName(int index) override;
    int SheetHidden(int index) override;
    const char* CustomNumFormat(int id) const override { return formats_.NumFormat(id); }
    bool Date1904() const override { return date1904_; }

    // --- Reader side, used during Load ---

    // Drops everything a previous load left (sheets, formats, strings, error text).
    void Reset();
    // Drops the content, keeps `message` as the error text and returns 0, so that a reader can
    // write `return Fail(...)`.
    int Fail(std::string message);

    FormatTable& Formats() { return formats_; }
    StringPool& SharedStrings() { return shared_; }
    void SetDate1904(bool on) { date1904_ = on; }
    // A builder whose sheet reads this book's formats and shared strings.
    SheetBuilder NewSheetBuilder() const { return SheetBuilder(&formats_, &shared_); }
    // Appends a finished sheet (sheets keep the order of adding).
    void AddSheet(std::unique_ptr<StoredSheet> sheet);
    // Reads a sheet's cells on first use: returns the sheet, or nullptr with *error set to the
    // whole error text.
    using SheetReader = std::function<std::unique_ptr<StoredSheet>(std::string* error)>;
    // Appends a sheet whose cells `read` reads when GetSheet first hands it out.
    void AddSheetWhenUsed(std::string name, int visibility, SheetReader read);
    // Call once when everything is added: works out the date formats.
    void FinishLoad() { formats_.Finish(); }

    // Bytes held by the sheets, shared strings and formats, for memory figures.
    std::size_t MemoryUsed() const;

  private:
    std::string error_;
    bool date1904_ = false;
    FormatTable formats_;
    StringPool shared_;
    std::vector<std::unique_ptr<StoredSheet>> sheets_;  // null while not read yet
    struct Listed {
        std::string name;
        int visibility = kSheetVisible;
        SheetReader read;  // empty once read (or for sheets added read)
    };
    std::vector<Listed> listed_;  // one per sheet
};

}  // namespace tabrix
