// Feeds arbitrary bytes to the type-list reader of /TYPESLIST: and applies every entry to a
// table whose columns the first entries name: widths and decimals must stay in their 8 bits
// and the columns keep their number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "selection/type_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::FreshSettings();
    const std::string path = tabrix::fuzz::MemoryFile(data, size);
    if (!tabrix::ReadTypeListFile(path))
        tabrix::fuzz::Fail("a type list in memory cannot be read");

    std::vector<std::string> names = {"a", "B"};
    for (auto* node = tabrix::settings.typeList.first; node; node = node->next) {
        const tabrix::ColumnInfo& entry = *node->item;
        if (entry.width < 0 || entry.width > 255 || entry.decimals > 255 ||
            (entry.decimals < 0 && entry.decimals != tabrix::kDecimalsUnset))
            tabrix::fuzz::Fail("an entry past 8 bits: " + entry.name);
        if (names.size() < 8)
            names.push_back(entry.name);
    }
    tabrix::SourceTable& table = tabrix::fuzz::TableWithColumns(names);
    for (auto* node = tabrix::settings.typeList.first; node; node = node->next)
        for (std::int32_t column = -1; column <= table.columnCount; ++column)
            (void)tabrix::ApplyTypeEntry(*node->item, column);
    if (table.types.size() != names.size() || table.widths.size() != names.size())
        tabrix::fuzz::Fail("the columns changed in number");
    tabrix::fuzz::FreshSettings();
    return 0;
}
