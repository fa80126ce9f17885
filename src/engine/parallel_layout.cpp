#include "engine/parallel_layout.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/worker_threads.h"
#include "selection/duplicate_key.h"
#include "selection/duplicate_table.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

// A chunk is at most this many rows, and about kChunkBytes of laid-out text: the window of
// chunks in flight holds a bounded amount whether a row is ten cells or a sheet's width of them.
constexpr std::int64_t kRowsPerChunk = 1024;
constexpr std::int64_t kChunkBytes = 1 << 20;

// Rows in the next chunk, from the bytes a row took so far (none measured yet: a few rows, so
// that the first chunks in flight stay small too).
std::int64_t ChunkRows(std::int64_t bytesSeen, std::int64_t rowsSeen) {
    if (rowsSeen == 0)
        return 16;
    const std::int64_t perRow = std::max<std::int64_t>(1, bytesSeen / rowsSeen);
    return std::clamp<std::int64_t>(kChunkBytes / perRow, 1, kRowsPerChunk);
}

// The lines of one chunk of visits: kept[i] tells whether visit i was kept, and its line is
// text[ends[j-1] .. ends[j]) for the j-th kept one.
struct LaidOutChunk {
    std::int64_t from = 0, to = 0;  // the visits it holds
    std::vector<char> kept;
    std::vector<std::size_t> ends;
    std::string text;
};

}  // namespace

unsigned LayoutThreadCount() {
    return WorkerThreadCount();
}

