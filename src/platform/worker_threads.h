// How many threads the process keeps busy at once: one decision for every part that works in
// parallel, so that they agree and the user has one setting (TABRIX_THREADS).
#pragma once

#include <atomic>
#include <string>

namespace tabrix {

// The most threads the process keeps busy at once, whatever the machine or the setting says.
constexpr unsigned kMaxWorkerThreads = 16;

// The CPUs this process may run on (its affinity mask; the processors when the mask cannot be
// read), at least 1.
unsigned AvailableCpuCount();

// The thread count for a TABRIX_THREADS `value` (nullptr when unset) and the count to use
// without it (`fallback`). A positive decimal number is taken, anything else ("0", "-3", "4x",
// "") gives the fallback and sets *warning to a text naming the value; either is brought into
// 1..kMaxWorkerThreads. *warning is cleared when the value is unset or taken.
unsigned ParseThreadCount(const char* value, unsigned fallback, std::string* warning);

// ParseThreadCount over the environment and AvailableCpuCount(), decided on the first call (from
// any thread) and kept for the process, then bounded by FollowWorkerThreadLimit. An unusable
// TABRIX_THREADS is reported on the first call, once, as a line on standard error
// ("Tabrix: ...").
unsigned WorkerThreadCount();

// From now on WorkerThreadCount() is also bounded by the value `limit` holds at each call (at
// least 1): a process that converts one workbook of a batch while others convert theirs takes
// only the share its batch gives it, which the batch may raise as the others end. `limit`
// stays valid for the rest of the process (it may lie in memory shared with the batch).
void FollowWorkerThreadLimit(const std::atomic<unsigned>* limit);

}  // namespace tabrix
