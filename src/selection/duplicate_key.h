// The key of a row for the duplicate test.
#pragma once

#include <cstdint>
#include <string>

#include "source/source_table.h"

namespace tabrix {

// The cell texts of columns 0 .. columnCount-1 of `row`, concatenated without separator and
// upper-cased, into `key` (replaced, never cut). So rows that differ only in letter case, or
// only in where the same letters are split between cells, have the same key. `cell` is scratch
// space the caller may reuse between rows.
void BuildRowKey(const OpenBook& openBook, std::int32_t row, std::int32_t columnCount,
                 std::string& key, std::string& cell);

}  // namespace tabrix
