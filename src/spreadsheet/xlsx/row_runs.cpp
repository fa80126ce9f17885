#include "spreadsheet/xlsx/row_runs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/worker_threads.h"
#include "spreadsheet/sheet_store.h"
#include "spreadsheet/xlsx/row_scanner.h"
#include "spreadsheet/xlsx/row_splitter.h"
#include "spreadsheet/xlsx/worksheet_handler.h"
#include "spreadsheet/xlsx/xml_stream.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace tabrix {
namespace {

// How the rows of a large part are shared out: runs of about this many bytes, at most this many
// parsers at once. A part smaller than a few runs is read by one parser.
std::size_t runBytes = 256u << 10;
constexpr std::size_t kMaxRunBytes = 64u << 20;
constexpr std::size_t kReadChunk = 256 * 1024;
// Inflated into a run buffer at a time once the rows begin: a run is cut a little past
// runBytes, so its buffer holds little more.
constexpr std::size_t kRunPiece = 64 * 1024;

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
    return EncodingOf(head, head.find("?>")) != DeclaredEncoding::kOther;
}

// The text of one run of rows, in a buffer the inflater can write into without clearing it.
struct RunText {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;

    void Reserve(std::size_t wanted) {
        if (wanted <= capacity)
            return;
        std::size_t grown = capacity ? capacity * 2 : 4096;
        if (grown < wanted)
            grown = wanted;
        std::unique_ptr<char[]> bigger(new char[grown]);
        if (size)
            std::memcpy(bigger.get(), data.get(), size);
        data.swap(bigger);
        capacity = grown;
    }
    void Append(const char* bytes, std::size_t n) {
        Reserve(size + n);
        std::memcpy(data.get() + size, bytes, n);
        size += n;
    }
};

// How the runs of a part are cut: exactly, by the splitter, or at the last row end tag of a
// buffer, which holds only while no run has markup that could hide an element boundary.
enum class Cuts { kExact, kAtRowEnds };

