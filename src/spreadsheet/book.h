// The workbook layer: the narrow interface through which the program reads and writes .xls and
// .xlsx workbooks. Rows and columns count from 0; bounds are exclusive.
//
// Ownership: a Book owns its sheets and formats; every pointer and string it hands out stays
// valid until the Book is destroyed (or, for the write side, until it is saved and released).
// Errors are values: Load returns 0 and ErrorMessage() says which file and what is wrong.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

class OutputFile;

enum class BookKind {
    kXls,   // BIFF8 (BIFF5/7 read where cheap) inside an OLE2 compound file
    kXlsx,  // Office Open XML (.xlsx, .xlsm)
};

// Cell types as the program tests them: 1 number, 2 string, 3 boolean; anything else holds no
// value (an error value or a formatted blank still counts for the sheet's bounds).
enum CellType : int {
    kCellEmpty = 0,
    kCellNumber = 1,
    kCellString = 2,
    kCellBoolean = 3,
    kCellError = 4,
    kCellBlank = 5,
};

// A cell format: what the program needs of an XF / cellXfs entry.
struct Format {
    int numFormatId = 0;
};

// A point in time as the book's date system gives it.
struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Sheet visibility as stored in the file.
enum SheetVisibility : int {
    kSheetVisible = 0,
    kSheetHidden = 1,
    kSheetVeryHidden = 2,
};

// Everything the program reads of one cell, from one lookup (Sheet::ReadCell).
struct CellValue {
    int type = kCellEmpty;           // a CellType
    const char* text = nullptr;      // a string cell's text (as ReadStr), else nullptr
    std::size_t length = 0;          // its byte count
    double number = 0;               // a number cell's value (as ReadNum), else 0
    const Format* format = nullptr;  // as CellFormat
    bool boolean = false;            // as ReadBool
    bool date = false;               // as IsDate
};

class Sheet {
  public:
    virtual ~Sheet() = default;

    virtual const std::string& Name() const = 0;
    // kSheetVisible, kSheetHidden or kSheetVeryHidden; nonzero means hidden.
    virtual int Hidden() const = 0;

    // One past the last row / column that holds a cell record (blank formatted cells included).
    virtual int LastRow() const = 0;
    virtual int LastCol() const = 0;

    // A CellType; any position outside the bounds is kCellEmpty.
    virtual int CellType(int row, int col) const = 0;
    // The string of a string cell, NUL-terminated UTF-8 (NUL characters of the file removed);
    // nullptr for every other cell. `length` (optional) receives its byte count.
    virtual const char* ReadStr(int row, int col, std::size_t* length = nullptr) const = 0;
    // Nonzero for a true boolean cell.
    virtual int ReadBool(int row, int col) const = 0;
    // The number of a number cell (0 otherwise); `format` (optional) receives the cell's format
    // (never nullptr for a cell inside the bounds: cells without a style get the default one).
    virtual double ReadNum(int row, int col, const Format** format = nullptr) const = 0;
    // The cell's format, or nullptr outside the bounds.
    virtual const Format* CellFormat(int row, int col) const = 0;
    // Nonzero when the cell is a number whose format is a date or time format.
    virtual int IsDate(int row, int col) const = 0;
    // All of the above at once, as the single calls give them; a sheet may answer it with one
    // lookup instead of one per call.
    virtual void ReadCell(int row, int col, CellValue* cell) const {
        cell->type = CellType(row, col);
        cell->text = ReadStr(row, col, &cell->length);
        cell->number = ReadNum(row, col, &cell->format);
        cell->boolean = ReadBool(row, col) != 0;
        cell->date = IsDate(row, col) != 0;
    }

    // A source column's width in characters (the file's default when it sets none) and
    // whether it is hidden.
    virtual double ColWidth(int col) const = 0;
    virtual int ColHidden(int col) const = 0;

