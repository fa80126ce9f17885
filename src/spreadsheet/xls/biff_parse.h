// Pure parse functions for the BIFF records the .xls reader uses. Each checks the payload's
// length before it reads, and on failure returns 0 with `error` saying which record (name and
// stream offset) and what was expected; it returns 1 on success. None keeps a reference to the
// record's views.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "spreadsheet/xls/biff_text.h"
#include "spreadsheet/xls/record_reader.h"

namespace tabrix {

class StringPool;

// 8 for BIFF8, 5 for BIFF5/7: the string layout and a few record layouts depend on it.
using BiffVersion = int;

struct BofRecord {
    std::uint16_t version = 0;  // biff::kBiff8 or biff::kBiff5 (others are refused by the caller)
    std::uint16_t kind = 0;     // biff::kBofGlobals, kBofWorksheet, ...
};
int ParseBof(const BiffRecord& record, BofRecord* out, std::string* error);

struct BoundSheetRecord {
    std::uint32_t offset = 0;  // stream offset of the sheet's BOF
    std::uint8_t visibility = 0;
    std::uint8_t kind = 0;
    std::string name;
};
int ParseBoundSheet(const BiffRecord& record, BiffVersion biff, const CodePage8& codePage,
                    BoundSheetRecord* out, std::string* error);

// CODEPAGE, DATEMODE, DEFCOLWIDTH, STANDARDWIDTH: one 16-bit value.
int ParseU16Record(const BiffRecord& record, std::uint16_t* out, std::string* error);

struct FormatRecord {
    std::uint16_t id = 0;
    std::string text;
};
int ParseFormat(const BiffRecord& record, BiffVersion biff, const CodePage8& codePage,
                FormatRecord* out, std::string* error);

// The number-format id an XF names.
int ParseXf(const BiffRecord& record, std::uint16_t* numFormatId, std::string* error);

// Appends the strings of an SST record (CONTINUE splits handled) to `pool`. A table that ends
// before its declared count at a string boundary is accepted: only the strings present exist.
int ParseSst(const BiffRecord& record, StringPool* pool, std::string* error);

// The position and XF index every cell record starts with.
struct CellRef {
    std::uint16_t row = 0;
    std::uint16_t col = 0;
    std::uint16_t xf = 0;
};

int ParseNumber(const BiffRecord& record, CellRef* cell, double* value, std::string* error);
int ParseRk(const BiffRecord& record, CellRef* cell, double* value, std::string* error);
// The number an RK value packs: a 30-bit integer or the top 30 bits of a double, optionally
// divided by 100.
double DecodeRk(std::uint32_t rk);
int ParseLabelSst(const BiffRecord& record, CellRef* cell, std::uint32_t* index,
                  std::string* error);
// LABEL and RSTRING: the cell and its text (rich-text runs ignored).
int ParseLabel(const BiffRecord& record, BiffVersion biff, const CodePage8& codePage, CellRef* cell,
               std::string* text, std::string* error);
int ParseBlank(const BiffRecord& record, CellRef* cell, std::string* error);

struct BoolErrValue {
    bool isError = false;
    std::uint8_t value = 0;  // the boolean (0/1) or the error code
};
int ParseBoolErr(const BiffRecord& record, CellRef* cell, BoolErrValue* value, std::string* error);

struct FormulaResult {
    enum Kind { kNumber, kString, kBoolean, kError, kEmptyString };
    Kind kind = kNumber;
    double number = 0;      // kNumber
    std::uint8_t byte = 0;  // kBoolean: 0/1; kError: the error code
};
// kString means the text follows in a STRING record.
// The cached result: the 8 bytes that follow the cell's position and format in every form.
void DecodeFormulaResult(const std::uint8_t* value, FormulaResult* result);
int ParseFormula(const BiffRecord& record, CellRef* cell, FormulaResult* result,
                 std::string* error);
// The cached text of a formula.
int ParseString(const BiffRecord& record, BiffVersion biff, const CodePage8& codePage,
                std::string* text, std::string* error);

// MULRK and MULBLANK: runs of cells in one row, read through the accessors.
// REQUIRES: the record's views stay valid while the run is read.
struct MulRkRecord {
    std::uint16_t row = 0;
    std::uint16_t firstCol = 0;
    std::size_t count = 0;
    std::span<const std::uint8_t> entries;  // count * (xf 2 bytes, rk 4 bytes)
    std::uint16_t XfAt(std::size_t i) const;
    double ValueAt(std::size_t i) const;
};
int ParseMulRk(const BiffRecord& record, MulRkRecord* out, std::string* error);

struct MulBlankRecord {
    std::uint16_t row = 0;
    std::uint16_t firstCol = 0;
    std::size_t count = 0;
    std::span<const std::uint8_t> entries;  // count * xf 2 bytes
    std::uint16_t XfAt(std::size_t i) const;
};
int ParseMulBlank(const BiffRecord& record, MulBlankRecord* out, std::string* error);

struct ColInfoRecord {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    std::uint16_t width = 0;  // in 1/256 of a character
    bool hidden = false;
};
int ParseColInfo(const BiffRecord& record, ColInfoRecord* out, std::string* error);

// "NUMBER record at offset 0x1A0" for error texts.
std::string RecordPlace(const BiffRecord& record);

// 1 when the payload holds at least `needed` bytes; otherwise 0 with `error` saying which record
// and how many bytes were expected and found. Every parse function checks through it.
int CheckLength(const BiffRecord& record, std::size_t needed, std::string* error);

}  // namespace tabrix
