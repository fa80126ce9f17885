#include "selection/column_list.h"

#include <cstdio>
#include <vector>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "selection/column_list_lines.h"
#include "source/source_table.h"

namespace tabrix {

int ReadColumnListFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::string line;
    while (ReadListLine(file, line)) {
        TrimRight(line);
        if (!line.empty() && line.back() == ',')
            line.pop_back();
        const std::size_t colon = line.find(':');
        const std::string_view text = line;
        if (colon == std::string::npos) {
            settings.columnNames.Append(NewNameBuffer(text));
            settings.columnNewNames.Append(NewNameBuffer(text));
        } else {
            settings.columnNames.Append(NewNameBuffer(text.substr(0, colon)));
            settings.columnNewNames.Append(NewNameBuffer(text.substr(colon + 1)));
        }
    }
    std::fclose(file);
    return 1;
}

void ApplyColumnList() {
    settings.columnOrderCount = 0;
    SourceTable* table = CurrentSourceTable();
    if (!table)
        return;

    std::vector<TextBuffer*> columns;
    for (auto* n = table->sourceColumnNames.first; n; n = n->next)
        columns.push_back(n->item);
    std::vector<const TextBuffer*> names;
    std::vector<const TextBuffer*> newNames;
    for (auto* n = settings.columnNames.first; n; n = n->next)
        names.push_back(n->item);
    for (auto* n = settings.columnNewNames.first; n; n = n->next)
        newNames.push_back(n->item);

    auto columnNamed = [&](const TextBuffer* name) -> std::int32_t {
        for (std::size_t j = 0; j < columns.size(); ++j)
            if (EqualsNoCase(columns[j]->data, name->data))
                return static_cast<std::int32_t>(j);
        return -1;
    };

    if (!settings.excludeListed) {
        std::vector<std::int32_t> order;
        for (const TextBuffer* name : names) {
            const std::int32_t j = columnNamed(name);
            if (j >= 0)
                order.push_back(j);
        }
        // A name listed more often than there are columns still gets its places.
        if (settings.columnOrder.size() < order.size())
            settings.columnOrder.resize(order.size());
        if (settings.excludedColumns.size() < order.size())
            settings.excludedColumns.resize(order.size(), 0);
        for (std::size_t k = 0; k < order.size(); ++k)
            settings.columnOrder[k] = order[k];
        settings.columnOrderCount = static_cast<std::int32_t>(order.size());
    }

    if (settings.excludedColumns.size() < columns.size())
        settings.excludedColumns.resize(columns.size(), 0);
    for (std::size_t j = 0; j < columns.size(); ++j) {
        std::size_t entry = names.size();
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (EqualsNoCase(columns[j]->data, names[k]->data)) {
                entry = k;
                break;
            }
        }
        const bool listed = entry < names.size();
        if (settings.excludeListed) {
            if (listed)
                settings.excludedColumns[j] = 1;
        } else if (!listed) {
            settings.excludedColumns[j] = 1;
        } else if (entry < newNames.size()) {
            columns[j]->Assign(newNames[entry]->data);
        }
    }
}

}  // namespace tabrix
