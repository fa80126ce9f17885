// What the fuzz targets share: a private folder in memory for the files a reader or a writer
// insists on, input bytes as a file that lives in memory, fresh settings for every input, the
// walk over every sheet and cell of a loaded book, and the conversion of a book into every
// output format with the written bytes thrown away. Used by the libFuzzer targets and by the
// replay program the test suite runs them with (fuzz/replay_main.cpp); the conversion is in
// fuzz_support.cpp (the output formats' table and the workbook readers' share a name).
#pragma once

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "foundation/text_buffer.h"
#include "platform/file_calls.h"
#include "platform/messages.h"
#include "source/source_table.h"
#include "spreadsheet/book.h"

namespace tabrix::fuzz {

// A text with every byte outside printable ASCII as \xHH, for messages.
inline std::string Escaped(std::string_view text) {
    std::string out;
    char hex[8];
    for (const unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Stops the run so that the fuzzer (or the replay) reports the input, with what went wrong.
[[noreturn]] inline void Fail(const std::string& why) {
    std::fprintf(stderr, "fuzz: %s\n", why.c_str());
    __builtin_trap();
}

// The process's own folder, in /dev/shm (memory) when there is one: $TMPDIR, the settings
// file and the default log all point into it, so nothing a target does reaches the user's
// files, and it is removed at exit. Messages are dropped (a message must not be empty).
inline const std::string& Sandbox() {
    static const std::string folder = [] {
        const char* base = std::getenv("TABRIX_FUZZ_DIR");
        std::string root = base ? base : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        // Folders of processes that ended in a crash (no exit handler ran) go first.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("tabrix-fuzz-", 0) == 0 && kill(std::atoi(name.c_str() + 12), 0) != 0 &&
                errno == ESRCH)
                std::filesystem::remove_all(entry.path(), error);
        }
        std::string path = root + "/tabrix-fuzz-" + std::to_string(getpid());
        std::filesystem::remove_all(path);
        for (const char* sub : {"", "/tmp", "/out", "/config", "/state"})
            std::filesystem::create_directories(path + sub);
        setenv("TMPDIR", (path + "/tmp").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
        setenv("XDG_STATE_HOME", (path + "/state").c_str(), 1);
        // TABRIX_FUZZ_TRACE=1 shows them on standard error.
        SetMessageHandler([](const std::string& text) {
            if (text.empty())
                Fail("an empty message");
            static const bool trace = std::getenv("TABRIX_FUZZ_TRACE") != nullptr;
            if (trace)
                std::fprintf(stderr, "message: %s\n", text.c_str());
        });
        // Kept on the heap: the exit handler runs after this function's statics are gone.
        static const std::string* const removed = new std::string(path);
        std::atexit([] { std::filesystem::remove_all(*removed); });
        return path;
    }();
    return folder;
}

// The names in a folder of the sandbox ("tmp", "out").
inline std::vector<std::string> FilesIn(const std::string& sub) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Sandbox() + "/" + sub))
        names.push_back(entry.path().filename().string());
    return names;
}

// Nothing a run made may stay behind in `sub`: its temporaries are renamed or removed.
inline void RequireEmpty(const std::string& sub, const std::string& after) {
    const std::vector<std::string> left = FilesIn(sub);
    if (!left.empty())
        Fail(after + " left " + Sandbox() + "/" + sub + "/" + left.front());
}

// The bytes as a file in memory, at a path every reader can open ("/proc/self/fd/N"). The
// content is replaced by each call.
inline std::string MemoryFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0)
        Fail("no memory file");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            Fail("the memory file cannot be written");
        done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

// The settings as a new process has them, the lists set up as at program start.
inline void FreshSettings() {
    Sandbox();
    if (settings.logFile)
        std::fclose(settings.logFile);
    StaticTearDown();
    settings.~ConversionSettings();
    new (&settings) ConversionSettings();
    StaticSetUp(DestroySourceTable);
}

// The bytes as a file of the sandbox named `name` (for readers that look at the name).
inline std::string SandboxFile(const std::string& name, std::string_view bytes) {
    const std::string path = Sandbox() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0)
        Fail("cannot write " + path);
    return path;
}

// A current table without a book whose columns have these names (the lists, templates and
// filters work on the names and the per-column arrays alone).
inline SourceTable& TableWithColumns(const std::vector<std::string>& names) {
    SourceTable* table = settings.sourceTables.Append(CreateSourceTable(0));
    const std::size_t n = names.size();
    table->columnCount = static_cast<std::int32_t>(n);
    table->widths.assign(n, 1);
    table->decimals.assign(n, 0);
    table->types.assign(n, 'C');
    table->widthSet.assign(n, 0);
    table->decimalsSet.assign(n, 0);
    table->typeSet.assign(n, 0);
    for (const std::string& name : names)
        table->sourceColumnNames.Append(new TextBuffer(std::string_view(name)));
    settings.columnOrder.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        settings.columnOrder[i] = static_cast<std::int32_t>(i);
    settings.excludedColumns.assign(n, 0);
    return *table;
}

// Parts of an input separated by a line of its own.
inline std::vector<std::string_view> SplitParts(std::string_view input,
                                                std::string_view separator = "\n--part--\n") {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = input.find(separator);
        parts.push_back(input.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        input.remove_prefix(at + separator.size());
    }
}