// What ReadParallel returns besides 1 and 0.
constexpr int kOneParser = -1;
constexpr int kCutExactly = -2;
// The rows do not parse: one parser reads the part again, so that the failure names its line
// and column as in the part itself (a run's own positions are off by where it was cut).
constexpr int kParseFailed = -3;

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
            std::lock_guard<std::mutex> merging(mergeMutex_);
            if (error_.empty())
                error_ = outer_->Error();
            failed_ = true;
            return 0;
        }
        return 1;
    }

    int Rows(const char* data, std::size_t size) override {
        run_.Append(data, size);
        return 1;
    }

    int EndRun(long firstLine) override {
        RunText text;
        std::swap(text, run_);
        return Submit(std::move(text), Cuts::kExact, splitterLines_ ? firstLine : 0);
    }

    // Queues a run whose rows begin on `firstLine` (0: right after the run before).
    int Submit(RunText text, Cuts cuts, long firstLine) {
        // Keep a bounded number of runs in flight.
        WaitInFlight(workers_ + 1);
        if (failed_)
            return 0;
        auto job = std::make_unique<Job>(like_);
        job->index = submitted_;
        job->firstLine = firstLine;
        job->cuts = cuts;
        job->text = std::move(text);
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
        if (!workersMerge_)
            MergeReady(false);
        return !failed_;
    }

    // Waits for every run to be parsed and appended. Returns 1, or 0 with Error().
    int Finish() {
        WaitInFlight(0);
        return !failed_;
    }

    // A run buffer of at least `capacity` bytes, empty: one a finished run gave back when there
    // is one (its pages are mapped already), else a new one.
    RunText TakeBuffer(std::size_t capacity) {
        RunText text;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!spare_.empty()) {
                text = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        text.size = 0;
        text.Reserve(capacity);
        return text;
    }

    bool DependsOnPrevious() const { return depends_; }
    // A run cut at a row end tag held markup that could hide element boundaries.
    bool MustCutExactly() const { return restart_; }
    const std::string& Error() const { return error_; }

  private:
    struct Job {
        explicit Job(const SheetBuilder& like) : builder(like.Empty()) {}
        std::size_t index = 0;
        long firstLine = 0;
        long lines = 0;  // line breaks in the run
        Cuts cuts = Cuts::kExact;
        RunText text;
        SheetBuilder builder;
        bool done = false;
        bool ok = false;
        bool depends = false;
        bool restart = false;
        long errorLine = 0;  // counted from the run's first line
        std::string cause;
        std::string message;  // a failure that names no line
    };

    void Parse(Job& job) {
        const char* text = job.text.data.get();
        const std::size_t size = job.text.size;
        job.lines = LineBreaks(text, size);
        RowScan scan;
        {
            WorksheetHandler handler(shared_, date1904_, &job.builder, job.index == 0);
            scan = ScanRows(text, size, handler);
            if (scan == RowScan::kDone) {
                job.ok = true;
                job.depends = handler.DependsOnPrevious();
                return;
            }
        }
        // Where the runs were cut at row end tags, expat may only read this one when its
        // elements are whole: otherwise the cut itself may be wrong.
        if (job.cuts == Cuts::kAtRowEnds &&
            (scan == RowScan::kStructure || !WholeElements(text, size))) {
            job.restart = true;
            return;
        }
        job.builder = like_.Empty();
        WorksheetHandler handler(shared_, date1904_, &job.builder, job.index == 0);
        // The run's own sheetData stands for the part's, one level below the root.
        XmlParser parser(handler, name_, 1, 1);
        static const char kOpen[] = "<sheetData>";
        static const char kClose[] = "</sheetData>";
        job.ok = parser.Feed(kOpen, sizeof kOpen - 1, false) && parser.Feed(text, size, false) &&
                 parser.Feed(kClose, sizeof kClose - 1, true);
        if (!job.ok) {
            job.errorLine = parser.ErrorLine();
            job.cause = parser.ErrorCause();
        }
        job.depends = handler.DependsOnPrevious();
    }

    // Memory running out while a run is parsed is the part's failure, reported like any other.
    void ParseJob(Job& job) {
        try {
            Parse(job);
        } catch (const std::bad_alloc&) {
            job.ok = job.depends = job.restart = false;
            job.message = name_ + ": there is not enough memory to read the sheet";
        }
    }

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
            ParseJob(*job);
            GiveBack(std::move(job->text));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job->done = true;
            }
            done_.notify_all();
            if (workersMerge_)
                MergeReady(false);
        }
    }

    // Appends the finished runs at the head of the queue to the sheet, in part order. Any
    // thread may: the one that finishes the oldest run usually does, so that the thread that
    // inflates only inflates. Without `block` it gives up when another thread is appending.
    void MergeReady(bool block) {
        for (;;) {
            std::unique_lock<std::mutex> merging(mergeMutex_, std::defer_lock);
            if (block) {
                merging.lock();
            } else if (!merging.try_lock()) {
                return;  // the thread appending now looks at the queue again when it is done
            }
            for (;;) {
                std::unique_ptr<Job> job;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (queue_.empty() || !queue_.front()->done)
                        break;
                    job = std::move(queue_.front());
                    queue_.pop_front();
                    --next_;
                }
                Absorb(*job);
                job.reset();
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++merged_;
                }
                done_.notify_all();
            }
            merging.unlock();
            // A run may have finished after the look and before the unlock.
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty() || !queue_.front()->done)
                return;
        }
    }

    // Appends one finished run (under mergeMutex_).
    void Absorb(Job& job) {
        // A run that casts doubt on the cuts outweighs any failure: the exact read decides.
        if (job.restart) {
            restart_ = true;
            failed_ = true;
        }
        if (failed_)
            return;  // after a failure, only drain
        const long firstLine = job.firstLine > 0 ? job.firstLine : nextLine_;
        nextLine_ = firstLine + job.lines;
        if (job.depends) {
            depends_ = true;
            error_ = "rows without numbers";
        } else if (!job.ok && !job.message.empty()) {
            error_ = job.message;
        } else if (!job.ok) {
            error_ =
                name_ + " line " + std::to_string(firstLine - 1 + job.errorLine) + ": " + job.cause;
        } else if (!sheet_->Append(std::move(job.builder))) {
            error_ = name_ + ": too much text in the sheet";
        }
        if (!error_.empty())
            failed_ = true;
    }

    // Returns once at most `most` runs are still to be appended. Meanwhile this thread parses
    // runs no worker took yet (on few cores the inflate leaves it idle most of the time) and
    // appends finished ones.
    void WaitInFlight(std::size_t most) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (submitted_ - merged_ > most) {
            if (next_ < queue_.size()) {
                Job* other = queue_[next_++].get();
                lock.unlock();
                ParseJob(*other);
                GiveBack(std::move(other->text));
                lock.lock();
                other->done = true;
                lock.unlock();
                MergeReady(false);
                lock.lock();
                continue;
            }
            if (!queue_.empty() && queue_.front()->done) {
                lock.unlock();
                MergeReady(true);
                lock.lock();
                continue;
            }
            done_.wait(lock);
        }
    }

    void GiveBack(RunText&& text) {
        RunText done = std::move(text);
        std::lock_guard<std::mutex> lock(mutex_);
        if (spare_.size() < 4)
            spare_.push_back(std::move(done));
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

  public:
    // The line the first run begins on, when the runs are cut at row end tags.
    void SetFirstLine(long line) {
        nextLine_ = line;
        splitterLines_ = false;
    }

  private:
    std::string name_;
    const StringPool& shared_;
    bool date1904_;
    SheetBuilder* sheet_;
    const SheetBuilder& like_;
    XmlParser* outer_;
    unsigned workers_ = Workers();
    // With many workers they append the runs, and the inflate never waits for it; with few,
    // the thread that inflates has the time and the workers parse.
    bool workersMerge_ = workers_ >= 4;
    std::vector<std::thread> threads_;
    std::mutex mutex_;                        // the queue and its counts
    std::mutex mergeMutex_;                   // the sheet, the failure state and the lines
    std::condition_variable wake_;            // workers: a run is queued
    std::condition_variable done_;            // the main thread: a run is done or appended
    std::deque<std::unique_ptr<Job>> queue_;  // submitted, not yet merged, in part order
    std::size_t next_ = 0;                    // the first queued run no worker took yet
    std::size_t submitted_ = 0;
    std::size_t merged_ = 0;
    long nextLine_ = 1;
    bool stop_ = false;
    bool depends_ = false;
    bool restart_ = false;
    std::atomic<bool> failed_{false};  // error_ set, or the cuts in doubt
    bool splitterLines_ = true;        // runs from the splitter begin where it says
    RunText run_;
    std::vector<RunText> spare_;  // buffers of finished runs, for the next ones
    std::string error_;
};

