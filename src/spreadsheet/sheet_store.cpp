#include "spreadsheet/sheet_store.h"

#include <algorithm>
#include <cmath>

namespace tabrix {

namespace {

// What the line after the shown warnings of a kind says about the rest.
const char* MoreOfKind(CellWarning kind) {
    switch (kind) {
        case CellWarning::kPosition:
            return "cells whose reference is past XFD1048576 or cannot be read (left out)";
        case CellWarning::kSharedString:
            return "cells whose shared-string index is past the table (read as empty)";
        case CellWarning::kNumber:
            return "number cells that are not finite or not a number (read as empty)";
        case CellWarning::kValue:
            return "cells whose value cannot be read (read as empty)";
        case CellWarning::kFormat:
            return "cells with an unknown format index (given the default format)";
    }
    return "odd cells";
}

}  // namespace

void WarningList::Add(CellWarning kind, std::string where, std::string problem) {
    const auto k = static_cast<std::size_t>(kind);
    if (counts_[k]++ < kShownPerKind)
        shown_.push_back(Shown{kind, std::move(where), std::move(problem)});
}

void WarningList::Append(const WarningList& other) {
    std::array<std::uint64_t, kCellWarningKinds> taken{};
    for (const Shown& w : other.shown_) {
        const auto k = static_cast<std::size_t>(w.kind);
        ++taken[k];
        if (counts_[k]++ < kShownPerKind)
            shown_.push_back(w);
    }
    // The ones the other list only counted stay counted.
    for (std::size_t k = 0; k < kCellWarningKinds; ++k)
        counts_[k] += other.counts_[k] - taken[k];
}

std::uint64_t WarningList::Count() const {
    std::uint64_t total = 0;
    for (std::uint64_t n : counts_)
        total += n;
    return total;
}

std::vector<std::string> WarningList::Lines(const std::string& sheetName) const {
    std::vector<std::string> lines;
    lines.reserve(shown_.size() + kCellWarningKinds);
    for (const Shown& w : shown_)
        lines.push_back("sheet " + sheetName + ", " + w.where + ": " + w.problem);
    for (std::size_t k = 0; k < kCellWarningKinds; ++k) {
        if (counts_[k] > kShownPerKind) {
            lines.push_back("sheet " + sheetName + ": ... " +
                            std::to_string(counts_[k] - kShownPerKind) + " more " +
                            MoreOfKind(static_cast<CellWarning>(k)));
        }
    }
    return lines;
}

std::string CellName(std::uint32_t row, std::uint32_t col) {
    std::string letters;
    for (std::uint64_t c = std::uint64_t{col} + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(std::uint64_t{row} + 1);
}

std::string ShownText(std::string_view text) {
    constexpr std::size_t kMost = 40;
    std::string shown = "\"";
    std::size_t end = text.size();
    if (end > kMost) {
        end = kMost;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;  // never cut inside a character
    }
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        shown.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
    }
    if (end < text.size())
        shown += "...";
    shown.push_back('"');
    return shown;
}

void CellBlocks::PushBack(const StoredCell& cell) {
    if ((size_ & kMask) == 0 && (size_ >> kShift) == blocks_.size()) {
        blocks_.emplace_back(new StoredCell[std::size_t{1} << kShift]);
    }
    (*this)[size_] = cell;
    ++size_;
}

void CellBlocks::Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
}

SheetBuilder::SheetBuilder(const FormatTable* formats, const StringPool* sharedStrings)
    : formats_(formats), shared_(sharedStrings) {}

bool SheetBuilder::Inside(std::uint32_t row, std::uint32_t col) {
    if (row < kMaxRows && col < kMaxCols)
        return true;
    Warn(CellWarning::kPosition, "cell " + CellName(row, col),
         "the cell is past XFD1048576; it is left out");
    return false;
}

std::uint32_t SheetBuilder::CheckXf(std::uint32_t row, std::uint32_t col, std::uint32_t xf) {
    if (xf == 0 || xf < formats_->XfCount())
        return xf;
    Warn(CellWarning::kFormat, "cell " + CellName(row, col),
         "format index " + std::to_string(xf) + " is not defined (the book has " +
             std::to_string(formats_->XfCount()) + "); the default format is used");
    return 0;
}

