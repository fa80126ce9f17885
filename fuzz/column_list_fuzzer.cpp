// Feeds arbitrary bytes to the list readers of the command line: the column list of
// /COLUMNSLIST: (applied to a table whose columns the first entries name) and the source list
// of /LIST:. The order they make may only name columns the table has.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "selection/column_list.h"
#include "selection/source_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::FreshSettings();
    const std::string path = tabrix::fuzz::MemoryFile(data, size);
    if (!tabrix::ReadColumnListFile(path) || !tabrix::ReadSourceListFile(path))
        tabrix::fuzz::Fail("a list in memory cannot be read");
    if (tabrix::settings.columnNames.count != tabrix::settings.columnNewNames.count)
        tabrix::fuzz::Fail("names and new names differ in number");

    std::vector<std::string> names = {"a", "B"};
    for (auto* node = tabrix::settings.columnNames.first; node && names.size() < 8;
         node = node->next)
        names.push_back(node->item->data);
    tabrix::SourceTable& table = tabrix::fuzz::TableWithColumns(names);
    for (const std::int32_t exclude : {0, 1}) {
        tabrix::settings.excludeListed = exclude;
        tabrix::ApplyColumnList();
        const std::int32_t n = tabrix::settings.columnOrderCount;
        if (n < 0 || static_cast<std::size_t>(n) > tabrix::settings.columnOrder.size())
            tabrix::fuzz::Fail("more positions than the order holds");
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t column = tabrix::settings.columnOrder[static_cast<std::size_t>(i)];
            if (column < 0 || column >= table.columnCount)
                tabrix::fuzz::Fail("a position names no column");
        }
    }
    tabrix::fuzz::FreshSettings();
    return 0;
}
