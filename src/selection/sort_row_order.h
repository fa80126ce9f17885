// The index sort of the rows: an iterative quicksort over positions, driven by a comparator of
// positions, so that rows are ordered without moving any cell.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "foundation/item_array.h"

namespace tabrix {

// Pairs the sort can keep pending. It always pushes the larger part and goes on with the
// smaller one, so fewer than 32 are ever in use for an int32 count.
constexpr int kSortStackPairs = 2'048;

// The quicksort itself, over positions 0 .. count-1: cmp(i, j) compares the entries now at
// positions i and j, swap(i, j) exchanges them. Every caller makes the same comparisons and
// swaps for the same results, so the order of equal entries is the same too.
template <typename Compare, typename Swap>
void SortPositionsBy(std::int32_t count, Compare&& cmp, Swap&& swap) {
    struct Range {
        std::int32_t low, high;
    };
    std::array<Range, kSortStackPairs> stack;
    int top = 0;
    stack[0] = {0, count - 1};
    do {
        std::int32_t low = stack[top].low;
        std::int32_t high = stack[top].high;
        while (low < high) {
            swap(low, low + (high - low) / 2);  // the pivot now stands at low
            std::int32_t i = low + 1;
            std::int32_t j = high;
            for (;;) {
                while (i < j && cmp(low, i) > 0)
                    ++i;
                while (i <= j && cmp(j, low) > 0)
                    --j;
                if (j <= i)
                    break;
                swap(i, j);
                ++i;
                --j;
            }
            swap(low, j);  // the pivot is final at j
            if (j - low <= high - j) {
                if (j + 1 < high)
                    stack[top++] = {j + 1, high};
                high = j - 1;
            } else {
                if (low < j - 1)
                    stack[top++] = {low, j - 1};
                low = j + 1;
            }
        }
        --top;
    } while (top >= 0);
}

// Sorts items[0 .. count) so that cmp(i, j) <= 0 for every i < j, where cmp(i, j) compares the
// items now at positions i and j (negative, zero or positive). Not stable: items that compare
// equal end in the order the partitioning leaves them. The pivot is the middle item.
template <typename Compare>
void SortPositions(std::int32_t* items, std::int32_t count, Compare&& cmp) {
    SortPositionsBy(count, cmp,
                    [items](std::int32_t i, std::int32_t j) { std::swap(items[i], items[j]); });
}

// The same sort, with keys[k] moving along with items[k]: cmp(a, b) compares two keys. The
// keys of the items being compared then sit side by side in memory, and the order is the one
// SortPositions gives with a comparator that looks each item's key up.
template <typename Key, typename Compare>
void SortPositionsWithKeys(std::int32_t* items, Key* keys, std::int32_t count, Compare&& cmp) {
    SortPositionsBy(
        count, [keys, &cmp](std::int32_t i, std::int32_t j) { return cmp(keys[i], keys[j]); },
        [items, keys](std::int32_t i, std::int32_t j) {
            std::swap(items[i], items[j]);
            std::swap(keys[i], keys[j]);
        });
}

// Sorts the rowOrder.count entries of a row order with a comparator of positions.
template <typename Compare>
void SortRowOrder(ItemArray<std::int32_t>& rowOrder, Compare&& cmp) {
    SortPositions(rowOrder.items.get(), static_cast<std::int32_t>(rowOrder.count), cmp);
}

}  // namespace tabrix
