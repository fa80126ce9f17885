// The compact in-memory form of a loaded sheet, shared by both readers.
//
// A reader feeds cells to a SheetBuilder in any order (rows out of order, a cell given twice:
// the last one wins) and calls Finish, which yields a StoredSheet: the cells sorted by row and
// column, 16 bytes each, with a row index for random access; strings the sheet itself holds sit
// in one pool, shared strings stay in the book's table and are referred to by index.
//
// Bounds are computed from the cells: one past the last row / column holding any cell, blank
// formatted cells included. Dimension records are never consulted.
//
// Odd cells in a sound part (a reference past the sheet, a shared-string index past the table, a
// number that is not finite, an unknown format index) are not failures: the builder keeps a
// warning naming the cell, reads the cell as documented (left out, empty, default format) and
// goes on. The warnings are capped per kind, so a hostile file cannot make them grow.
//
// Lifetime: a StoredSheet points at the book's FormatTable and shared-string pool, which must
// outlive it (the book owns all three). A StoredSheet is read-only after Finish, and its reads
// keep no state: several threads may read one sheet at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/format_table.h"
#include "spreadsheet/string_pool.h"

namespace tabrix {

// Sheet size limits of the newer file form; the older one stays far below them.
constexpr std::uint32_t kMaxRows = 1'048'576;
constexpr std::uint32_t kMaxCols = 16'384;

// One stored cell. `value` holds the number, a string index (shared or own pool), or 0/1 for a
// boolean; error values and blanks hold nothing.
struct StoredCell {
    enum Kind : std::uint8_t { kNumber, kSharedString, kOwnString, kBool, kError, kBlank };
    union {
        double number;
        std::uint32_t index;
        std::uint32_t flag;
    } value;
    std::uint32_t xf;
    std::uint16_t col;
    Kind kind;
    std::uint8_t spare;
};
static_assert(sizeof(StoredCell) == 16, "a stored cell is 16 bytes");

// Cells in fixed-size blocks: growing never copies what is stored (a doubling vector would need
// three times the cells' size at its peak), and an index reaches a cell with a shift and a mask.
class CellBlocks {
  public:
    static constexpr unsigned kShift = 14;
    static constexpr std::uint32_t kMask = (1u << kShift) - 1;

    StoredCell& operator[](std::uint32_t i) { return blocks_[i >> kShift][i & kMask]; }
    const StoredCell& operator[](std::uint32_t i) const { return blocks_[i >> kShift][i & kMask]; }
    std::uint32_t Size() const { return size_; }
    StoredCell& Back() { return (*this)[size_ - 1]; }
    void PushBack(const StoredCell& cell);
    void Clear();
    std::size_t MemoryUsed() const { return blocks_.size() * (sizeof(StoredCell) << kShift); }

  private:
    std::vector<std::unique_ptr<StoredCell[]>> blocks_;
    std::uint32_t size_ = 0;
};

// The kinds of odd cell, each capped on its own.
enum class CellWarning : std::uint8_t {
    kPosition,      // a reference past XFD1048576, row 0, or one that cannot be read: left out
    kSharedString,  // a shared-string index past the table: an empty cell
    kNumber,        // a number that is not finite or not wholly a number: an empty cell
    kValue,         // another value that cannot be read (boolean, date, cell type): empty
    kFormat,        // an XF / style index the book does not define: the default format
};
constexpr std::size_t kCellWarningKinds = 5;

// The warnings of one sheet, in the order the cells came: the first kShownPerKind of each kind
// in full, the rest only counted.
class WarningList {
  public:
    static constexpr std::size_t kShownPerKind = 10;

    // `where` names the place ("cell B7", "row 0"), `problem` says what is odd and what was
    // made of it.
    void Add(CellWarning kind, std::string where, std::string problem);
    // Appends the warnings of `other` (the cells that came after this list's).
    void Append(const WarningList& other);
    std::uint64_t Count() const;
    // One line per shown warning, "sheet NAME, WHERE: PROBLEM", then for each kind with more
    // than it shows one "sheet NAME: ... N more ..." line.
    std::vector<std::string> Lines(const std::string& sheetName) const;

  private:
    struct Shown {
        CellWarning kind;
        std::string where;
        std::string problem;
    };
    std::vector<Shown> shown_;
    std::array<std::uint64_t, kCellWarningKinds> counts_{};
};

// "B7" for row 6, column 1 (0-based); past the sheet's limits too ("XFE1").
std::string CellName(std::uint32_t row, std::uint32_t col);
// A text from a file as a message shows it: in double quotes, cut to 40 bytes (never inside a
// UTF-8 sequence), control characters as '?'.
std::string ShownText(std::string_view text);

class StoredSheet;

class SheetBuilder {
  public:
    // `formats` and `sharedStrings` belong to the book and must outlive the built sheet.
    SheetBuilder(const FormatTable* formats, const StringPool* sharedStrings);

