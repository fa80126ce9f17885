#include "spreadsheet/xls/biff_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/utf8.h"
#include "spreadsheet/staged_bytes.h"
#include "spreadsheet/xls/biff_ids.h"
#include "spreadsheet/xls/ole2_writer.h"

namespace tabrix {

namespace biff {

std::string EncodeCharacters(std::string_view utf8, std::size_t* units) {
    // Most texts are ASCII: their characters are their bytes, stored one byte each.
    bool ascii = true;
    for (const char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        *units = utf8.size();
        std::string out;
        out.reserve(1 + utf8.size());
        out.push_back(0);
        out.append(utf8);
        return out;
    }
    std::u16string wide;
    wide.reserve(utf8.size());
    bool narrow = true;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (cp >= 0x10000) {
            wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            narrow = false;
        } else {
            wide.push_back(static_cast<char16_t>(cp));
            narrow = narrow && cp <= 0xFF;
        }
    }
    *units = wide.size();
    std::string out;
    out.reserve(1 + wide.size() * (narrow ? 1 : 2));
    out.push_back(narrow ? 0 : 1);
    for (const char16_t unit : wide) {
        out.push_back(static_cast<char>(unit & 0xFF));
        if (!narrow)
            out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

}  // namespace biff

namespace {

using biff::kMaxRecordData;

constexpr int kFirstCustomFormat = 164;
constexpr std::uint16_t kDefaultCellXf = 15;  // after the 15 style XFs
constexpr std::size_t kMaxXfs = 4050;
constexpr int kRowsPerBlock = 32;

void PutU8(std::string& b, std::uint8_t v) {
    b.push_back(static_cast<char>(v));
}
void PutU16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutF64(std::string& b, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
void SetU32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One record: id, length, payload (REQUIRES: payload.size() <= kMaxRecordData).
void PutRecord(std::string& out, std::uint16_t id, std::string_view payload) {
    PutU16(out, id);
    PutU16(out, static_cast<std::uint16_t>(payload.size()));
    out.append(payload);
}

// A string with a 16-bit character count (FORMAT, SST entries).
std::string LongString(std::string_view utf8) {
    std::size_t units = 0;
    const std::string chars = biff::EncodeCharacters(utf8, &units);
    std::string out;
    PutU16(out, static_cast<std::uint16_t>(units));
    out.append(chars);
    return out;
}

// A string with an 8-bit character count (FONT, BOUNDSHEET names).
std::string ShortString(std::string_view utf8) {
    std::size_t units = 0;
    const std::string chars = biff::EncodeCharacters(utf8, &units);
    std::string out;
    PutU8(out, static_cast<std::uint8_t>(units));
    out.append(chars);
    return out;
}

// The shared string table: each distinct text once, in the order first seen, kept in its
// stored form (count, option byte, characters) in large blocks; an open-addressing index finds
// a text again.
class SharedStrings {
  public:
    // The index of the stored string `entry`, added when new.
    std::uint32_t Index(std::string_view entry) {
        ++references_;
        if ((entries_.size() + 1) * 2 > slots_.size())
            Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(entry) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) {
                const auto index = static_cast<std::uint32_t>(entries_.size());
                entries_.push_back(Store(entry));
                slots_[i] = index + 1;
                return index;
            }
            if (View(entries_[slot - 1]) == entry)
                return slot - 1;
        }
    }
    std::uint32_t References() const { return references_; }
    std::size_t Count() const { return entries_.size(); }
    std::string_view At(std::size_t index) const { return View(entries_[index]); }

  private:
    struct Entry {
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t length;
    };
    static constexpr std::size_t kBlock = 1u << 20;

