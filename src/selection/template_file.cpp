#include "selection/template_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/conversion_settings.h"
#include "platform/messages.h"
#include "platform/utf8.h"
#include "selection/column_list_lines.h"
#include "source/column_structure.h"
#include "source/source_table.h"

namespace tabrix {

int LoadTemplate(const std::string& path, TemplateDialog* dialog) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (dialog)
            dialog->ShowSystemError(path + ": " + std::strerror(errno));
        return 0;
    }
    SourceTable* table = CurrentSourceTable();
    const std::int32_t columns = table ? table->columnCount : 0;
    std::string line;
    for (std::int32_t k = 0; k < columns && ReadListLine(file, line); ++k) {
        // Split at the last ':' so that a name holding a ':' comes back as it was saved.
        const std::size_t colon = line.rfind(':');
        const std::size_t c = static_cast<std::size_t>(k);
        if (colon == std::string::npos || c >= table->types.size() ||
            k >= table->sourceColumnNames.count)
            continue;
        const char letter = colon + 1 < line.size() ? line[colon + 1] : table->types[c];
        const int width = SmallNumberAt(line, colon + 2);
        const std::size_t dot = line.find('.', colon);
        const int decimals =
            dot == std::string::npos ? table->decimals[c] : SmallNumberAt(line, dot + 1);
        if (width > 255 || decimals > 255) {
            ShowMessage(path + ": line " + std::to_string(k + 1) + ": " +
                        (width > 255 ? "the width" : "the decimals") +
                        " is above 255; the column is left as it was");
            continue;
        }
        std::string name = line.substr(0, colon);
        CutToChars(name, 254);
        // What the line gives is the user's: the measurement keeps it.
        auto mark = [c](std::vector<std::uint8_t>& flags, bool given) {
            if (given && c < flags.size())
                flags[c] = 1;
        };
        table->types[c] = letter;
        mark(table->typeSet, colon + 1 < line.size());
        table->widths[c] = static_cast<std::uint8_t>(width);
        mark(table->widthSet, width != 0);
        table->decimals[c] = static_cast<std::uint8_t>(decimals);
        mark(table->decimalsSet, dot != std::string::npos);
        table->sourceColumnNames.SeekTo(k)->Assign(name);
        if (dialog)
            dialog->ShowColumn(k, name, TypeName(letter), std::to_string(width));
    }
    std::fclose(file);
    return 1;
}

int SaveTemplate(const std::string& path) {
    SourceTable* table = CurrentSourceTable();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ShowMessage(path + ": " + std::strerror(errno));
        return 0;
    }
    const std::size_t columns = table ? static_cast<std::size_t>(table->columnCount) : 0;
    bool written = true;
    for (std::size_t c = 0; c < columns && c < table->types.size(); ++c) {
        // A line break inside a name would shift every later column of the template.
        std::string name = ColumnName(static_cast<std::int32_t>(c));
        for (char& ch : name)
            if (ch == '\r' || ch == '\n')
                ch = ' ';
        written = written && std::fprintf(file, "%s:%c%d.%d\r\n", name.c_str(), table->types[c],
                                          table->widths[c], table->decimals[c]) >= 0;
    }
    written = std::fclose(file) == 0 && written;
    if (!written) {
        ShowMessage(path + ": " + std::strerror(errno));
        return 0;
    }
    return 1;
}

}  // namespace tabrix
