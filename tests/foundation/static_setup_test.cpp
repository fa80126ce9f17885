#include "foundation/static_setup.h"

#include <gtest/gtest.h>

#include "foundation/conversion_settings.h"

namespace tabrix {

struct SourceTable {
    int* destroyed;
};

namespace {

void ReleaseTable(SourceTable* table) {
    ++*table->destroyed;
    delete table;
}

TEST(StaticSetUpTest, TearDownReleasesTablesAndEmptiesTheLists) {
    StaticSetUp(ReleaseTable);
    int destroyed = 0;
    settings.sourceTables.Append(new SourceTable{&destroyed});
    settings.sourceTables.Append(new SourceTable{&destroyed});
    settings.columnNames.Append(new TextBuffer(std::string_view("Name")));
    settings.recentSources.Add(new TextBuffer(std::string_view("a.xls")));
    EXPECT_EQ(settings.recentSources.capacity, 15u);
    StaticTearDown();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(settings.sourceTables.count, 0);
    EXPECT_EQ(settings.columnNames.count, 0);
    EXPECT_EQ(settings.recentSources.count, 0u);
}

}  // namespace
}  // namespace tabrix