    static std::size_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }
    std::string_view View(const Entry& e) const {
        return std::string_view(blocks_[e.block]).substr(e.offset, e.length);
    }
    Entry Store(std::string_view s) {
        if (blocks_.empty() || blocks_.back().size() + s.size() > blocks_.back().capacity()) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(kBlock, s.size()));
        }
        std::string& block = blocks_.back();
        const Entry e{static_cast<std::uint32_t>(blocks_.size() - 1),
                      static_cast<std::uint32_t>(block.size()),
                      static_cast<std::uint32_t>(s.size())};
        block.append(s);
        return e;
    }
    void Grow() {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(1024, slots_.size() * 2), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t k = 0; k < entries_.size(); ++k) {
            std::size_t i = Hash(View(entries_[k])) & mask;
            while (slots[i] != 0)
                i = (i + 1) & mask;
            slots[i] = static_cast<std::uint32_t>(k + 1);
        }
        slots_.swap(slots);
    }

    std::deque<std::string> blocks_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;
    std::uint32_t references_ = 0;
};

class XlsNewBookImpl;

class XlsNewSheet final : public NewSheet {
  public:
    XlsNewSheet(XlsNewBookImpl* book, std::string name) : book_(book), name_(std::move(name)) {}
    const std::string& Name() const override { return name_; }
    int WriteStr(int row, int col, std::string_view text, const Format* format) override;
    int WriteNum(int row, int col, double value, const Format* format) override;
    int SetCol(int first, int last, double width, bool hidden) override;

    // Puts the cells of the open row block behind the staged ones.
    void FlushBlock();
    // The records before the cell table (BOF, COLINFO, DIMENSIONS) and after it (WINDOW2, EOF).
    std::string Prefix() const;
    std::string Suffix(bool first) const;
    StagedBytes& Cells() { return cells_; }

  private:
    struct RowSpan {
        int row;
        int firstCol;
        int endCol;
    };
    struct Column {
        std::uint16_t width = 0;
        bool hidden = false;
        bool set = false;
    };
    // Checks the place of the next cell and opens its row. Returns 0 (with the book's error
    // set) when the cell is refused.
    int Place(int row, int col);

    XlsNewBookImpl* book_;
    std::string name_;
    StagedBytes cells_;
    std::string block_;    // cell records of the open block of 32 rows
    std::string entry_;    // scratch: the shared-string entry of a text cell
    std::string payload_;  // scratch: a cell record's payload
    std::vector<RowSpan> blockRows_;
    int lastRow_ = -1;
    int lastCol_ = -1;
    int firstRow_ = -1;
    int firstCol_ = -1;
    int endCol_ = 0;
    std::vector<Column> columns_ = std::vector<Column>(256);
};

class XlsNewBookImpl final : public NewBook {
  public:
    BookKind Kind() const override { return BookKind::kXls; }
    const std::string& ErrorMessage() const override { return error_; }
    NewSheet* AddSheet(const std::string& name) override;
    int SheetCount() const override { return static_cast<int>(sheets_.size()); }
    Format* AddFormat() override;
    int AddCustomNumFormat(const std::string& formatString) override;
    int SetNumFormat(Format* format, int id) override;
    int Save(OutputFile& file) override;

    int Refuse(std::string text) {
        error_ = std::move(text);
        return 0;
    }
    bool Saved() const { return saved_; }
    // The XF index of a cell with `format` (null: General); -1 when the format is not of this
    // book or no XF is left.
    int XfOf(const Format* format);
    SharedStrings& Strings() { return strings_; }

  private:
    bool KnownFormatId(int id) const {
        return (id >= 0 && id < kFirstCustomFormat) ||
               (id >= kFirstCustomFormat &&
                id < kFirstCustomFormat + static_cast<int>(customFormats_.size()));
    }
    std::string Globals(std::vector<std::size_t>* sheetOffsetAt);

    std::vector<std::unique_ptr<XlsNewSheet>> sheets_;
    std::deque<Format> formats_;
    std::vector<std::string> customFormats_;  // id kFirstCustomFormat + index
    std::vector<int> xfFormats_;              // number format of cell XF 16 + index
    SharedStrings strings_;
    std::string error_;
    bool saved_ = false;
};

// ---- Sheet ----

