// The bytes before a table's first record: the 32-byte table header, the dBase 7
// language-driver area, the field descriptors, the terminator and the Visual FoxPro backlink
// area; and the reading of an existing table's head for append mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/dbf_layout.h"

namespace tabrix {

// The day written into the header (the local date when the run started).
struct DbfDate {
    int year = 1900;
    int month = 1;
    int day = 1;
};
DbfDate TodayForDbf();

// The 32-byte table header with `recordCount` records.
std::string DbfTableHeader(const DbfLayout& layout, std::uint32_t recordCount, const DbfDate& date);
// One field descriptor: 32 bytes, or 48 in dBase 7.
std::string DbfFieldDescriptor(const DbfField& field, DbfVariant variant);
// Everything before the first record, with a record count of 0: layout.headerLength bytes.
std::string DbfTableHead(const DbfLayout& layout, const DbfDate& date);

// What append mode needs of a table already on disk.
struct ExistingTable {
    std::uint8_t version = 0;
    std::uint8_t tableFlags = 0;
    std::uint8_t codePage = 0;
    std::uint32_t recordCount = 0;
    std::uint32_t headerLength = 0;
    std::uint32_t recordLength = 0;
    std::vector<DbfField> fields;  // name, type, width and decimals as stored
};

// Reads the head of an existing table from `head` (its first bytes: at least the header
// length). `descriptorSize` is 32, or 48 for dBase 7. Returns 1, or 0 with *error saying what
// is wrong (too short, no terminator, lengths that do not add up).
int ParseDbfHead(std::string_view head, std::size_t descriptorSize, ExistingTable* table,
                 std::string* error);

// Whether rows of `layout` can be appended to `existing`: the same version byte, table flags,
// code-page mark, header and record lengths, and the same fields (name, type, width, decimals) in
// the same order. Returns 1, or 0 with *why naming the first difference.
int SameTableStructure(const ExistingTable& existing, const DbfLayout& layout, std::string* why);

}  // namespace tabrix
