// FilterCondition: the condition on one source column (element i of a table's
// filterConditions belongs to column i).
#pragma once

#include <cstdint>
#include <string>

namespace tabrix {

// Operator codes and the prefixes that set them.
enum FilterOperator : std::uint8_t {
    kFilterMatch = 0,           // no prefix: equals (numbers) or matches (texts)
    kFilterLessOrEqual = 1,     // "<="
    kFilterLess = 2,            // "<"
    kFilterGreaterOrEqual = 3,  // ">="
    kFilterGreater = 4,         // ">"
    kFilterNot = 5,             // "!": does not equal or match
};

struct FilterCondition {
    std::string conditionText;  // as entered; empty = no condition on this column
    std::string operand;        // the text after the operator prefix
    std::uint8_t op = kFilterMatch;
};

}  // namespace tabrix
