#include "foundation/output_format.h"

#include <gtest/gtest.h>

namespace tabrix {
namespace {

TEST(OutputFormatTest, ExtensionFindsTheFirstRow) {
    EXPECT_EQ(OutputFormatByExtension(".dbf"), kFormatDbase3);
    EXPECT_EQ(OutputFormatByExtension(".CSV"), kFormatCsv);
    EXPECT_EQ(OutputFormatByExtension(".xlsx"), kFormatXlsx);
    EXPECT_EQ(OutputFormatByExtension(".tsv"), kFormatTsv);
    EXPECT_EQ(OutputFormatByExtension(".xl"), 0);
    EXPECT_EQ(OutputFormatByExtension(""), 0);
    for (const OutputFormatInfo& row : kOutputFormats)
        EXPECT_EQ(OutputFormatByCode(row.code), &row);
    EXPECT_EQ(OutputFormatByCode(0), nullptr);
    EXPECT_EQ(OutputFormatByCode(16), nullptr);
}

}  // namespace
}  // namespace tabrix
