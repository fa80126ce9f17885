#include "spreadsheet/xlsx/row_runs.h"

#include <cctype>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/worker_threads.h"
#include "spreadsheet/sheet_store.h"
#include "spreadsheet/xlsx/row_splitter.h"
#include "spreadsheet/xlsx/worksheet_handler.h"
#include "spreadsheet/xlsx/xml_stream.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace tabrix {
namespace {

// How the rows of a large part are shared out: runs of about this many bytes, at most this many
// parsers at once. A part smaller than a few runs is read by one parser.
std::size_t runBytes = 1u << 20;
constexpr std::size_t kMaxRunBytes = 64u << 20;
constexpr std::size_t kReadChunk = 256 * 1024;

unsigned workersWanted = 0;

// The threads that parse runs, 0 when one parser reads the part. The calling thread is busy all
// along too (it inflates the part, cuts it and appends the finished runs), so one fewer than
// WorkerThreadCount() keeps that many threads busy; on one thread, runs would only cost.
unsigned Workers() {
    return workersWanted ? workersWanted : WorkerThreadCount() - 1;
}

// True when the part starts in a form the splitter reads byte-wise: UTF-8 (or ASCII), as every
// writer stores worksheets; anything else goes to one parser, which decodes it.
bool SplittableStart(const char* data, std::size_t size) {
    std::string_view head(data, size < 200 ? size : 200);
    if (head.size() >= 2 &&
        (static_cast<unsigned char>(head[0]) == 0xFE ||
         static_cast<unsigned char>(head[0]) == 0xFF || head[0] == '\0' || head[1] == '\0')) {
        return false;
    }
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    if (head.substr(0, 5) != "<?xml")
        return true;
    std::size_t close = head.find("?>");
    std::size_t enc = head.find("encoding");
    if (enc == std::string_view::npos || (close != std::string_view::npos && enc > close)) {
        return true;
    }
    std::string_view rest = head.substr(enc + 8);
    std::size_t q = rest.find_first_of("\"'");
    if (q == std::string_view::npos)
        return false;
    rest.remove_prefix(q + 1);
    std::string value(rest.substr(0, rest.find_first_of("\"'")));
    for (char& c : value)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value == "utf-8" || value == "utf8" || value == "us-ascii";
}

// Runs of rows parsed on worker threads, each into a builder of its own; the results are
// appended to the sheet in part order as they complete, so memory stays bounded by the runs in
// flight.
class ParallelRows : public RowSplitter::Sink {
  public:
    ParallelRows(std::string name, const StringPool& shared, bool date1904, SheetBuilder* sheet,
                 const SheetBuilder& like, XmlParser* outer)
        : name_(std::move(name)),
          shared_(shared),
          date1904_(date1904),
          sheet_(sheet),
          like_(like),
          outer_(outer) {}

    ~ParallelRows() override { Stop(); }

    int Outer(const char* data, std::size_t size) override {
        if (!outer_->Feed(data, size, false)) {
            if (error_.empty())
                error_ = outer_->Error();
            return 0;
        }
        return 1;
    }

    int Rows(const char* data, std::size_t size) override {
        run_.append(data, size);
        return 1;
    }

    int EndRun(long firstLine) override {
        // Keep a bounded number of runs in flight: merge the oldest first when full.
        while (submitted_ - merged_ >= 2 * workers_) {
            if (!MergeHead(true))
                break;
        }
        if (!error_.empty())
            return 0;
        auto job = std::make_unique<Job>(like_);
        job->index = submitted_;
        job->firstLine = firstLine;
        job->text.swap(run_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(job));
            ++submitted_;
        }
        wake_.notify_one();
        if (threads_.empty()) {
            for (unsigned i = 0; i < workers_; ++i)
                threads_.emplace_back([this] { Work(); });
        }
        while (MergeHead(false)) {
        }
        return error_.empty();
    }

    // Waits for every run and appends the rest. Returns 1, or 0 with Error().
    int Finish() {
        while (MergeHead(true)) {
        }
        return error_.empty();
    }

    bool DependsOnPrevious() const { return depends_; }
    const std::string& Error() const { return error_; }

  private:
    struct Job {
        explicit Job(const SheetBuilder& like) : builder(like.Empty()) {}
        std::size_t index = 0;
        long firstLine = 1;
        std::string text;
        SheetBuilder builder;
        bool done = false;
        bool ok = false;
        bool depends = false;
        std::string error;
    };

