#include "source/source_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/utf8.h"
#include "source/cell_text.h"
#include "source/column_structure.h"
#include "spreadsheet/file_signature.h"

namespace tabrix {

std::timespec sourceFileTime{};

namespace {

// How a measurement differs between the first open of a book and a later sheet change.
enum class Measure {
    kOpen,    // /AlltoChar, the '%' rule
    kSelect,  // numeric width 20 and decimals by format id, 'C' widths
};

int LoadSheetsWhenUsed(Book& book, const std::string& path) {
    // A run reads only the sheets it converts.
    book.ReadSheetsWhenUsed(true);
    return book.Load(path);
}

void ResetColumnArrays(SourceTable& table, std::int32_t count) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    table.widths.assign(n, 1);
    table.decimals.assign(n, 0);
    table.types.assign(n, 'C');
    table.widthSet.assign(n, 0);
    table.decimalsSet.assign(n, 0);
    table.typeSet.assign(n, 0);
    settings.columnOrder.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        settings.columnOrder[i] = static_cast<std::int32_t>(i);
}

}  // namespace

bool RowZeroIsHeader(const OpenBook& openBook) {
    std::string text;
    for (std::int32_t column = 0; column < openBook.columnCount; ++column) {
        CellText(openBook, 0, column, text);
        TrimLeft(text);
        if (text.empty())
            return false;
        if (column > 0 && text[0] >= '0' && text[0] <= '9')
            return false;
    }
    return true;
}

namespace {

// The type probe on one row into the three arrays (each of `columns` entries, holding 'C', 1
// and 0 before): numbers make 'N' columns, dates 'D' columns of width 8. A time without a date
// is no date: its column stays 'C'.
void ProbeColumns(const OpenBook& openBook, std::int32_t columns, std::int32_t probeRow,
                  Measure rules, bool percentRule, std::vector<char>& types,
                  std::vector<std::uint8_t>& widths, std::vector<std::uint8_t>& decimals) {
    const Sheet& sheet = *openBook.sheet;
    std::string text;
    for (std::int32_t j = 0; j < columns; ++j) {
        if (sheet.CellType(probeRow, j) != kCellNumber)
            continue;
        const std::size_t c = static_cast<std::size_t>(j);
        if (sheet.IsDate(probeRow, j)) {
            const DateForm form = CellDateForm(openBook, probeRow, j);
            if (form == DateForm::kDate || form == DateForm::kDateTime) {
                types[c] = 'D';
                widths[c] = 8;
            }
            continue;
        }
        types[c] = 'N';
        CellText(openBook, probeRow, j, text);
        if (rules == Measure::kSelect) {
            const Format* format = nullptr;
            sheet.ReadNum(probeRow, j, &format);
            const int id = format ? format->numFormatId : 0;
            widths[c] = 20;
            decimals[c] = (id == 2 || id == 4 || id == 8 || id == 43) ? 2 : 0;
            // A whole percentage reads "25%", which no numeric field holds: text, as on the
            // first sheet.
            if (text.find('.') == std::string::npos && text.find('%') != std::string::npos) {
                types[c] = 'C';
                widths[c] = 1;  // measured with the other text columns
                decimals[c] = 0;
            }
            continue;
        }
        decimals[c] = static_cast<std::uint8_t>(DecimalsOfText(text));
        if (percentRule && text.find('.') == std::string::npos &&
            text.find('%') != std::string::npos)
            types[c] = 'C';
    }
}

void ProbeTypes(SourceTable& table, std::int32_t probeRow, Measure rules, bool percentRule) {
    ProbeColumns(*table.openBook, table.columnCount, probeRow, rules, percentRule, table.types,
                 table.widths, table.decimals);
    table.probe = rules == Measure::kSelect ? SheetProbe::kSelected
                  : percentRule             ? SheetProbe::kOpened
                                            : SheetProbe::kRemeasured;
    table.probeRow = probeRow;
}

// Steps shared by opening a book and selecting another of its sheets: bounds, per-column
// arrays, the header test, the names and the type probe.
void MeasureSheet(SourceTable& table, Sheet* sheet, Measure rules) {
    OpenBook& openBook = *table.openBook;
    openBook.sheet = sheet;
    openBook.rowCount = sheet->LastRow();
    openBook.columnCount = sheet->LastCol();
    table.columnCount = openBook.columnCount;
    // A new measurement has new columns: the full inference has not run on them.
    table.structureInferred = 0;
    ResetColumnArrays(table, table.columnCount);
    settings.excludedColumns.assign(table.widths.size(), 0);

    // Every sheet of a book follows the same header options: a later sheet measured otherwise
    // would take its first data row for names and lose it from the output.
    openBook.firstDataRow = 1;
    if (settings.sourceNoHeader || settings.autoHeader) {
        openBook.firstDataRow = 0;
    } else if (!settings.firstRowHeader && !RowZeroIsHeader(openBook)) {
        openBook.firstDataRow = 0;
    }
    // A table opened with its header in row 0 (/SRCHDR) has it there on every sheet; the
    // command-line batch sets this itself after opening the first one.
    if (rules == Measure::kSelect && table.forceHeader)
        openBook.firstDataRow = 1;

    const bool defaultNames = openBook.firstDataRow == 0 || settings.autoHeader;
    if (defaultNames)
        DefaultNames();
    else
        NamesFromHeaderRow();

    if (rules == Measure::kOpen) {
        table.probe = SheetProbe::kOpened;
        table.probeRow = 1;
        if (!settings.allToChar)
            ProbeTypes(table, 1, rules, true);
        return;
    }
    ProbeTypes(table, 1, rules, false);
    std::string text;
    for (std::int32_t r = openBook.firstDataRow; r < openBook.rowCount; ++r) {
        for (std::int32_t j = 0; j < table.columnCount; ++j) {
            const std::size_t c = static_cast<std::size_t>(j);
            if (table.types[c] != 'C' || table.widths[c] == 255)
                continue;
            CellText(openBook, r, j, text);
            const std::size_t n = CharCount(text);
            if (n > table.widths[c])
                table.widths[c] = static_cast<std::uint8_t>(n > 255 ? 255 : n);
        }
    }
}

void ForgetMeasurement(SourceTable& table) {
    table.columnCount = 0;
    table.widths.clear();
    table.decimals.clear();
    table.types.clear();
    table.widthSet.clear();
    table.decimalsSet.clear();
    table.typeSet.clear();
    table.sourceColumnNames.Clear();
}

}  // namespace

