#include "spreadsheet/xlsx/xlsx_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <xlsxwriter.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "platform/output_file.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace tabrix {

namespace {

constexpr int kFirstCustomFormat = 164;
// The default font's digit width and cell padding in pixels, as the library converts widths.
constexpr double kDigitPixels = 7;
constexpr double kPaddingPixels = 5;

class XlsxNewBookImpl;

class XlsxNewSheet final : public NewSheet {
  public:
    XlsxNewSheet(XlsxNewBookImpl* book, lxw_worksheet* sheet, std::string name)
        : book_(book), sheet_(sheet), name_(std::move(name)) {}
    const std::string& Name() const override { return name_; }
    int WriteStr(int row, int col, std::string_view text, const Format* format) override;
    int WriteNum(int row, int col, double value, const Format* format) override;
    int SetCol(int first, int last, double width, bool hidden) override;

    // Hands the column settings to the library as disjoint ranges (it writes overlapping
    // ranges as given, which Excel repairs). Returns 1, or 0 with the book's error set.
    int PutColumns();

  private:
    struct Column {
        double width;
        bool hidden;
        bool operator==(const Column&) const = default;
    };
    int Place(int row, int col);

    XlsxNewBookImpl* book_;
    lxw_worksheet* sheet_;
    std::string name_;
    std::map<int, Column> columns_;
    int lastRow_ = -1;
    int lastCol_ = -1;
};

class XlsxNewBookImpl final : public NewBook {
  public:
    XlsxNewBookImpl(lxw_workbook* workbook, std::string scratch,
                    std::unique_ptr<std::string> tmpdir)
        : workbook_(workbook), scratch_(std::move(scratch)), tmpdir_(std::move(tmpdir)) {}
    ~XlsxNewBookImpl() override {
        if (workbook_)
            lxw_workbook_free(workbook_);  // unsaved: nothing is written
        if (!scratch_.empty())
            unlink(scratch_.c_str());
    }
    BookKind Kind() const override { return BookKind::kXlsx; }
    const std::string& ErrorMessage() const override { return error_; }
    NewSheet* AddSheet(const std::string& name) override;
    int SheetCount() const override { return static_cast<int>(sheets_.size()); }
    Format* AddFormat() override {
        formats_.emplace_back();
        return &formats_.back();
    }
    int AddCustomNumFormat(const std::string& formatString) override;
    int SetNumFormat(Format* format, int id) override;
    int Save(OutputFile& file) override;

    int Refuse(std::string text) {
        error_ = std::move(text);
        return 0;
    }
    bool Saved() const { return workbook_ == nullptr; }
    // The library's format for `format` (null for General); *ok false when it is not of this
    // book.
    lxw_format* LibraryFormat(const Format* format, bool* ok);

  private:
    bool KnownFormatId(int id) const {
        return (id >= 0 && id < kFirstCustomFormat) ||
               (id >= kFirstCustomFormat &&
                id < kFirstCustomFormat + static_cast<int>(customFormats_.size()));
    }

    lxw_workbook* workbook_;
    std::string scratch_;
    std::unique_ptr<std::string> tmpdir_;  // the library may keep the pointer it was given
    std::vector<std::unique_ptr<XlsxNewSheet>> sheets_;
    std::deque<Format> formats_;
    std::vector<std::string> customFormats_;
    std::vector<std::pair<int, lxw_format*>> libraryFormats_;  // by number format id
    std::string error_;
};

// The text with every literal "_xHHHH_" kept literal: readers decode that form as the escape
// of a character (the library writes control characters so), unless its underscore is
// escaped itself as "_x005F".
std::string KeepEscapesLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 4])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 5])))
            out += "_x005F";
        out += text[i];
    }
    return out;
}

std::string LibraryError(lxw_error error) {
    const char* text = lxw_strerror(error);
    return text ? text : "error " + std::to_string(static_cast<int>(error));
}

int XlsxNewSheet::Place(int row, int col) {
    if (book_->Saved())
        return book_->Refuse("the book is already saved");
    if (std::string fault = PlaceFault(BookKind::kXlsx, row, col, lastRow_, lastCol_);
        !fault.empty())
        return book_->Refuse(std::move(fault));
    lastRow_ = row;
    lastCol_ = col;
    return 1;
}

