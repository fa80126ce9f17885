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

// How precisely a condition's operand names a point in time: not at all (no date), to the day,
// to the minute or to the second.
enum OperandDate : std::uint8_t {
    kOperandNoDate = 0,
    kOperandDay = 1,
    kOperandMinute = 2,
    kOperandSecond = 3,
};

struct FilterCondition {
    std::string conditionText;  // as entered; empty = no condition on this column
    std::string operand;        // the text after the operator prefix
    std::uint8_t op = kFilterMatch;

    // Worked out from the operand the first time the condition is applied, so that no row
    // reads the operand again; ParseCondition clears `prepared`.
    bool prepared = false;
    bool emptyTest = false;    // the operand is "empty()"
    double operandNumber = 0;  // the number the operand starts with
    std::uint8_t operandDate = kOperandNoDate;
    // The operand's point in time as date numbers of the 1900 and the 1904 date system (valid
    // when operandDate is not kOperandNoDate).
    double operandSerial1900 = 0;
    double operandSerial1904 = 0;
};

}  // namespace tabrix
