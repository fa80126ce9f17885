#include "selection/duplicate_table.h"

#include <gtest/gtest.h>

#include <string>

namespace tabrix {
namespace {

TEST(KeyHash, FoldsBytesAsSignedValues) {
    struct Case {
        const char* key;
        std::uint32_t hash;
    };
    // Worked out by hand from the definition (and checked with a script).
    const Case cases[] = {
        {"", 0},
        {"A", 65},
        {"AB", 65 * 16 + 66},
        {"\xC3", 0x0FFFFF33},  // -61 added, then the top four bits folded
        {"ABCDEFGHIJ", 0x089EEAAA},
        {"SMITH JOHN 1970", 59333504},
        {"\xC3\x89T\xC3\x89", 0x0F241E49},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyHash(c.key), c.hash) << c.key;
}

std::unique_ptr<DuplicateEntry> Entry(std::string key, std::int32_t row) {
    auto entry = std::make_unique<DuplicateEntry>();
    entry->key = std::move(key);
    entry->row = row;
    return entry;
}

TEST(DuplicateTable, FindsExactKeysInTheirChain) {
    DuplicateTable table;
    HashInit(table, kDuplicateBuckets);
    // AQ and BA have the same hash: one chain, two distinct keys.
    ASSERT_EQ(KeyHash("AQ"), KeyHash("BA"));
    EXPECT_EQ(HashFind(table, "AQ"), nullptr);
    HashInsert(table, Entry("AQ", 1));
    EXPECT_EQ(HashFind(table, "BA"), nullptr);
    HashInsert(table, Entry("BA", 2));
    HashInsert(table, Entry("AQ", 3));
    ASSERT_NE(HashFind(table, "BA"), nullptr);
    EXPECT_EQ(HashFind(table, "BA")->row, 2);
    EXPECT_EQ(HashFind(table, "AQ")->row, 1);   // the first inserted wins
    EXPECT_EQ(HashFind(table, "aq"), nullptr);  // exact bytes
    EXPECT_EQ(table.entryCount, 3);

    // Appended at the end of the chain, in order.
    const DuplicateEntry* head = table.buckets[KeyHash("AQ") % kDuplicateBuckets];
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->next, nullptr);
    ASSERT_NE(head->next->next, nullptr);
    EXPECT_EQ(head->row, 1);
    EXPECT_EQ(head->next->row, 2);
    EXPECT_EQ(head->next->next->row, 3);
    EXPECT_EQ(head->next->next->next, nullptr);

    HashInit(table, 1);  // drops the entries
    EXPECT_EQ(table.entryCount, 0);
    EXPECT_EQ(HashFind(table, "AQ"), nullptr);
}

TEST(DuplicateTable, SeenBeforeFindsOrInserts) {
    DuplicateTable table;
    HashInit(table, 1);  // every key in one chain
    EXPECT_EQ(SeenBefore(table, "A", 1), 0);
    EXPECT_EQ(SeenBefore(table, "B", 2), 0);
    EXPECT_EQ(SeenBefore(table, "", 3), 0);
    EXPECT_EQ(SeenBefore(table, "A", 4), 1);
    EXPECT_EQ(SeenBefore(table, "", 5), 1);
    EXPECT_EQ(table.entryCount, 3);
    EXPECT_EQ(HashFind(table, "A")->row, 1);
    EXPECT_EQ(table.buckets[0]->next->next->row, 3);  // appended at the end
}

TEST(DuplicateTable, LongKeysAreComparedWhole) {
    // Keys longer than any key buffer differ only at their ends.
    std::string first(70'000, 'X');
    std::string second = first;
    first.back() = '1';
    second.back() = '2';
    DuplicateTable table;
    HashInit(table, kDuplicateBuckets);
    EXPECT_EQ(SeenBefore(table, first, 1), 0);
    EXPECT_EQ(SeenBefore(table, second, 2), 0);
    EXPECT_EQ(SeenBefore(table, second, 3), 1);
    EXPECT_EQ(HashFind(table, first)->key.size(), 70'000u);
}

}  // namespace
}  // namespace tabrix