int SheetBuilder::Add(std::uint32_t row, std::uint32_t col, StoredCell cell) {
    if (!Inside(row, col))
        return 1;
    cell.col = static_cast<std::uint16_t>(col);
    cell.spare = 0;
    if (!any_ || row > lastRow_ || (row == lastRow_ && col > lastCol_)) {
        if (!any_ || row != lastRow_) {
            rows_.push_back(RowStart{row, cells_.Size()});
        }
        cells_.PushBack(cell);
        lastRow_ = row;
        lastCol_ = col;
        any_ = true;
    } else if (row == lastRow_ && col == lastCol_ && spill_.empty()) {
        cells_.Back() = cell;  // the same cell again: the last one wins
    } else {
        spill_.push_back(SpillCell{row, cell});
    }
    maxRow_ = std::max(maxRow_, row);
    maxCol_ = std::max(maxCol_, col);
    return 1;
}

int SheetBuilder::AddNumber(std::uint32_t row, std::uint32_t col, double value, std::uint32_t xf) {
    if (!std::isfinite(value)) {
        if (!Inside(row, col))
            return 1;
        Warn(CellWarning::kNumber, "cell " + CellName(row, col),
             std::string("the number is not finite (") +
                 (std::isnan(value) ? "NaN" : value > 0 ? "infinity" : "minus infinity") +
                 "); the cell is read as empty");
        return AddBlank(row, col, xf);
    }
    StoredCell cell{};
    cell.kind = StoredCell::kNumber;
    cell.value.number = value;
    cell.xf = xf;
    return Add(row, col, cell);
}

int SheetBuilder::AddString(std::uint32_t row, std::uint32_t col, std::string_view text,
                            std::uint32_t xf) {
    if (!Inside(row, col))
        return 1;
    StoredCell cell{};
    cell.kind = StoredCell::kOwnString;
    if (!strings_.Add(text, &cell.value.index))
        return 0;
    cell.xf = xf;
    return Add(row, col, cell);
}

int SheetBuilder::AddSharedString(std::uint32_t row, std::uint32_t col, std::uint32_t index,
                                  std::uint32_t xf) {
    const std::uint32_t count = shared_ != nullptr ? shared_->Size() : 0;
    if (index >= count) {
        if (!Inside(row, col))
            return 1;
        Warn(CellWarning::kSharedString, "cell " + CellName(row, col),
             "shared string " + std::to_string(index) + " is past the table, which holds " +
                 std::to_string(count) + "; the cell is read as empty");
        return AddBlank(row, col, xf);
    }
    StoredCell cell{};
    cell.kind = StoredCell::kSharedString;
    cell.value.index = index;
    cell.xf = xf;
    return Add(row, col, cell);
}

int SheetBuilder::AddBool(std::uint32_t row, std::uint32_t col, bool value, std::uint32_t xf) {
    StoredCell cell{};
    cell.kind = StoredCell::kBool;
    cell.value.flag = value ? 1 : 0;
    cell.xf = xf;
    return Add(row, col, cell);
}

int SheetBuilder::AddError(std::uint32_t row, std::uint32_t col, std::uint32_t xf) {
    StoredCell cell{};
    cell.kind = StoredCell::kError;
    cell.xf = xf;
    return Add(row, col, cell);
}

int SheetBuilder::AddBlank(std::uint32_t row, std::uint32_t col, std::uint32_t xf) {
    StoredCell cell{};
    cell.kind = StoredCell::kBlank;
    cell.xf = xf;
    return Add(row, col, cell);
}