    void Work() {
        for (;;) {
            Job* job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || next_ < queue_.size(); });
                if (stop_)
                    return;
                job = queue_[next_++].get();
            }
            // Memory running out in a worker is the part's failure, reported like any other.
            try {
                WorksheetHandler handler(shared_, date1904_, &job->builder, job->index == 0);
                XmlParser parser(handler, name_, job->firstLine);
                static const char kOpen[] = "<sheetData>";
                static const char kClose[] = "</sheetData>";
                job->ok = parser.Feed(kOpen, sizeof kOpen - 1, false) &&
                          parser.Feed(job->text.data(), job->text.size(), false) &&
                          parser.Feed(kClose, sizeof kClose - 1, true);
                if (!job->ok)
                    job->error = parser.Error();
                job->depends = handler.DependsOnPrevious();
            } catch (const std::bad_alloc&) {
                job->ok = false;
                job->error = name_ + ": there is not enough memory to read the sheet";
            }
            std::string().swap(job->text);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job->done = true;
            }
            done_.notify_all();
        }
    }

    // Appends the oldest run when it is done (waiting for it when `wait`). Returns 1 when a run
    // was taken off the queue, 0 when none is left or (without `wait`) the oldest is not done.
    int MergeHead(bool wait) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (queue_.empty())
                return 0;
            Job* head = queue_.front().get();
            if (!head->done) {
                if (!wait)
                    return 0;
                done_.wait(lock, [&] { return head->done; });
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            --next_;
            ++merged_;
        }
        if (!error_.empty())
            return 1;  // after a failure, only drain
        if (job->depends) {
            depends_ = true;
            error_ = "rows without numbers";
        } else if (!job->ok) {
            error_ = job->error;
        } else if (!sheet_->Append(std::move(job->builder))) {
            error_ = name_ + ": too much text in the sheet";
        }
        return 1;
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
    }

    std::string name_;
    const StringPool& shared_;
    bool date1904_;
    SheetBuilder* sheet_;
    const SheetBuilder& like_;
    XmlParser* outer_;
    unsigned workers_ = Workers();
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;            // workers: a run is queued
    std::condition_variable done_;            // the main thread: a run is done
    std::deque<std::unique_ptr<Job>> queue_;  // submitted, not yet merged, in part order
    std::size_t next_ = 0;                    // the first queued run no worker took yet
    std::size_t submitted_ = 0;
    std::size_t merged_ = 0;
    bool stop_ = false;
    bool depends_ = false;
    std::string run_;
    std::string error_;
};

// 1 when read, 0 on failure (*error set), -1 when the part is better read by one parser.
int ReadParallel(ZipArchive& archive, std::string_view part, const StringPool& shared,
                 bool date1904, SheetBuilder* builder, std::string* error) {
    std::string name(part);
    ZipPart zip;
    std::string why;
    if (!archive.OpenPart(part, &zip, &why)) {
        *error = name + ": " + why;
        return 0;
    }
    std::unique_ptr<char[]> buffer(new char[kReadChunk]);
    long n = zip.Read(buffer.get(), kReadChunk);
    if (n < 0) {
        *error = name + ": " + zip.Error();
        return 0;
    }
    if (!SplittableStart(buffer.get(), static_cast<std::size_t>(n)))
        return -1;

    WorksheetHandler outerHandler(shared, date1904, builder);
    XmlParser outer(outerHandler, name);
    ParallelRows rows(name, shared, date1904, builder, *builder, &outer);
    RowSplitter splitter(rows, runBytes, kMaxRunBytes);
    for (;;) {
        if (!splitter.Feed(buffer.get(), static_cast<std::size_t>(n))) {
            if (splitter.TooLong())
                return -1;
            break;
        }
        n = zip.Read(buffer.get(), kReadChunk);
        if (n < 0) {
            *error = name + ": " + zip.Error();
            return 0;
        }
        if (n == 0) {
            if (splitter.Finish() && rows.Finish() && outer.Feed(nullptr, 0, true))
                return 1;
            break;
        }
    }
    rows.Finish();
    if (rows.DependsOnPrevious())
        return -1;
    *error = !rows.Error().empty() ? rows.Error() : outer.Error();
    return 0;
}

}  // namespace

void SetRowRunBytes(std::size_t bytes, unsigned workers) {
    runBytes = bytes;
    workersWanted = workers;
}

int ReadRowRuns(ZipArchive& archive, std::string_view part, const StringPool& sharedStrings,
                bool date1904, SheetBuilder* builder, std::string* error) {
    if (Workers() == 0 || archive.PartSize(part) < 4 * runBytes)
        return -1;
    int read = ReadParallel(archive, part, sharedStrings, date1904, builder, error);
    if (read < 0)
        *builder = builder->Empty();  // the caller starts over with one parser
    return read;
}

}  // namespace tabrix
