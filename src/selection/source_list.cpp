#include "selection/source_list.h"

#include <cstdio>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "selection/column_list_lines.h"

namespace tabrix {

int ReadSourceListFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::string line;
    while (ReadListLine(file, line)) {
        TrimRight(line);
        if (!line.empty() && FindNoCase(line, ".xls") != kNotFound)
            settings.sourceFileList.Append(NewNameBuffer(line));
    }
    std::fclose(file);
    return 1;
}

}  // namespace tabrix
