// The key of a row for the duplicate test.
#pragma once

#include <cstdint>
#include <string>

#include "source/source_table.h"

namespace tabrix {

// The cell texts of columns 0 .. columnCount-1 of `row`, each after its byte count, into `key`
// (replaced, never cut). Two rows have the same key exactly when every cell has the same text:
// letter case counts, and so does where the letters are split between cells. `cell` is scratch
// space the caller may reuse between rows.
void BuildRowKey(const OpenBook& openBook, std::int32_t row, std::int32_t columnCount,
                 std::string& key, std::string& cell);

}  // namespace tabrix
