#include "spreadsheet/xls/biff_parse.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "spreadsheet/little_endian.h"
#include "spreadsheet/string_pool.h"
#include "spreadsheet/xls/biff_ids.h"

namespace tabrix {

namespace {

bool HasLength(const BiffRecord& record, std::size_t needed, std::string* error) {
    return CheckLength(record, needed, error) != 0;
}

int Fail(const BiffRecord& record, const std::string& what, std::string* error) {
    *error = RecordPlace(record) + ": " + what;
    return 0;
}

void ReadCellRef(const std::uint8_t* p, CellRef* cell) {
    cell->row = U16At(p);
    cell->col = U16At(p + 2);
    cell->xf = U16At(p + 4);
}

}  // namespace

std::string RecordPlace(const BiffRecord& record) {
    char offset[32];
    std::snprintf(offset, sizeof offset, "0x%llX", static_cast<unsigned long long>(record.offset));
    return biff::RecordName(record.id) + " record at offset " + offset;
}

int CheckLength(const BiffRecord& record, std::size_t needed, std::string* error) {
    if (record.data.size() >= needed)
        return 1;
    *error = RecordPlace(record) + ": expected at least " + std::to_string(needed) +
             " bytes, found " + std::to_string(record.data.size());
    return 0;
}

int ParseBof(const BiffRecord& record, BofRecord* out, std::string* error) {
    if (!HasLength(record, 4, error))
        return 0;
    out->version = U16At(record.data.data());
    out->kind = U16At(record.data.data() + 2);
    return 1;
}

int ParseBoundSheet(const BiffRecord& record, BiffVersion biff, const CodePage8& codePage,
                    BoundSheetRecord* out, std::string* error) {
    if (!HasLength(record, 7, error))
        return 0;
    RecordCursor cursor(record);
    std::uint32_t offset = 0;
    std::uint8_t visibility = 0;
    std::uint8_t kind = 0;
    cursor.U32(&offset);
    cursor.U8(&visibility);
    cursor.U8(&kind);
    out->offset = offset;
    out->visibility = visibility;
    out->kind = kind;
    out->name.clear();
    const bool ok =
        biff == 8 ? cursor.Biff8String(1, &out->name) : cursor.Biff5String(1, codePage, &out->name);
    if (!ok)
        return Fail(record, "the sheet name runs past the end of the record", error);
    return 1;
}

int ParseU16Record(const BiffRecord& record, std::uint16_t* out, std::string* error) {
    if (!HasLength(record, 2, error))
        return 0;
    *out = U16At(record.data.data());
    return 1;
}

int ParseFormat(const BiffRecord& record, BiffVersion biff, const CodePage8& codePage,
                FormatRecord* out, std::string* error) {
    if (!HasLength(record, 3, error))
        return 0;
    RecordCursor cursor(record);
    cursor.U16(&out->id);
    out->text.clear();
    const bool ok =
        biff == 8 ? cursor.Biff8String(2, &out->text) : cursor.Biff5String(1, codePage, &out->text);
    if (!ok)
        return Fail(record, "the format string runs past the end of the record", error);
    return 1;
}

int ParseXf(const BiffRecord& record, std::uint16_t* numFormatId, std::string* error) {
    if (!HasLength(record, 4, error))
        return 0;
    *numFormatId = U16At(record.data.data() + 2);
    return 1;
}

int ParseSst(const BiffRecord& record, StringPool* pool, std::string* error) {
    if (!HasLength(record, 8, error))
        return 0;
    RecordCursor cursor(record);
    std::uint32_t total = 0;
    std::uint32_t unique = 0;
    cursor.U32(&total);
    cursor.U32(&unique);
    std::string text;
    for (std::uint32_t i = 0; i < unique; ++i) {
        // Fewer strings than declared: the declared count is not trusted for anything.
        if (cursor.Remaining() == 0)
            break;
        text.clear();
        if (!cursor.Biff8String(2, &text)) {
            return Fail(record,
                        "shared string " + std::to_string(i) + " runs past the end of the table",
                        error);
        }
        std::uint32_t index;
        if (!pool->Add(text, &index))
            return Fail(record, "too many shared strings", error);
    }
    return 1;
}

int ParseNumber(const BiffRecord& record, CellRef* cell, double* value, std::string* error) {
    if (!HasLength(record, 14, error))
        return 0;
    ReadCellRef(record.data.data(), cell);
    *value = F64At(record.data.data() + 6);
    return 1;
}

double DecodeRk(std::uint32_t rk) {
    double value;
    if (rk & 0x02) {
        // A signed 30-bit integer in the top bits.
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

int ParseRk(const BiffRecord& record, CellRef* cell, double* value, std::string* error) {
    if (!HasLength(record, 10, error))
        return 0;
    ReadCellRef(record.data.data(), cell);
    *value = DecodeRk(U32At(record.data.data() + 6));
    return 1;
}

int ParseLabelSst(const BiffRecord& record, CellRef* cell, std::uint32_t* index,
                  std::string* error) {
    if (!HasLength(record, 10, error))
        return 0;
    ReadCellRef(record.data.data(), cell);
    *index = U32At(record.data.data() + 6);
    return 1;
}

int ParseLabel(const BiffRecord& record, BiffVersion biff, const CodePage8& codePage, CellRef* cell,
               std::string* text, std::string* error) {
    if (!HasLength(record, 8, error))
        return 0;
    ReadCellRef(record.data.data(), cell);
    RecordCursor cursor(record);
    cursor.Skip(6);
    text->clear();
    const bool ok = biff == 8 ? cursor.Biff8String(2, text) : cursor.Biff5String(2, codePage, text);
    if (!ok)
        return Fail(record, "the text runs past the end of the record", error);
    return 1;
}

int ParseBlank(const BiffRecord& record, CellRef* cell, std::string* error) {
    if (!HasLength(record, 6, error))
        return 0;
    ReadCellRef(record.data.data(), cell);
    return 1;
}

int ParseBoolErr(const BiffRecord& record, CellRef* cell, BoolErrValue* value, std::string* error) {
    if (!HasLength(record, 8, error))
        return 0;
    ReadCellRef(record.data.data(), cell);
    value->value = record.data[6];
    value->isError = record.data[7] != 0;
    return 1;
}

int ParseFormula(const BiffRecord& record, CellRef* cell, FormulaResult* result,
                 std::string* error) {
    // Cell, cached result, options, and the 4 bytes before the formula itself.
    if (!HasLength(record, 20, error))
        return 0;
    const std::uint8_t* p = record.data.data();
    ReadCellRef(p, cell);
    DecodeFormulaResult(p + 6, result);
    return 1;
}

void DecodeFormulaResult(const std::uint8_t* value, FormulaResult* result) {
    if (value[6] != 0xFF || value[7] != 0xFF) {
        result->kind = FormulaResult::kNumber;
        result->number = F64At(value);
        return;
    }
    switch (value[0]) {
        case 0:
            result->kind = FormulaResult::kString;
            break;
        case 1:
            result->kind = FormulaResult::kBoolean;
            result->byte = value[2] != 0;
            break;
        case 3:
            result->kind = FormulaResult::kEmptyString;
            break;
        default:  // 2 is an error value; an unknown kind holds no usable value either
            result->kind = FormulaResult::kError;
            result->byte = value[2];
            break;
    }
}

int ParseString(const BiffRecord& record, BiffVersion biff, const CodePage8& codePage,
                std::string* text, std::string* error) {
    if (!HasLength(record, 2, error))
        return 0;
    RecordCursor cursor(record);
    text->clear();
    const bool ok = biff == 8 ? cursor.Biff8String(2, text) : cursor.Biff5String(2, codePage, text);
    if (!ok)
        return Fail(record, "the text runs past the end of the record", error);
    return 1;
}

std::uint16_t MulRkRecord::XfAt(std::size_t i) const {
    return U16At(entries.data() + 6 * i);
}

double MulRkRecord::ValueAt(std::size_t i) const {
    return DecodeRk(U32At(entries.data() + 6 * i + 2));
}

// The frame MULRK and MULBLANK share: row, first column, entries of `entrySize` bytes, last
// column; the last column must agree with the number of entries.
template <typename Run>
int ParseCellRun(const BiffRecord& record, std::size_t minimum, std::size_t entrySize, Run* out,
                 std::string* error) {
    if (!HasLength(record, minimum, error))
        return 0;
    const std::size_t size = record.data.size();
    if ((size - 6) % entrySize != 0)
        return Fail(record, "its length " + std::to_string(size) + " fits no run of cells", error);
    const std::uint8_t* p = record.data.data();
    out->row = U16At(p);
    out->firstCol = U16At(p + 2);
    out->count = (size - 6) / entrySize;
    const std::uint16_t lastCol = U16At(p + size - 2);
    if (lastCol < out->firstCol || lastCol - out->firstCol + 1u != out->count) {
        return Fail(record,
                    "columns " + std::to_string(out->firstCol) + " to " + std::to_string(lastCol) +
                        " do not match its " + std::to_string(out->count) + " cells",
                    error);
    }
    out->entries = record.data.subspan(4, out->count * entrySize);
    return 1;
}

int ParseMulRk(const BiffRecord& record, MulRkRecord* out, std::string* error) {
    return ParseCellRun(record, 12, 6, out, error);
}

std::uint16_t MulBlankRecord::XfAt(std::size_t i) const {
    return U16At(entries.data() + 2 * i);
}

int ParseMulBlank(const BiffRecord& record, MulBlankRecord* out, std::string* error) {
    return ParseCellRun(record, 8, 2, out, error);
}

int ParseColInfo(const BiffRecord& record, ColInfoRecord* out, std::string* error) {
    if (!HasLength(record, 10, error))
        return 0;
    const std::uint8_t* p = record.data.data();
    out->first = U16At(p);
    out->last = U16At(p + 2);
    out->width = U16At(p + 4);
    out->hidden = (U16At(p + 8) & 0x0001) != 0;
    return 1;
}

}  // namespace tabrix
