// Opening the workbooks of tests/fixtures/source as the program does.
#pragma once

#include <string>

#include "foundation/conversion_settings.h"
#include "source/source_table.h"

namespace tabrix {

inline std::string SourceFixture(const std::string& name) {
    return std::string(TABRIX_FIXTURES) + "/source/" + name;
}

inline void ClearSourceTables() {
    settings.sourceTables.Clear();
    settings.sourceTables.Init(DestroySourceTable);
}

// A current table over `path` (a fixture name, or a path when it holds a '/') opened with
// OpenSourceWorkbook(sheetNumber); null when the open failed (the table stays current then).
inline SourceTable* OpenFixture(const std::string& name, int sheetNumber = 0) {
    ClearSourceTables();
    SourceTable* table = settings.sourceTables.Append(CreateSourceTable(0));
    table->path = name.find('/') == std::string::npos ? SourceFixture(name) : name;
    return OpenSourceWorkbook(sheetNumber) ? table : nullptr;
}

}  // namespace tabrix