SourceTable::SourceTable() {
    filterConditions.Init(DeleteItem<FilterCondition>);
    sourceColumnNames.Init(DeleteItem<TextBuffer>);
}

SourceTable* CreateSourceTable(std::int32_t forceHeader) {
    auto* table = new SourceTable;
    table->forceHeader = forceHeader;
    return table;
}

SourceTable* CurrentSourceTable() {
    return settings.sourceTables.Current();
}

int ReadFileTime(const std::string& path) {
    // Read-only access is enough to learn the time; a file we cannot open is reported as such.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    const int ok = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!ok)
        return 0;
    sourceFileTime = info.st_mtim;
    return 1;
}

int OpenSourceWorkbook(std::int32_t sheetNumber) {
    SourceTable* table = CurrentSourceTable();
    if (!table)
        return 0;
    const std::string& path = table->path;
    auto openBook = std::make_unique<OpenBook>();
    // A pipe would block the first read for ever, and a folder or device is no workbook:
    // refused by what the file is, before anything opens it.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        table->openBook = std::move(openBook);
        table->openBook->errorText = path + ": not a regular file (" +
                                     (S_ISDIR(info.st_mode)    ? "a folder"
                                      : S_ISFIFO(info.st_mode) ? "a pipe"
                                                               : "a device or socket") +
                                     "); it is not read";
        ForgetMeasurement(*table);
        return 0;
    }
    // The first bytes decide the kind, never the name: a workbook of either kind under the
    // other's name opens, and a file that shows neither kind is refused as what it is.
    BookKind kind = BookKind::kXls;
    switch (FileSignatureOf(path)) {
        case FileSignature::kCompoundFile:
        case FileSignature::kBiffStream:
            break;
        case FileSignature::kZipPackage:
            kind = BookKind::kXlsx;
            break;
        case FileSignature::kUnknown:
            if (const std::string why = UnknownFormText(path); !why.empty()) {
                table->openBook = std::move(openBook);
                table->openBook->errorText = path + ": " + why;
                ForgetMeasurement(*table);
                return 0;
            }
            // Unreadable: the reader says why.
            break;
    }
    openBook->book = Book::Create(kind);
    if (settings.keepDate)
        ReadFileTime(path);

    const int loaded = LoadSheetsWhenUsed(*openBook->book, path);

    table->openBook = std::move(openBook);
    OpenBook& opened = *table->openBook;
    if (!loaded) {
        opened.errorText = opened.book->ErrorMessage();
        if (opened.errorText.empty())
            opened.errorText = path + ": the workbook cannot be read";
        ForgetMeasurement(*table);
        return 0;
    }

    const std::int32_t index = sheetNumber > 0 ? sheetNumber - 1 : 0;
    Sheet* sheet = sheetNumber >= 0 ? opened.book->GetSheet(index) : nullptr;
    if (!sheet && index < opened.book->SheetCount() && !opened.book->ErrorMessage().empty()) {
        opened.errorText = opened.book->ErrorMessage();  // the sheet itself cannot be read
        ForgetMeasurement(*table);
        return 0;
    }
    if (!sheet) {
        char text[160];
        std::snprintf(text, sizeof text, ": the workbook has no sheet %d (it has %d)",
                      static_cast<int>(sheetNumber > 0 ? sheetNumber : 1),
                      opened.book->SheetCount());
        opened.errorText = path + text;
        ForgetMeasurement(*table);
        return 0;
    }
    MeasureSheet(*table, sheet, Measure::kOpen);
    return 1;
}