int SheetBuilder::Append(SheetBuilder&& other) {
    warnings_.Append(other.warnings_);
    if (!other.spill_.empty())
        other.MergeSpill();
    if (!other.any_) {
        other = other.Empty();
        return 1;
    }
    // Rows that all come after this sheet's last one (runs of a part, in order) are copied
    // whole: the cells in order, their own strings in one go.
    if (!any_ || other.rows_.front().row > lastRow_) {
        std::uint32_t firstString = 0;
        if (!strings_.AddAll(other.strings_, &firstString))
            return 0;
        const std::uint32_t base = cells_.Size();
        for (const RowStart& r : other.rows_)
            rows_.push_back(RowStart{r.row, base + r.first});
        const std::uint32_t count = other.cells_.Size();
        for (std::uint32_t i = 0; i < count; ++i) {
            StoredCell cell = other.cells_[i];
            if (cell.kind == StoredCell::kOwnString)
                cell.value.index += firstString;
            cells_.PushBack(cell);
        }
        lastRow_ = other.lastRow_;
        lastCol_ = other.lastCol_;
        maxRow_ = any_ ? std::max(maxRow_, other.maxRow_) : other.maxRow_;
        maxCol_ = any_ ? std::max(maxCol_, other.maxCol_) : other.maxCol_;
        any_ = true;
        other = other.Empty();
        return 1;
    }
    for (std::size_t r = 0; r < other.rows_.size(); ++r) {
        std::uint32_t end =
            r + 1 < other.rows_.size() ? other.rows_[r + 1].first : other.cells_.Size();
        for (std::uint32_t i = other.rows_[r].first; i < end; ++i) {
            StoredCell cell = other.cells_[i];
            if (cell.kind == StoredCell::kOwnString) {
                std::size_t length;
                const char* text = other.strings_.Get(cell.value.index, &length);
                if (!strings_.Add(std::string_view(text, length), &cell.value.index))
                    return 0;
            }
            Add(other.rows_[r].row, cell.col, cell);
        }
    }
    other = other.Empty();
    return 1;
}

void SheetBuilder::SetColumns(std::uint32_t first, std::uint32_t last, double width, bool hidden) {
    if (first >= kMaxCols || first > last)
        return;
    colRanges_.push_back(ColRange{first, std::min(last, kMaxCols - 1), width, hidden});
}

std::vector<SheetBuilder::ColRange> SheetBuilder::ResolveColumns() const {
    if (colRanges_.empty())
        return {};
    // Paint the columns from the last range to the first, each column once: a column's owner is
    // the last range that covers it. `next` skips painted columns, so the work stays linear
    // however many ranges the file repeats.
    std::vector<std::int32_t> owner(kMaxCols, -1);
    std::vector<std::uint32_t> next(kMaxCols + 1);
    for (std::uint32_t c = 0; c <= kMaxCols; ++c)
        next[c] = c;
    auto find = [&next](std::uint32_t c) {
        std::uint32_t root = c;
        while (next[root] != root)
            root = next[root];
        while (next[c] != root) {
            std::uint32_t up = next[c];
            next[c] = root;
            c = up;
        }
        return root;
    };
    for (std::size_t k = colRanges_.size(); k-- > 0;) {
        const ColRange& r = colRanges_[k];
        for (std::uint32_t c = find(r.first); c <= r.last; c = find(c)) {
            owner[c] = static_cast<std::int32_t>(k);
            next[c] = c + 1;
        }
    }
    std::vector<ColRange> runs;
    for (std::uint32_t c = 0; c < kMaxCols; ++c) {
        if (owner[c] < 0)
            continue;
        const ColRange& r = colRanges_[owner[c]];
        if (!runs.empty() && runs.back().last + 1 == c && runs.back().width == r.width &&
            runs.back().hidden == r.hidden) {
            runs.back().last = c;
        } else {
            runs.push_back(ColRange{c, c, r.width, r.hidden});
        }
    }
    return runs;
}

void SheetBuilder::SetDefaultColWidth(double width) {
    defaultWidth_ = width;
}

void SheetBuilder::MergeSpill() {
    // Every duplicate of a spilled cell among the ordered ones arrived before it, and spilled
    // cells keep their order, so a stable sort followed by "keep the last of equal positions"
    // gives each position its last cell.
    std::vector<SpillCell> all;
    all.reserve(std::size_t{cells_.Size()} + spill_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        std::uint32_t end = r + 1 < rows_.size() ? rows_[r + 1].first : cells_.Size();
        for (std::uint32_t i = rows_[r].first; i < end; ++i) {
            all.push_back(SpillCell{rows_[r].row, cells_[i]});
        }
    }
    all.insert(all.end(), spill_.begin(), spill_.end());
    cells_.Clear();
    std::vector<SpillCell>().swap(spill_);
    std::stable_sort(all.begin(), all.end(), [](const SpillCell& a, const SpillCell& b) {
        return a.row != b.row ? a.row < b.row : a.cell.col < b.cell.col;
    });
    rows_.clear();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i + 1 < all.size() && all[i + 1].row == all[i].row &&
            all[i + 1].cell.col == all[i].cell.col) {
            continue;
        }
        if (rows_.empty() || rows_.back().row != all[i].row) {
            rows_.push_back(RowStart{all[i].row, cells_.Size()});
        }
        cells_.PushBack(all[i].cell);
    }
}

