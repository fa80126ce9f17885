// A new workbook as an output that can outlive one run: the book that the runs of several
// sheets share, and the names of the parts a long sheet is split into.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "books/book_worker.h"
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
    // Starts a new, empty book (the previous one, if any, is dropped), written by a worker
    // thread of its own when the process may use more than one. Returns 1, or 0 with *error
    // set.
    int StartBook(std::string* error);
    bool HasBook() const { return book_ || worker_; }
    // The book being filled, for calls on this thread (queued writes done first); null when
    // none was started or it was saved.
    NewBook* Book();
    // Cell writes: made at once, or queued for the worker (then 1; a refusal is reported by
    // the save).
    int WriteStr(NewSheet* sheet, int row, int col, std::string_view text);
    int WriteNum(NewSheet* sheet, int row, int col, double value, const Format* format);
    // Saves the book into `file` and releases it. Returns 1, or 0 with *error set.
    int SaveInto(OutputFile& file, std::string* error);
    // Starts saving the book into `file` and releases it here: returns the worker that saves
    // it (its Wait gives the result), or null when the save was made at once (then *result
    // and *error tell how it went).
    std::unique_ptr<BookWorker> SaveInBackground(OutputFile& file, int* result, std::string* error);
    // The names of the sheets in the current book.
    std::vector<std::string>& SheetNames() { return sheetNames_; }

    // The number the next split part gets (1, 2, ... over every run of the document).
    int TakeSplitNumber() { return splitNumber_++; }

    // The times the book gets when it is finished (/keepdate), the latest run's.
    void SetTimes(const std::timespec& times) { times_ = times; }
    // Saves the book at its path (a temporary file beside it, renamed on success).
    int Finish(std::string* error) override;
    void Abandon() override {
        worker_.reset();
        book_.reset();
    }

  private:
    BookKind kind_;
    std::unique_ptr<NewBook> book_;       // a book written on this thread
    std::unique_ptr<BookWorker> worker_;  // or one written by a worker
    std::vector<std::string> sheetNames_;
    int splitNumber_ = 1;
    std::optional<std::timespec> times_;
};

}  // namespace tabrix