int XlsNewSheet::Place(int row, int col) {
    if (book_->Saved())
        return book_->Refuse("the book is already saved");
    if (std::string fault = PlaceFault(BookKind::kXls, row, col, lastRow_, lastCol_);
        !fault.empty())
        return book_->Refuse(std::move(fault));
    if (lastRow_ < 0 || row / kRowsPerBlock != lastRow_ / kRowsPerBlock)
        FlushBlock();
    if (blockRows_.empty() || blockRows_.back().row != row)
        blockRows_.push_back({row, col, col + 1});
    else
        blockRows_.back().endCol = col + 1;
    if (firstRow_ < 0)
        firstRow_ = row;
    firstCol_ = firstCol_ < 0 ? col : std::min(firstCol_, col);
    endCol_ = std::max(endCol_, col + 1);
    lastRow_ = row;
    lastCol_ = col;
    return 1;
}

void XlsNewSheet::FlushBlock() {
    if (blockRows_.empty())
        return;
    std::string rows;
    for (const RowSpan& span : blockRows_) {
        std::string p;
        PutU16(p, static_cast<std::uint16_t>(span.row));
        PutU16(p, static_cast<std::uint16_t>(span.firstCol));
        PutU16(p, static_cast<std::uint16_t>(span.endCol));
        PutU16(p, 0x00FF);      // the default height
        PutU16(p, 0);           // reserved
        PutU16(p, 0);           // unused
        PutU32(p, 0x000F0100);  // the fixed bit, XF 15
        PutRecord(rows, biff::kRow, p);
    }
    cells_.Append(rows);
    cells_.Append(block_);
    block_.clear();
    blockRows_.clear();
}

int XlsNewSheet::WriteStr(int row, int col, std::string_view text, const Format* format) {
    const int xf = book_->XfOf(format);
    if (xf < 0)
        return 0;
    std::size_t units = 0;
    std::string chars = biff::EncodeCharacters(text, &units);
    if (units > LimitsOf(BookKind::kXls).stringUnits)
        return book_->Refuse("a text of " + std::to_string(units) +
                             " characters is longer than an .xls cell holds (32,767)");
    if (!Place(row, col))
        return 0;
    entry_.clear();
    PutU16(entry_, static_cast<std::uint16_t>(units));
    entry_.append(chars);
    const std::uint32_t index = book_->Strings().Index(entry_);
    payload_.clear();
    PutU16(payload_, static_cast<std::uint16_t>(row));
    PutU16(payload_, static_cast<std::uint16_t>(col));
    PutU16(payload_, static_cast<std::uint16_t>(xf));
    PutU32(payload_, index);
    PutRecord(block_, biff::kLabelSst, payload_);
    return 1;
}

int XlsNewSheet::WriteNum(int row, int col, double value, const Format* format) {
    const int xf = book_->XfOf(format);
    if (xf < 0)
        return 0;
    if (!std::isfinite(value))
        return book_->Refuse("a number that is not finite cannot be stored");
    if (!Place(row, col))
        return 0;
    payload_.clear();
    PutU16(payload_, static_cast<std::uint16_t>(row));
    PutU16(payload_, static_cast<std::uint16_t>(col));
    PutU16(payload_, static_cast<std::uint16_t>(xf));
    PutF64(payload_, value);
    PutRecord(block_, biff::kNumber, payload_);
    return 1;
}

int XlsNewSheet::SetCol(int first, int last, double width, bool hidden) {
    if (first < 0 || last < first || last >= LimitsOf(BookKind::kXls).cols)
        return book_->Refuse("columns " + std::to_string(first) + " to " + std::to_string(last) +
                             " lie outside the 256 columns of an .xls sheet");
    if (!(width >= 0 && width <= 255))
        return book_->Refuse("a column width must lie between 0 and 255 characters");
    for (int c = first; c <= last; ++c)
        columns_[static_cast<std::size_t>(c)] = {
            static_cast<std::uint16_t>(std::lround(width * 256)), hidden, true};
    return 1;
}

