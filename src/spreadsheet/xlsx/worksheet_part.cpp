#include "spreadsheet/xlsx/worksheet_part.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/sheet_store.h"
#include "spreadsheet/string_pool.h"
#include "spreadsheet/xlsx/cell_ref.h"
#include "spreadsheet/xlsx/row_splitter.h"
#include "spreadsheet/xlsx/xml_stream.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace tabrix {
namespace {

constexpr std::size_t kMaxText = 16u << 20;

bool Is(const char* name, const char* want) {
    return std::strcmp(name, want) == 0;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool ParseNumber(std::string_view text, double* value) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(*value);
}

bool ParseIndex(std::string_view text, std::uint32_t* value) {
    text = Trim(text);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::string CellName(std::uint32_t row, std::uint32_t col) {
    std::string letters;
    for (std::uint64_t c = std::uint64_t{col} + 1; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters + std::to_string(std::uint64_t{row} + 1);
}

// Reads exactly `n` digits at text[pos].
bool Digits(std::string_view text, std::size_t& pos, int n, int* value) {
    if (pos + static_cast<std::size_t>(n) > text.size())
        return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(n);
    *value = v;
    return true;
}

enum CellKind : char {
    kKindNumber = 'n',
    kKindShared = 's',
    kKindStr = 'f',  // t="str", a formula's string result
    kKindInline = 'i',
    kKindBool = 'b',
    kKindError = 'e',
    kKindDate = 'd',
    kKindUnknown = '?',
};

CellKind KindOf(const char* t) {
    if (t == nullptr)
        return kKindNumber;
    switch (t[0]) {
        case 'n':
            return t[1] == '\0' ? kKindNumber : kKindUnknown;
        case 's':
            if (t[1] == '\0')
                return kKindShared;
            return Is(t, "str") ? kKindStr : kKindUnknown;
        case 'i':
            return Is(t, "inlineStr") ? kKindInline : kKindUnknown;
        case 'b':
            return t[1] == '\0' ? kKindBool : kKindUnknown;
        case 'e':
            return t[1] == '\0' ? kKindError : kKindUnknown;
        case 'd':
            return t[1] == '\0' ? kKindDate : kKindUnknown;
        default:
            return kKindUnknown;
    }
}

class WorksheetHandler : public XmlHandler {
  public:
    // `rowKnown` is false for a run of rows cut from the middle of a part: a row there without
    // a number would follow a row this handler never saw (DependsOnPrevious then says so).
    WorksheetHandler(const StringPool& shared, bool date1904, SheetBuilder* builder,
                     bool rowKnown = true)
        : shared_(shared), date1904_(date1904), b_(builder), rowKnown_(rowKnown) {}

    bool DependsOnPrevious() const { return dependsOnPrevious_; }

    void Start(const char* name, XmlAttrs attrs) override {
        switch (name[0]) {
            case 'c':
                if (name[1] == '\0' && inRow_) {
                    StartCell(attrs);
                } else if (inCols_ && !inSheetData_ && Is(name, "col")) {
                    Column(attrs);
                } else if (!inSheetData_ && Is(name, "cols")) {
                    inCols_ = true;
                }
                break;
            case 'v':
                if (name[1] == '\0' && inCell_) {
                    haveV_ = true;
                    value_.clear();
                    wantText_ = true;
                }
                break;
            case 'i':
                if (inCell_ && Is(name, "is")) {
                    inIs_ = true;
                    haveIs_ = true;
                    inline_.clear();
                }
                break;
            case 't':
                if (name[1] == '\0' && inIs_ && phonetic_ == 0) {
                    value_.clear();
                    wantText_ = true;
                }
                break;
            case 'r':
                if (name[1] == '\0')
                    break;  // a rich-text run: its <t> is what counts
                if (inSheetData_ && Is(name, "row")) {
                    StartRow(attrs);
                } else if (inIs_ && Is(name, "rPh")) {
                    ++phonetic_;
                }
                break;
            case 's':
                // Rows of a nested sheetData count as rows of the outer one, so that where a
                // run of rows is cut never changes what they mean.
                if (Is(name, "sheetData")) {
                    if (inSheetData_)
                        ++nestedSheetData_;
                    inSheetData_ = true;
                } else if (!inSheetData_ && Is(name, "sheetFormatPr")) {
                    const char* w = FindAttr(attrs, "defaultColWidth");
                    double width;
                    if (w && ParseNumber(w, &width) && width >= 0) {
                        defaultWidth_ = width;
                        b_->SetDefaultColWidth(width);
                    }
                }
                break;
            default:
                break;
        }
    }

    void End(const char* name) override {
        switch (name[0]) {
            case 'c':
                if (name[1] == '\0' && inCell_) {
                    EndCell();
                } else if (Is(name, "cols")) {
                    inCols_ = false;
                }
                break;
            case 'v':
                if (name[1] == '\0')
                    wantText_ = false;
                break;
            case 't':
                if (name[1] == '\0' && inIs_ && wantText_) {
                    AppendUnescaped(value_, inline_);
                    wantText_ = false;
                }
                break;
            case 'i':
                if (Is(name, "is"))
                    inIs_ = false;
                break;
            case 'r':
                if (Is(name, "row")) {
                    inRow_ = false;
                    nextRow_ = row_ + 1;
                } else if (Is(name, "rPh") && phonetic_ > 0) {
                    --phonetic_;
                }
                break;
            case 's':
                if (Is(name, "sheetData")) {
                    if (nestedSheetData_ > 0) {
                        --nestedSheetData_;
                    } else {
                        inSheetData_ = false;
                    }
                }
                break;
            default:
                break;
        }
    }

    void Text(const char* data, int length) override {
        if (value_.size() + inline_.size() + static_cast<std::size_t>(length) > kMaxText) {
            Fail("a cell text is longer than 16 MiB");
            return;
        }
        value_.append(data, static_cast<std::size_t>(length));
    }

  private:
    void StartRow(XmlAttrs attrs) {
        inRow_ = true;
        nextCol_ = 0;
        const char* r = FindAttr(attrs, "r");
        if (r == nullptr) {
            row_ = nextRow_;
            if (!rowKnown_)
                dependsOnPrevious_ = true;
            return;
        }
        rowKnown_ = true;
        CellRefStatus s = ParseRowNumber(r, &row_);
        if (s == CellRefStatus::kMalformed) {
            Fail(std::string("bad row number \"") + r + "\"");
        } else if (s == CellRefStatus::kOutOfRange) {
            Fail(std::string("row ") + r + " is past row 1048576");
        }
    }

    void StartCell(XmlAttrs attrs) {
        inCell_ = true;
        haveV_ = haveIs_ = false;
        kind_ = kKindNumber;
        xf_ = 0;
        const char* ref = nullptr;
        for (; attrs[0]; attrs += 2) {
            const char* a = LocalName(attrs[0]);
            if (a[1] != '\0')
                continue;
            if (a[0] == 'r') {
                ref = attrs[1];
            } else if (a[0] == 't') {
                kind_ = KindOf(attrs[1]);
                if (kind_ == kKindUnknown)
                    typeText_ = attrs[1];
            } else if (a[0] == 's') {
                if (!ParseIndex(attrs[1], &xf_))
                    xf_ = 0;
            }
        }
        if (ref == nullptr) {
            cellRow_ = row_;
            cellCol_ = nextCol_;
        } else {
            CellRefStatus s = ParseCellRef(ref, &cellRow_, &cellCol_);
            if (s == CellRefStatus::kMalformed) {
                Fail(std::string("bad cell reference \"") + ref + "\"");
            } else if (s == CellRefStatus::kOutOfRange) {
                Fail(std::string("cell reference ") + ref + " is past XFD1048576");
            }
            row_ = cellRow_;
            rowKnown_ = true;
        }
    }

    void EndCell() {
        inCell_ = false;
        wantText_ = false;
        nextCol_ = cellCol_ + 1;
        if (Failed())
            return;
        if (cellCol_ >= kMaxCols || cellRow_ >= kMaxRows) {
            Fail("a cell after " + CellName(cellRow_, kMaxCols - 1) + " is past XFD1048576");
            return;
        }
        int ok = 1;
        switch (kind_) {
            case kKindNumber: {
                if (haveIs_ && !haveV_) {
                    ok = b_->AddString(cellRow_, cellCol_, inline_, xf_);
                    break;
                }
                if (!haveV_ || Trim(value_).empty()) {
                    ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                    break;
                }
                double v;
                if (!ParseNumber(value_, &v))
                    return BadValue("number");
                ok = b_->AddNumber(cellRow_, cellCol_, v, xf_);
                break;
            }
            case kKindShared: {
                if (!haveV_) {
                    ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                    break;
                }
                std::uint32_t index;
                if (!ParseIndex(value_, &index))
                    return BadValue("shared string index");
                if (index >= shared_.Size()) {
                    Fail("cell " + CellName(cellRow_, cellCol_) + ": shared string index " +
                         std::to_string(index) + " out of range (the table has " +
                         std::to_string(shared_.Size()) + ")");
                    return;
                }
                ok = b_->AddSharedString(cellRow_, cellCol_, index, xf_);
                break;
            }
            case kKindStr:
                if (!haveV_) {
                    ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                } else {
                    unescaped_.clear();
                    AppendUnescaped(value_, unescaped_);
                    ok = b_->AddString(cellRow_, cellCol_, unescaped_, xf_);
                }
                break;
            case kKindInline:
                if (haveIs_) {
                    ok = b_->AddString(cellRow_, cellCol_, inline_, xf_);
                } else if (haveV_) {
                    unescaped_.clear();
                    AppendUnescaped(value_, unescaped_);
                    ok = b_->AddString(cellRow_, cellCol_, unescaped_, xf_);
                } else {
                    ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                }
                break;
            case kKindBool: {
                if (!haveV_) {
                    ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                    break;
                }
                std::string_view t = Trim(value_);
                if (t == "1" || t == "true") {
                    ok = b_->AddBool(cellRow_, cellCol_, true, xf_);
                } else if (t == "0" || t == "false") {
                    ok = b_->AddBool(cellRow_, cellCol_, false, xf_);
                } else {
                    return BadValue("boolean");
                }
                break;
            }
            case kKindError:
                ok = b_->AddError(cellRow_, cellCol_, xf_);
                break;
            case kKindDate: {
                if (!haveV_ || Trim(value_).empty()) {
                    ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                    break;
                }
                double v;
                if (!ParseIsoDate(Trim(value_), date1904_, &v))
                    return BadValue("date");
                ok = b_->AddNumber(cellRow_, cellCol_, v, xf_);
                break;
            }
            case kKindUnknown:
                Fail("cell " + CellName(cellRow_, cellCol_) + ": unknown cell type \"" + typeText_ +
                     "\"");
                return;
        }
        if (!ok)
            Fail("cell " + CellName(cellRow_, cellCol_) + ": too much text in the sheet");
    }

    void BadValue(const char* what) {
        std::string shown(Trim(value_).substr(0, 40));
        Fail("cell " + CellName(cellRow_, cellCol_) + ": bad " + what + " \"" + shown + "\"");
    }

    void Column(XmlAttrs attrs) {
        std::uint32_t first, last;
        const char* mn = FindAttr(attrs, "min");
        const char* mx = FindAttr(attrs, "max");
        if (!mn || !mx || !ParseIndex(mn, &first) || !ParseIndex(mx, &last) || first == 0 ||
            last < first) {
            return;  // a column record that names no columns changes nothing
        }
        double width = defaultWidth_;
        const char* w = FindAttr(attrs, "width");
        if (w && !(ParseNumber(w, &width) && width >= 0))
            width = defaultWidth_;
        b_->SetColumns(first - 1, last - 1, width, XmlTrue(FindAttr(attrs, "hidden")));
    }

    const StringPool& shared_;
    bool date1904_;
    SheetBuilder* b_;

    bool inSheetData_ = false, inRow_ = false, inCell_ = false, inCols_ = false;
    bool inIs_ = false, haveV_ = false, haveIs_ = false;
    int phonetic_ = 0;
    long nestedSheetData_ = 0;
    std::uint32_t row_ = 0, nextRow_ = 0, nextCol_ = 0;
    std::uint32_t cellRow_ = 0, cellCol_ = 0, xf_ = 0;
    CellKind kind_ = kKindNumber;
    std::string typeText_;
    std::string value_;      // text of <v>, or of the current <t> of an inline string
    std::string inline_;     // an inline string's runs, joined and unescaped
    std::string unescaped_;  // scratch
    double defaultWidth_ = 8.43;
    bool rowKnown_;
    bool dependsOnPrevious_ = false;
};

}  // namespace

bool ParseIsoDate(std::string_view text, bool date1904, double* value) {
    DateParts p;
    std::size_t pos = 0;
    bool haveDate = false;
    if (text.size() >= 10 && text[4] == '-') {
        if (!Digits(text, pos, 4, &p.year) || text[pos++] != '-' ||
            !Digits(text, pos, 2, &p.month) || pos >= text.size() || text[pos++] != '-' ||
            !Digits(text, pos, 2, &p.day)) {
            return false;
        }
        if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31)
            return false;
        haveDate = true;
        if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
            ++pos;
        } else if (pos != text.size()) {
            return false;
        }
    }
    if (pos < text.size()) {
        if (!Digits(text, pos, 2, &p.hour) || pos >= text.size() || text[pos++] != ':' ||
            !Digits(text, pos, 2, &p.minute)) {
            return false;
        }
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!Digits(text, pos, 2, &p.second))
                return false;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                // Fractions of a second to the millisecond, rounded; further digits only round.
                double fraction = 0, scale = 0.1;
                std::size_t digits = 0;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    fraction += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                    ++digits;
                }
                if (digits == 0)
                    return false;
                p.millisecond = static_cast<int>(std::lround(fraction * 1000));
            }
        }
        if (pos < text.size()) {
            char z = text[pos];
            if (z == 'Z' && pos + 1 == text.size()) {
                pos = text.size();
            } else if ((z == '+' || z == '-') && text.size() - pos == 6 && text[pos + 3] == ':') {
                pos = text.size();
            } else {
                return false;
            }
        }
        if (p.hour > 24 || p.minute > 59 || p.second > 60)
            return false;
    }
    if (pos != text.size() || (!haveDate && text.empty()))
        return false;
    if (!haveDate) {
        // A time of day alone is the fraction of serial 0.
        *value = ((p.hour * 60.0 + p.minute) * 60.0 + p.second + p.millisecond / 1000.0) / 86400.0;
        return true;
    }
    *value = PackDate(p, date1904);
    return true;
}