void WalkRowsInParallel(RunState& run, FormatWriter& writer, WriterFactory factory,
                        int outputFormat, const RowWalk& walk, const RowTests& tests,
                        const RunProgress& progress) {
    const unsigned threads = LayoutThreadCount();
    UserDateFormat();  // settled before the threads read it
    // The calling thread hands the laid-out lines to the writer in order while the others lay
    // out the chunks ahead of it: a bounded window of chunks, so memory stays small.
    const unsigned layers = threads > 1 ? threads - 1 : 1;
    // One RunState and writer per layout thread, and one for this thread, which lays chunks
    // out too while the next one to write is not ready.
    std::vector<RunState> locals(layers + 1);
    std::vector<std::unique_ptr<FormatWriter>> writers(layers + 1);
    for (unsigned t = 0; t <= layers; ++t) {
        RunState& local = locals[t];
        local.table = run.table;
        local.openBook = run.openBook;
        local.engineFormat = run.engineFormat;
        local.outputPath = run.outputPath;
        local.sheetName = run.sheetName;
        local.positionCount = run.positionCount;
        local.selected = run.selected;
        local.lastSelected = run.lastSelected;
        writers[t] = writer.LayoutWriter();
        if (!writers[t])
            writers[t] = factory(outputFormat);
    }
    const OpenBook& book = *run.openBook;
    const std::size_t window = static_cast<std::size_t>(layers) * 2;
    std::vector<LaidOutChunk> chunks(window);  // chunk c lives in slot c % window

    std::mutex mutex;
    std::condition_variable laidOut;  // a chunk is done
    std::condition_variable emitted;  // a slot is free again
    std::vector<char> done(window, 0);
    std::size_t next = 0;     // the next chunk to lay out
    std::size_t written = 0;  // chunks handed to the writer
    std::int64_t nextVisit = 0;  // the first visit of chunk `next`
    std::int64_t bytesSeen = 0, rowsSeen = 0;  // laid out so far, for the size of chunks
    bool stop = false;
    bool outOfMemory = false;  // a layout thread ran out: the run ends as on this thread

    // Under the lock: whether visits remain, and if so takes the next chunk's number and visits.
    auto take = [&](std::size_t* c) {
        if (nextVisit >= walk.visits)
            return false;
        *c = next++;
        LaidOutChunk& chunk = chunks[*c % window];
        chunk.from = nextVisit;
        chunk.to = std::min(walk.visits, nextVisit + ChunkRows(bytesSeen, rowsSeen));
        nextVisit = chunk.to;
        return true;
    };
    auto layOutChunk = [&](unsigned t, std::size_t c) {
        RunState& local = locals[t];
        FormatWriter& own = *writers[t];
        LaidOutChunk& chunk = chunks[c % window];
        chunk.text.clear();
        chunk.ends.clear();
        const std::int64_t from = chunk.from;
        const std::int64_t to = chunk.to;
        chunk.kept.assign(static_cast<std::size_t>(to - from), 0);
        for (std::int64_t k = from; k < to; ++k) {
            const std::int32_t row = walk.RowAt(k);
            if (tests.skipEmpty && UsedCellSpan(book, row, kEmptyRowScanLimit) == 0)
                continue;
            local.line.clear();
            LayOutRow(local, own, row);
            chunk.text += local.line;
            chunk.ends.push_back(chunk.text.size());
            chunk.kept[static_cast<std::size_t>(k - from)] = 1;
        }
    };
    // Under the lock: a chunk is laid out.
    auto finished = [&](std::size_t c) {
        const LaidOutChunk& chunk = chunks[c % window];
        bytesSeen += static_cast<std::int64_t>(chunk.text.size());
        rowsSeen += chunk.to - chunk.from;
        done[c % window] = 1;
    };
    auto layOut = [&](unsigned t) {
        for (;;) {
            std::size_t c;
            {
                std::unique_lock<std::mutex> lock(mutex);
                emitted.wait(lock, [&] {
                    return stop || nextVisit >= walk.visits || next < written + window;
                });
                if (stop || !take(&c))
                    return;
            }
            try {
                layOutChunk(t, c);
            } catch (const std::bad_alloc&) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    outOfMemory = true;
                }
                laidOut.notify_one();
                return;
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                finished(c);
            }
            laidOut.notify_one();  // only the writing thread waits for it
        }
    };
    auto stopThreads = [&](std::vector<std::thread>& threads) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        emitted.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < layers; ++t) {
        try {
            pool.emplace_back(layOut, t);
        } catch (const std::system_error&) {
            break;  // fewer threads: those started share the chunks
        }
    }

    try {
        for (std::size_t c = 0;; ++c) {
            const std::size_t slot = c % window;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Every visit handed out and every chunk written: the walk is done.
                if (c == next && nextVisit >= walk.visits)
                    break;
                while (done[slot] == 0) {
                    if (outOfMemory)
                        throw std::bad_alloc();
                    std::size_t other;
                    if (next < written + window && take(&other)) {
                        lock.unlock();
                        layOutChunk(layers, other);
                        lock.lock();
                        finished(other);
                        continue;
                    }
                    laidOut.wait(lock);
                }
            }
            const LaidOutChunk& chunk = chunks[slot];
            const std::int64_t from = chunk.from;
            std::size_t line = 0;
            for (std::size_t i = 0; i < chunk.kept.size(); ++i) {
                if (!chunk.kept[i]) {
                    // A row left out still moves the progress on: a long stretch of them
                    // must not look like a halt.
                    const std::int64_t k = from + static_cast<std::int64_t>(i);
                    ShowProgress(walk, k, walk.RowAt(k), progress);
                    continue;
                }
                const std::size_t begin = line == 0 ? 0 : chunk.ends[line - 1];
                run.line.assign(chunk.text, begin, chunk.ends[line] - begin);
                ++line;
                const std::int64_t k = from + static_cast<std::int64_t>(i);
                EndRow(run, writer, walk, k, walk.RowAt(k), progress);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                done[slot] = 0;
                written = c + 1;
            }
            // One slot is free: one layout thread can go on (waking them all costs more than the
            // writing itself on short rows).
            emitted.notify_one();
        }
    } catch (const std::bad_alloc&) {
        // Memory running out in any thread ends the run as it would on this thread.
        stopThreads(pool);
        throw;
    }
    stopThreads(pool);
}

namespace {

constexpr std::int64_t kKeysPerBlock = 65536;

// The keys of a stretch of visits, built by one thread: for visit k, empty[k] tells whether
// the row was left out as empty; the key of the j-th row not left out is
// texts[ends[j-1] .. ends[j]).
struct KeyPart {
    std::int64_t from = 0, to = 0;
    std::vector<char> empty;
    std::vector<std::size_t> ends;
    std::vector<std::uint32_t> hashes;  // KeyHash of each key
    std::string texts;
};

}  // namespace

