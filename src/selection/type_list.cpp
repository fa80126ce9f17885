#include "selection/type_list.h"

#include <cstdio>
#include <vector>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/messages.h"
#include "platform/utf8.h"
#include "selection/column_list_lines.h"
#include "source/source_table.h"

namespace tabrix {

TypeEntryParse ParseTypeEntry(std::string_view text, ColumnInfo& entry, std::string& problem) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return TypeEntryParse::kNoColon;
    if (colon + 1 >= text.size()) {
        problem = "no type letter after ':'";
        return TypeEntryParse::kRefused;
    }
    ColumnInfo parsed;
    parsed.name.assign(text.substr(0, colon));
    CutToChars(parsed.name, 254);
    parsed.type = text[colon + 1];
    const std::size_t after = colon + 2;
    if (after >= text.size() || text[after] != ',')
        parsed.width = SmallNumberAt(text, after);
    if (parsed.type == 'N') {
        const std::size_t dot = text.find('.', colon);
        parsed.decimals =
            dot != std::string_view::npos ? SmallNumberAt(text, dot + 1) : kDecimalsUnset;
    }
    if (parsed.width > 255 || parsed.decimals > 255) {
        problem = parsed.width > 255 ? "the width is above 255" : "the decimals are above 255";
        return TypeEntryParse::kRefused;
    }
    entry = std::move(parsed);
    return TypeEntryParse::kEntry;
}

int ReadTypeListFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::string line;
    std::string problem;
    for (long number = 1; ReadListLine(file, line); ++number) {
        ColumnInfo entry;
        switch (ParseTypeEntry(line, entry, problem)) {
            case TypeEntryParse::kEntry:
                settings.typeList.Append(new ColumnInfo(std::move(entry)));
                break;
            case TypeEntryParse::kRefused:
                ShowMessage(path + ": line " + std::to_string(number) + ": " + problem +
                            "; the entry is not used");
                break;
            case TypeEntryParse::kNoColon:
                break;
        }
    }
    std::fclose(file);
    return 1;
}

int ApplyTypeEntry(const ColumnInfo& entry, std::int32_t column) {
    SourceTable* table = CurrentSourceTable();
    if (!table || column < 0 || entry.name.empty())
        return 0;
    const std::size_t c = static_cast<std::size_t>(column);
    if (c >= table->types.size() || c >= table->widths.size() || c >= table->decimals.size())
        return 0;
    if (!EqualsNoCase(entry.name, ColumnName(column)))
        return 0;
    auto to8 = [](std::int32_t v) {
        return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    auto mark = [c](std::vector<std::uint8_t>& flags) {
        if (c < flags.size())
            flags[c] = 1;
    };
    table->types[c] = entry.type;
    mark(table->typeSet);
    if (entry.type == 'N' && entry.decimals != kDecimalsUnset) {
        table->decimals[c] = to8(entry.decimals);
        mark(table->decimalsSet);
    }
    if (entry.width != 0) {
        table->widths[c] = to8(entry.width);
        mark(table->widthSet);
    }
    return 1;
}

}  // namespace tabrix
