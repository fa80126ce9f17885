#include "engine/parallel_layout.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/worker_threads.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

constexpr std::int64_t kRowsPerChunk = 1024;

// The lines of one chunk of visits: kept[i] tells whether visit i was kept, and its line is
// text[ends[j-1] .. ends[j]) for the j-th kept one.
struct LaidOutChunk {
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
        writers[t] = factory(outputFormat);
    }
    const OpenBook& book = *run.openBook;
    const std::size_t chunkCount =
        static_cast<std::size_t>((walk.visits + kRowsPerChunk - 1) / kRowsPerChunk);
    const std::size_t window = static_cast<std::size_t>(layers) * 2;
    std::vector<LaidOutChunk> chunks(window);  // chunk c lives in slot c % window

    std::mutex mutex;
    std::condition_variable laidOut;  // a chunk is done
    std::condition_variable emitted;  // a slot is free again
    std::vector<char> done(window, 0);
    std::size_t next = 0;     // the next chunk to lay out
    std::size_t written = 0;  // chunks handed to the writer
    bool stop = false;

    auto layOutChunk = [&](unsigned t, std::size_t c) {
        RunState& local = locals[t];
        FormatWriter& own = *writers[t];
        LaidOutChunk& chunk = chunks[c % window];
        chunk.text.clear();
        chunk.ends.clear();
        const std::int64_t from = static_cast<std::int64_t>(c) * kRowsPerChunk;
        const std::int64_t to = std::min(walk.visits, from + kRowsPerChunk);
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
    auto layOut = [&](unsigned t) {
        for (;;) {
            std::size_t c;
            {
                std::unique_lock<std::mutex> lock(mutex);
                emitted.wait(lock,
                             [&] { return stop || next >= chunkCount || next < written + window; });
                if (stop || next >= chunkCount)
                    return;
                c = next++;
            }
            layOutChunk(t, c);
            {
                std::lock_guard<std::mutex> lock(mutex);
                done[c % window] = 1;
            }
            laidOut.notify_one();  // only the writing thread waits for it
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < layers; ++t) {
        try {
            pool.emplace_back(layOut, t);
        } catch (const std::system_error&) {
            break;  // fewer threads: those started share the chunks
        }
    }

    for (std::size_t c = 0; c < chunkCount; ++c) {
        const std::size_t slot = c % window;
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (done[slot] == 0) {
                if (next < chunkCount && next < written + window) {
                    const std::size_t other = next++;
                    lock.unlock();
                    layOutChunk(layers, other);
                    lock.lock();
                    done[other % window] = 1;
                    continue;
                }
                laidOut.wait(lock);
            }
        }
        const LaidOutChunk& chunk = chunks[slot];
        const std::int64_t from = static_cast<std::int64_t>(c) * kRowsPerChunk;
        std::size_t line = 0;
        for (std::size_t i = 0; i < chunk.kept.size(); ++i) {
            if (!chunk.kept[i])
                continue;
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
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    emitted.notify_all();
    for (std::thread& thread : pool)
        thread.join();
}

}  // namespace tabrix