std::unique_ptr<StoredSheet> SheetBuilder::Finish(std::string name, int visibility) {
    if (!spill_.empty())
        MergeSpill();
    std::unique_ptr<StoredSheet> sheet(new StoredSheet);
    sheet->name_ = std::move(name);
    sheet->visibility_ = visibility;
    sheet->formats_ = formats_;
    sheet->shared_ = shared_;
    sheet->rowCount_ = any_ ? maxRow_ + 1 : 0;
    sheet->colCount_ = any_ ? maxCol_ + 1 : 0;
    // A dense index costs 4 bytes per row up to the last; use it unless the rows holding cells
    // are few compared with that span (a lone cell far down a sheet).
    std::size_t span = sheet->rowCount_;
    sheet->dense_ = span <= 2 * rows_.size() + 1024;
    std::uint32_t count = cells_.Size();
    if (sheet->dense_) {
        sheet->rowFirst_.assign(span + 1, 0);
        std::size_t r = 0;
        for (std::uint32_t row = 0; row <= span; ++row) {
            while (r < rows_.size() && rows_[r].row < row)
                ++r;
            sheet->rowFirst_[row] = r < rows_.size() ? rows_[r].first : count;
        }
    } else {
        sheet->sparseRows_.reserve(rows_.size());
        sheet->sparseFirst_.reserve(rows_.size() + 1);
        for (const RowStart& r : rows_) {
            sheet->sparseRows_.push_back(r.row);
            sheet->sparseFirst_.push_back(r.first);
        }
        sheet->sparseFirst_.push_back(count);
    }
    sheet->cells_ = std::move(cells_);
    sheet->strings_ = std::move(strings_);
    sheet->colRanges_ = ResolveColumns();
    sheet->defaultWidth_ = defaultWidth_;
    sheet->warnings_ = std::move(warnings_);

    cells_ = CellBlocks();
    warnings_ = WarningList();
    rows_ = {};
    strings_ = StringPool();
    colRanges_ = {};
    any_ = false;
    lastRow_ = lastCol_ = maxRow_ = maxCol_ = 0;
    defaultWidth_ = 8.43;
    return sheet;
}

const StoredCell* StoredSheet::Find(int row, int col) const {
    if (row < 0 || col < 0 || static_cast<std::uint32_t>(row) >= rowCount_ ||
        static_cast<std::uint32_t>(col) >= colCount_) {
        return nullptr;
    }
    // No cache of the last row: reads run on several threads at once, and the dense row index
    // makes a row's cells one lookup away.
    std::uint32_t first = 0, end = 0;
    if (dense_) {
        first = rowFirst_[row];
        end = rowFirst_[row + 1];
    } else {
        auto it = std::lower_bound(sparseRows_.begin(), sparseRows_.end(),
                                   static_cast<std::uint32_t>(row));
        if (it != sparseRows_.end() && *it == static_cast<std::uint32_t>(row)) {
            std::size_t k = it - sparseRows_.begin();
            first = sparseFirst_[k];
            end = sparseFirst_[k + 1];
        }
    }
    const std::uint32_t rowEnd = end;
    if (first == end)
        return nullptr;
    // Rows are usually filled from their first column without gaps: try the direct slot.
    std::uint32_t firstCol = cells_[first].col;
    if (firstCol <= static_cast<std::uint32_t>(col)) {
        std::uint32_t guess = first + (static_cast<std::uint32_t>(col) - firstCol);
        if (guess < end && cells_[guess].col == col)
            return &cells_[guess];
    }
    while (first < end) {
        std::uint32_t mid = first + (end - first) / 2;
        if (cells_[mid].col < col) {
            first = mid + 1;
        } else {
            end = mid;
        }
    }
    return first < rowEnd && cells_[first].col == col ? &cells_[first] : nullptr;
}

