// SourceTable: one source workbook with one sheet selected and measured. Every writer, filter
// and dialog reads the source through the current table (the current item of
// settings.sourceTables).
//
// Ownership: settings.sourceTables owns its tables and releases them with DestroySourceTable.
// A table owns its OpenBook (and through it the Book and its Sheet), its lists, its per-column
// arrays and rowOrder. OpenBook::sheet points into OpenBook::book and is valid until the book
// is released (ReleaseSourceBook, a later open, DestroySourceTable).
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "foundation/filter_condition.h"
#include "foundation/item_array.h"
#include "foundation/item_list.h"
#include "foundation/text_buffer.h"
#include "spreadsheet/book.h"

namespace tabrix {

// The loaded book and its selected sheet.
struct OpenBook {
    std::int32_t columnCount = 0;   // the sheet's LastCol(): columns 0 .. columnCount-1
    std::int32_t rowCount = 0;      // the sheet's LastRow(): rows 0 .. rowCount-1
    std::int32_t firstDataRow = 0;  // 0: no header row; else the header is firstDataRow-1
    std::unique_ptr<Book> book;     // null after ReleaseSourceBook
    Sheet* sheet = nullptr;         // the selected sheet; null when none could be selected
    // Why the last OpenSourceWorkbook failed: the reader's text (it names the file), or the
    // missing sheet. Empty after a successful open.
    std::string errorText;
};

// How the current sheet's columns were last probed for their types.
enum class SheetProbe : std::uint8_t {
    kOpened,      // by OpenSourceWorkbook: row 1, the '%' rule (as a command line opens a sheet)
    kSelected,    // by SelectSourceSheet: row 1, numeric width 20 and decimals by format
    kRemeasured,  // by RemeasureSourceTypes: row probeRow, no '%' rule
};

struct SourceTable {
    std::unique_ptr<OpenBook> openBook;          // null until a workbook is opened
    std::string path;                            // the workbook's path (at most 254 characters)
    ItemList<FilterCondition> filterConditions;  // element i: the condition on column i
    ItemList<TextBuffer> sourceColumnNames;      // one name per column, in column order
    std::vector<std::uint8_t> widths;            // per column: width in characters
    std::vector<std::uint8_t> decimals;          // per column: digits after '.', type 'N'
    std::vector<char> types;  // per column: 'C', 'N', 'D', 'T' (date and time), 'L', 'M', ...
    // Per column: 1 where a type list, a template (or the field dialog) set the width, the
    // decimals or the type letter. InferColumnStructure keeps what they set exactly and fills
    // in only the rest; a writer that has to change a value to fit can tell that the
    // structure was the user's. Cleared by every measurement.
    std::vector<std::uint8_t> widthSet;
    std::vector<std::uint8_t> decimalsSet;
    std::vector<std::uint8_t> typeSet;
    std::int32_t columnCount = 0;  // every per-column array and list has this many entries
    std::int32_t forceHeader = 0;  // opened with /SRCHDR: row 0 is the header
    ItemArray<std::int32_t> rowOrder{100, 100};  // sorted row numbers; count 0 = unsorted
    std::int32_t structureInferred = 0;          // InferColumnStructure already ran (wizard)
    SheetProbe probe = SheetProbe::kOpened;      // how the current sheet was last probed
    std::int32_t probeRow = 1;                   // the row of that probe

    SourceTable();
};

// A new table: no book, empty lists (their items deleted on removal), rowOrder with capacity
// 100. The caller appends it to settings.sourceTables (which then owns it) and fills `path`.
SourceTable* CreateSourceTable(std::int32_t forceHeader);

// The current item of settings.sourceTables, or null when the list is empty.
SourceTable* CurrentSourceTable();

// Loads the current table's `path` and measures sheet `sheetNumber` (1-based; 0 = the first
// sheet): bounds, header test, column names and the type probe on row 1. Replaces any earlier
// OpenBook and resizes settings.columnOrder and settings.excludedColumns. Returns 1 on success;
// 0 when the load fails in both kinds or the sheet does not exist, with the cause in
// openBook->errorText (the OpenBook stays).
int OpenSourceWorkbook(std::int32_t sheetNumber);

// The last-write time of the source captured by ReadFileTime (for /keepdate).
extern std::timespec sourceFileTime;
// Reads the last-write time of `path` into sourceFileTime. Returns 1, or 0 when the file
// cannot be examined.
int ReadFileTime(const std::string& path);

// Selects sheet `sheetIndex` (0-based) of the loaded book and measures it again: the header
// test and names as OpenSourceWorkbook makes them (/nohdr, /autohdr, /firstrow), with the
// header in row 0 when the table's forceHeader is set; then the rules of a sheet change (no
// /AlltoChar, numeric width 20, 'C' widths over all rows).
// Returns 1, or 0 when no book is loaded or the index is out of range (nothing changed then).
int SelectSourceSheet(std::int32_t sheetIndex);

// After firstDataRow was changed: resets columnOrder, widths, types and decimals (the
// exclusion flags stay) and probes the types on row firstDataRow again.
void RemeasureSourceTypes();

// The text of entry `index` of the current table's sourceColumnNames; an empty text when
// there is no such entry. Valid until the names are rebuilt.
const std::string& ColumnName(std::int32_t index);

// The header test of a sheet just measured: row 0 is a header unless one of its cells (columns
// 0 .. openBook.columnCount - 1) is empty, or a cell after the first begins with a digit (a
// year in the first column does not decide).
// Opening and selecting a sheet use it unless a header option (/nohdr, /firstrow, ...) decides.
bool RowZeroIsHeader(const OpenBook& openBook);

// Whether the last probe of the current sheet (table.probe) gave the columns the user did not
// type (typeSet) the letters that OpenSourceWorkbook's probe gives them (*typesAlike), and
// the numeric ones its widths and decimals (*numbersAlike). Both true after an opening probe;
// either pointer may be null.
void CompareWithOpeningProbe(const SourceTable& table, bool* typesAlike, bool* numbersAlike);

// Frees the table's book (and sheet); the table and its measurements stay.
void ReleaseSourceBook(SourceTable* table);

// Releases the book, clears the lists and frees the table. The release function of
// settings.sourceTables.
void DestroySourceTable(SourceTable* table);

}  // namespace tabrix
