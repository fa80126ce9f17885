// The row loop of a run: which rows it visits in which order, the row tests, the cells of a
// kept row at every selected position, and the end of a kept row.
#pragma once

#include <cstdint>

#include "contract/format_writer.h"
#include "engine/progress.h"
#include "foundation/item_array.h"

namespace tabrix {

// Rows whose first 255 columns hold no value count as empty.
constexpr std::int32_t kEmptyRowScanLimit = 255;

struct RowWalk {
    bool sorted = false;
    std::int32_t first = 0;
    const ItemArray<std::int32_t>* rowOrder = nullptr;
    std::int64_t total = 0;   // the progress total
    std::int64_t visits = 0;  // rows to visit

    std::int32_t RowAt(std::int64_t k) const {
        return sorted ? (*rowOrder)[static_cast<std::uint32_t>(k)]
                      : first + static_cast<std::int32_t>(k);
    }
    // Sorted runs count visits; others count sheet rows, so both end at 100%.
    std::int64_t Current(std::int64_t k, std::int32_t row) const {
        return sorted ? k + 1 : row + 1;
    }
};

// The tests a row must pass, as this run needs them.
struct RowTests {
    bool skipEmpty = false;
    bool duplicates = false;
    bool wholeRow = false;
    bool filtered = false;
    // Whether every test can be made for any row on its own, in any order.
    bool OrderFree() const { return !duplicates && !wholeRow && !filtered; }
};

// Progress displays of a run.
struct RunProgress {
    ProgressBar* bar = nullptr;
    ConsoleProgress* console = nullptr;
};

// The cells of one kept row, at every selected position.
void LayOutRow(RunState& run, FormatWriter& writer, std::int32_t row);
// The progress displays after visit k (of sheet row `row`), kept or not.
void ShowProgress(const RowWalk& walk, std::int64_t k, std::int32_t row,
                  const RunProgress& progress);
// A kept row is done: progress, the record count, the writer's row end.
void EndRow(RunState& run, FormatWriter& writer, const RowWalk& walk, std::int64_t k,
            std::int32_t row, const RunProgress& progress);
// Visits every row of the walk on this thread, in order.
void WalkRows(RunState& run, FormatWriter& writer, const RowWalk& walk, const RowTests& tests,
              const RunProgress& progress);

}  // namespace tabrix
