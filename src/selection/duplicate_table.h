// The table of row keys already written, for skipping duplicate rows. It lives for one
// conversion run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

// The fewest buckets a conversion run uses.
constexpr std::uint32_t kDuplicateBuckets = 10'001;

// The bucket count for a run that may insert up to `rows` keys: about one bucket per row, so
// chains stay short however long the sheet (at least kDuplicateBuckets). Which bucket a key
// lands in never changes which rows are kept.
std::uint32_t DuplicateBucketsFor(std::int64_t rows);

struct DuplicateEntry {
    DuplicateEntry* next = nullptr;
    std::string key;  // the whole key, never cut
    std::int32_t row = 0;
    // KeyHash(key), set by the table when the entry goes in: a chain walk compares it first and
    // reads the key text only when it agrees.
    std::uint32_t hash = 0;
    // Set for the entries SeenBefore makes, which live in the table's blocks of entries.
    bool pooled = false;
};

// Bucket heads (null at the start) and the number of entries. The table owns its entries and
// frees them when it is destroyed or initialised again.
struct DuplicateTable {
    DuplicateTable() = default;
    DuplicateTable(const DuplicateTable&) = delete;
    DuplicateTable& operator=(const DuplicateTable&) = delete;
    ~DuplicateTable();

    std::unique_ptr<DuplicateEntry*[]> buckets;
    std::uint32_t bucketCount = 0;
    std::int32_t entryCount = 0;
    // The entries SeenBefore adds, allocated a block at a time.
    std::vector<std::unique_ptr<DuplicateEntry[]>> blocks;
    std::size_t blockUsed = 0;
    std::size_t handedIn = 0;  // entries HashInsert took over, each freed on its own
};

// The bucket hash of a text: h := (h << 4) + byte (taken as signed), folding the top four bits
// back in, in 32-bit arithmetic. A key's bucket is KeyHash(key) % bucketCount.
std::uint32_t KeyHash(std::string_view key);

// Frees what the table held, then gives it `bucketCount` empty buckets (at least 1).
void HashInit(DuplicateTable& table, std::uint32_t bucketCount);
// The first entry of the key's bucket whose key equals `key` byte for byte, or nullptr. The
// pointer stays valid as long as the table. REQUIRES: HashInit ran.
DuplicateEntry* HashFind(const DuplicateTable& table, std::string_view key);
// Appends the entry at the end of its bucket's chain; the table takes it over.
// REQUIRES: HashInit ran.
void HashInsert(DuplicateTable& table, std::unique_ptr<DuplicateEntry> entry);

// The run's test of one row: 1 when `key` is already in the table (the row is a duplicate),
// otherwise the key is inserted with `row` and the result is 0.
int SeenBefore(DuplicateTable& table, std::string_view key, std::int32_t row);
// The same with KeyHash(key) computed by the caller (on another thread, ahead of time).
int SeenBeforeHashed(DuplicateTable& table, std::string_view key, std::uint32_t hash,
                     std::int32_t row);
// Asks the processor to fetch the bucket of `hash`, and the first entry of the bucket when the
// bucket is at hand already: a test of many keys in turn prefetches some keys ahead.
void PrefetchBucket(const DuplicateTable& table, std::uint32_t hash, bool entryToo);

}  // namespace tabrix
