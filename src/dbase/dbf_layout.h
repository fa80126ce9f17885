// The structure of one table before any byte is written: its fields with their names, widths
// and record offsets, the record and header lengths, the final version byte and flags. Every
// limit of the format is checked here, so a table that cannot be written is refused before a
// file exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbase/dbf_format.h"

namespace tabrix {

// One selected column as the table needs it.
struct DbfColumn {
    std::string name;  // the column's output name, UTF-8
    char type = 'C';   // the type letter: C, N, D, L, M, or any other letter
    int width = 0;     // characters
    int decimals = 0;
    std::int32_t position = 0;  // the output position (its digits make names unique)
    std::int32_t column = 0;    // the source column
};

struct DbfField {
    std::string name;  // ASCII, at most 10 characters (32 for dBase 7)
    char type = 'C';
    std::uint8_t width = 1;
    std::uint8_t decimals = 0;
    std::uint32_t offset = 1;  // in the record (the deletion flag is at 0)
    std::int32_t position = 0;
    std::int32_t column = 0;
};

struct DbfLayout {
    DbfVariant variant = DbfVariant::kDbase3;
    std::uint8_t version = kVersionDbase3;  // final: 0x83 / 0x8C with a memo field
    std::uint8_t tableFlags = 0;            // 0x02: Visual FoxPro with a memo field
    std::uint8_t codePage = 0;
    bool hasMemo = false;
    std::vector<DbfField> fields;
    std::uint32_t recordLength = 1;
    std::uint32_t headerLength = 0;
};

// The width a field of `type` gets in `variant`: memo fields 10 (4 in Visual FoxPro), dates 8
// and logicals 1, whatever the column says (their values have that size, and a narrower field
// would spill into the next one); every other width as given, 0 becoming 1.
int DbfFieldWidth(DbfVariant variant, char type, int width);

// Plans the table of `columns` (in output order). Returns 1, or 0 with *error saying why the
// table cannot be written: no columns, more fields than the variant holds, a field wider than
// 255, or a header or record longer than 65,535 bytes.
int PlanDbfLayout(DbfVariant variant, const std::vector<DbfColumn>& columns, std::uint8_t codePage,
                  DbfLayout* layout, std::string* error);

}  // namespace tabrix
