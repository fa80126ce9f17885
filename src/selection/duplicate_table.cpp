#include "selection/duplicate_table.h"

#include <algorithm>

namespace tabrix {

namespace {

constexpr std::size_t kEntriesPerBlock = 16384;

void FreeEntries(DuplicateTable& table) {
    // Without entries of their own the chains need no walk: the blocks hold every entry.
    for (std::uint32_t b = 0; table.handedIn > 0 && b < table.bucketCount; ++b) {
        for (DuplicateEntry* entry = table.buckets[b]; entry;) {
            DuplicateEntry* next = entry->next;
            if (!entry->pooled)
                delete entry;
            entry = next;
        }
        table.buckets[b] = nullptr;
    }
    if (table.handedIn == 0 && table.buckets)
        std::fill(table.buckets.get(), table.buckets.get() + table.bucketCount, nullptr);
    table.blocks.clear();
    table.blockUsed = 0;
    table.handedIn = 0;
    table.entryCount = 0;
}

DuplicateEntry* NewPooledEntry(DuplicateTable& table) {
    if (table.blocks.empty() || table.blockUsed == kEntriesPerBlock) {
        table.blocks.emplace_back(new DuplicateEntry[kEntriesPerBlock]);
        table.blockUsed = 0;
    }
    DuplicateEntry* entry = &table.blocks.back()[table.blockUsed++];
    entry->pooled = true;
    return entry;
}

}  // namespace

DuplicateTable::~DuplicateTable() {
    FreeEntries(*this);
}

std::uint32_t KeyHash(std::string_view key) {
    std::uint32_t h = 0;
    for (const char c : key) {
        const auto v = static_cast<std::int32_t>(static_cast<signed char>(c));
        h = (h << 4) + static_cast<std::uint32_t>(v);
        const std::uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            h ^= g >> 24;
            h &= 0x0FFFFFFFu;
        }
    }
    return h;
}

std::uint32_t DuplicateBucketsFor(std::int64_t rows) {
    if (rows <= kDuplicateBuckets)
        return kDuplicateBuckets;
    const std::int64_t capped = rows < (std::int64_t{1} << 26) ? rows : (std::int64_t{1} << 26);
    return static_cast<std::uint32_t>(capped) | 1u;  // odd, so that every hash bit counts
}

void HashInit(DuplicateTable& table, std::uint32_t bucketCount) {
    FreeEntries(table);
    if (bucketCount == 0)
        bucketCount = 1;
    table.buckets = std::make_unique<DuplicateEntry*[]>(bucketCount);  // all null
    table.bucketCount = bucketCount;
}

DuplicateEntry* HashFind(const DuplicateTable& table, std::string_view key) {
    const std::uint32_t hash = KeyHash(key);
    for (DuplicateEntry* entry = table.buckets[hash % table.bucketCount]; entry;
         entry = entry->next) {
        if (entry->hash == hash && entry->key == key)
            return entry;
    }
    return nullptr;
}

void HashInsert(DuplicateTable& table, std::unique_ptr<DuplicateEntry> entry) {
    entry->next = nullptr;
    entry->hash = KeyHash(entry->key);
    DuplicateEntry** link = &table.buckets[entry->hash % table.bucketCount];
    while (*link)
        link = &(*link)->next;
    *link = entry.release();
    ++table.handedIn;
    ++table.entryCount;
}

int SeenBefore(DuplicateTable& table, std::string_view key, std::int32_t row) {
    return SeenBeforeHashed(table, key, KeyHash(key), row);
}

int SeenBeforeHashed(DuplicateTable& table, std::string_view key, std::uint32_t hash,
                     std::int32_t row) {
    // One walk of the chain serves both the search and the append at its end.
    DuplicateEntry** link = &table.buckets[hash % table.bucketCount];
    for (; *link; link = &(*link)->next) {
        if ((*link)->hash == hash && (*link)->key == key)
            return 1;
    }
    DuplicateEntry* entry = NewPooledEntry(table);
    entry->key.assign(key.data(), key.size());
    entry->row = row;
    entry->hash = hash;
    *link = entry;
    ++table.entryCount;
    return 0;
}

void PrefetchBucket(const DuplicateTable& table, std::uint32_t hash, bool entryToo) {
    DuplicateEntry* const* bucket = &table.buckets[hash % table.bucketCount];
    if (entryToo) {
        if (const DuplicateEntry* head = *bucket)
            __builtin_prefetch(head);
    } else {
        __builtin_prefetch(bucket);
    }
}

}  // namespace tabrix
