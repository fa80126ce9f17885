#include "engine/parallel_layout.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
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
    std::vector<RunState> locals(threads);
    std::vector<std::unique_ptr<FormatWriter>> writers(threads);
    for (unsigned t = 0; t < threads; ++t) {
        RunState& local = locals[t];
        local.table = run.table;
        local.openBook = run.openBook;
        local.engineFormat = run.engineFormat;
        local.outputPath = run.outputPath;
        local.sheetName = run.sheetName;
        local.positionCount = run.positionCount;
        local.selected = run.selected;
        local.lastSelected = run.lastSelected;
        if (t > 0)
            writers[t] = factory(outputFormat);
    }
    auto writerOf = [&](unsigned t) -> FormatWriter& { return t == 0 ? writer : *writers[t]; };
    const OpenBook& book = *run.openBook;
    const std::int64_t chunksPerRound = static_cast<std::int64_t>(threads) * 4;

    for (std::int64_t roundStart = 0; roundStart < walk.visits;
         roundStart += chunksPerRound * kRowsPerChunk) {
        const std::int64_t roundEnd =
            std::min(walk.visits, roundStart + chunksPerRound * kRowsPerChunk);
        const std::size_t chunkCount =
            static_cast<std::size_t>((roundEnd - roundStart + kRowsPerChunk - 1) / kRowsPerChunk);
        std::vector<LaidOutChunk> chunks(chunkCount);
        std::atomic<std::size_t> next{0};
        std::atomic<bool> outOfMemory{false};
        auto layOut = [&](unsigned t) {
            RunState& local = locals[t];
            FormatWriter& own = writerOf(t);
            for (std::size_t c = next++; c < chunkCount; c = next++) {
                LaidOutChunk& chunk = chunks[c];
                const std::int64_t from = roundStart + static_cast<std::int64_t>(c) * kRowsPerChunk;
                const std::int64_t to = std::min(roundEnd, from + kRowsPerChunk);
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
            }
        };
        // Memory running out in a worker ends the run as it would on this thread.
        auto work = [&](unsigned t) {
            try {
                layOut(t);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
                next = chunkCount;
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) {
            try {
                pool.emplace_back(work, t);
            } catch (const std::system_error&) {
                break;  // fewer threads: this one and those started share the chunks
            }
        }
        work(0);
        for (std::thread& thread : pool)
            thread.join();
        if (outOfMemory)
            throw std::bad_alloc();

        for (std::size_t c = 0; c < chunkCount; ++c) {
            const LaidOutChunk& chunk = chunks[c];
            const std::int64_t from = roundStart + static_cast<std::int64_t>(c) * kRowsPerChunk;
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
        }
    }
}

}  // namespace tabrix
