// Rows laid out on several threads at once, for writers whose cells only read the source and
// runs whose row tests need no order: each thread has a writer and a RunState of its own, and
// the lines reach the run's writer in row order, so the output is that of the one-thread walk.
#pragma once

#include "engine/row_walk.h"

namespace tabrix {

// Below this many rows the threads cost more than they save.
constexpr std::int64_t kParallelMinimumRows = 4096;

// The threads that lay rows out: the process's worker-thread count.
unsigned LayoutThreadCount();

// `factory` makes the writer of each further thread.
void WalkRowsInParallel(RunState& run, FormatWriter& writer, WriterFactory factory,
                        int outputFormat, const RowWalk& walk, const RowTests& tests,
                        const RunProgress& progress);

}  // namespace tabrix
