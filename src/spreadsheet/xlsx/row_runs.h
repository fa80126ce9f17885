// The rows of a large worksheet part read by several parsers at once. The calling thread
// inflates the part, cuts it into runs of whole rows (row_splitter.h), parses what lies outside
// the rows and appends the finished runs to the sheet in part order; worker threads parse the
// runs, each into a builder of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabrix {

class SheetBuilder;
class StringPool;
class ZipArchive;

// Reads the part in runs of rows when that is worth it. Returns 1 when read, 0 on failure
// (*error = "<part> line N: <cause>"), or -1 when the part is better read by one parser (too
// small, a single worker thread, not UTF-8, a row longer than a run may be, rows without
// numbers); *builder is then empty again, as a new one for the same book.
int ReadRowRuns(ZipArchive& archive, std::string_view part, const StringPool& sharedStrings,
                bool date1904, SheetBuilder* builder, std::string* error);

// Parts larger than a few times `bytes` have their rows read by several parsers at once, in runs
// of about that many bytes (1 MiB unless set; tests and the fuzzers set it small), by up to
// `workers` parser threads (0: WorkerThreadCount() less the calling thread, which inflates and
// cuts the part meanwhile).
void SetRowRunBytes(std::size_t bytes, unsigned workers = 0);

}  // namespace tabrix
