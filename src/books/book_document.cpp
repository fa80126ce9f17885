#include "books/book_document.h"

#include "foundation/text_functions.h"
#include "platform/output_file.h"
#include "platform/utf8.h"
#include "platform/worker_threads.h"

namespace tabrix {

namespace {

bool EndsWithNoCase(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

std::string SplitPartName(const std::string& path, int number, BookKind kind) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string base = path;
    std::string extension = kind == BookKind::kXlsx ? ".xlsx" : ".xls";
    for (const std::string_view known : {std::string_view(".xlsx"), std::string_view(".xls")}) {
        if (EndsWithNoCase(path, known) && path.size() - known.size() > nameStart) {
            base = path.substr(0, path.size() - known.size());
            extension = path.substr(path.size() - known.size());
            break;
        }
    }
    return base + "_" + std::to_string(number) + extension;
}

std::string UsableSheetName(const NewBook& book, const std::vector<std::string>& taken,
                            const std::string& wanted) {
    const BookKind kind = book.Kind();
    const std::size_t limit = LimitsOf(kind).sheetNameChars;
    std::string name;
    for (std::size_t pos = 0; pos < wanted.size();) {
        const char32_t cp = DecodeUtf8(wanted, pos);
        const bool bad =
            cp < 0x20 || std::u32string_view(U"[]:*?/\\").find(cp) != std::u32string_view::npos;
        AppendUtf8(name, bad ? U'_' : cp);
    }
    CutToChars(name, limit);
    if (!name.empty() && name.front() == '\'')
        name.front() = '_';
    if (!name.empty() && name.back() == '\'')
        name.back() = '_';
    if (name.empty())
        name = "Sheet1";
    auto isTaken = [&](const std::string& candidate) {
        for (const std::string& other : taken)
            if (SameSheetName(other, candidate))
                return true;
        return false;
    };
    if (!isTaken(name))
        return name;
    for (int n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        std::string stem = name;
        CutToChars(stem, limit - suffix.size());
        if (!stem.empty() && stem.back() == '\'')
            stem.back() = '_';
        if (!isTaken(stem + suffix))
            return stem + suffix;
    }
}

int BookDocument::StartBook(std::string* error) {
    sheetNames_.clear();
    worker_.reset();
    book_ = NewBook::Create(kind_, error);
    if (!book_)
        return 0;
    // Writing a book (for .xlsx the XML of its rows and their compression) runs beside the
    // reading of the source.
    if (WorkerThreadCount() > 1)
        worker_ = std::make_unique<BookWorker>(std::move(book_));
    return 1;
}

NewBook* BookDocument::Book() {
    if (worker_)
        return &worker_->Book();
    return book_.get();
}

int BookDocument::WriteStr(NewSheet* sheet, int row, int col, std::string_view text) {
    if (worker_) {
        worker_->WriteStr(sheet, row, col, text, nullptr);
        return 1;
    }
    return sheet->WriteStr(row, col, text);
}

int BookDocument::WriteNum(NewSheet* sheet, int row, int col, double value, const Format* format) {
    if (worker_) {
        worker_->WriteNum(sheet, row, col, value, format);
        return 1;
    }
    return sheet->WriteNum(row, col, value, format);
}

std::unique_ptr<BookWorker> BookDocument::SaveInBackground(OutputFile& file, int* result,
                                                           std::string* error) {
    sheetNames_.clear();
    if (worker_) {
        worker_->SaveInto(file);
        *result = 1;
        return std::move(worker_);
    }
    if (!book_) {
        *error = "the book was not started";
        *result = 0;
        return nullptr;
    }
    *result = book_->Save(file);
    if (!*result)
        *error = book_->ErrorMessage();
    book_.reset();
    return nullptr;
}

int BookDocument::SaveInto(OutputFile& file, std::string* error) {
    int result = 0;
    std::unique_ptr<BookWorker> worker = SaveInBackground(file, &result, error);
    if (worker)
        result = worker->Wait(error);
    return result;
}

int BookDocument::Finish(std::string* error) {
    if (!HasBook())
        return 1;
    OutputFile file;
    if (!file.Open(Path(), OutputFile::Mode::kReplace, error)) {
        Abandon();
        return 0;
    }
    if (!SaveInto(file, error)) {
        file.Abandon();
        return 0;
    }
    if (!file.Finish(times_ ? &*times_ : nullptr, error))
        return 0;
    return file.Commit(error);
}

}  // namespace tabrix
