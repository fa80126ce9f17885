#include "books/book_writer.h"

#include <algorithm>
#include <cmath>

#include "contract/engine_format.h"
#include "contract/run_log.h"
#include "foundation/conversion_settings.h"
#include "platform/messages.h"
#include "platform/utf8.h"
#include "platform/worker_threads.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

// 1 January 1904 in the 1900 date system.
constexpr double kDays1900To1904 = 1462;

// Numeric, integer and date types: their number cells go into the new book as numbers with
// the source's format, so that a date stays a date there, not its text.
bool WrittenAsNumber(char type) {
    switch (type) {
        case 'F':
        case 'N':
        case 'O':
        case 'Y':
        case 'I':
        case '+':
        case 'B':
        case 'D':
        case 'T':
        case '@':
            return true;
        default:
            return false;
    }
}

// UTF-16 units of a UTF-8 text.
std::size_t Utf16Units(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();)
        units += DecodeUtf8(text, pos) >= 0x10000 ? 2 : 1;
    return units;
}

// Cuts a text to at most `units` UTF-16 units, never inside a character.
void CutToUnits(std::string& text, std::size_t units) {
    std::size_t used = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        used += DecodeUtf8(text, pos) >= 0x10000 ? 2 : 1;
        if (used > units) {
            text.resize(start);
            return;
        }
    }
}

std::string CellName(std::int32_t row, std::int32_t column) {
    return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

}  // namespace

BookWriter::~BookWriter() {
    std::string ignored;
    WaitForParts(&ignored);  // no saving thread outlives the writer
}

void BookWriter::Warn(const RunState& run, const std::string& text) {
    if (settings.logFile)
        WriteLog(NowStamp() + " " + run.outputPath + ": " + text + "\r\n");
    else
        ShowMessage(run.outputPath + ": " + text);
}

int BookWriter::Prepare(RunState& run, std::string* error) {
    (void)run;
    if (settings.xlsAsXml) {
        *error = kind_ == BookKind::kXlsx
                     ? "/ASXML writes .xls outputs as XML spreadsheets; an .xlsx output is "
                       "always a workbook, so the two cannot be combined"
                     : "/ASXML: the XML spreadsheet form of .xls output is not available";
        return 0;
    }
    return 1;
}

int BookWriter::Head(RunState& run, std::string* error) {
    OutputDocuments* documents = run.files->Documents();
    finishesHere_ = !documents || (run.finishBook && !settings.appendOutput);
    if (documents) {
        if (OutputDocument* found = documents->Find(run.outputPath)) {
            auto* book = dynamic_cast<BookDocument*>(found);
            if (!book || book->Kind() != kind_) {
                *error = "the output is already being written in another form by this batch";
                return 0;
            }
            document_ = book;
        }
    }
    if (!document_) {
        auto document = std::make_unique<BookDocument>(run.outputPath, kind_);
        document_ = document.get();
        if (!finishesHere_)
            documents->Add(std::move(document));
        else
            owned_ = std::move(document);
    }
    if (!document_->HasBook() && !document_->StartBook(error))
        return 0;
    header_ = settings.workbookHeaderRow ? 1 : 0;
    columnLimit_ = LimitsOf(kind_).cols;
    const std::int32_t selected = static_cast<std::int32_t>(run.selected.size());
    if (selected > columnLimit_)
        Warn(run, std::to_string(selected - columnLimit_) + " of the " + std::to_string(selected) +
                      " columns lie past the " + std::to_string(columnLimit_) +
                      " columns a sheet of this kind holds; they are left out");
    return StartSheet(run, error);
}

int BookWriter::StartSheet(RunState& run, std::string* error) {
    NewBook& book = *document_->Book();
    formats_.clear();
    const std::string name = UsableSheetName(book, document_->SheetNames(), run.sheetName);
    if (name != run.sheetName)
        Warn(run, "the sheet \"" + run.sheetName + "\" is named \"" + name + "\" in the book");
    sheet_ = book.AddSheet(name);
    if (!sheet_) {
        *error = book.ErrorMessage();
        return 0;
    }
    document_->SheetNames().push_back(name);

    // Two formats with the fixed decimal forms; no cell refers to them.
    for (const char* fixed : {"0.0000", "0.000"})
        book.SetNumFormat(book.AddFormat(), book.AddCustomNumFormat(fixed));

    const OpenBook& source = *run.openBook;
    std::int32_t c = 0;
    for (const std::int32_t position : run.selected) {
        if (c >= columnLimit_)
            break;
        const std::int32_t column = run.ColumnAt(position);
        if (source.sheet && column >= 0) {
            const double width = std::clamp(source.sheet->ColWidth(column), 0.0, 255.0);
            sheet_->SetCol(c, c, width, source.sheet->ColHidden(column) != 0);
        }
        if (header_) {
            const std::string& name = ColumnName(column);
            if (!name.empty())
                sheet_->WriteStr(0, c, name);
        }
        ++c;
    }
    return 1;
}

