// Opens a sheet of the row-selection fixture workbooks (tests/fixtures/selection, made by
// make_fixtures.py in both file forms) as the current source table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/conversion_settings.h"
#include "source/cell_text.h"
#include "source/source_table.h"

namespace tabrix {

// The parameter is the fixture's file name: every test runs on the .xls and the .xlsx form.
class SheetTest : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        settings.sourceTables.Clear();
        settings.sourceTables.Init(DestroySourceTable);
    }
    void TearDown() override { settings.sourceTables.Clear(); }

    // Makes the named sheet of the fixture the current table; the header row is row 0.
    SourceTable& Open(const std::string& sheetName) {
        SourceTable* table = CreateSourceTable(0);
        settings.sourceTables.Append(table);
        table->path = std::string(TABRIX_FIXTURES) + "/selection/" + GetParam();
        const int index = SheetIndex(sheetName);
        EXPECT_GE(index, 0) << sheetName << " in " << table->path;
        EXPECT_EQ(OpenSourceWorkbook(index + 1), 1)
            << table->path << ": " << (table->openBook ? table->openBook->errorText : "");
        return *table;
    }

    static std::string Cell(const SourceTable& table, std::int32_t row, std::int32_t column) {
        std::string text;
        CellText(*table.openBook, row, column, text);
        return text;
    }

    // The texts of one column in the order of the table's rowOrder.
    static std::vector<std::string> ColumnInRowOrder(const SourceTable& table,
                                                     std::int32_t column) {
        std::vector<std::string> texts;
        for (std::uint32_t k = 0; k < table.rowOrder.count; ++k) {
            texts.push_back(Cell(table, table.rowOrder[k], column));
        }
        return texts;
    }

  private:
    int SheetIndex(const std::string& name) {
        static const char* const kSheets[] = {"People", "Numbers", "Texts",
                                              "Keys",   "Single",  "Dates"};
        for (int k = 0; k < static_cast<int>(std::size(kSheets)); ++k) {
            if (name == kSheets[k])
                return k;
        }
        return -1;
    }
};

inline const char* const kFixtureFiles[] = {"rows.xls", "rows.xlsx"};

}  // namespace tabrix