int SelectSourceSheet(std::int32_t sheetIndex) {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->book)
        return 0;
    Sheet* sheet = table->openBook->book->GetSheet(sheetIndex);
    if (!sheet)
        return 0;
    MeasureSheet(*table, sheet, Measure::kSelect);
    return 1;
}

void RemeasureSourceTypes() {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet)
        return;
    ResetColumnArrays(*table, table->columnCount);
    settings.excludedColumns.resize(table->widths.size(), 0);
    ProbeTypes(*table, table->openBook->firstDataRow, Measure::kOpen, false);
}

void CompareWithOpeningProbe(const SourceTable& table, bool* typesAlike, bool* numbersAlike) {
    bool types = true;
    bool numbers = true;
    const OpenBook* book = table.openBook.get();
    if (table.probe != SheetProbe::kOpened && book && book->sheet && table.columnCount > 0) {
        const std::size_t n = static_cast<std::size_t>(table.columnCount);
        std::vector<char> hadTypes(n, 'C');
        std::vector<std::uint8_t> hadWidths(n, 1);
        std::vector<std::uint8_t> hadDecimals(n, 0);
        ProbeColumns(*book, table.columnCount, table.probeRow,
                     table.probe == SheetProbe::kSelected ? Measure::kSelect : Measure::kOpen,
                     false, hadTypes, hadWidths, hadDecimals);
        std::vector<char> openTypes(n, 'C');
        std::vector<std::uint8_t> openWidths(n, 1);
        std::vector<std::uint8_t> openDecimals(n, 0);
        if (!settings.allToChar)
            ProbeColumns(*book, table.columnCount, 1, Measure::kOpen, true, openTypes, openWidths,
                         openDecimals);
        for (std::size_t c = 0; c < n; ++c) {
            if (c < table.typeSet.size() && table.typeSet[c])
                continue;  // the user's letter holds in both
            if (hadTypes[c] != openTypes[c])
                types = false;
            else if (hadTypes[c] == 'N' &&
                     (hadWidths[c] != openWidths[c] || hadDecimals[c] != openDecimals[c]))
                numbers = false;
        }
    }
    if (typesAlike)
        *typesAlike = types;
    if (numbersAlike)
        *numbersAlike = numbers;
}

const std::string& ColumnName(std::int32_t index) {
    static const std::string kEmpty;
    SourceTable* table = CurrentSourceTable();
    if (!table || index < 0 || index >= table->sourceColumnNames.count)
        return kEmpty;
    return table->sourceColumnNames.SeekTo(index)->data;
}

void ReleaseSourceBook(SourceTable* table) {
    if (!table || !table->openBook)
        return;
    table->openBook->sheet = nullptr;
    table->openBook->book.reset();
}

void DestroySourceTable(SourceTable* table) {
    if (!table)
        return;
    ReleaseSourceBook(table);
    table->filterConditions.Clear();
    table->sourceColumnNames.Clear();
    delete table;
}

}  // namespace tabrix
