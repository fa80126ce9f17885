#include "spreadsheet/xlsx/element_runs.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/worker_threads.h"

#include "spreadsheet/xlsx/row_scanner.h"
#include "spreadsheet/xlsx/xml_stream.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace tabrix {
namespace {

constexpr std::size_t kReadChunk = 256 * 1024;
// The declaration and the root's start tag must come within this many bytes.
constexpr std::size_t kMaxHead = 64 * 1024;
// A longer stretch without an item's end goes to expat, which bounds its tokens itself.
constexpr std::size_t kMaxRun = 64u << 20;

constexpr std::size_t kNeedMore = 0;
constexpr std::size_t kNotPlain = static_cast<std::size_t>(-1);

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool Letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool NameByte(char c) {
    return Letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// One past the '>' of the root's start tag in `text`, kNeedMore when the text ends before it,
// kNotPlain when the head is not in the plain form this reader takes.
std::size_t RootStartEnd(std::string_view text, std::string_view root) {
    std::size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    if (text.size() < i + 5)
        return kNeedMore;
    if (text.substr(i, 5) == "<?xml") {
        const std::size_t close = text.find("?>", i);
        if (close == std::string_view::npos)
            return kNeedMore;
        const std::string_view declaration = text.substr(i, close - i);
        const DeclaredEncoding encoding = EncodingOf(declaration, declaration.size());
        if (encoding != DeclaredEncoding::kNone && encoding != DeclaredEncoding::kUtf8)
            return kNotPlain;
        i = close + 2;
    }
    while (i < text.size() && Blank(text[i]))
        ++i;
    if (i + 1 >= text.size())
        return kNeedMore;
    if (text[i] != '<' || !Letter(text[i + 1]))
        return kNotPlain;  // a comment, a DOCTYPE, a processing instruction, or worse
    std::size_t nameEnd = i + 1;
    while (nameEnd < text.size() && NameByte(text[nameEnd]))
        ++nameEnd;
    if (nameEnd >= text.size())
        return kNeedMore;
    std::string_view name = text.substr(i + 1, nameEnd - i - 1);
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos)
        name.remove_prefix(colon + 1);
    if (name != root)
        return kNotPlain;
    char quote = 0;
    for (std::size_t k = nameEnd; k < text.size(); ++k) {
        const char c = text[k];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return text[k - 1] == '/' ? kNotPlain : k + 1;  // an empty root: expat alone
        }
    }
    return kNeedMore;
}

// One past the '>' of the last end tag of `item` ("</si>", or with a prefix) in `text`, or 0.
// Only a '>' at `from` or later is looked at: the bytes before it were looked at by an earlier
// call (what decides about a '>' lies before it), so a long stretch without an item end costs
// one pass, not one pass for every piece read.
std::size_t LastItemEnd(std::string_view text, std::string_view item, std::size_t from) {
    std::size_t at = text.size();
    while (at > from) {
        const std::size_t found = text.substr(from, at - from).rfind('>');
        if (found == std::string_view::npos)
            return 0;
        const std::size_t gt = from + found;
        std::size_t k = gt;
        while (k > 0 && Blank(text[k - 1]))
            --k;
        if (k >= item.size() && text.substr(k - item.size(), item.size()) == item) {
            std::size_t start = k - item.size();
            if (start >= 2 && text[start - 1] == '/' && text[start - 2] == '<')
                return gt + 1;
            if (start >= 1 && text[start - 1] == ':') {
                std::size_t p = start - 1;
                while (p > 0 && NameByte(text[p - 1]) && text[p - 1] != ':')
                    --p;
                if (p >= 2 && p < start - 1 && text[p - 1] == '/' && text[p - 2] == '<')
                    return gt + 1;
            }
        }
        at = gt;
    }
    return 0;
}

