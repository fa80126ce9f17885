// Which sheets of a workbook a batch converts, and which run finishes a shared output book.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

struct SheetFacts {
    std::string name;
    bool hidden = false;
};

struct PlannedSheet {
    std::int32_t index = 0;  // 0-based
    int finishBook = 1;      // the finishBook argument of the sheet's run
};

// Whether the sheet lists let a sheet through: with `includeSheets`, its name must be one of the
// list's comma-separated entries; with `excludeSheets`, it must be none of them (whole names,
// compared without regard to case; a list that is exactly the name counts as naming it).
bool SheetListsTakeSheet(std::string_view name, std::string_view includeSheets,
                         std::string_view excludeSheets);

// The sheets to convert, in order: every sheet, or only sheet `sheetNumber` (1-based) when it is
// not 0; hidden sheets and those the sheet lists leave out are passed over. With
// `intoOneBook` (all sheets go into one output book) every run but the last planned one gets
// finishBook 0, so that the book is saved even when the workbook's last sheet is passed over.
std::vector<PlannedSheet> PlanSheets(const std::vector<SheetFacts>& sheets,
                                     std::int32_t sheetNumber, std::string_view includeSheets,
                                     std::string_view excludeSheets, bool intoOneBook);

}  // namespace tabrix
