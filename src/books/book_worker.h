// A thread that makes the library calls of one new book, so that writing the book (for .xlsx
// the XML of every row, then its compression at the save) runs beside the run that reads the
// source, and a full split part is saved while the next part fills.
//
// The run's thread queues cell writes; everything else (adding sheets and formats, column
// settings) is done on the run's thread through Book() after the queue has drained, while the
// worker waits. Queued writes are checked by the caller against the book's limits first; a
// write the book still refuses is remembered and reported by Wait().
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "spreadsheet/book.h"

namespace tabrix {

class OutputFile;

class BookWorker {
  public:
    explicit BookWorker(std::unique_ptr<NewBook> book);
    BookWorker(const BookWorker&) = delete;
    BookWorker& operator=(const BookWorker&) = delete;
    // Stops the thread; an unsaved book is dropped.
    ~BookWorker();

    // The book, for calls on the caller's thread: returns once every queued write is done.
    NewBook& Book();

    void WriteStr(NewSheet* sheet, int row, int col, std::string_view text, const Format* format);
    void WriteNum(NewSheet* sheet, int row, int col, double value, const Format* format);

    // Queues the save of the book into `file` (which must outlive Wait); the worker ends with
    // it. No further call but Wait is allowed.
    void SaveInto(OutputFile& file);
    // Waits for the save. Returns 1, or 0 with *error set to the first refused write or the
    // save's failure.
    int Wait(std::string* error);

  private:
    struct Command {
        NewSheet* sheet;
        const Format* format;
        double value;
        std::int32_t row;
        std::int32_t col;
        std::uint32_t textAt;  // into the batch's text; kNumber for a number
        std::uint32_t textLength;
    };
    struct Batch {
        std::vector<Command> commands;
        std::string text;
        OutputFile* saveInto = nullptr;  // the last batch: save the book afterwards
    };
    static constexpr std::uint32_t kNumber = 0xFFFFFFFF;

    void Send(bool wait);
    void Loop();
    void Run(Batch& batch);

    std::unique_ptr<NewBook> book_;
    Batch filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> queue_;
    bool busy_ = false;      // the worker runs a batch
    bool stopping_ = false;  // the destructor asks the worker to end
    bool done_ = false;      // the save ran
    int saved_ = 0;
    std::string error_;  // the first refused write or the save's failure
    std::thread thread_;
};

}  // namespace tabrix