// The outcome of a read once the inflate is done or stopped: 1, kOneParser, kCutExactly or
// kParseFailed.
int Outcome(ParallelRows& rows, XmlParser& outer, bool finished) {
    if (rows.Finish() && finished && outer.Feed(nullptr, 0, true))
        return 1;
    rows.Finish();
    if (rows.MustCutExactly())
        return kCutExactly;
    if (rows.DependsOnPrevious())
        return kOneParser;
    return kParseFailed;
}

// 1 when read, 0 when the part cannot be read (*error set), kOneParser when the part is better
// read by one parser, kCutExactly when runs cut at row end tags cannot be trusted for this part,
// kParseFailed when its rows do not parse.
int ReadParallel(ZipArchive& archive, std::string_view part, const StringPool& shared,
                 bool date1904, SheetBuilder* builder, Cuts cuts, std::string* error) {
    const std::string name = archive.StoredName(part);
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
        return kOneParser;

    WorksheetHandler outerHandler(shared, date1904, builder);
    XmlParser outer(outerHandler, name);
    ParallelRows rows(name, shared, date1904, builder, *builder, &outer);
    RowSplitter splitter(rows, runBytes, kMaxRunBytes);
    if (cuts == Cuts::kAtRowEnds)
        splitter.StopWhenRowsStart();
    for (;;) {
        if (!splitter.Feed(buffer.get(), static_cast<std::size_t>(n))) {
            if (splitter.TooLong())
                return kOneParser;
            return Outcome(rows, outer, false);
        }
        if (splitter.RowsStarted())
            break;
        n = zip.Read(buffer.get(), kReadChunk);
        if (n < 0) {
            *error = name + ": " + zip.Error();
            return 0;
        }
        if (n == 0) {
            bool finished = splitter.Finish();
            return Outcome(rows, outer, finished);
        }
    }

    // The rows, inflated straight into the run buffers and cut after the last row end tag of
    // each; what follows the last cut goes through the splitter, which finds the part's end.
    rows.SetFirstLine(splitter.Line());
    RunText run;
    const std::size_t rest = static_cast<std::size_t>(n) - splitter.RowsAt();
    run.Reserve(std::max(runBytes, rest) + kRunPiece);
    run.Append(buffer.get() + splitter.RowsAt(), rest);
    buffer.reset();
    for (;;) {
        if (run.size >= runBytes) {
            const std::size_t cut = LastRowEnd(run.data.get(), run.size);
            if (cut > 0) {
                RunText next = rows.TakeBuffer(runBytes + kRunPiece);
                next.Append(run.data.get() + cut, run.size - cut);
                run.size = cut;
                if (!rows.Submit(std::move(run), Cuts::kAtRowEnds, 0))
                    return Outcome(rows, outer, false);
                run = std::move(next);
                continue;
            }
            if (run.size > kMaxRunBytes)
                return kCutExactly;
        }
        run.Reserve(run.size + kRunPiece);
        n = zip.Read(run.data.get() + run.size, run.capacity - run.size);
        if (n < 0) {
            rows.Finish();
            *error = name + ": " + zip.Error();
            return 0;
        }
        if (n == 0)
            break;
        run.size += static_cast<std::size_t>(n);
    }
    RowSplitter tail(rows, runBytes, kMaxRunBytes);
    tail.ContinueRowsOf(splitter);
    bool finished = tail.Feed(run.data.get(), run.size) && tail.Finish();
    if (!finished && tail.TooLong())
        return kOneParser;
    return Outcome(rows, outer, finished);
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
    int read =
        ReadParallel(archive, part, sharedStrings, date1904, builder, Cuts::kAtRowEnds, error);
    if (read == kCutExactly) {
        *builder = builder->Empty();
        read = ReadParallel(archive, part, sharedStrings, date1904, builder, Cuts::kExact, error);
    }
    if (read < 0) {
        *builder = builder->Empty();  // the caller starts over with one parser
        return -1;
    }
    return read;
}

}  // namespace tabrix
