#include "spreadsheet/xls/workbook_loader.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "spreadsheet/xls/biff_ids.h"
#include "spreadsheet/xls/biff_parse.h"
#include "spreadsheet/xls/biff_text.h"
#include "spreadsheet/xls/record_reader.h"

namespace tabrix {

namespace {

std::string Hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

int VisibilityOf(std::uint8_t stored) {
    switch (stored & 0x03) {
        case 0:
            return kSheetVisible;
        case 2:
            return kSheetVeryHidden;
        default:
            return kSheetHidden;
    }
}

class WorkbookLoader {
  public:
    WorkbookLoader(ByteSource& stream, StoredBook* book, std::string* error)
        : reader_(stream), book_(book), error_(error) {}

    LoadStatus Run() {
        if (!ReadGlobals())
            return status_;
        for (const BoundSheetRecord& sheet : sheets_)
            if (!ReadSheet(sheet))
                return status_;
        if (!SubstreamsApart())
            return status_;
        book_->FinishLoad();
        return LoadStatus::kOk;
    }

  private:
    bool Fail(std::string message) {
        *error_ = std::move(message);
        return false;
    }

    bool ReadGlobals();
    bool ReadSheet(const BoundSheetRecord& sheet);
    // One cell record of a worksheet at nesting depth 1; false on a broken record.
    bool ReadCell(const BiffRecord& record, SheetBuilder& builder);
    bool AddFailed(const BiffRecord& record, const CellRef& cell);
    // Sheets of one workbook never share bytes; two that do make a broken file.
    bool SubstreamsApart();

    BiffRecordReader reader_;
    StoredBook* book_;
    std::string* error_;
    LoadStatus status_ = LoadStatus::kBroken;

    BiffVersion biff_ = 8;
    CodePage8 codePage_;
    std::vector<BoundSheetRecord> sheets_;
    // Bytes of the stream not yet walked by the globals or a sheet: overlapping substreams
    // (sheets pointing into each other) would otherwise multiply the work and the memory.
    std::uint64_t budget_ = 0;
    std::uint64_t globalsEnd_ = 0;  // the stream offset after the globals' EOF
    std::string text_;              // scratch for string records
    struct Walked {
        std::uint64_t start, end;
        const std::string* name;
    };
    std::vector<Walked> walked_;

