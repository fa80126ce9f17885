// ColumnInfo: one column's description as type lists, templates and the field dialog give it.
#pragma once

#include <cstdint>
#include <string>

namespace tabrix {

struct ColumnInfo {
    std::string name;           // at most 254 characters
    char type = 'C';            // type letter
    std::int32_t width = 0;     // 0 = keep the measured width
    std::int32_t decimals = 0;  // used only with type 'N'
};

// A filter pair of the command line or a filter file: a column name and its condition text.
struct FilterPair {
    std::string name;
    std::string condition;
};

}  // namespace tabrix
