// Parse functions for the records of the BIFF2-4 worksheet streams whose layout BIFF5-8 do not
// share. The records they do share (NUMBER, RK, LABEL, BOOLERR, BLANK of BIFF3-4, COLINFO,
// CODEPAGE, DATEMODE, ...) go through biff_parse.h. Each function checks the payload's length
// first (CheckLength) and returns 1, or 0 with `error` naming the record and what was expected.
#pragma once

#include <cstdint>
#include <string>

#include "spreadsheet/xls/biff_parse.h"
#include "spreadsheet/xls/biff_text.h"
#include "spreadsheet/xls/record_reader.h"

namespace tabrix {

// BIFF2 cells carry three attribute bytes after their position instead of an XF index: bits
// 0-5 of the first byte are the XF index (63: the one the last IXFE record gave), bits 0-5 of
// the second the FORMAT index.
struct Biff2CellRef {
    std::uint16_t row = 0;
    std::uint16_t col = 0;
    std::uint8_t attr[3] = {};
    std::uint8_t XfIndex() const { return attr[0] & 0x3F; }
    std::uint8_t FormatIndex() const { return attr[1] & 0x3F; }
};

// NUMBER (0x0003) and INTEGER (0x0002, an unsigned 16-bit value) of BIFF2.
int ParseBiff2Number(const BiffRecord& record, Biff2CellRef* cell, double* value,
                     std::string* error);
int ParseBiff2Integer(const BiffRecord& record, Biff2CellRef* cell, double* value,
                      std::string* error);
// LABEL of BIFF2: the text with a 1-byte length, in the stream's code page.
int ParseBiff2Label(const BiffRecord& record, const CodePage8& codePage, Biff2CellRef* cell,
                    std::string* text, std::string* error);
int ParseBiff2BoolErr(const BiffRecord& record, Biff2CellRef* cell, BoolErrValue* value,
                      std::string* error);
int ParseBiff2Blank(const BiffRecord& record, Biff2CellRef* cell, std::string* error);
// FORMULA of BIFF2: attributes, the cached result, 1-byte options and token count.
int ParseBiff2Formula(const BiffRecord& record, Biff2CellRef* cell, FormulaResult* result,
                      std::string* error);
// FORMULA of BIFF3-4 (0x0206, 0x0406): an XF index, the cached result, 2-byte options and
// token count (BIFF5-8 put four more bytes before the tokens).
int ParseBiff34Formula(const BiffRecord& record, CellRef* cell, FormulaResult* result,
                       std::string* error);
// STRING of BIFF2 (0x0007, 1-byte length) and BIFF3-4 (0x0207, 2-byte length), told by the id.
int ParseEarlyString(const BiffRecord& record, const CodePage8& codePage, std::string* text,
                     std::string* error);
// FORMAT of BIFF2-3 (0x001E: the string alone) and BIFF4 (0x041E: two unused bytes, then the
// string), told by the id. These forms number formats by their position, not by an id.
int ParseEarlyFormat(const BiffRecord& record, const CodePage8& codePage, std::string* text,
                     std::string* error);
// XF of BIFF2 (0x0043: FORMAT index in bits 0-5 of byte 2), BIFF3 and BIFF4 (0x0243, 0x0443:
// the index in byte 1), told by the id.
int ParseEarlyXf(const BiffRecord& record, std::uint8_t* formatIndex, std::string* error);

// COLWIDTH of BIFF2: columns first..last (1 byte each) and their width in 1/256 of a character.
struct ColWidthRecord {
    std::uint8_t first = 0;
    std::uint8_t last = 0;
    std::uint16_t width = 0;
};
int ParseColWidth(const BiffRecord& record, ColWidthRecord* out, std::string* error);

}  // namespace tabrix
