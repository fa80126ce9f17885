// A new workbook as an output that can outlive one run: the book that the runs of several
// sheets share, and the names of the parts a long sheet is split into.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/output_documents.h"
#include "spreadsheet/book.h"

namespace tabrix {

// Rows of one sheet per book before the sheet goes on in a further book.
constexpr int kRowsPerSplit = 65535;

// The name of split part `number`: the output path without its ".xls" or ".xlsx" extension
// (any case), then "_N" and that extension; a path with neither gets "_N" and the kind's
// extension appended.
std::string SplitPartName(const std::string& path, int number, BookKind kind);

// A sheet name the book takes, made from `wanted`: characters a sheet name cannot hold become
// '_', a leading or trailing apostrophe too, the name is cut to the kind's length, an empty
// name becomes "Sheet1", and a name the book already has gets " (2)", " (3)", ...
std::string UsableSheetName(const NewBook& book, const std::vector<std::string>& taken,
                            const std::string& wanted);

class BookDocument : public OutputDocument {
  public:
    BookDocument(std::string path, BookKind kind) : OutputDocument(std::move(path)), kind_(kind) {}

    BookKind Kind() const { return kind_; }
    // The book being filled; null until the first run starts one, and after it was saved.
    NewBook* Book() { return book_.get(); }
    // Starts a new, empty book (the previous one, if any, is dropped). Returns 1, or 0 with
    // *error set.
    int StartBook(std::string* error);
    // Saves the book into `file` and releases it. Returns 1, or 0 with *error set.
    int SaveInto(OutputFile& file, std::string* error);
    // The names of the sheets in the current book.
    std::vector<std::string>& SheetNames() { return sheetNames_; }

    // The number the next split part gets (1, 2, ... over every run of the document).
    int TakeSplitNumber() { return splitNumber_++; }

    // The times the book gets when it is finished (/keepdate), the latest run's.
    void SetTimes(const std::timespec& times) { times_ = times; }
    // Saves the book at its path (a temporary file beside it, renamed on success).
    int Finish(std::string* error) override;
    void Abandon() override { book_.reset(); }

  private:
    BookKind kind_;
    std::unique_ptr<NewBook> book_;
    std::vector<std::string> sheetNames_;
    int splitNumber_ = 1;
    std::optional<std::timespec> times_;
};

}  // namespace tabrix
