#include "selection/sort_row_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "selection/sort_compare.h"

namespace tabrix {
namespace {

// Sorts values through positions, as the row sort does, and checks the result is an ordered
// permutation of the input.
void SortAndCheck(std::vector<double> values, int ascending) {
    std::vector<std::int32_t> items(values.size());
    for (std::size_t k = 0; k < items.size(); ++k)
        items[k] = static_cast<std::int32_t>(k);
    int comparisons = 0;
    SortPositions(items.data(), static_cast<std::int32_t>(items.size()),
                  [&](std::int32_t i, std::int32_t j) {
                      ++comparisons;
                      const int order = CompareNumbers(values[items[i]], values[items[j]]);
                      return ascending ? order : -order;
                  });
    std::vector<std::int32_t> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        ASSERT_EQ(sorted[k], static_cast<std::int32_t>(k)) << "not a permutation";
    }
    for (std::size_t k = 1; k < items.size(); ++k) {
        const int order = CompareNumbers(values[items[k - 1]], values[items[k]]);
        ASSERT_LE(ascending ? order : -order, 0)
            << "out of order at " << k << " of " << items.size();
    }
    // An n log n sort, not a quadratic one, on these inputs.
    const double n = static_cast<double>(values.size());
    EXPECT_LE(comparisons, 4 * n * std::log2(n + 2) + 16) << values.size();
}

TEST(SortPositions, OrdersEveryShapeOfInput) {
    std::mt19937 random(12345);
    for (const int size : {0, 1, 2, 3, 4, 5, 7, 16, 100, 1000, 5000}) {
        std::vector<double> shuffled(size), fewValues(size), ascendingRun(size), equal(size, 7);
        for (int k = 0; k < size; ++k) {
            shuffled[k] = static_cast<double>(random() % 100000);
            fewValues[k] = static_cast<double>(random() % 3);
            ascendingRun[k] = k;
        }
        std::vector<double> descendingRun(ascendingRun.rbegin(), ascendingRun.rend());
        for (const auto* values : {&shuffled, &fewValues, &ascendingRun, &descendingRun, &equal}) {
            SortAndCheck(*values, 1);
            SortAndCheck(*values, 0);
        }
    }
}

TEST(SortPositions, LeavesZeroOrOneItemUnchanged) {
    std::int32_t one[] = {42};
    int calls = 0;
    const auto count = [&](std::int32_t, std::int32_t) { return ++calls, 0; };
    SortPositions(one, 1, count);
    SortPositions(one, 0, count);
    EXPECT_EQ(one[0], 42);
    EXPECT_EQ(calls, 0);
}

TEST(CompareNumbers, TruncatesTheDifferenceInFloatingPoint) {
    struct Case {
        double a, b;
        int order;
    };
    const Case cases[] = {
        {2, 3, -1},           {10, 3, 1},
        {1.2, 1.9, 0},                      // closer than 1: equal
        {-0.5, 0.4, 0},       {3e9, 0, 1},  // would wrap in 32 bits
        {0, 3e9, -1},         {2147483648.0, -2147483648.0, 1},
        {4294967296.0, 0, 1},  // a multiple of 2^32 apart
        {-1e300, 1e300, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareNumbers(c.a, c.b), c.order) << c.a << " " << c.b;
}

TEST(CompareTexts, UsesUnsignedByteOrder) {
    EXPECT_LT(CompareTexts("Zebra", "apple"), 0);  // upper before lower case
    EXPECT_LT(CompareTexts("10", "9"), 0);
    EXPECT_LT(CompareTexts("", "a"), 0);
    EXPECT_LT(CompareTexts("z", "\xC3\xA9"), 0);  // UTF-8 bytes above ASCII
    EXPECT_EQ(CompareTexts("abc", "abc"), 0);
}

}  // namespace
}  // namespace tabrix