std::string XlsNewSheet::Prefix() const {
    std::string out;
    std::string p;
    PutU16(p, biff::kBiff8);
    PutU16(p, biff::kBofWorksheet);
    PutU16(p, 0x0DBB);
    PutU16(p, 0x07CC);
    PutU32(p, 0);
    PutU32(p, 0x06);
    PutRecord(out, biff::kBof, p);
    for (std::size_t c = 0; c < columns_.size();) {
        const Column& column = columns_[c];
        std::size_t end = c + 1;
        while (end < columns_.size() && columns_[end].set == column.set &&
               columns_[end].width == column.width && columns_[end].hidden == column.hidden)
            ++end;
        if (column.set) {
            p.clear();
            PutU16(p, static_cast<std::uint16_t>(c));
            PutU16(p, static_cast<std::uint16_t>(end - 1));
            PutU16(p, column.width);
            PutU16(p, kDefaultCellXf);
            PutU16(p, static_cast<std::uint16_t>(0x0002 | (column.hidden ? 0x0001 : 0)));
            PutU16(p, 0);
            PutRecord(out, biff::kColInfo, p);
        }
        c = end;
    }
    p.clear();
    const bool any = firstRow_ >= 0;
    PutU32(p, any ? static_cast<std::uint32_t>(firstRow_) : 0);
    PutU32(p, any ? static_cast<std::uint32_t>(lastRow_ + 1) : 0);
    PutU16(p, any ? static_cast<std::uint16_t>(firstCol_) : 0);
    PutU16(p, any ? static_cast<std::uint16_t>(endCol_) : 0);
    PutU16(p, 0);
    PutRecord(out, biff::kDimensions, p);
    return out;
}

std::string XlsNewSheet::Suffix(bool first) const {
    std::string out;
    std::string p;
    // Grid, headers, zeros, automatic grid colour, outline symbols; the first sheet selected.
    PutU16(p, static_cast<std::uint16_t>(0x00B6 | (first ? 0x0600 : 0)));
    PutU16(p, 0);   // top row
    PutU16(p, 0);   // left column
    PutU32(p, 64);  // grid colour index
    PutU16(p, 0);
    PutU16(p, 0);
    PutU32(p, 0);
    PutRecord(out, biff::kWindow2, p);
    PutRecord(out, biff::kEof, "");
    return out;
}

// ---- Book ----

NewSheet* XlsNewBookImpl::AddSheet(const std::string& name) {
    if (saved_) {
        Refuse("the book is already saved");
        return nullptr;
    }
    const std::string fault = AddedSheetFault(BookKind::kXls, name, sheets_);
    if (!fault.empty()) {
        Refuse(fault);
        return nullptr;
    }
    if (sheets_.size() >= 0xFFFF) {
        Refuse("the book holds no more sheets");
        return nullptr;
    }
    sheets_.push_back(std::make_unique<XlsNewSheet>(this, name));
    return sheets_.back().get();
}

Format* XlsNewBookImpl::AddFormat() {
    formats_.emplace_back();
    return &formats_.back();
}

int XlsNewBookImpl::AddCustomNumFormat(const std::string& formatString) {
    if (formatString.empty() || !IsValidUtf8(formatString))
        return Refuse("a number format must be a non-empty UTF-8 text");
    if (CharCount(formatString) > LimitsOf(BookKind::kXls).formatChars)
        return Refuse("a number format of " + std::to_string(CharCount(formatString)) +
                      " characters is longer than an .xls book holds (255)");
    for (std::size_t i = 0; i < customFormats_.size(); ++i)
        if (customFormats_[i] == formatString)
            return kFirstCustomFormat + static_cast<int>(i);
    if (kFirstCustomFormat + customFormats_.size() > 0xFFFF)
        return Refuse("the book holds no more number formats");
    customFormats_.push_back(formatString);
    return kFirstCustomFormat + static_cast<int>(customFormats_.size() - 1);
}

int XlsNewBookImpl::SetNumFormat(Format* format, int id) {
    if (!format || !KnownFormatId(id))
        return Refuse("number format " + std::to_string(id) + " is not one of this book");
    format->numFormatId = id;
    return 1;
}

