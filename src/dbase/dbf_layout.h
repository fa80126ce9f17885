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
    char type = 'C';   // the column's type letter: C, N, F, D, L, M or T (a date with a time)
    int width = 0;     // characters
    int decimals = 0;
    bool widthSet = false;      // a type list, template or the field dialog set width and decimals
    std::int32_t position = 0;  // the output position (its digits make names unique)
    std::int32_t column = 0;    // the source column
};

// What a field holds and how a cell's value is written into it.
enum class DbfValue {
    kText,          // C: the cell text, left-aligned
    kNumber,        // N or F: a number's text, right-aligned
    kNumberText,    // C: the text of a number too wide for a numeric field
    kDate,          // D: YYYYMMDD
    kLogical,       // L: T, F, Y, N or ?
    kMemo,          // M: the block number of the text in the memo file
    kDateTime,      // T (Visual FoxPro): Julian day and milliseconds, 32-bit little-endian
    kTimestamp,     // @ (dBase 7): milliseconds since 1 January 1 as a big-endian double
    kDateTimeText,  // C: the text of a date and time (dBase III and IV know no time field)
};

struct DbfField {
    std::string name;  // ASCII, at most 10 characters (32 for dBase 7)
    char type = 'C';   // the descriptor's type letter
    std::uint8_t width = 1;
    std::uint8_t decimals = 0;
    std::uint32_t offset = 1;  // in the record (the deletion flag is at 0)
    std::int32_t position = 0;
    std::int32_t column = 0;
    DbfValue value = DbfValue::kText;
    bool widthSet = false;  // the width was set explicitly: values that do not fit are cut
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

// The widest numeric field most readers take; a column of wider numbers is written as text.
constexpr int kMaxNumberWidth = 20;
// A date and time written as text ("03/15/2024 14:30:00") needs at least this many characters.
constexpr int kDateTimeTextWidth = 19;

// The type letters a column may have in a table: C, N, F, D, L, M, T.
bool IsDbfColumnType(char type);

// The width a field of `type` gets in `variant`: memo fields 10 (4 in Visual FoxPro), dates 8
// and logicals 1, whatever the column says (their values have that size, and a narrower field
// would spill into the next one); dates with a time 8 in Visual FoxPro and dBase 7; every
// other width as given, 0 becoming 1.
int DbfFieldWidth(DbfVariant variant, char type, int width);

// Plans the table of `columns` (in output order). Returns 1, or 0 with *error saying why the
// table cannot be written: no columns, a type letter no table holds, more fields than the
// variant holds, a field wider than 255, or a header or record longer than 65,535 bytes.
//
// Each column's type letter becomes its field: C, N, D, L and M as they are; F as it is, but
// N in dBase III, which has no F; T (a date with a time) becomes T (DateTime) in Visual FoxPro,
// @ (Timestamp) in dBase 7, and C holding the date and time as text (at least 19 wide) in
// dBase III and IV. A numeric column wider than 20 becomes C, unless its width was set
// explicitly. Only N and F fields have decimals.
int PlanDbfLayout(DbfVariant variant, const std::vector<DbfColumn>& columns, std::uint8_t codePage,
                  DbfLayout* layout, std::string* error);

}  // namespace tabrix
