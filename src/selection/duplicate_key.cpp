#include "selection/duplicate_key.h"

#include "platform/case_mapping.h"
#include "source/cell_text.h"

namespace tabrix {

void BuildRowKey(const OpenBook& openBook, std::int32_t row, std::int32_t columnCount,
                 std::string& key, std::string& cell) {
    key.clear();
    for (std::int32_t column = 0; column < columnCount; ++column) {
        CellText(openBook, row, column, cell);
        key += cell;
    }
    key = UpperCase(key);
}

}  // namespace tabrix