    // What the reader found odd in single cells and read as documented instead of failing
    // (a cell left out, read as empty, given the default format): one line each, "sheet NAME,
    // cell REF: PROBLEM", at most a few of each kind, then a line counting the rest.
    virtual std::vector<std::string> Warnings() const { return {}; }
};

class Book {
  public:
    virtual ~Book() = default;

    // An empty book of the given kind.
    static std::unique_ptr<Book> Create(BookKind kind);

    virtual BookKind Kind() const = 0;

    // Loads `path`. Returns 1 when loaded, 0 on failure; a file of the other kind fails with a
    // text that contains "not a xls".
    virtual int Load(const std::string& path) = 0;
    // The text of the last failure (empty when there was none).
    virtual const std::string& ErrorMessage() const = 0;

    virtual int SheetCount() const = 0;
    // nullptr when index is out of range, or when a sheet read on first use (see
    // ReadSheetsWhenUsed) cannot be read: ErrorMessage() then says which file and why.
    virtual Sheet* GetSheet(int index) = 0;
    // A sheet's name and visibility as the workbook lists them, without reading its cells
    // ("" and kSheetVisible when index is out of range).
    virtual std::string SheetName(int index) {
        Sheet* sheet = GetSheet(index);
        return sheet ? sheet->Name() : std::string();
    }
    virtual int SheetHidden(int index) {
        Sheet* sheet = GetSheet(index);
        return sheet ? sheet->Hidden() : kSheetVisible;
    }
    // Asks the next Load to list the sheets only and read each sheet's cells when GetSheet
    // first hands it out, so that a run reads only the sheets it uses. A reader that reads
    // every sheet at once may ignore it.
    virtual void ReadSheetsWhenUsed(bool on) { (void)on; }

    // The format string stored for a number-format id (custom ids, and built-in ids whose
    // string the file itself stores), or nullptr.
    virtual const char* CustomNumFormat(int id) const = 0;

    // True when the book uses the 1904 date system.
    virtual bool Date1904() const = 0;
    // Splits a date number in the book's date system. Returns 0 for a value outside the
    // representable range (negative, or past year 9999).
    int DateUnpack(double value, DateParts* parts) const;
    // The same rounded to the whole second (halves up, carried through the date; millisecond
    // 0): the point in time every text of a time shows.
    int DateUnpackToSecond(double value, DateParts* parts) const;
    // The date number of a point in time in the book's date system.
    double DatePack(int year, int month, int day, int hour, int minute, int second,
                    int millisecond) const;
};

// The date test shared by both readers: a format string the file stores for the id is a date
// format when it has d, m, y, h or s (either case) outside quotes, [brackets] and backslash
// escapes; an id without a stored string is one when it is a built-in date id (14-22, 27-36,
// 45-47, 50-58).
bool IsDateFormat(int numFormatId, const char* formatString);

// Date arithmetic of the two systems. The 1900 system counts the phantom 29 February 1900
// (serial 60); the 1904 system starts at 1 January 1904 = 0.
// UnpackDate rounds to the millisecond; UnpackDateToSecond from there to the whole second,
// halves up, so that 23:59:59.5 is the next day's 00:00:00.
int UnpackDate(double value, bool date1904, DateParts* parts);
int UnpackDateToSecond(double value, bool date1904, DateParts* parts);
// A date number (or a duration in days) in whole seconds, rounded as UnpackDateToSecond does.
// Returns 0 for a value outside the representable range (negative, NaN, over 3,000,000 days).
int SerialSeconds(double value, std::int64_t* seconds);
double PackDate(const DateParts& parts, bool date1904);

// ---- The write side: a new book, built sheet by sheet and saved once. ----

// What a book of a kind can hold. Writes past these are refused, never wrapped or cut.
struct BookLimits {
    int rows;                    // rows per sheet
    int cols;                    // columns per sheet
    std::size_t sheetNameChars;  // characters of a sheet name
    std::size_t formatChars;     // characters of a number-format string
    std::size_t stringUnits;     // UTF-16 units of a cell's text
};
BookLimits LimitsOf(BookKind kind);

