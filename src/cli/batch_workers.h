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

// Converts the sources 0 .. count-1 with convert(i), each in a child process, started in
// order. At most `threads` threads work at once: a child gets a share of them (its
// WorkerThreadCount()), at least one, more when fewer sources are left than threads are free,
// and the shares in flight never add up to more than `threads`. What a child writes to the
// log, the console and standard error is held back and given out in the order of the sources,
// each source's text whole, so that it reads as a run one source after the other.
//
// A child that ends without its outcome (killed, crashed) counts as failed and is told by
// lost(i, why) after the text it wrote. When a child cannot be started, the source is
// converted in this process in its turn, once the sources before it are done.
// REQUIRES: the calling process runs no other thread.
std::vector<SourceOutcome> ConvertSideBySide(
    std::size_t count, unsigned threads, const std::function<SourceOutcome(std::size_t)>& convert,
    const std::function<void(std::size_t, const std::string&)>& lost);

}  // namespace tabrix