int XlsxNewSheet::WriteStr(int row, int col, std::string_view text, const Format* format) {
    bool ok = true;
    lxw_format* library = book_->LibraryFormat(format, &ok);
    if (!ok)
        return 0;
    std::size_t units = 0;  // UTF-16 units: never more than the UTF-8 bytes
    if (text.size() > LimitsOf(BookKind::kXlsx).stringUnits)
        for (std::size_t pos = 0; pos < text.size();)
            units += DecodeUtf8(text, pos) >= 0x10000 ? 2 : 1;
    if (units > LimitsOf(BookKind::kXlsx).stringUnits)
        return book_->Refuse("a text of " + std::to_string(units) +
                             " characters is longer than an .xlsx cell holds (32,767)");
    if (!Place(row, col))
        return 0;
    // The library wants a NUL-terminated text.
    const std::string copy =
        text.find("_x") == std::string_view::npos ? std::string(text) : KeepEscapesLiteral(text);
    const lxw_error error = worksheet_write_string(
        sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), copy.c_str(), library);
    return error == LXW_NO_ERROR ? 1 : book_->Refuse(LibraryError(error));
}

int XlsxNewSheet::WriteNum(int row, int col, double value, const Format* format) {
    bool ok = true;
    lxw_format* library = book_->LibraryFormat(format, &ok);
    if (!ok)
        return 0;
    if (!std::isfinite(value))
        return book_->Refuse("a number that is not finite cannot be stored");
    if (!Place(row, col))
        return 0;
    const lxw_error error = worksheet_write_number(sheet_, static_cast<lxw_row_t>(row),
                                                   static_cast<lxw_col_t>(col), value, library);
    return error == LXW_NO_ERROR ? 1 : book_->Refuse(LibraryError(error));
}

int XlsxNewSheet::SetCol(int first, int last, double width, bool hidden) {
    if (book_->Saved())
        return book_->Refuse("the book is already saved");
    if (first < 0 || last < first || last >= LimitsOf(BookKind::kXlsx).cols)
        return book_->Refuse("columns " + std::to_string(first) + " to " + std::to_string(last) +
                             " lie outside the 16,384 columns of an .xlsx sheet");
    if (!(width >= 0 && width <= 255))
        return book_->Refuse("a column width must lie between 0 and 255 characters");
    for (int c = first; c <= last; ++c)
        columns_[c] = {width, hidden};
    return 1;
}

int XlsxNewSheet::PutColumns() {
    for (auto it = columns_.begin(); it != columns_.end();) {
        const int first = it->first;
        const Column column = it->second;
        int last = first;
        for (++it; it != columns_.end() && it->first == last + 1 && it->second == column; ++it)
            ++last;
        lxw_row_col_options options = {};
        options.hidden = column.hidden ? 1 : 0;
        const lxw_error error = worksheet_set_column_opt(
            sheet_, static_cast<lxw_col_t>(first), static_cast<lxw_col_t>(last),
            LibraryColumnWidth(column.width), nullptr, &options);
        if (error != LXW_NO_ERROR)
            return book_->Refuse(LibraryError(error));
    }
    return 1;
}

NewSheet* XlsxNewBookImpl::AddSheet(const std::string& name) {
    if (Saved()) {
        Refuse("the book is already saved");
        return nullptr;
    }
    const std::string fault = AddedSheetFault(BookKind::kXlsx, name, sheets_);
    if (!fault.empty()) {
        Refuse(fault);
        return nullptr;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook_, name.c_str());
    if (!sheet) {
        Refuse("the sheet \"" + name + "\" cannot be added");
        return nullptr;
    }
    sheets_.push_back(std::make_unique<XlsxNewSheet>(this, sheet, name));
    return sheets_.back().get();
}

int XlsxNewBookImpl::AddCustomNumFormat(const std::string& formatString) {
    if (formatString.empty() || !IsValidUtf8(formatString))
        return Refuse("a number format must be a non-empty UTF-8 text");
    if (CharCount(formatString) > LimitsOf(BookKind::kXlsx).formatChars)
        return Refuse("a number format of " + std::to_string(CharCount(formatString)) +
                      " characters is longer than an .xlsx book holds (255)");
    for (std::size_t i = 0; i < customFormats_.size(); ++i)
        if (customFormats_[i] == formatString)
            return kFirstCustomFormat + static_cast<int>(i);
    customFormats_.push_back(formatString);
    return kFirstCustomFormat + static_cast<int>(customFormats_.size() - 1);
}

int XlsxNewBookImpl::SetNumFormat(Format* format, int id) {
    if (!format || !KnownFormatId(id))
        return Refuse("number format " + std::to_string(id) + " is not one of this book");
    format->numFormatId = id;
    return 1;
}