// Why a sheet name cannot be given to a new sheet ("" when it can): empty, longer than the
// kind allows, holding one of []:*?/\ or a control character, starting or ending with an
// apostrophe.
std::string SheetNameFault(BookKind kind, std::string_view name);
// Why the cell (row, col) cannot go into a new sheet of the kind after the cell (lastRow,
// lastCol) written last ("" when it can): outside the kind's limits, or not after the last one.
std::string PlaceFault(BookKind kind, int row, int col, int lastRow, int lastCol);
// Whether two sheet names are the same for a book: equal without regard to case.
bool SameSheetName(std::string_view a, std::string_view b);
// Why a sheet of this name cannot be added to a book holding `sheets` (pointers to sheets with
// Name()); "" when it can.
template <class Sheets>
std::string AddedSheetFault(BookKind kind, std::string_view name, const Sheets& sheets) {
    const std::string fault = SheetNameFault(kind, name);
    if (!fault.empty())
        return fault + ": \"" + std::string(name) + "\"";
    for (const auto& sheet : sheets)
        if (SameSheetName(sheet->Name(), name))
            return "the book already has a sheet named \"" + std::string(sheet->Name()) + "\"";
    return "";
}

// A sheet of a new book. Cells go in order, row by row and left to right: a cell before the last
// one written is refused. Each write returns 1, or 0 when the cell is refused (outside the kind's
// limits, an earlier place, a text longer than the kind holds, a number that is not finite, a
// format whose number format the book does not know); the book's ErrorMessage() says why, and
// nothing is written.
class NewSheet {
  public:
    virtual ~NewSheet() = default;
    virtual const std::string& Name() const = 0;
    // `text` is UTF-8; `format` null is the General format.
    virtual int WriteStr(int row, int col, std::string_view text,
                         const Format* format = nullptr) = 0;
    virtual int WriteNum(int row, int col, double value, const Format* format = nullptr) = 0;
    // Width (in characters, as Sheet::ColWidth gives it) and hidden state of the columns
    // first..last; a later call wins where ranges overlap. Returns 0 for columns past the limit
    // or a width that is negative or past 255 characters.
    virtual int SetCol(int first, int last, double width, bool hidden) = 0;
};

// A book being written. Ownership: the book owns its sheets and formats; the pointers it hands
// out stay valid until it is destroyed. Save writes the whole book once; after it the book
// takes nothing more. A book destroyed unsaved leaves nothing behind (its scratch files go).
class NewBook {
  public:
    virtual ~NewBook() = default;

    // An empty book of the kind, or null when the kind's library cannot start one (the error
    // text then goes to *error).
    static std::unique_ptr<NewBook> Create(BookKind kind, std::string* error);

    virtual BookKind Kind() const = 0;
    BookLimits Limits() const { return LimitsOf(Kind()); }
    // The text of the last refusal or failure.
    virtual const std::string& ErrorMessage() const = 0;

    // A sheet at the end of the book, or null when the name is refused (SheetNameFault, or
    // the name of a sheet already there, compared without regard to case).
    virtual NewSheet* AddSheet(const std::string& name) = 0;
    virtual int SheetCount() const = 0;

    // A new cell format, with the General number format.
    virtual Format* AddFormat() = 0;
    // The id of a custom number format (the same id for the same string), or 0 when the kind
    // cannot hold the string (empty, or longer than its limit).
    virtual int AddCustomNumFormat(const std::string& formatString) = 0;
    // Gives `format` the number format `id`: a built-in id (0-163) or one AddCustomNumFormat
    // returned. Returns 0 for another id or a format of another book.
    virtual int SetNumFormat(Format* format, int id) = 0;

    // Writes the complete book into `file` (open and new). Returns 1, or 0 with
    // ErrorMessage() set; the file's own write errors are left for its Finish to report.
    virtual int Save(OutputFile& file) = 0;
};

}  // namespace tabrix
