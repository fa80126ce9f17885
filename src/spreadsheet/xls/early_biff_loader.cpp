#include "spreadsheet/xls/early_biff_loader.h"

#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

#include "spreadsheet/xls/biff_ids.h"
#include "spreadsheet/xls/biff_parse.h"
#include "spreadsheet/xls/biff_text.h"
#include "spreadsheet/xls/early_biff_parse.h"

namespace tabrix {

namespace {

std::string Hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// The built-in number formats as BIFF8 numbers them (the en-US strings).
struct BuiltIn {
    int id;
    const char* text;
};
constexpr BuiltIn kBuiltIns[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "\"$\"#,##0_);\\(\"$\"#,##0\\)"},
    {6, "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
    {7, "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
    {8, "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "m/d/yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "#,##0_);(#,##0)"},
    {38, "#,##0_);[Red](#,##0)"},
    {39, "#,##0.00_);(#,##0.00)"},
    {40, "#,##0.00_);[Red](#,##0.00)"},
    {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
    {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
    {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
    {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

// Bits 0-15 hold an XF index; with this bit set, a BIFF2 FORMAT index from cell attributes.
constexpr std::uint32_t kAttributeKey = 0x10000;

class EarlyBiffLoader {
  public:
    EarlyBiffLoader(ByteSource& stream, StoredBook* book, std::string* error)
        : reader_(stream), book_(book), error_(error), builder_(book->NewSheetBuilder()) {}

    LoadStatus Run(const std::string& sheetName);

  private:
    bool Fail(std::string message) {
        *error_ = std::move(message);
        return false;
    }
    bool ReadBof();
    // One record of the worksheet (nesting depth 1); false on a broken record.
    bool ReadRecord(const BiffRecord& record);
    bool ReadCell(const BiffRecord& record);
    bool AddResult(const BiffRecord& record, std::uint16_t row, std::uint16_t col,
                   std::uint32_t format, const FormulaResult& result);
    bool AddFailed(const BiffRecord& record, std::uint32_t row, std::uint32_t col);

    // The sheet's format index (into the book's XF table) for a cell's key.
    std::uint32_t CellFormat(std::uint32_t key);
    std::uint32_t Biff2Format(const Biff2CellRef& cell);
    // Gives every FORMAT string its id and the book one XF per cell format used.
    void ResolveFormats();

    BiffRecordReader reader_;
    StoredBook* book_;
    std::string* error_;
    LoadStatus status_ = LoadStatus::kBroken;
    SheetBuilder builder_;

    int version_ = 0;  // 2, 3 or 4
    CodePage8 codePage_;
    std::vector<std::string> formats_;     // FORMAT strings by position
    std::vector<std::uint8_t> xfFormats_;  // the FORMAT index of each XF record, in order
    std::optional<std::uint16_t> ixfe_;    // the XF index of BIFF2 cells whose attributes say 63
    std::optional<std::uint16_t> standardWidth_;
    std::optional<std::uint16_t> defColWidth_;
    std::vector<std::uint32_t> keys_;  // cell format keys by the sheet's format index
    std::unordered_map<std::uint32_t, std::uint32_t> formatOfKey_;
    std::uint32_t lastKey_ = 0xFFFFFFFF;
    std::uint32_t lastFormat_ = 0;
    std::string text_;

    // A formula whose cached text comes in the STRING record that follows.
    bool pendingString_ = false;
    std::uint16_t pendingRow_ = 0;
    std::uint16_t pendingCol_ = 0;
    std::uint32_t pendingFormat_ = 0;
    std::uint64_t pendingOffset_ = 0;
};

std::uint32_t EarlyBiffLoader::CellFormat(std::uint32_t key) {
    if (key == lastKey_)
        return lastFormat_;
    const auto [it, added] =
        formatOfKey_.try_emplace(key, static_cast<std::uint32_t>(keys_.size()));
    if (added)
        keys_.push_back(key);
    lastKey_ = key;
    lastFormat_ = it->second;
    return lastFormat_;
}

std::uint32_t EarlyBiffLoader::Biff2Format(const Biff2CellRef& cell) {
    // Excel 2.1 writes XF records and points cells at them; files without any (Excel 2.0 and
    // some other writers) have only the FORMAT index in the attributes.
    if (xfFormats_.empty())
        return CellFormat(kAttributeKey | cell.FormatIndex());
    std::uint32_t xf = cell.XfIndex();
    if (xf == 63 && ixfe_)
        xf = *ixfe_;
    return CellFormat(xf);
}

void EarlyBiffLoader::ResolveFormats() {
    std::vector<int> ids(formats_.size());
    int nextCustom = 164;
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        int id = BuiltInFormatId(formats_[i]);
        if (id < 0) {
            id = nextCustom++;
            book_->Formats().SetNumFormat(id, formats_[i]);
        }
        ids[i] = id;
    }
    for (std::uint32_t key : keys_) {
        std::size_t format = formats_.size();  // none: the general format
        if (key & kAttributeKey) {
            format = key & 0xFFFF;
        } else if (key < xfFormats_.size()) {
            format = xfFormats_[key];
        }
        book_->Formats().AddXf(format < ids.size() ? ids[format] : 0);
    }
}

bool EarlyBiffLoader::AddFailed(const BiffRecord& record, std::uint32_t row, std::uint32_t col) {
    return Fail(RecordPlace(record) + ": cell " + CellName(row, col) +
                ": too much text in the sheet");
}

bool EarlyBiffLoader::AddResult(const BiffRecord& record, std::uint16_t row, std::uint16_t col,
                                std::uint32_t format, const FormulaResult& result) {
    int ok = 1;
    switch (result.kind) {
        case FormulaResult::kNumber:
            ok = builder_.AddNumber(row, col, result.number, format);
            break;
        case FormulaResult::kBoolean:
            ok = builder_.AddBool(row, col, result.byte != 0, format);
            break;
        case FormulaResult::kError:
            ok = builder_.AddError(row, col, format);
            break;
        case FormulaResult::kEmptyString:
            ok = builder_.AddString(row, col, "", format);
            break;
        case FormulaResult::kString:
            // The cell is added with the STRING record.
            pendingString_ = true;
            pendingRow_ = row;
            pendingCol_ = col;
            pendingFormat_ = format;
            pendingOffset_ = record.offset;
            break;
    }
    return ok ? true : AddFailed(record, row, col);
}

bool EarlyBiffLoader::ReadCell(const BiffRecord& record) {
    std::string message;
    int ok = 1;
    switch (record.id) {
        // BIFF2 cells: position and attribute bytes.
        case biff::kNumber2:
        case biff::kInteger2: {
            Biff2CellRef cell;
            double value;
            if (!(record.id == biff::kNumber2 ? ParseBiff2Number(record, &cell, &value, &message)
                                              : ParseBiff2Integer(record, &cell, &value, &message)))
                return Fail(message);
            ok = builder_.AddNumber(cell.row, cell.col, value, Biff2Format(cell));
            return ok ? true : AddFailed(record, cell.row, cell.col);
        }
        case biff::kLabel2: {
            Biff2CellRef cell;
            if (!ParseBiff2Label(record, codePage_, &cell, &text_, &message))
                return Fail(message);
            ok = builder_.AddString(cell.row, cell.col, text_, Biff2Format(cell));
            return ok ? true : AddFailed(record, cell.row, cell.col);
        }
        case biff::kBoolErr2: {
            Biff2CellRef cell;
            BoolErrValue value;
            if (!ParseBiff2BoolErr(record, &cell, &value, &message))
                return Fail(message);
            const std::uint32_t format = Biff2Format(cell);
            ok = value.isError ? builder_.AddError(cell.row, cell.col, format)
                               : builder_.AddBool(cell.row, cell.col, value.value != 0, format);
            return ok ? true : AddFailed(record, cell.row, cell.col);
        }
        case biff::kBlank2: {
            Biff2CellRef cell;
            if (!ParseBiff2Blank(record, &cell, &message))
                return Fail(message);
            ok = builder_.AddBlank(cell.row, cell.col, Biff2Format(cell));
            return ok ? true : AddFailed(record, cell.row, cell.col);
        }
        case biff::kFormula:
        case biff::kFormula3:
        case biff::kFormula4: {
            FormulaResult result;
            // 0x0006 is the BIFF2 layout in a BIFF2 stream, the BIFF3-4 one otherwise.
            if (record.id == biff::kFormula && version_ == 2) {
                Biff2CellRef cell;
                if (!ParseBiff2Formula(record, &cell, &result, &message))
                    return Fail(message);
                return AddResult(record, cell.row, cell.col, Biff2Format(cell), result);
            }
            CellRef cell;
            if (!ParseBiff34Formula(record, &cell, &result, &message))
                return Fail(message);
            return AddResult(record, cell.row, cell.col, CellFormat(cell.xf), result);
        }
        // BIFF3-4 cells: position and XF index, as in BIFF5-8.
        case biff::kNumber:
        case biff::kRk: {
            CellRef cell;
            double value;
            if (!(record.id == biff::kNumber ? ParseNumber(record, &cell, &value, &message)
                                             : ParseRk(record, &cell, &value, &message)))
                return Fail(message);
            ok = builder_.AddNumber(cell.row, cell.col, value, CellFormat(cell.xf));
            return ok ? true : AddFailed(record, cell.row, cell.col);
        }
        case biff::kLabel: {
            CellRef cell;
            // The BIFF5 layout: a 2-byte length and 8-bit text in the code page.
            if (!ParseLabel(record, 5, codePage_, &cell, &text_, &message))
                return Fail(message);
            ok = builder_.AddString(cell.row, cell.col, text_, CellFormat(cell.xf));
            return ok ? true : AddFailed(record, cell.row, cell.col);
        }
        case biff::kBoolErr: {
            CellRef cell;
            BoolErrValue value;
            if (!ParseBoolErr(record, &cell, &value, &message))
                return Fail(message);
            const std::uint32_t format = CellFormat(cell.xf);
            ok = value.isError ? builder_.AddError(cell.row, cell.col, format)
                               : builder_.AddBool(cell.row, cell.col, value.value != 0, format);
            return ok ? true : AddFailed(record, cell.row, cell.col);
        }
        case biff::kBlank: {
            CellRef cell;
            if (!ParseBlank(record, &cell, &message))
                return Fail(message);
            ok = builder_.AddBlank(cell.row, cell.col, CellFormat(cell.xf));
            return ok ? true : AddFailed(record, cell.row, cell.col);
        }
        default:
            return true;
    }
}

bool EarlyBiffLoader::ReadRecord(const BiffRecord& record) {
    std::string message;
    switch (record.id) {
        case biff::kFilePass:
            status_ = LoadStatus::kEncrypted;
            return Fail("worksheet stream, " + RecordPlace(record) +
                        ": password-protected workbooks are not supported");
        case biff::kCodePage: {
            std::uint16_t codePage;
            if (!ParseU16Record(record, &codePage, &message))
                return Fail(message);
            codePage_.Set(codePage);
            return true;
        }
        case biff::kDateMode: {
            std::uint16_t mode;
            if (!ParseU16Record(record, &mode, &message))
                return Fail(message);
            book_->SetDate1904(mode != 0);
            return true;
        }
        case biff::kFormat2:
        case biff::kFormat: {
            if (!ParseEarlyFormat(record, codePage_, &text_, &message))
                return Fail(message);
            formats_.push_back(text_);
            return true;
        }
        case biff::kXf2:
        case biff::kXf3:
        case biff::kXf4: {
            std::uint8_t format;
            if (!ParseEarlyXf(record, &format, &message))
                return Fail(message);
            xfFormats_.push_back(format);
            return true;
        }
        case biff::kIxfe2: {
            std::uint16_t xf;
            if (!ParseU16Record(record, &xf, &message))
                return Fail(message);
            ixfe_ = xf;
            return true;
        }
        case biff::kStandardWidth:
        case biff::kDefColWidth: {
            std::uint16_t width;
            if (!ParseU16Record(record, &width, &message))
                return Fail(message);
            (record.id == biff::kStandardWidth ? standardWidth_ : defColWidth_) = width;
            return true;
        }
        case biff::kColWidth2: {
            ColWidthRecord range;
            if (!ParseColWidth(record, &range, &message))
                return Fail(message);
            if (range.first <= range.last)
                builder_.SetColumns(range.first, range.last, range.width / 256.0, false);
            return true;
        }
        case biff::kColInfo: {
            ColInfoRecord info;
            if (!ParseColInfo(record, &info, &message))
                return Fail(message);
            if (info.first <= info.last)
                builder_.SetColumns(info.first, info.last, info.width / 256.0, info.hidden);
            return true;
        }
        default:
            return ReadCell(record);
    }
}

bool EarlyBiffLoader::ReadBof() {
    BiffRecord record;
    std::string message;
    const BiffRecordReader::Result result = reader_.Next(&record, &message);
    if (result == BiffRecordReader::kError)
        return Fail(message);
    if (result == BiffRecordReader::kEnd)
        return Fail("worksheet stream: it is empty");
    switch (record.id) {
        case biff::kBof2:
            version_ = 2;
            break;
        case biff::kBof3:
            version_ = 3;
            break;
        case biff::kBof4:
            version_ = 4;
            break;
        default:
            return Fail("worksheet stream: it does not start with a BIFF2-4 BOF record");
    }
    BofRecord bof;
    if (!ParseBof(record, &bof, &message))
        return Fail(message);
    const std::string form = "BIFF" + std::to_string(version_);
    switch (bof.kind) {
        case biff::kBofWorksheet:
            return true;
        case biff::kBofWorkbook4:
            if (version_ == 4) {
                return Fail(
                    "worksheet stream: a BIFF4 workbook (several sheets in one stream), which is "
                    "not read; a BIFF4 worksheet of its own is");
            }
            break;
        case biff::kBofChart:
            return Fail("worksheet stream: a " + form + " chart, which holds no cells");
        case biff::kBofMacroSheet:
            return Fail("worksheet stream: a " + form + " macro sheet, which is not read");
        default:
            break;
    }
    return Fail("worksheet stream, " + RecordPlace(record) + ": an unknown " + form +
                " substream kind " + Hex(bof.kind));
}

LoadStatus EarlyBiffLoader::Run(const std::string& sheetName) {
    if (!ReadBof())
        return status_;
    BiffRecord record;
    std::string message;
    int depth = 1;  // embedded substreams (BOF..EOF) are skipped
    for (;;) {
        const BiffRecordReader::Result result = reader_.Next(&record, &message);
        if (result == BiffRecordReader::kError) {
            Fail(message);
            return status_;
        }
        if (result == BiffRecordReader::kEnd) {
            Fail("worksheet stream: it ends without an EOF record");
            return status_;
        }
        if (pendingString_) {
            if (record.id == biff::kString2 || record.id == biff::kString) {
                pendingString_ = false;
                if (!ParseEarlyString(record, codePage_, &text_, &message)) {
                    Fail(message);
                    return status_;
                }
                if (!builder_.AddString(pendingRow_, pendingCol_, text_, pendingFormat_)) {
                    AddFailed(record, pendingRow_, pendingCol_);
                    return status_;
                }
                continue;
            }
            if (record.id != biff::kArray2 && record.id != biff::kArray &&
                record.id != biff::kTable2 && record.id != biff::kTable2b &&
                record.id != biff::kTable) {
                Fail("FORMULA record at offset " + Hex(pendingOffset_) +
                     ": it has a text result, but no STRING record follows it");
                return status_;
            }
            continue;
        }
        if (record.id == biff::kBof2 || record.id == biff::kBof3 || record.id == biff::kBof4 ||
            record.id == biff::kBof) {
            ++depth;
            continue;
        }
        if (record.id == biff::kEof) {
            if (--depth == 0)
                break;
            continue;
        }
        if (depth > 1)
            continue;
        if (!ReadRecord(record))
            return status_;
    }
    if (standardWidth_) {
        builder_.SetDefaultColWidth(*standardWidth_ / 256.0);
    } else if (defColWidth_) {
        builder_.SetDefaultColWidth(*defColWidth_);
    }
    ResolveFormats();
    book_->AddSheet(builder_.Finish(sheetName, kSheetVisible));
    book_->FinishLoad();
    return LoadStatus::kOk;
}

std::string Normalised(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"' || c == '\\')
            continue;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

}  // namespace

int BuiltInFormatId(std::string_view text) {
    const std::string wanted = Normalised(text);
    for (const BuiltIn& builtIn : kBuiltIns)
        if (Normalised(builtIn.text) == wanted)
            return builtIn.id;
    return -1;
}

LoadStatus LoadEarlyBiffStream(ByteSource& stream, const std::string& sheetName, StoredBook* book,
                               std::string* error) {
    EarlyBiffLoader loader(stream, book, error);
    return loader.Run(sheetName);
}

}  // namespace tabrix