const Format* BookWriter::OutputFormat(const Book& sourceBook, const Format* source) {
    if (!source || source->numFormatId == 0)
        return nullptr;
    const int id = source->numFormatId;
    for (const auto& [known, format] : formats_)
        if (known == id)
            return format;
    NewBook& book = *document_->Book();
    const char* text = sourceBook.CustomNumFormat(id);
    int outputId = 0;
    if (text && *text)
        outputId = book.AddCustomNumFormat(text);
    else if (id < 164)
        outputId = id;
    Format* format = nullptr;
    if (outputId != 0) {
        format = book.AddFormat();
        if (!book.SetNumFormat(format, outputId))
            format = nullptr;
    }
    formats_.emplace_back(id, format);
    return format;
}

int BookWriter::Split(RunState& run, std::string* error) {
    const std::string part = SplitPartName(run.outputPath, document_->TakeSplitNumber(), kind_);
    OutputFile* file = run.files->Open(part, false, error);
    if (!file)
        return 0;
    // Parts saving beside the run stay within the process's thread count.
    const std::size_t most = std::max(1u, WorkerThreadCount() - 1);
    while (pending_.size() >= most) {
        const int saved = pending_.front()->Wait(error);
        pending_.erase(pending_.begin());
        if (!saved)
            return 0;
    }
    int saved = 0;
    if (auto worker = document_->SaveInBackground(*file, &saved, error))
        pending_.push_back(std::move(worker));
    else if (!saved)
        return 0;
    if (!document_->StartBook(error))
        return 0;
    splitOffset_ += kRowsPerSplit;
    return StartSheet(run, error);
}

int BookWriter::WaitForParts(std::string* error) {
    int all = 1;
    for (auto& worker : pending_) {
        std::string failure;
        if (!worker->Wait(&failure) && all) {
            all = 0;
            *error = failure;
        }
    }
    pending_.clear();
    return all;
}

void BookWriter::RowStart(RunState& run) {
    column_ = 0;
    if (!splitError_.empty())
        return;
    const bool splits = run.finishBook || kind_ == BookKind::kXls;
    if (splits && run.records > splitOffset_ && run.records - splitOffset_ >= kRowsPerSplit) {
        std::string error;
        if (!Split(run, &error))
            splitError_ = error.empty() ? "the split part cannot be written" : error;
    }
}

void BookWriter::Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                      char type, std::int32_t decimals) {
    (void)position;
    (void)decimals;
    const std::int32_t c = column_++;
    if (c >= columnLimit_ || !sheet_ || !splitError_.empty())
        return;
    const std::int64_t outputRow = static_cast<std::int64_t>(run.records) - splitOffset_ + header_;
    if (outputRow >= LimitsOf(kind_).rows) {
        if (!rowsPastLimit_)
            Warn(run, "the rows from " + std::to_string(run.records + 1) + " on lie past the " +
                          std::to_string(LimitsOf(kind_).rows) +
                          " rows a sheet of this kind holds; they are left out");
        rowsPastLimit_ = true;
        return;
    }
    const OpenBook& source = *run.openBook;
    const Sheet* sheet = source.sheet;
    const int r = static_cast<int>(outputRow);
    if (WrittenAsNumber(type) && sheet && source.book &&
        sheet->CellType(row, column) == kCellNumber) {
        const Format* format = nullptr;
        double value = sheet->ReadNum(row, column, &format);
        // New books count dates from 1900: a date of a 1904 book keeps its day.
        if (source.book->Date1904() && format &&
            IsDateFormat(format->numFormatId, source.book->CustomNumFormat(format->numFormatId)))
            value += kDays1900To1904;
        if (std::isfinite(value)) {
            const Format* output = OutputFormat(*source.book, format);
            if (!document_->WriteNum(sheet_, r, c, value, output) && cellFaults_++ == 0)
                Warn(run, CellName(row, column) + ": " + document_->Book()->ErrorMessage());
            return;
        }
    }
    std::string text;
    CellText(source, row, column, text);
    if (text.empty())
        return;  // an empty cell stays empty
    const std::size_t limit = LimitsOf(kind_).stringUnits;
    if (text.size() > limit && Utf16Units(text) > limit) {  // units never exceed bytes
        CutToUnits(text, limit);
        Warn(run, CellName(row, column) + ": the text is longer than a cell holds; its first " +
                      std::to_string(limit) + " characters are written");
    }
    if (!document_->WriteStr(sheet_, r, c, text) && cellFaults_++ == 0)
        Warn(run, CellName(row, column) + ": " + document_->Book()->ErrorMessage());
}

int BookWriter::Tail(RunState& run, std::string* error) {
    if (!WaitForParts(error))
        return 0;
    if (!splitError_.empty()) {
        *error = splitError_;
        return 0;
    }
    if (settings.keepDate)
        document_->SetTimes(sourceFileTime);
    if (!finishesHere_)
        return 1;  // the next run, or the batch, finishes the shared book
    OutputFile* file = run.files->Open(run.outputPath, false, error);
    if (!file)
        return 0;
    const int saved = document_->SaveInto(*file, error);
    if (!owned_)
        run.files->Documents()->Discard(run.outputPath);  // saved: the shared book ends
    document_ = nullptr;
    return saved;
}

std::unique_ptr<FormatWriter> CreateBookWriter(int outputFormat) {
    return std::make_unique<BookWriter>(outputFormat == 10 ? BookKind::kXlsx : BookKind::kXls);
}

}  // namespace tabrix