// Runs scanned on worker threads while the calling thread inflates and cuts the part; the
// finished ones are taken in part order, and a bounded number is in flight.
class RunScans {
  public:
    explicit RunScans(const ElementRunHandlers& handlers) : handlers_(handlers) {
        // As many scanners as threads: the calling thread mostly waits for them (inflating a
        // run costs far less than scanning it), so one fewer would leave a core idle.
        const unsigned threads = WorkerThreadCount();
        const unsigned workers = threads > 1 ? threads : 0;
        for (unsigned i = 0; i < workers; ++i) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;  // fewer threads: those started share the runs
            }
        }
        workers_ = static_cast<unsigned>(threads_.size());
    }
    ~RunScans() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // Queues a run (scanned here when there are no workers). False once a run was declined.
    bool Submit(std::string text) {
        auto job = std::make_unique<Job>();
        job->text = std::move(text);
        job->handler = handlers_.make();
        if (workers_ == 0) {
            Scan(*job);
            return job->ok && handlers_.take(*job->handler);
        }
        if (!TakeUntil(2 * workers_ - 1))
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
        return true;
    }

    // Waits for every run and takes it. False when one was declined.
    bool Finish() { return TakeUntil(0); }

  private:
    struct Job {
        std::string text;
        std::unique_ptr<XmlHandler> handler;
        bool done = false;
        bool ok = false;
    };

    static void Scan(Job& job) {
        try {
            job.ok = ScanRows(job.text.data(), job.text.size(), *job.handler) == RowScan::kDone &&
                     !job.handler->Failed();
        } catch (const std::bad_alloc&) {
            job.ok = false;  // expat reads the part again and tells
        }
        std::string().swap(job.text);
    }

    void Work() {
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || next_ < queue_.size(); });
                if (stop_)
                    return;
                job = queue_[next_++].get();
            }
            Scan(*job);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job->done = true;
            }
            done_.notify_all();
        }
    }

    // Takes the finished runs at the head of the queue, in order, waiting for them while more
    // than `keep` are queued. False once a run was declined.
    bool TakeUntil(std::size_t keep) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (queue_.size() > keep)
                done_.wait(lock, [&] { return queue_.front()->done; });
            else if (queue_.empty() || !queue_.front()->done)
                return !failed_;
            std::unique_ptr<Job> job = std::move(queue_.front());
            queue_.pop_front();
            --next_;
            lock.unlock();
            const bool ok = !failed_ && job->ok && handlers_.take(*job->handler);
            job.reset();
            lock.lock();
            if (!ok)
                failed_ = true;
        }
    }

    const ElementRunHandlers& handlers_;
    unsigned workers_ = 0;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;  // a run was queued, or the scans stop
    std::condition_variable done_;  // a run was scanned or taken
    std::deque<std::unique_ptr<Job>> queue_;
    std::size_t next_ = 0;  // the first queued run no worker has taken
    bool failed_ = false;
    bool stop_ = false;
};

}  // namespace

bool ScanElementRuns(ZipArchive& archive, std::string_view partName, std::string_view root,
                     std::string_view item, XmlHandler& outer, const ElementRunHandlers& runs) {
    ZipPart part;
    std::string why;
    if (!archive.OpenPart(partName, &part, &why))
        return false;
    XmlParser parser(outer, std::string(partName));
    std::unique_ptr<char[]> chunk(new char[kReadChunk]);
    std::string pending;  // bytes read and not yet parsed
    bool inRoot = false;
    RunScans scans(runs);
    std::size_t searched = 0;  // the head of `pending` that holds no item end
    for (;;) {
        const long n = part.Read(chunk.get(), kReadChunk);
        if (n < 0)
            return false;
        pending.append(chunk.get(), static_cast<std::size_t>(n));
        if (!inRoot) {
            const std::size_t head = RootStartEnd(pending, root);
            if (head == kNotPlain)
                return false;
            if (head == kNeedMore) {
                if (n == 0 || pending.size() > kMaxHead)
                    return false;
                continue;
            }
            if (!parser.Feed(pending.data(), head, false))
                return false;
            pending.erase(0, head);
            inRoot = true;
        }
        const std::size_t cut = LastItemEnd(pending, item, searched);
        if (cut > 0) {
            std::string rest(pending, cut);
            pending.resize(cut);
            if (!scans.Submit(std::move(pending)))
                return false;
            pending = std::move(rest);
        } else if (pending.size() > kMaxRun) {
            return false;
        }
        searched = pending.size();
        if (n == 0)
            return scans.Finish() && parser.Feed(pending.data(), pending.size(), true) &&
                   !outer.Failed();
    }
}

}  // namespace tabrix