void WalkDistinctRowsInParallel(RunState& run, FormatWriter& writer, WriterFactory factory,
                                int outputFormat, const RowWalk& walk, const RowTests& tests,
                                const RunProgress& progress) {
    const unsigned threads = LayoutThreadCount();
    UserDateFormat();  // settled before the threads read it
    const OpenBook& book = *run.openBook;
    const std::int32_t columns = run.table->columnCount;
    DuplicateTable seen;
    HashInit(seen, DuplicateBucketsFor(walk.visits));

    std::atomic<bool> outOfMemory{false};
    auto buildKeys = [&](KeyPart& part) {
        part.empty.assign(static_cast<std::size_t>(part.to - part.from), 0);
        part.ends.clear();
        part.hashes.clear();
        part.texts.clear();
        std::string key, cell;
        for (std::int64_t k = part.from; k < part.to; ++k) {
            const std::int32_t row = walk.RowAt(k);
            if (tests.skipEmpty && UsedCellSpan(book, row, kEmptyRowScanLimit) == 0) {
                part.empty[static_cast<std::size_t>(k - part.from)] = 1;
                continue;
            }
            BuildRowKey(book, row, columns, key, cell);
            part.texts += key;
            part.ends.push_back(part.texts.size());
            part.hashes.push_back(KeyHash(key));
        }
    };
    auto build = [&](KeyPart& part) {
        try {
            buildKeys(part);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    };
    ItemArray<std::int32_t> kept(1024, 0);
    std::vector<std::int32_t> keptRows;
    // The table is filled in row order; the buckets of the keys a little ahead are fetched
    // meanwhile, then their first entries.
    constexpr std::size_t kAhead = 16;
    auto insert = [&](const std::vector<KeyPart>& parts) {
        for (const KeyPart& part : parts) {
            const std::size_t keys = part.hashes.size();
            for (std::size_t j = 0; j < keys && j < kAhead; ++j)
                PrefetchBucket(seen, part.hashes[j], false);
            std::size_t j = 0;
            for (std::int64_t k = part.from; k < part.to; ++k) {
                if (part.empty[static_cast<std::size_t>(k - part.from)])
                    continue;
                if (j + kAhead < keys)
                    PrefetchBucket(seen, part.hashes[j + kAhead], false);
                if (j + kAhead / 2 < keys)
                    PrefetchBucket(seen, part.hashes[j + kAhead / 2], true);
                const std::size_t begin = j == 0 ? 0 : part.ends[j - 1];
                const std::string_view key(part.texts.data() + begin, part.ends[j] - begin);
                const std::int32_t row = walk.RowAt(k);
                if (!SeenBeforeHashed(seen, key, part.hashes[j], row))
                    keptRows.push_back(row);
                ++j;
            }
        }
    };

    // Keys of the next block are built while this thread fills the table from the last one.
    std::vector<KeyPart> parts[2];
    for (auto& p : parts)
        p.resize(threads);
    const std::int64_t blocks = (walk.visits + kKeysPerBlock - 1) / kKeysPerBlock;
    for (std::int64_t b = 0; b <= blocks; ++b) {
        std::vector<std::thread> pool;
        std::vector<KeyPart>& current = parts[b % 2];
        if (b < blocks) {
            const std::int64_t from = b * kKeysPerBlock;
            const std::int64_t to = std::min(walk.visits, from + kKeysPerBlock);
            const std::int64_t share = (to - from + threads - 1) / threads;
            for (unsigned t = 0; t < threads; ++t) {
                KeyPart& part = current[t];
                part.from = std::min(to, from + share * t);
                part.to = std::min(to, part.from + share);
                try {
                    pool.emplace_back(build, std::ref(part));
                } catch (const std::system_error&) {
                    build(part);
                }
            }
        }
        try {
            if (b > 0)
                insert(parts[(b - 1) % 2]);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        for (std::thread& thread : pool)
            thread.join();
        if (outOfMemory)
            throw std::bad_alloc();  // the run ends as it would on this thread
    }

    kept.Resize(static_cast<std::uint32_t>(keptRows.size()));
    kept.count = static_cast<std::uint32_t>(keptRows.size());
    for (std::size_t k = 0; k < keptRows.size(); ++k)
        kept[static_cast<std::uint32_t>(k)] = keptRows[k];
    RowWalk keptWalk;
    keptWalk.sorted = true;
    keptWalk.rowOrder = &kept;
    keptWalk.visits = static_cast<std::int64_t>(keptRows.size());
    keptWalk.total = keptWalk.visits;
    RowTests none;
    WalkRowsInParallel(run, writer, factory, outputFormat, keptWalk, none, progress);
}

}  // namespace tabrix
