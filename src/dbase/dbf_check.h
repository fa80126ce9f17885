// The check a table and its memo file pass after the writer finished them and before they are
// put in place: what readers rely on to find the records and the texts, read back from the
// files themselves. A table that fails it is the run's failure, never an output.
#pragma once

#include <cstdint>
#include <string>

#include "dbase/dbf_layout.h"
#include "dbase/memo_file.h"
#include "platform/output_file.h"

namespace tabrix {

// The table holds `records` records as its header says: the record count equals (size -
// header length - 1) / record length with nothing left over, the header's lengths are the
// layout's, 0x0D ends the field descriptors and 0x1A is the last byte. Returns 1, or 0 with
// *error saying what is wrong.
int CheckDbfTable(OutputFile& table, const DbfLayout& layout, std::uint32_t records,
                  std::string* error);

// The memo file's header names as next free block the one the writer reached, that block lies
// at or past the file's end, and every block a record points at (the highest is `highestBlock`,
// 0 for none) lies before it. Returns 1, or 0 with *error saying what is wrong.
int CheckMemoFile(OutputFile& memo, MemoLayout layout, std::uint32_t blockSize,
                  std::uint32_t nextBlock, std::uint32_t highestBlock, std::string* error);

}  // namespace tabrix