int XlsNewBookImpl::XfOf(const Format* format) {
    if (!format || format->numFormatId == 0)
        return kDefaultCellXf;
    const int id = format->numFormatId;
    if (!KnownFormatId(id))
        return Refuse("number format " + std::to_string(id) + " is not one of this book") - 1;
    for (std::size_t i = 0; i < xfFormats_.size(); ++i)
        if (xfFormats_[i] == id)
            return kDefaultCellXf + 1 + static_cast<int>(i);
    if (kDefaultCellXf + 1 + xfFormats_.size() >= kMaxXfs)
        return Refuse("the book holds no more cell formats") - 1;
    xfFormats_.push_back(id);
    return kDefaultCellXf + static_cast<int>(xfFormats_.size());
}

// One XF record: font 0, the number format, the style flag or the parent style 0, and
// whether the number format differs from the style.
void PutXf(std::string& out, std::uint16_t numberFormat, bool style) {
    std::string p;
    PutU16(p, 0);
    PutU16(p, numberFormat);
    PutU16(p, style ? 0xFFF5 : 0x0001);  // locked; a style's parent is 0xFFF
    PutU8(p, 0x20);                      // bottom aligned
    PutU8(p, 0);
    PutU8(p, 0);
    PutU8(p, style ? (numberFormat == 0 ? 0x00 : 0xF4) : (numberFormat != 0 ? 0x04 : 0x00));
    PutU32(p, 0);
    PutU32(p, 0);
    PutU16(p, 0x20C0);  // automatic pattern colours
    PutRecord(out, biff::kXf, p);
}

// The shared string table with its CONTINUE records, then EXTSST, at the end of `g`.
void PutSharedStrings(std::string& g, const SharedStrings& strings) {
    const std::size_t count = strings.Count();
    const std::size_t perBucket = std::max<std::size_t>(8, (count + 127) / 128);
    std::string ext;
    PutU16(ext, static_cast<std::uint16_t>(perBucket));

    std::uint16_t id = biff::kSst;
    std::string rec;
    PutU32(rec, strings.References());
    PutU32(rec, static_cast<std::uint32_t>(count));
    auto flush = [&] {
        PutRecord(g, id, rec);
        rec.clear();
        id = biff::kContinue;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view entry = strings.At(i);
        const char option = entry[2];
        const std::size_t unit = (option & 1) ? 2 : 1;
        const std::string_view chars = entry.substr(3);
        // The count and option byte stay with the first character.
        if (rec.size() + 3 + (chars.empty() ? 0 : unit) > kMaxRecordData)
            flush();
        if (i % perBucket == 0) {
            PutU32(ext, static_cast<std::uint32_t>(g.size() + 4 + rec.size()));
            PutU16(ext, static_cast<std::uint16_t>(4 + rec.size()));
            PutU16(ext, 0);
        }
        rec.append(entry.substr(0, 3));
        std::size_t at = 0;
        while (at < chars.size()) {
            std::size_t n =
                std::min((kMaxRecordData - rec.size()) / unit * unit, chars.size() - at);
            if (unit == 2 && n >= 2 && at + n < chars.size()) {
                const auto last = static_cast<std::uint16_t>(
                    static_cast<unsigned char>(chars[at + n - 2]) |
                    (static_cast<unsigned char>(chars[at + n - 1]) << 8));
                if (last >= 0xD800 && last <= 0xDBFF)
                    n -= 2;  // keep the pair together
            }
            rec.append(chars.substr(at, n));
            at += n;
            if (at < chars.size()) {
                flush();
                rec.push_back(option);
            }
        }
    }
    flush();
    PutRecord(g, biff::kExtSst, ext);
}

