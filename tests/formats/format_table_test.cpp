#include "formats/format_table.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/output_format.h"

namespace tabrix {
namespace {

TEST(FormatTableTest, ExtensionFindsTheLowestCode) {
    EXPECT_EQ(OutputFormatByExtension(".dbf"), kFormatDbase3);
    EXPECT_EQ(OutputFormatByExtension(".CSV"), kFormatCsv);
    EXPECT_EQ(OutputFormatByExtension(".xlsx"), kFormatXlsx);
    EXPECT_EQ(OutputFormatByExtension(".tsv"), kFormatTsv);
    EXPECT_EQ(OutputFormatByExtension(".html"), kFormatHtml);
    EXPECT_EQ(OutputFormatByExtension(".xl"), 0);
    EXPECT_EQ(OutputFormatByExtension(""), 0);
    EXPECT_EQ(OutputFormatByCode(0), nullptr);
    EXPECT_EQ(OutputFormatByCode(16), nullptr);
}

// Every code 1..15 reaches exactly one row, and the rows are the twelve engine formats.
TEST(FormatTableTest, EveryCodeCollapsesToOneEngineFormat) {
    const std::vector<OutputFormatEntry> entries = OutputFormatEntries();
    ASSERT_EQ(entries.size(), 15u);
    for (int code = 1; code <= 15; ++code) {
        EXPECT_EQ(entries[code - 1].code, code);
        ASSERT_NE(FormatRowOf(code), nullptr) << code;
        EXPECT_EQ(OutputFormatByCode(code)->code, code);
    }
    const struct {
        int code;
        EngineFormat engine;
    } collapse[] = {{1, kEngineDbf},  {2, kEngineDbf},   {3, kEngineDbf},  {4, kEngineDbf},
                    {5, kEngineTxt},  {6, kEngineHtml},  {7, kEnginePrg},  {8, kEngineXml},
                    {9, kEngineXls},  {10, kEngineXlsx}, {11, kEngineCsv}, {12, kEngineSql},
                    {13, kEngineRtf}, {14, kEngineTsv},  {15, kEngineJson}};
    for (const auto& c : collapse)
        EXPECT_EQ(FormatRowOf(c.code)->engine, c.engine) << c.code;
    std::set<int> engines;
    for (const FormatRow& row : FormatTable()) {
        engines.insert(row.engine);
        EXPECT_EQ(FormatRowOfEngine(row.engine), &row);
    }
    EXPECT_EQ(engines.size(), 12u);
}

}  // namespace
}  // namespace tabrix