lxw_format* XlsxNewBookImpl::LibraryFormat(const Format* format, bool* ok) {
    *ok = true;
    if (!format || format->numFormatId == 0)
        return nullptr;
    const int id = format->numFormatId;
    if (!KnownFormatId(id)) {
        *ok = false;
        Refuse("number format " + std::to_string(id) + " is not one of this book");
        return nullptr;
    }
    for (const auto& [known, library] : libraryFormats_)
        if (known == id)
            return library;
    lxw_format* library = workbook_add_format(workbook_);
    if (!library) {
        *ok = false;
        Refuse("the book holds no more cell formats");
        return nullptr;
    }
    if (id >= kFirstCustomFormat)
        format_set_num_format(library, customFormats_[id - kFirstCustomFormat].c_str());
    else
        format_set_num_format_index(library, static_cast<std::uint8_t>(id));
    libraryFormats_.emplace_back(id, library);
    return library;
}

// The library does not report failed writes of its scratch files: a full temporary folder or
// a file-size limit leaves a package whose parts stop short and a close that says all went
// well. Every part is read back whole (the zip layer checks each one's CRC) and must end as an
// XML document ends. Returns an empty text, or what is wrong.
std::string PackageFault(const std::string& path) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return "the written package cannot be opened: " + why;
    }
    std::string fault;
    std::vector<char> chunk(1u << 16);
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries && fault.empty(); ++i) {
        const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        zip_file_t* part = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!part) {
            fault = "the written part " + name + " cannot be read: " + zip_strerror(archive);
            break;
        }
        std::string tail;
        for (;;) {
            const zip_int64_t n = zip_fread(part, chunk.data(), chunk.size());
            if (n < 0) {
                fault = "the written part " + name + " is damaged: " + zip_file_strerror(part);
                break;
            }
            if (n == 0)
                break;
            tail.append(chunk.data(), static_cast<std::size_t>(n));
            if (tail.size() > 64)
                tail.erase(0, tail.size() - 64);
        }
        zip_fclose(part);
        while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.back())))
            tail.pop_back();
        const bool xml = name.size() > 4 && (name.ends_with(".xml") || name.ends_with(".rels"));
        const bool sheet = name.rfind("xl/worksheets/", 0) == 0;
        if (fault.empty() && xml &&
            (tail.empty() || tail.back() != '>' || (sheet && !tail.ends_with("</worksheet>"))))
            fault = "the written part " + name +
                    " stops short (the temporary folder is full or a file-size limit was hit)";
    }
    zip_discard(archive);
    return fault;
}

int XlsxNewBookImpl::Save(OutputFile& file) {
    if (Saved())
        return Refuse("the book is already saved");
    if (sheets_.empty())
        return Refuse("a book needs at least one sheet");
    for (const auto& sheet : sheets_)
        if (!sheet->PutColumns())
            return 0;
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    const lxw_error closed = workbook_close(workbook);  // frees the workbook as well
    if (closed != LXW_NO_ERROR)
        return Refuse("the .xlsx package cannot be written: " + LibraryError(closed));
    if (const std::string fault = PackageFault(scratch_); !fault.empty())
        return Refuse(fault);
    const int fd = open(scratch_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Refuse(std::string("the written package cannot be read: ") + std::strerror(errno));
    std::vector<char> chunk(1u << 20);
    int result = 1;
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result =
                Refuse(std::string("the written package cannot be read: ") + std::strerror(errno));
            break;
        }
        if (n == 0)
            break;
        file.Write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        if (!file.Good())
            break;  // the file's Finish reports it
    }
    close(fd);
    unlink(scratch_.c_str());
    scratch_.clear();
    return result;
}

}  // namespace

double LibraryColumnWidth(double stored) {
    // The library stores trunc256(pixels / 7) with pixels = round(w * 7) + 5 for w >= 1, and
    // round(w * 12) for w < 1.
    const double pixels = stored * kDigitPixels;
    if (pixels >= kDigitPixels + kPaddingPixels)
        return (pixels - kPaddingPixels) / kDigitPixels;
    return pixels / (kDigitPixels + kPaddingPixels);
}

std::unique_ptr<NewBook> CreateXlsxNewBook(std::string* error) {
    std::string scratch = MakeTempFile("uuu");
    if (scratch.empty()) {
        *error = std::string("no scratch file in the temporary folder: ") + std::strerror(errno);
        return nullptr;
    }
    const char* tmp = std::getenv("TMPDIR");
    auto tmpdir = std::make_unique<std::string>((tmp && tmp[0] == '/') ? tmp : "/tmp");
    lxw_workbook_options options = {};
    options.constant_memory = 1;
    options.tmpdir = tmpdir->data();
    lxw_workbook* workbook = workbook_new_opt(scratch.c_str(), &options);
    if (!workbook) {
        unlink(scratch.c_str());
        *error = "the .xlsx library cannot start a book";
        return nullptr;
    }
    return std::make_unique<XlsxNewBookImpl>(workbook, std::move(scratch), std::move(tmpdir));
}

}  // namespace tabrix