std::string XlsNewBookImpl::Globals(std::vector<std::size_t>* sheetOffsetAt) {
    std::string g;
    std::string p;
    PutU16(p, biff::kBiff8);
    PutU16(p, biff::kBofGlobals);
    PutU16(p, 0x0DBB);
    PutU16(p, 0x07CC);
    PutU32(p, 0);
    PutU32(p, 0x06);
    PutRecord(g, biff::kBof, p);

    p.clear();
    PutU16(p, 1200);  // strings are UTF-16
    PutRecord(g, biff::kCodePage, p);

    p.clear();
    for (const std::uint16_t v : {0x01E0, 0x005A, 0x3FCF, 0x2A4E, 0x0038, 0, 0, 1, 0x0258})
        PutU16(p, static_cast<std::uint16_t>(v));
    PutRecord(g, biff::kWindow1, p);

    p.clear();
    PutU16(p, 0);  // dates count from 1900
    PutRecord(g, biff::kDateMode, p);

    // Four fonts, as readers expect (index 4 is never used); every cell uses font 0.
    for (int i = 0; i < 4; ++i) {
        p.clear();
        PutU16(p, 200);     // 10 points
        PutU16(p, 0);       // plain
        PutU16(p, 0x7FFF);  // automatic colour
        PutU16(p, 400);     // normal weight
        PutU16(p, 0);
        PutU8(p, 0);
        PutU8(p, 0);
        PutU8(p, 0);
        PutU8(p, 0);
        p.append(ShortString("Arial"));
        PutRecord(g, biff::kFont, p);
    }

    for (std::size_t i = 0; i < customFormats_.size(); ++i) {
        p.clear();
        PutU16(p, static_cast<std::uint16_t>(kFirstCustomFormat + i));
        p.append(LongString(customFormats_[i]));
        PutRecord(g, biff::kFormat, p);
    }

    for (int i = 0; i < kDefaultCellXf; ++i)
        PutXf(g, 0, true);
    PutXf(g, 0, false);
    for (const int id : xfFormats_)
        PutXf(g, static_cast<std::uint16_t>(id), false);

    p.clear();
    PutU16(p, 0x8000);  // the built-in style of XF 0: Normal
    PutU8(p, 0);
    PutU8(p, 0xFF);
    PutRecord(g, biff::kStyle, p);

    for (const auto& sheet : sheets_) {
        p.clear();
        PutU32(p, 0);  // the stream offset, set when the sizes are known
        PutU8(p, 0);   // visible
        PutU8(p, biff::kSheetKindWorksheet);
        p.append(ShortString(sheet->Name()));
        sheetOffsetAt->push_back(g.size() + 4);
        PutRecord(g, biff::kBoundSheet, p);
    }

    PutSharedStrings(g, strings_);
    PutRecord(g, biff::kEof, "");
    return g;
}

int XlsNewBookImpl::Save(OutputFile& file) {
    if (saved_)
        return Refuse("the book is already saved");
    if (sheets_.empty())
        return Refuse("a book needs at least one sheet");
    saved_ = true;
    for (const auto& sheet : sheets_)
        sheet->FlushBlock();

    std::vector<std::size_t> offsetAt;
    std::string globals = Globals(&offsetAt);
    std::vector<std::string> prefixes;
    std::vector<std::string> suffixes;
    std::uint64_t at = globals.size();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        if (at > 0xFFFFFFFFu)
            return Refuse("the book is larger than an .xls stream can address (4 GB)");
        SetU32(globals, offsetAt[i], static_cast<std::uint32_t>(at));
        prefixes.push_back(sheets_[i]->Prefix());
        suffixes.push_back(sheets_[i]->Suffix(i == 0));
        at += prefixes.back().size() + sheets_[i]->Cells().Size() + suffixes.back().size();
    }

    CompoundStreamWriter writer;
    std::string error;
    if (!writer.Open(file, "Workbook", &error))
        return Refuse(error);
    bool good = writer.Write(globals);
    globals.clear();
    globals.shrink_to_fit();
    for (std::size_t i = 0; i < sheets_.size() && good; ++i) {
        good = writer.Write(prefixes[i]);
        if (good && !sheets_[i]->Cells().ReadBack(
                        [&](std::string_view b) { return writer.Write(b); }, &error))
            return Refuse("the cells of sheet \"" + sheets_[i]->Name() + "\": " + error);
        good = good && writer.Write(suffixes[i]);
    }
    if (!writer.Close(&error))
        return Refuse(error);
    return 1;
}

}  // namespace

std::unique_ptr<NewBook> CreateXlsNewBook() {
    return std::make_unique<XlsNewBookImpl>();
}

}  // namespace tabrix