    // A formula whose cached text comes in the STRING record that follows.
    bool pendingString_ = false;
    CellRef pendingCell_;
    std::uint64_t pendingOffset_ = 0;
    std::string sheetContext_;
};

bool WorkbookLoader::ReadGlobals() {
    BiffRecord record;
    std::string message;
    BiffRecordReader::Result result = reader_.Next(&record, &message);
    if (result == BiffRecordReader::kError)
        return Fail(message);
    if (result == BiffRecordReader::kEnd)
        return Fail("workbook stream: it is empty");
    if (record.id == biff::kBof2 || record.id == biff::kBof3 || record.id == biff::kBof4)
        // Those forms are files of their own (XlsBook reads them); no writer puts one in a
        // compound file.
        return Fail(
            "workbook stream: it holds a BIFF2-4 worksheet, which is not read inside a compound "
            "file");
    if (record.id != biff::kBof)
        return Fail("workbook stream: it does not start with a BOF record");
    BofRecord bof;
    if (!ParseBof(record, &bof, &message))
        return Fail(message);
    if (bof.version == biff::kBiff8) {
        biff_ = 8;
    } else if (bof.version == biff::kBiff5) {
        biff_ = 5;
    } else {
        return Fail("workbook stream, " + RecordPlace(record) + ": unknown BIFF version " +
                    Hex(bof.version));
    }
    if (bof.kind != biff::kBofGlobals)
        return Fail("workbook stream: it does not start with the workbook globals");

    for (;;) {
        result = reader_.Next(&record, &message);
        if (result == BiffRecordReader::kError)
            return Fail("workbook globals: " + message);
        if (result == BiffRecordReader::kEnd)
            return Fail("workbook globals: they end without an EOF record");
        switch (record.id) {
            case biff::kEof:
                globalsEnd_ = reader_.Position();
                budget_ = reader_.StreamSize() - globalsEnd_;
                return true;
            case biff::kFilePass:
                status_ = LoadStatus::kEncrypted;
                return Fail("workbook globals, " + RecordPlace(record) +
                            ": password-protected workbooks are not supported");
            case biff::kBof:
                return Fail(RecordPlace(record) + ": a substream inside the workbook globals");
            case biff::kCodePage: {
                std::uint16_t codePage;
                if (!ParseU16Record(record, &codePage, &message))
                    return Fail(message);
                codePage_.Set(codePage);
                break;
            }
            case biff::kDateMode: {
                std::uint16_t mode;
                if (!ParseU16Record(record, &mode, &message))
                    return Fail(message);
                book_->SetDate1904(mode != 0);
                break;
            }
            case biff::kBoundSheet: {
                BoundSheetRecord sheet;
                if (!ParseBoundSheet(record, biff_, codePage_, &sheet, &message))
                    return Fail(message);
                // Chart sheets and macro modules hold no cells.
                if (sheet.kind == biff::kSheetKindWorksheet)
                    sheets_.push_back(std::move(sheet));
                break;
            }
            case biff::kSst:
                if (!ParseSst(record, &book_->SharedStrings(), &message))
                    return Fail(message);
                break;
            case biff::kFormat: {
                FormatRecord format;
                if (!ParseFormat(record, biff_, codePage_, &format, &message))
                    return Fail(message);
                book_->Formats().SetNumFormat(format.id, format.text);
                break;
            }
            case biff::kXf: {
                std::uint16_t numFormatId;
                if (!ParseXf(record, &numFormatId, &message))
                    return Fail(message);
                book_->Formats().AddXf(numFormatId);
                break;
            }
            default:
                break;
        }
    }
}

bool WorkbookLoader::SubstreamsApart() {
    std::sort(walked_.begin(), walked_.end(),
              [](const Walked& a, const Walked& b) { return a.start < b.start; });
    for (std::size_t i = 1; i < walked_.size(); ++i) {
        if (walked_[i].start < walked_[i - 1].end) {
            return Fail("sheets \"" + *walked_[i - 1].name + "\" and \"" + *walked_[i].name +
                        "\": their substreams overlap");
        }
    }
    return true;
}

bool WorkbookLoader::AddFailed(const BiffRecord& record, const CellRef& cell) {
    return Fail(sheetContext_ + RecordPlace(record) + ": cell " + CellName(cell.row, cell.col) +
                ": too much text in the sheet");
}

bool WorkbookLoader::ReadCell(const BiffRecord& record, SheetBuilder& builder) {
    std::string message;
    CellRef cell;
    auto failed = [&] { return Fail(sheetContext_ + message); };
    // An XF index the globals did not define reads as the default format, with a warning.
    auto known = [&](std::uint32_t row, std::uint32_t col, std::uint16_t xf) {
        return builder.CheckXf(row, col, xf);
    };
    auto checked = [&](CellRef& c) { c.xf = static_cast<std::uint16_t>(known(c.row, c.col, c.xf)); };
    switch (record.id) {
        case biff::kNumber:
        case biff::kRk: {
            double value;
            const int ok = record.id == biff::kNumber ? ParseNumber(record, &cell, &value, &message)
                                                      : ParseRk(record, &cell, &value, &message);
            if (!ok)
                return failed();
            checked(cell);
            if (!builder.AddNumber(cell.row, cell.col, value, cell.xf))
                return AddFailed(record, cell);
            return true;
        }
        case biff::kMulRk: {
            MulRkRecord run;
            if (!ParseMulRk(record, &run, &message))
                return failed();
            for (std::size_t i = 0; i < run.count; ++i) {
                const std::uint32_t col = run.firstCol + static_cast<std::uint32_t>(i);
                if (!builder.AddNumber(run.row, col, run.ValueAt(i),
                                       known(run.row, col, run.XfAt(i)))) {
                    cell.row = run.row;
                    cell.col = static_cast<std::uint16_t>(col);
                    return AddFailed(record, cell);
                }
            }
            return true;
        }
        case biff::kLabelSst: {
            std::uint32_t index;
            if (!ParseLabelSst(record, &cell, &index, &message))
                return failed();
            checked(cell);
            // An index past the table makes an empty cell, with the builder's warning.
            if (!builder.AddSharedString(cell.row, cell.col, index, cell.xf))
                return AddFailed(record, cell);
            return true;
        }
        case biff::kLabel:
        case biff::kRString:
            if (!ParseLabel(record, biff_, codePage_, &cell, &text_, &message))
                return failed();
            checked(cell);
            if (!builder.AddString(cell.row, cell.col, text_, cell.xf))
                return AddFailed(record, cell);
            return true;
        case biff::kBoolErr: {
            BoolErrValue value;
            if (!ParseBoolErr(record, &cell, &value, &message))
                return failed();
            checked(cell);
            const int ok = value.isError
                               ? builder.AddError(cell.row, cell.col, cell.xf)
                               : builder.AddBool(cell.row, cell.col, value.value != 0, cell.xf);
            if (!ok)
                return AddFailed(record, cell);
            return true;
        }
        case biff::kFormula: {
            FormulaResult result;
            if (!ParseFormula(record, &cell, &result, &message))
                return failed();
            checked(cell);
            int ok = 1;
            switch (result.kind) {
                case FormulaResult::kNumber:
                    ok = builder.AddNumber(cell.row, cell.col, result.number, cell.xf);
                    break;
                case FormulaResult::kBoolean:
                    ok = builder.AddBool(cell.row, cell.col, result.byte != 0, cell.xf);
                    break;
                case FormulaResult::kError:
                    ok = builder.AddError(cell.row, cell.col, cell.xf);
                    break;
                case FormulaResult::kEmptyString:
                    ok = builder.AddString(cell.row, cell.col, "", cell.xf);
                    break;
                case FormulaResult::kString:
                    // The cell is added with the STRING record.
                    pendingString_ = true;
                    pendingCell_ = cell;
                    pendingOffset_ = record.offset;
                    break;
            }
            if (!ok)
                return AddFailed(record, cell);
            return true;
        }
        case biff::kBlank:
            if (!ParseBlank(record, &cell, &message))
                return failed();
            checked(cell);
            if (!builder.AddBlank(cell.row, cell.col, cell.xf))
                return AddFailed(record, cell);
            return true;
        case biff::kMulBlank: {
            MulBlankRecord run;
            if (!ParseMulBlank(record, &run, &message))
                return failed();
            for (std::size_t i = 0; i < run.count; ++i) {
                const std::uint32_t col = run.firstCol + static_cast<std::uint32_t>(i);
                if (!builder.AddBlank(run.row, col, known(run.row, col, run.XfAt(i)))) {
                    cell.row = run.row;
                    cell.col = static_cast<std::uint16_t>(col);
                    return AddFailed(record, cell);
                }
            }
            return true;
        }
        case biff::kColInfo: {
            ColInfoRecord info;
            if (!ParseColInfo(record, &info, &message))
                return failed();
            if (info.first <= info.last)
                builder.SetColumns(info.first, info.last, info.width / 256.0, info.hidden);
            return true;
        }
        case biff::kFormula3:
        case biff::kFormula4:
            return Fail(sheetContext_ + RecordPlace(record) + ": a record of an older BIFF form");
        default:
            return true;
    }
}

bool WorkbookLoader::ReadSheet(const BoundSheetRecord& sheet) {
    sheetContext_ = "sheet \"" + sheet.name + "\": ";
    if (sheet.offset >= reader_.StreamSize() || !reader_.Seek(sheet.offset)) {
        return Fail(sheetContext_ + "its substream offset " + Hex(sheet.offset) +
                    " lies past the end of the workbook stream (" + Hex(reader_.StreamSize()) +
                    ")");
    }
    if (sheet.offset < globalsEnd_) {
        return Fail(sheetContext_ + "its substream offset " + Hex(sheet.offset) +
                    " lies inside the workbook globals, which end at " + Hex(globalsEnd_));
    }
    BiffRecord record;
    std::string message;
    BiffRecordReader::Result result = reader_.Next(&record, &message);
    if (result != BiffRecordReader::kRecord)
        return Fail(sheetContext_ + (result == BiffRecordReader::kError ? message : "no records"));
    if (record.id != biff::kBof)
        return Fail(sheetContext_ + "no BOF record at its substream offset " + Hex(sheet.offset));

    SheetBuilder builder = book_->NewSheetBuilder();
    std::optional<std::uint16_t> standardWidth;
    std::optional<std::uint16_t> defColWidth;
    pendingString_ = false;
    int depth = 1;  // embedded charts sit in the sheet as nested BOF..EOF substreams
    for (;;) {
        result = reader_.Next(&record, &message);
        if (result == BiffRecordReader::kError)
            return Fail(sheetContext_ + message);
        if (result == BiffRecordReader::kEnd)
            return Fail(sheetContext_ + "the substream ends without an EOF record");
        const std::uint64_t walked = reader_.Position() - sheet.offset;
        if (walked > budget_) {
            return Fail(sheetContext_ +
                        "its substream overlaps another one or the workbook globals");
        }
        if (pendingString_) {
            if (record.id == biff::kString) {
                pendingString_ = false;
                if (!ParseString(record, biff_, codePage_, &text_, &message))
                    return Fail(sheetContext_ + message);
                if (!builder.AddString(pendingCell_.row, pendingCell_.col, text_, pendingCell_.xf))
                    return AddFailed(record, pendingCell_);
                continue;
            }
            if (record.id != biff::kSharedFormula && record.id != biff::kArray &&
                record.id != biff::kTable) {
                return Fail(sheetContext_ + "FORMULA record at offset " + Hex(pendingOffset_) +
                            ": it has a text result, but no STRING record follows it");
            }
            continue;
        }
        if (record.id == biff::kBof) {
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
        switch (record.id) {
            case biff::kStandardWidth:
            case biff::kDefColWidth: {
                std::uint16_t width;
                if (!ParseU16Record(record, &width, &message))
                    return Fail(sheetContext_ + message);
                (record.id == biff::kStandardWidth ? standardWidth : defColWidth) = width;
                break;
            }
            default:
                if (!ReadCell(record, builder))
                    return false;
                break;
        }
    }
    budget_ -= reader_.Position() - sheet.offset;
    walked_.push_back({sheet.offset, reader_.Position(), &sheet.name});
    if (standardWidth) {
        builder.SetDefaultColWidth(*standardWidth / 256.0);
    } else if (defColWidth) {
        builder.SetDefaultColWidth(*defColWidth);
    }
    book_->AddSheet(builder.Finish(sheet.name, VisibilityOf(sheet.visibility)));
    return true;
}

}  // namespace

LoadStatus LoadWorkbookStream(ByteSource& stream, StoredBook* book, std::string* error) {
    WorkbookLoader loader(stream, book, error);
    return loader.Run();
}

}  // namespace tabrix
