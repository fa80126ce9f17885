#include "foundation/item_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabrix {
namespace {

std::vector<int> released;
void Release(int* item) {
    released.push_back(*item);
    delete item;
}

class ItemListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        released.clear();
        list.Init(Release);
    }
    void Fill(int n) {
        for (int i = 0; i < n; ++i)
            list.Append(new int(i));
    }
    ItemList<int> list;
};

TEST_F(ItemListTest, AppendMakesTheNewItemCurrent) {
    Fill(3);
    EXPECT_EQ(*list.Current(), 2);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.index, 2);
    EXPECT_EQ(*list.prev->item, 1);
}

TEST_F(ItemListTest, NextStopsAtTheEndWithoutMoving) {
    Fill(2);
    list.Rewind();
    EXPECT_TRUE(list.Next());
    EXPECT_EQ(list.index, 1);
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.index, 1);
    EXPECT_EQ(*list.Current(), 1);
}

TEST_F(ItemListTest, SeekToAndForEachLeaveTheCursorOnTheItem) {
    Fill(5);
    EXPECT_EQ(*list.SeekTo(3), 3);
    EXPECT_EQ(list.index, 3);
    const int found = list.ForEach([](int* item) { return *item == 2 ? 7 : 0; });
    EXPECT_EQ(found, 7);
    EXPECT_EQ(list.index, 2);
    EXPECT_EQ(*list.Current(), 2);
    EXPECT_EQ(list.ForEach([](int*) { return 0; }), 0);
}

TEST_F(ItemListTest, RemoveCurrentMovesToSuccessorOrPredecessor) {
    Fill(3);
    list.SeekTo(1);
    EXPECT_EQ(list.RemoveCurrent(), 2);
    EXPECT_EQ(*list.Current(), 2);       // the successor
    EXPECT_EQ(list.index, 0);            // lowered by one, as the cursor rules say
    EXPECT_EQ(list.RemoveCurrent(), 1);  // the last node: the cursor goes back
    EXPECT_EQ(*list.Current(), 0);
    EXPECT_EQ(list.last, list.first);
    EXPECT_EQ(list.RemoveCurrent(), 0);  // the only node
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(released, (std::vector<int>{1, 2, 0}));
}

TEST_F(ItemListTest, RemovingTheLastNodeKeepsTheListUsable) {
    Fill(4);
    EXPECT_EQ(list.RemoveCurrent(), 3);
    EXPECT_EQ(*list.Current(), 2);
    EXPECT_EQ(*list.prev->item, 1);
    EXPECT_EQ(list.RemoveCurrent(), 2);  // relinks through the recomputed predecessor
    list.Append(new int(9));
    list.Rewind();
    std::vector<int> seen{*list.Current()};
    while (list.Next())
        seen.push_back(*list.Current());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 9}));
}

TEST_F(ItemListTest, ClearReleasesEveryItemInOrder) {
    Fill(3);
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(released, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace tabrix
