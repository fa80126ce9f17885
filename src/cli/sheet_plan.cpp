#include "cli/sheet_plan.h"

#include <algorithm>

#include "foundation/text_functions.h"

namespace tabrix {

namespace {

// Whether `name` is one of the comma-separated entries of `list`, or the whole list: a single
// sheet name that holds a comma (as the wizard names the sheet it converts) still matches.
bool ListNamesSheet(std::string_view list, std::string_view name) {
    if (EqualsNoCase(list, name))
        return true;
    while (true) {
        const std::size_t comma = list.find(',');
        if (EqualsNoCase(list.substr(0, comma), name))
            return true;
        if (comma == std::string_view::npos)
            return false;
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

bool SheetListsTakeSheet(std::string_view name, std::string_view includeSheets,
                         std::string_view excludeSheets) {
    if (!includeSheets.empty() && !ListNamesSheet(includeSheets, name))
        return false;
    if (!excludeSheets.empty() && ListNamesSheet(excludeSheets, name))
        return false;
    return true;
}

std::vector<PlannedSheet> PlanSheets(const std::vector<SheetFacts>& sheets,
                                     std::int32_t sheetNumber, std::string_view includeSheets,
                                     std::string_view excludeSheets, bool intoOneBook) {
    std::vector<PlannedSheet> plan;
    const std::int32_t count = static_cast<std::int32_t>(sheets.size());
    const std::int32_t first = sheetNumber > 0 ? sheetNumber - 1 : 0;
    const std::int32_t end = sheetNumber > 0 ? std::min(sheetNumber, count) : count;
    for (std::int32_t i = first; i < end; ++i) {
        const SheetFacts& sheet = sheets[static_cast<std::size_t>(i)];
        if (sheet.hidden || !SheetListsTakeSheet(sheet.name, includeSheets, excludeSheets))
            continue;
        plan.push_back({i, intoOneBook ? 0 : 1});
    }
    if (!plan.empty())
        plan.back().finishBook = 1;
    return plan;
}

}  // namespace tabrix