int StoredSheet::CellType(int row, int col) const {
    const StoredCell* c = Find(row, col);
    if (c == nullptr)
        return kCellEmpty;
    switch (c->kind) {
        case StoredCell::kNumber:
            return kCellNumber;
        case StoredCell::kSharedString:
        case StoredCell::kOwnString:
            return kCellString;
        case StoredCell::kBool:
            return kCellBoolean;
        case StoredCell::kError:
            return kCellError;
        case StoredCell::kBlank:
            return kCellBlank;
    }
    return kCellEmpty;
}

const char* StoredSheet::ReadStr(int row, int col, std::size_t* length) const {
    const StoredCell* c = Find(row, col);
    if (c != nullptr && c->kind == StoredCell::kSharedString) {
        return shared_->Get(c->value.index, length);
    }
    if (c != nullptr && c->kind == StoredCell::kOwnString) {
        return strings_.Get(c->value.index, length);
    }
    if (length)
        *length = 0;
    return nullptr;
}

int StoredSheet::ReadBool(int row, int col) const {
    const StoredCell* c = Find(row, col);
    return c != nullptr && c->kind == StoredCell::kBool && c->value.flag != 0;
}

double StoredSheet::ReadNum(int row, int col, const Format** format) const {
    const StoredCell* c = Find(row, col);
    if (format)
        *format = CellFormat(row, col);
    return c != nullptr && c->kind == StoredCell::kNumber ? c->value.number : 0.0;
}

const Format* StoredSheet::CellFormat(int row, int col) const {
    if (row < 0 || col < 0 || static_cast<std::uint32_t>(row) >= rowCount_ ||
        static_cast<std::uint32_t>(col) >= colCount_) {
        return nullptr;
    }
    const StoredCell* c = Find(row, col);
    return formats_->FormatOf(c != nullptr ? c->xf : 0);
}

int StoredSheet::IsDate(int row, int col) const {
    const StoredCell* c = Find(row, col);
    return c != nullptr && c->kind == StoredCell::kNumber && formats_->XfIsDate(c->xf);
}

void StoredSheet::ReadCell(int row, int col, CellValue* cell) const {
    *cell = CellValue();
    if (row < 0 || col < 0 || static_cast<std::uint32_t>(row) >= rowCount_ ||
        static_cast<std::uint32_t>(col) >= colCount_) {
        return;
    }
    const StoredCell* c = Find(row, col);
    cell->format = formats_->FormatOf(c != nullptr ? c->xf : 0);
    if (c == nullptr)
        return;
    switch (c->kind) {
        case StoredCell::kNumber:
            cell->type = kCellNumber;
            cell->number = c->value.number;
            cell->date = formats_->XfIsDate(c->xf);
            break;
        case StoredCell::kSharedString:
            cell->type = kCellString;
            cell->text = shared_->Get(c->value.index, &cell->length);
            break;
        case StoredCell::kOwnString:
            cell->type = kCellString;
            cell->text = strings_.Get(c->value.index, &cell->length);
            break;
        case StoredCell::kBool:
            cell->type = kCellBoolean;
            cell->boolean = c->value.flag != 0;
            break;
        case StoredCell::kError:
            cell->type = kCellError;
            break;
        case StoredCell::kBlank:
            cell->type = kCellBlank;
            break;
    }
}

const SheetBuilder::ColRange* StoredSheet::FindColumn(int col) const {
    if (col < 0)
        return nullptr;
    auto c = static_cast<std::uint32_t>(col);
    auto it = std::upper_bound(
        colRanges_.begin(), colRanges_.end(), c,
        [](std::uint32_t value, const SheetBuilder::ColRange& r) { return value < r.first; });
    if (it == colRanges_.begin())
        return nullptr;
    --it;
    return c <= it->last ? &*it : nullptr;
}

double StoredSheet::ColWidth(int col) const {
    const SheetBuilder::ColRange* r = FindColumn(col);
    return r != nullptr ? r->width : defaultWidth_;
}

int StoredSheet::ColHidden(int col) const {
    const SheetBuilder::ColRange* r = FindColumn(col);
    return r != nullptr && r->hidden ? 1 : 0;
}

std::size_t StoredSheet::MemoryUsed() const {
    return cells_.MemoryUsed() + rowFirst_.capacity() * 4 + sparseRows_.capacity() * 4 +
           sparseFirst_.capacity() * 4 + strings_.MemoryUsed();
}

}  // namespace tabrix
