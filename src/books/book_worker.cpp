#include "books/book_worker.h"

namespace tabrix {

namespace {

constexpr std::size_t kBatchCommands = 8192;
// About a split part of a dozen columns: the run fills the next part while this one is written
// (then the run waits, so memory stays bounded).
constexpr std::size_t kQueuedBatches = 96;

}  // namespace

BookWorker::BookWorker(std::unique_ptr<NewBook> book) : book_(std::move(book)) {
    filling_.commands.reserve(kBatchCommands);
    thread_ = std::thread([this] { Loop(); });
}

BookWorker::~BookWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // An unsaved book is dropped: its queued writes need not be made.
        bool saves = false;
        for (const Batch& batch : queue_)
            saves = saves || batch.saveInto != nullptr;
        if (!saves)
            queue_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void BookWorker::Loop() {
    for (;;) {
        Batch batch;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;  // stopping, nothing left to do
            batch = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        changed_.notify_all();  // room in the queue
        Run(batch);
        const bool last = batch.saveInto != nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
            done_ = done_ || last;
        }
        changed_.notify_all();
        if (last)
            return;
    }
}

void BookWorker::Run(Batch& batch) {
    for (const Command& c : batch.commands) {
        const int written =
            c.textAt == kNumber
                ? c.sheet->WriteNum(c.row, c.col, c.value, c.format)
                : c.sheet->WriteStr(c.row, c.col,
                                    std::string_view(batch.text).substr(c.textAt, c.textLength),
                                    c.format);
        if (!written && error_.empty())
            error_ = "row " + std::to_string(c.row + 1) + ", column " + std::to_string(c.col + 1) +
                     ": " + book_->ErrorMessage();
    }
    if (batch.saveInto) {
        saved_ = book_->Save(*batch.saveInto);
        if (!saved_ && error_.empty())
            error_ = book_->ErrorMessage();
        book_.reset();  // the scratch files go with it
    }
}

void BookWorker::Send(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kQueuedBatches; });
    if (!filling_.commands.empty() || filling_.saveInto) {
        queue_.push_back(std::move(filling_));
        filling_ = Batch();
        filling_.commands.reserve(kBatchCommands);
    }
    changed_.notify_all();
    if (wait)
        changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

NewBook& BookWorker::Book() {
    Send(true);
    return *book_;
}

void BookWorker::WriteStr(NewSheet* sheet, int row, int col, std::string_view text,
                          const Format* format) {
    filling_.commands.push_back({sheet, format, 0, row, col,
                                 static_cast<std::uint32_t>(filling_.text.size()),
                                 static_cast<std::uint32_t>(text.size())});
    filling_.text.append(text);
    if (filling_.commands.size() >= kBatchCommands || filling_.text.size() >= (16u << 20))
        Send(false);
}

void BookWorker::WriteNum(NewSheet* sheet, int row, int col, double value, const Format* format) {
    filling_.commands.push_back({sheet, format, value, row, col, kNumber, 0});
    if (filling_.commands.size() >= kBatchCommands)
        Send(false);
}

void BookWorker::SaveInto(OutputFile& file) {
    filling_.saveInto = &file;
    Send(false);
}

int BookWorker::Wait(std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    if (!saved_ || !error_.empty()) {
        *error = error_.empty() ? "the book could not be saved" : error_;
        return 0;
    }
    return 1;
}

}  // namespace tabrix
