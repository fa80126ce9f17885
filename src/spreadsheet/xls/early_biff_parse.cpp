#include "spreadsheet/xls/early_biff_parse.h"

#include "spreadsheet/little_endian.h"
#include "spreadsheet/xls/biff_ids.h"

namespace tabrix {

namespace {

// Row, column and the three attribute bytes: the first 7 bytes of every BIFF2 cell record.
constexpr std::size_t kBiff2CellSize = 7;

void ReadBiff2Cell(const std::uint8_t* p, Biff2CellRef* cell) {
    cell->row = U16At(p);
    cell->col = U16At(p + 2);
    cell->attr[0] = p[4];
    cell->attr[1] = p[5];
    cell->attr[2] = p[6];
}

int Fail(const BiffRecord& record, const std::string& what, std::string* error) {
    *error = RecordPlace(record) + ": " + what;
    return 0;
}

}  // namespace

int ParseBiff2Number(const BiffRecord& record, Biff2CellRef* cell, double* value,
                     std::string* error) {
    if (!CheckLength(record, kBiff2CellSize + 8, error))
        return 0;
    ReadBiff2Cell(record.data.data(), cell);
    *value = F64At(record.data.data() + kBiff2CellSize);
    return 1;
}

int ParseBiff2Integer(const BiffRecord& record, Biff2CellRef* cell, double* value,
                      std::string* error) {
    if (!CheckLength(record, kBiff2CellSize + 2, error))
        return 0;
    ReadBiff2Cell(record.data.data(), cell);
    *value = U16At(record.data.data() + kBiff2CellSize);
    return 1;
}

int ParseBiff2Label(const BiffRecord& record, const CodePage8& codePage, Biff2CellRef* cell,
                    std::string* text, std::string* error) {
    if (!CheckLength(record, kBiff2CellSize + 1, error))
        return 0;
    ReadBiff2Cell(record.data.data(), cell);
    RecordCursor cursor(record);
    cursor.Skip(kBiff2CellSize);
    text->clear();
    if (!cursor.Biff5String(1, codePage, text))
        return Fail(record, "the text runs past the end of the record", error);
    return 1;
}

int ParseBiff2BoolErr(const BiffRecord& record, Biff2CellRef* cell, BoolErrValue* value,
                      std::string* error) {
    if (!CheckLength(record, kBiff2CellSize + 2, error))
        return 0;
    ReadBiff2Cell(record.data.data(), cell);
    value->value = record.data[kBiff2CellSize];
    value->isError = record.data[kBiff2CellSize + 1] != 0;
    return 1;
}

int ParseBiff2Blank(const BiffRecord& record, Biff2CellRef* cell, std::string* error) {
    if (!CheckLength(record, kBiff2CellSize, error))
        return 0;
    ReadBiff2Cell(record.data.data(), cell);
    return 1;
}

int ParseBiff2Formula(const BiffRecord& record, Biff2CellRef* cell, FormulaResult* result,
                      std::string* error) {
    // Cell, cached result, options and token count; the tokens are not needed.
    if (!CheckLength(record, kBiff2CellSize + 8 + 1 + 1, error))
        return 0;
    ReadBiff2Cell(record.data.data(), cell);
    DecodeFormulaResult(record.data.data() + kBiff2CellSize, result);
    return 1;
}

int ParseBiff34Formula(const BiffRecord& record, CellRef* cell, FormulaResult* result,
                       std::string* error) {
    if (!CheckLength(record, 6 + 8 + 2 + 2, error))
        return 0;
    const std::uint8_t* p = record.data.data();
    cell->row = U16At(p);
    cell->col = U16At(p + 2);
    cell->xf = U16At(p + 4);
    DecodeFormulaResult(p + 6, result);
    return 1;
}

int ParseEarlyString(const BiffRecord& record, const CodePage8& codePage, std::string* text,
                     std::string* error) {
    const int countBytes = record.id == biff::kString2 ? 1 : 2;
    if (!CheckLength(record, static_cast<std::size_t>(countBytes), error))
        return 0;
    RecordCursor cursor(record);
    text->clear();
    if (!cursor.Biff5String(countBytes, codePage, text))
        return Fail(record, "the text runs past the end of the record", error);
    return 1;
}

int ParseEarlyFormat(const BiffRecord& record, const CodePage8& codePage, std::string* text,
                     std::string* error) {
    const std::size_t skip = record.id == biff::kFormat ? 2 : 0;
    if (!CheckLength(record, skip + 1, error))
        return 0;
    RecordCursor cursor(record);
    cursor.Skip(skip);
    text->clear();
    if (!cursor.Biff5String(1, codePage, text))
        return Fail(record, "the format string runs past the end of the record", error);
    return 1;
}

int ParseEarlyXf(const BiffRecord& record, std::uint8_t* formatIndex, std::string* error) {
    if (record.id == biff::kXf2) {
        if (!CheckLength(record, 4, error))
            return 0;
        *formatIndex = record.data[2] & 0x3F;
        return 1;
    }
    if (!CheckLength(record, 12, error))
        return 0;
    *formatIndex = record.data[1];
    return 1;
}

int ParseColWidth(const BiffRecord& record, ColWidthRecord* out, std::string* error) {
    if (!CheckLength(record, 4, error))
        return 0;
    out->first = record.data[0];
    out->last = record.data[1];
    out->width = U16At(record.data.data() + 2);
    return 1;
}

}  // namespace tabrix