    // Each Add returns 1, or 0 when the sheet's text pool is full (the reader fails then). A
    // cell at row >= kMaxRows or col >= kMaxCols is left out with a warning. `xf` is the cell's
    // XF index; one the book does not define reads as the default format (CheckXf warns).
    // A number that is not finite becomes a blank cell, with a warning.
    int AddNumber(std::uint32_t row, std::uint32_t col, double value, std::uint32_t xf);
    // Copies the text into the sheet's pool (NULs dropped, invalid UTF-8 repaired).
    int AddString(std::uint32_t row, std::uint32_t col, std::string_view text, std::uint32_t xf);
    // A shared string by index; an index past the shared table makes a blank cell, with a
    // warning.
    int AddSharedString(std::uint32_t row, std::uint32_t col, std::uint32_t index,
                        std::uint32_t xf);
    int AddBool(std::uint32_t row, std::uint32_t col, bool value, std::uint32_t xf);
    int AddError(std::uint32_t row, std::uint32_t col, std::uint32_t xf);
    int AddBlank(std::uint32_t row, std::uint32_t col, std::uint32_t xf);

    // Width in characters and hidden state of columns first..last (inclusive, clamped to the
    // sheet); a later call wins where ranges overlap. Columns never set read as the default.
    void SetColumns(std::uint32_t first, std::uint32_t last, double width, bool hidden);
    // The width of columns the file sets none for (8.43 characters unless set).
    void SetDefaultColWidth(double width);

    // `xf` when the book defines it (or it is 0, the default); otherwise 0, with a warning for
    // the cell. For readers whose format table is complete before the first cell.
    std::uint32_t CheckXf(std::uint32_t row, std::uint32_t col, std::uint32_t xf);
    // False, with a warning that the cell is left out, for a place past the sheet's limits.
    bool Inside(std::uint32_t row, std::uint32_t col);
    // A warning about a cell the reader left out or read otherwise.
    void Warn(CellWarning kind, std::string where, std::string problem) {
        warnings_.Add(kind, std::move(where), std::move(problem));
    }
    const WarningList& Warnings() const { return warnings_; }

    // A new, empty builder for the same book.
    SheetBuilder Empty() const { return SheetBuilder(formats_, shared_); }
    // Adds every cell of `other` (a builder for the same book), in its order, as if added here;
    // its column settings are not taken, its warnings are. Returns 0 when this sheet's text
    // pool is full.
    int Append(SheetBuilder&& other);

    // Number of cells held so far (duplicates included until Finish).
    std::size_t CellCount() const { return cells_.Size() + spill_.size(); }

    // Builds the sheet; the builder is empty afterwards.
    std::unique_ptr<StoredSheet> Finish(std::string name, int visibility);

  private:
    struct SpillCell {
        std::uint32_t row;
        StoredCell cell;
    };
    struct RowStart {
        std::uint32_t row;
        std::uint32_t first;  // index of its first cell
    };

    int Add(std::uint32_t row, std::uint32_t col, StoredCell cell);
    void MergeSpill();

    const FormatTable* formats_;
    const StringPool* shared_;
    CellBlocks cells_;              // in (row, col) order
    std::vector<RowStart> rows_;    // one per row that has cells, ascending
    std::vector<SpillCell> spill_;  // cells that came out of order
    StringPool strings_;
    std::uint32_t lastRow_ = 0;
    std::uint32_t lastCol_ = 0;
    bool any_ = false;
    std::uint32_t maxRow_ = 0;
    std::uint32_t maxCol_ = 0;

    struct ColRange {
        std::uint32_t first, last;
        double width;
        bool hidden;
    };
    std::vector<ColRange> colRanges_;  // as given; resolved into disjoint runs by Finish
    std::vector<ColRange> ResolveColumns() const;
    double defaultWidth_ = 8.43;
    WarningList warnings_;

    friend class StoredSheet;
};

class StoredSheet : public Sheet {
  public:
    const std::string& Name() const override { return name_; }
    int Hidden() const override { return visibility_; }
    int LastRow() const override { return static_cast<int>(rowCount_); }
    int LastCol() const override { return static_cast<int>(colCount_); }

    int CellType(int row, int col) const override;
    const char* ReadStr(int row, int col, std::size_t* length = nullptr) const override;
    int ReadBool(int row, int col) const override;
    double ReadNum(int row, int col, const Format** format = nullptr) const override;
    const Format* CellFormat(int row, int col) const override;
    int IsDate(int row, int col) const override;
    void ReadCell(int row, int col, CellValue* cell) const override;
    double ColWidth(int col) const override;
    int ColHidden(int col) const override;
    std::vector<std::string> Warnings() const override { return warnings_.Lines(name_); }

    // Bytes held by the cells, the row index and the sheet's own strings.
    std::size_t MemoryUsed() const;

  private:
    friend class SheetBuilder;
    StoredSheet() = default;
    const StoredCell* Find(int row, int col) const;

    std::string name_;
    int visibility_ = kSheetVisible;
    std::uint32_t rowCount_ = 0;
    std::uint32_t colCount_ = 0;
    const FormatTable* formats_ = nullptr;
    const StringPool* shared_ = nullptr;
    CellBlocks cells_;
    // Either dense (rowFirst_[r] .. rowFirst_[r + 1] are row r's cells, size rowCount_ + 1) or,
    // for a sparse sheet, the rows that have cells and where they start.
    bool dense_ = true;
    std::vector<std::uint32_t> rowFirst_;
    std::vector<std::uint32_t> sparseRows_;
    std::vector<std::uint32_t> sparseFirst_;  // sparseRows_.size() + 1 entries
    StringPool strings_;
    std::vector<SheetBuilder::ColRange> colRanges_;  // disjoint, ascending
    const SheetBuilder::ColRange* FindColumn(int col) const;
    double defaultWidth_ = 8.43;
    WarningList warnings_;
};

}  // namespace tabrix
