#include "foundation/item_array.h"

#include <gtest/gtest.h>

namespace tabrix {
namespace {

TEST(ItemArrayTest, MostRecentFirstKeepsTheNewestAndDropsTheOldest) {
    ItemArray<int> recent(15, 0);
    recent.mruMode = 1;
    for (int i = 1; i <= 16; ++i)
        recent.Add(i);
    ASSERT_EQ(recent.count, 15u);
    for (std::uint32_t k = 0; k < 15; ++k)
        EXPECT_EQ(recent[k], 16 - static_cast<int>(k));
    EXPECT_EQ(recent.lastAdded, 16);
}

TEST(ItemArrayTest, AppendModeGrowsByItsStepAndKeepsOrder) {
    ItemArray<int> array(2, 3);
    for (int i = 0; i < 6; ++i)
        array.Add(i * 10);
    EXPECT_EQ(array.count, 6u);
    EXPECT_EQ(array.capacity, 8u);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(array[i], static_cast<int>(i) * 10);
}

TEST(ItemArrayTest, ResizeThenFillIdentityNumbersTheSlots) {
    ItemArray<std::int32_t> order(100, 100);
    order.Add(5);
    order.Resize(4);
    order.FillIdentity(7);
    ASSERT_EQ(order.count, 4u);
    EXPECT_EQ(order[0], 7);
    EXPECT_EQ(order[3], 10);
}

}  // namespace
}  // namespace tabrix
