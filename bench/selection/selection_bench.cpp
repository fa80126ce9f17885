// Benchmark of the row selection on a large sheet: the index sort in text and numeric mode,
// with the comparator reading both cells through the workbook layer on every comparison (as
// the program does), against the same sort over keys read once; and the duplicate test (row
// key, hash, chain walk) over every row.
//
// usage: selection_bench WORKBOOK   (make one with make_rows.py; columns Word, Amount, Id)
// Times are CPU seconds of the benchmark thread.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "selection/duplicate_key.h"
#include "selection/duplicate_table.h"
#include "selection/sort_compare.h"
#include "selection/sort_row_order.h"
#include "source/cell_text.h"
#include "source/source_table.h"

using namespace tabrix;

namespace {

// CPU time of this thread: the figures stay comparable on a machine busy with other work.
struct Clock {
    using time_point = double;
    // Time the thread spends waiting, or work done on other threads, does not count. Only
    // differences between two readings mean anything.
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};

double SecondsSince(double start) {
    return Clock::now() - start;
}

// The division turns the KiB of Linux into whole MiB, rounded down.
long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Puts the rows back in sheet order, so that each sort starts from the same arrangement and the
// times compare. rowCount includes the rows above the data: with rowCount 1,001 and firstDataRow 1
// the order gets 1,000 entries, the rows 1 to 1,000.
void FillRows(SourceTable& table) {
    const OpenBook& book = *table.openBook;
    table.rowOrder.Resize(static_cast<std::uint32_t>(book.rowCount - book.firstDataRow));
    table.rowOrder.FillIdentity(book.firstDataRow);
}

// RowCompare takes positions in the row order, not row numbers, so this checks the order as the
// sort left it. Comparing neighbours is enough for a consistent comparison; equal rows pass, and
// so does an order of no rows or one.
bool Ordered(RowCompareContext& context, std::uint32_t count) {
    for (std::uint32_t k = 1; k < count; ++k) {
        if (RowCompare(context, static_cast<std::int32_t>(k - 1), static_cast<std::int32_t>(k)) >
            0) {
            return false;
        }
    }
    return true;
}

// The program's sort: cells read through the workbook layer on every comparison.
void SortThroughBook(SourceTable& table, std::int32_t column, const char* label) {
    FillRows(table);
    RowCompareContext context;
    context.openBook = table.openBook.get();
    context.rowOrder = &table.rowOrder;
    context.column = column;
    long long comparisons = 0;
    const auto start = Clock::now();
    // The sort moves entries of the same rowOrder the context points to, so the positions i and j
    // must be looked up afresh in each call, which RowCompare does through the context. Counting
    // adds a little to the measured time.
    SortRowOrder(table.rowOrder, [&](std::int32_t i, std::int32_t j) {
        ++comparisons;
        return RowCompare(context, i, j);
    });
    const double seconds = SecondsSince(start);
    // Ordered runs while the arguments are evaluated, after the seconds were taken, and calls
    // RowCompare directly, so it changes neither the time nor the count.
    std::printf("%-34s %8.3f s  %11lld comparisons  %6.1f ns each  %s\n", label, seconds,
                comparisons, seconds * 1e9 / static_cast<double>(comparisons),
                Ordered(context, table.rowOrder.count) ? "ordered" : "NOT ORDERED");
}

// The same quicksort over keys read once per row (benchmark only).
template <typename Key, typename Read, typename Compare>
void SortCachedKeys(SourceTable& table, Read read, Compare compare, const char* label) {
    FillRows(table);
    const std::int32_t first = table.openBook->firstDataRow;
    const std::uint32_t count = table.rowOrder.count;
    auto start = Clock::now();
    // The keys stay in sheet order throughout: keys[k] belongs to row first + k. Allocating them
    // is part of the reading time, since a cache would have to pay for it too.
    std::vector<Key> keys(count);
    for (std::uint32_t k = 0; k < count; ++k)
        keys[k] = read(first + static_cast<std::int32_t>(k));
    const double readSeconds = SecondsSince(start);
    std::int32_t* items = table.rowOrder.items.get();
    start = Clock::now();
    // Only the row numbers in items move, never the keys. A position leads to its row and from
    // there to the key: with first 1 and items[i] 5 the key is keys[4]. Without subtracting first,
    // the last rows would read past the end of keys.
    SortPositions(items, static_cast<std::int32_t>(count), [&](std::int32_t i, std::int32_t j) {
        return compare(keys[items[i] - first], keys[items[j] - first]);
    });
    const double sortSeconds = SecondsSince(start);
    bool ordered = true;
    // The same check as Ordered, but on the cached keys; it stops at the first pair out of order.
    for (std::uint32_t k = 1; k < count && ordered; ++k) {
        ordered = compare(keys[items[k - 1] - first], keys[items[k] - first]) <= 0;
    }
    std::printf("%-34s %8.3f s  (keys read once: %.3f s, sort %.3f s)  %s\n", label,
                readSeconds + sortSeconds, readSeconds, sortSeconds,
                ordered ? "ordered" : "NOT ORDERED");
}

// Times the duplicate test three ways: keys and table together, the keys alone, and the table
// alone on ready keys with two bucket counts. The last two show whether reading cells or walking
// chains costs more.
void Duplicates(SourceTable& table) {
    const OpenBook& book = *table.openBook;
    std::string key, cell;
    DuplicateTable seen;
    // The table needs its buckets before the first SeenBefore.
    HashInit(seen, kDuplicateBuckets);
    int duplicates = 0;
    auto start = Clock::now();
    for (std::int32_t row = book.firstDataRow; row < book.rowCount; ++row) {
        // key and cell are buffers shared by all rows, so a row need not start with new strings.
        // SeenBefore both looks the key up and records it, and its result adds one for each row
        // whose key came earlier.
        BuildRowKey(book, row, table.columnCount, key, cell);
        duplicates += SeenBefore(seen, key, row);
    }
    const double total = SecondsSince(start);
    std::printf("%-34s %8.3f s  %d duplicates of %d rows\n", "duplicate test (10,001 buckets)",
                total, duplicates, book.rowCount - book.firstDataRow);

    // Where the time goes: the keys alone, then the table alone on the ready keys.
    std::vector<std::string> keys;
    // Reserved before the clock starts, so that growing the vector is not charged to building the
    // keys. The copy of each key is still in that time.
    keys.reserve(static_cast<std::size_t>(book.rowCount));
    start = Clock::now();
    for (std::int32_t row = book.firstDataRow; row < book.rowCount; ++row) {
        BuildRowKey(book, row, table.columnCount, key, cell);
        keys.push_back(key);
    }
    std::printf("%-34s %8.3f s\n", "  of which building the keys", SecondsSince(start));
    // The fixed 10,001 buckets of old, and the run's: about one per row.
    for (const std::uint32_t buckets :
         {kDuplicateBuckets, DuplicateBucketsFor(book.rowCount - book.firstDataRow)}) {
        // Each bucket count gets a new table; in a table already filled every key would be found.
        DuplicateTable other;
        HashInit(other, buckets);
        start = Clock::now();
        int found = 0;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // The index k stands in for the row number, which is enough to tell the entries apart.
            found += SeenBefore(other, keys[k], static_cast<std::int32_t>(k));
        }
        const double seconds = SecondsSince(start);
        std::uint32_t longest = 0, used = 0;
        // The chains are measured after the time was taken. An empty bucket adds nothing to used.
        for (std::uint32_t b = 0; b < other.bucketCount; ++b) {
            std::uint32_t length = 0;
            for (const DuplicateEntry* e = other.buckets[b]; e; e = e->next)
                ++length;
            longest = std::max(longest, length);
            used += length > 0;
        }
        // The average is over the buckets in use, not over all of them: 12 entries in 4 used
        // buckets print 3.0 however many buckets there are. The lower limit of 1 avoids dividing
        // by zero when the sheet has no data rows.
        std::printf(
            "  hash + chain walk, %9u buckets %8.3f s  (%d found, chains: %.1f average, "
            "%u longest)\n",
            buckets, seconds, found, static_cast<double>(other.entryCount) / std::max(used, 1u),
            longest);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORKBOOK\n", argv[0]);
        return 2;
    }
    // Comes before the first table is appended, as it sets up the lists of the settings and tells
    // them how to destroy a table.
    StaticSetUp(DestroySourceTable);
    SourceTable* table = CreateSourceTable(0);
    settings.sourceTables.Append(table);
    table->path = argv[1];
    auto start = Clock::now();
    if (!OpenSourceWorkbook(1)) {
        // The book may not exist yet when opening fails, hence the test before its error text is
        // read.
        std::fprintf(stderr, "%s\n", table->openBook ? table->openBook->errorText.c_str() : "");
        return 1;
    }
    const OpenBook& book = *table->openBook;
    std::printf("%-34s %8.3f s  %d rows x %d columns, first data row %d, peak %ld MB\n", "load",
                SecondsSince(start), book.rowCount, book.columnCount, book.firstDataRow,
                PeakMegabytes());

    SortThroughBook(*table, 0, "text sort, cells read per compare");
    SortCachedKeys<std::string>(
        *table,
        [&](std::int32_t row) {
            std::string text;
            CellText(book, row, 0, text);
            return text;
        },
        [](const std::string& a, const std::string& b) { return CompareTexts(a, b); },
        "text sort, cached keys");
    // Column 1 holds the amounts. The cached variant below reads them as doubles and compares them
    // with CompareNumbers, where the text variant goes through CellText and CompareTexts.
    SortThroughBook(*table, 1, "number sort, cells read per compare");
    SortCachedKeys<double>(
        *table, [&](std::int32_t row) { return book.sheet->ReadNum(row, 1); },
        [](double a, double b) { return CompareNumbers(a, b); }, "number sort, cached keys");

    start = Clock::now();
    // The whole step as the program calls it, including whatever it does around the sort itself; a
    // result other than 1 ends the benchmark.
    if (SortTableRows(*table, 0, 1) != 1)
        return 1;
    std::printf("%-34s %8.3f s\n", "SortTableRows (text, whole step)", SecondsSince(start));

    Duplicates(*table);
    std::printf("peak memory %ld MB\n", PeakMegabytes());
    StaticTearDown();
    return 0;
}
