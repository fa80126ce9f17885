#include "selection/duplicate_key.h"

#include "source/cell_text.h"

namespace tabrix {

void BuildRowKey(const OpenBook& openBook, std::int32_t row, std::int32_t columnCount,
                 std::string& key, std::string& cell) {
    key.clear();
    for (std::int32_t column = 0; column < columnCount; ++column) {
        CellText(openBook, row, column, cell);
        // Each text after its length: "ab"|"c" and "a"|"bc" stay two keys, whatever bytes
        // the texts hold.
        key += std::to_string(cell.size());
        key += ':';
        key += cell;
    }
}

}  // namespace tabrix
