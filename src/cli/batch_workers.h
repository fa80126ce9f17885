// The workbooks of a batch converted side by side, each in a process of its own. A process
// gets its own copy of every setting, list and buffer the conversion uses (the program keeps
// them process-wide), so no conversion sees another's; what they say is put back in order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tabrix {

// What the conversion of one source hands back to the batch.
struct SourceOutcome {
    bool failed = false;  // a workbook, an output or a removal failed
    int runs = 0;         // sheets handed to the conversion run
};

// Converts the sources 0 .. count-1 with convert(i) in worker processes forked from this one
// (up to `threads` of them, each converting one source after another), handed out in order.
// At most `threads` threads work at once: a source gets a share of them (its worker's
// WorkerThreadCount()), at least one, more when fewer sources are left than threads are free;
// once every source has started, the threads that sources set free as they end go to those
// still converting. The shares in flight never add up to more than `threads`.
// What a worker writes to the log, the console and standard error is held back and given out
// in the order of the sources, each source's text whole, so that it reads as a run one source
// after the other.
//
// A worker that ends before its source's outcome (killed, crashed) fails that source, which
// is told by lost(i, why) after the text it wrote; a new worker takes the rest. When no worker
// can be started, the sources left are converted in this process, in order.
// REQUIRES: the calling process runs no other thread; convert(i) leaves no lasting change
// that another source's conversion would see (the worker's state goes on to its next source).
std::vector<SourceOutcome> ConvertSideBySide(
    std::size_t count, unsigned threads, const std::function<SourceOutcome(std::size_t)>& convert,
    const std::function<void(std::size_t, const std::string&)>& lost);

}  // namespace tabrix