// A sheet is walked cell by cell, and converted, only up to this many cells: a few bytes can
// give a sheet a range of 2^34 cells, which every reader of it then takes minutes to go over.
constexpr std::int64_t kWholeSheetCells = 1 << 14;

inline bool SmallSheet(const Sheet& sheet) {
    return std::int64_t{sheet.LastRow()} * sheet.LastCol() <= kWholeSheetCells;
}

// What the program could see of the book: names, bounds and the cells (all of a small sheet;
// the first 64 rows and columns and the last cell of a large one, and one past the bounds),
// read through every call.
inline std::string Walk(Book& book) {
    std::string seen;
    DateParts parts;
    char number[32];
    for (int i = 0; i < book.SheetCount(); ++i) {
        Sheet* sheet = book.GetSheet(i);
        if (!sheet) {
            seen += "unreadable " + book.ErrorMessage() + '\n';
            continue;
        }
        seen += sheet->Name() + '\n' + std::to_string(sheet->Hidden()) + ' ' +
                std::to_string(sheet->LastRow()) + ' ' + std::to_string(sheet->LastCol()) + '\n';
        const bool all = SmallSheet(*sheet);
        const int rows = all || sheet->LastRow() < 64 ? sheet->LastRow() : 64;
        const int cols = all || sheet->LastCol() < 64 ? sheet->LastCol() : 64;
        for (int r = -1; r <= rows; ++r) {
            for (int c = -1; c <= cols; ++c) {
                const int type = sheet->CellType(r, c);
                const Format* format = nullptr;
                const double v = sheet->ReadNum(r, c, &format);
                std::snprintf(number, sizeof number, "%.17g", v);
                seen += std::to_string(type) + ':' + number + ':';
                if (format) {
                    const char* custom = book.CustomNumFormat(format->numFormatId);
                    seen += std::to_string(format->numFormatId) + (custom ? custom : "");
                }
                if (type == kCellString) {
                    std::size_t length = 0;
                    const char* text = sheet->ReadStr(r, c, &length);
                    if (text == nullptr || text[length] != '\0')
                        Fail("a string cell without its text");
                    seen.append(text, length);
                }
                seen += std::to_string(sheet->ReadBool(r, c));
                if (sheet->IsDate(r, c))
                    seen += std::to_string(book.DateUnpack(v, &parts));
                seen += ';';
            }
            seen += std::to_string(sheet->ColWidth(r)) + std::to_string(sheet->ColHidden(r));
        }
        seen += std::to_string(sheet->CellType(sheet->LastRow() - 1, sheet->LastCol() - 1));
    }
    return seen;
}

// Output files as the run writes them, with the bytes thrown away: a new file's temporary
// stays empty and is removed where it would be renamed over its target, so no output reaches
// the folder and nothing waits for a disk.
class DiscardingFileCalls final : public FileCalls {
  public:
    ssize_t Write(int, const void*, std::size_t size) override {
        return static_cast<ssize_t>(size);
    }
    ssize_t PositionedWrite(int, const void*, std::size_t size, off_t) override {
        return static_cast<ssize_t>(size);
    }
    int Truncate(int, off_t) override { return 0; }
    int Sync(int) override { return 0; }
    int SetTimes(int, const std::timespec*) override { return 0; }
    int Rename(const char* from, const char*) override { return ::unlink(from); }
};

// Settings a conversion may run with, chosen by the bits of `variant`.
inline void ChooseSettings(std::uint32_t variant) {
    auto bit = [&](int n) { return (variant >> n) & 1; };
    settings.commandLineMode = 1;
    settings.openAfter = 0;
    settings.delimiter = bit(0) ? "tab" : ",";
    settings.xmlRootTag = "Root";
    settings.xmlRecordTag = "Record";
    settings.workbookHeaderRow = 1;
    settings.utf8 = bit(1);
    settings.fixedWidth = bit(2);
    settings.allQuotes = bit(3);
    settings.quoteChar = bit(3) ? '"' : 0;
    settings.xlsAsXml = bit(4);
    settings.rss2 = bit(5);
    settings.rssChannel = bit(5);
    settings.htmlAsForm = bit(6);
    settings.htmlPaging = bit(7);
    settings.rowsPerPage = 2;
    settings.sqlDialect = static_cast<std::int32_t>((variant >> 8) % 5);
    settings.skipDuplicates = bit(11);
    settings.sortEnabled = bit(12);
    settings.sortColumn = 0;
    settings.skipEmptyRows = bit(13);
    settings.sourceNoHeader = bit(14);
    settings.oemText = bit(15);
    settings.writeHeader = !bit(16);
    settings.insertWithColumns = bit(17);
    settings.numberRows = bit(18);
    settings.rowId = bit(19);
    if (bit(20))
        settings.wholeRowFilter = "*A*";
}

// A hash of the input that picks the settings, so that every input converts the same way.
inline std::uint32_t VariantOf(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u ^ static_cast<std::uint32_t>(size);
    for (std::size_t i = 0; i < size && i < 4096; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Converts every small sheet of the book into every output format (the rows of the format
// table, every code of each) and checks that no run leaves a file behind (fuzz_support.cpp).
void ConvertEverySheet(std::unique_ptr<Book> book, std::uint32_t variant);

}  // namespace tabrix::fuzz
