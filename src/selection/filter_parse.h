// Reading a per-column condition text into its operator code and operand.
#pragma once

#include "foundation/filter_condition.h"

namespace tabrix {

// Removes the leading blanks of condition.conditionText, then reads its operator prefix:
// '!' gives kFilterNot, a following '>' kFilterGreater (">=" kFilterGreaterOrEqual), a
// following '<' kFilterLess ("<=" kFilterLessOrEqual); the last prefix recognised decides, so
// "!>=" is kFilterGreaterOrEqual. The rest of the text, unchanged, becomes the operand.
void ParseCondition(FilterCondition& condition);

}  // namespace tabrix