namespace {

// How the rows of a large part are shared out: runs of about this many bytes, at most this many
// parsers at once. A part smaller than a few runs is read by one parser.
std::size_t runBytes = 1u << 20;
constexpr std::size_t kMaxRunBytes = 64u << 20;
constexpr std::size_t kReadChunk = 256 * 1024;

unsigned workersWanted = 0;

unsigned Workers() {
    if (workersWanted)
        return workersWanted;
    unsigned n = std::thread::hardware_concurrency();
    return n <= 2 ? 1 : n - 1 > 8 ? 8 : n - 1;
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

int ReadSequential(ZipArchive& archive, std::string_view part, const StringPool& shared,
                   bool date1904, SheetBuilder* builder, std::string* error) {
    WorksheetHandler handler(shared, date1904, builder);
    return ParsePart(archive, part, handler, error);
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

int ReadWorksheetPart(ZipArchive& archive, std::string_view part, const StringPool& sharedStrings,
                      bool date1904, SheetBuilder* builder, std::string* error) {
    if ((Workers() > 1 || workersWanted) && archive.PartSize(part) >= 4 * runBytes) {
        int read = ReadParallel(archive, part, sharedStrings, date1904, builder, error);
        if (read >= 0)
            return read;
        *builder = builder->Empty();  // start over with one parser
    }
    return ReadSequential(archive, part, sharedStrings, date1904, builder, error);
}

}  // namespace tabrix
