#include "selection/sort_row_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "selection/sort_compare.h"

namespace tabrix {
namespace {

// Sorts values through positions, as the row sort does, and checks the result is a
// permutation of the input holding the values in the order std::sort gives them.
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
    std::vector<double> expected = values;
    std::sort(expected.begin(), expected.end());
    if (!ascending)
        std::reverse(expected.begin(), expected.end());
    for (std::size_t k = 0; k < items.size(); ++k) {
        ASSERT_EQ(values[items[k]], expected[k])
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

TEST(SortPositions, OrdersValuesCloserThanOneApart) {
    SortAndCheck({5.7, 5.2, 5.9, 5.1}, 1);
    SortAndCheck({5.7, 5.2, 5.9, 5.1}, 0);
    SortAndCheck({1.9, 1.2, 2, 1.5, -0.5, 0.4, -0.4, 0, 1.0000001, 1}, 1);
    // Many rows of prices a few cents apart, with repeats, as a real column holds them.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> cents(0, 99'999);
    for (const int size : {1'000, 150'000}) {
        std::vector<double> prices(static_cast<std::size_t>(size));
        for (double& price : prices)
            price = cents(random) / 100.0;
        SortAndCheck(prices, 1);
        SortAndCheck(prices, 0);
    }
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> fractions(20'000);
    for (double& value : fractions)
        value = unit(random);
    SortAndCheck(fractions, 1);
}

TEST(SortPositions, PutsNaNAfterEveryNumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values{3, nan, -inf, 1.5, nan, inf, 0.25, -2, nan, 1.25};
    std::vector<std::int32_t> items(values.size());
    for (std::size_t k = 0; k < items.size(); ++k)
        items[k] = static_cast<std::int32_t>(k);
    SortPositions(items.data(), static_cast<std::int32_t>(items.size()),
                  [&](std::int32_t i, std::int32_t j) {
                      return CompareNumbers(values[items[i]], values[items[j]]);
                  });
    std::vector<double> numbers;
    for (std::size_t k = 0; k < 7; ++k)
        numbers.push_back(values[items[k]]);
    EXPECT_EQ(numbers, (std::vector<double>{-inf, -2, 0.25, 1.25, 1.5, 3, inf}));
    for (std::size_t k = 7; k < items.size(); ++k)
        EXPECT_TRUE(std::isnan(values[items[k]])) << k;
}

TEST(CompareNumbers, OrdersByValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b;
        int order;
    };
    const Case cases[] = {
        {2, 3, -1},
        {10, 3, 1},
        {1.2, 1.9, -1},  // close values keep their order
        {5.7, 5.2, 1},
        {-0.5, 0.4, -1},
        {1, std::nextafter(1.0, 2.0), -1},
        {7.25, 7.25, 0},
        {0.0, -0.0, 0},
        {3e9, 0, 1},  // would wrap in 32 bits
        {0, 3e9, -1},
        {2147483648.0, -2147483648.0, 1},
        {4294967296.0, 0, 1},  // a multiple of 2^32 apart
        {-1e300, 1e300, -1},
        {inf, inf, 0},
        {-inf, -1e308, -1},
        {nan, inf, 1},  // NaN after every number, equal to itself
        {-inf, nan, -1},
        {nan, nan, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareNumbers(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(CompareNumbers(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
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
