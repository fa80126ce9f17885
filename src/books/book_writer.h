// The writer of workbook output (.xls and .xlsx books): the selected columns of the source
// sheet go into one new sheet, numbers (types F, N, O, Y) as numbers with an equal copy of the
// source cell's number format, everything else as its cell text; an optional header row of
// column names; each output column takes the width and hidden state of the source column it
// shows.
//
// The book is a BookDocument: with finishBook 0 it stays with the run's documents for the
// next sheet's run, and the run with finishBook 1 saves it (in append mode the batch saves it
// when it finishes its documents, so every source's sheets are kept). After 65,535 rows a
// sheet goes on in a further book of the same kind; the full one is saved as a split part.
// Every file goes through the run's files: written beside the target, renamed on success.
// Columns past the kind's limit are reported once in the log and left out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "books/book_document.h"
#include "contract/format_writer.h"

namespace tabrix {

class BookWriter : public FormatWriter {
  public:
    explicit BookWriter(BookKind kind) : kind_(kind) {}
    ~BookWriter() override;
    // Refuses /ASXML, which an .xlsx output cannot take (and an .xls output only through the
    // XML spreadsheet writer).
    int Prepare(RunState& run, std::string* error) override;
    // Takes the shared book or starts one; adds the sheet, its header row and column layout.
    int Head(RunState& run, std::string* error) override;
    // The split test and the start of the row's output columns.
    void RowStart(RunState& run) override;
    void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
              char type, std::int32_t decimals) override;
    void RowEnd(RunState& run) override { (void)run; }
    // Saves the book when this run finishes it; reports a split part that failed.
    int Tail(RunState& run, std::string* error) override;

  private:
    // Adds the run's sheet to the current book, with the header row and the column layout.
    int StartSheet(RunState& run, std::string* error);
    // Saves the full book as the next split part (in the background when the book has a
    // worker) and starts a further one.
    int Split(RunState& run, std::string* error);
    // Waits for every part still being saved. Returns 1, or 0 with *error set.
    int WaitForParts(std::string* error);
    // The output book's format equal to the source cell's, or null for General.
    const Format* OutputFormat(const Book& sourceBook, const Format* source);
    void Warn(const RunState& run, const std::string& text);

    BookKind kind_;
    BookDocument* document_ = nullptr;     // the run's documents hold it, or owned_
    std::unique_ptr<BookDocument> owned_;  // a book that belongs to this run alone
    NewSheet* sheet_ = nullptr;
    std::vector<std::pair<int, const Format*>> formats_;  // source id -> output format
    std::int32_t splitOffset_ = 0;
    std::int32_t header_ = 0;       // 1 with the header row
    std::int32_t column_ = 0;       // the output column of the next selected position
    std::int32_t columnLimit_ = 0;  // output columns the kind holds
    bool finishesHere_ = true;      // this run saves the book at its end
    bool rowsPastLimit_ = false;
    int cellFaults_ = 0;
    std::string splitError_;
    std::vector<std::unique_ptr<BookWorker>> pending_;  // split parts being saved
};

std::unique_ptr<FormatWriter> CreateBookWriter(int outputFormat);

}  // namespace tabrix
