// The decision of one per-column condition on one cell text, apart from where the text comes
// from, so that it can be checked on texts alone.
#pragma once

#include <string_view>

#include "foundation/filter_condition.h"

namespace tabrix {

// The number a text starts with, as the numeric conditions read it: leading white space and a
// sign are allowed, then decimal digits with an optional fraction and exponent; 0 when the
// text does not start with a number. A value past the range of double becomes an infinity,
// one too small for it 0. Independent of the locale.
double LeadingNumber(std::string_view text);

// Non-zero when a row whose cell in the condition's column reads `cell` must be skipped.
// `type` is the column's type letter. REQUIRES: ParseCondition ran on `condition`.
//
// The operand "empty()" (any case) tests for an empty cell. In an 'N' column the comparison
// value is the difference cell - operand, truncated toward zero in floating point (so
// differences under 1 count as equal, and values far apart never wrap). In every other column
// both texts are upper-cased and compared byte by byte for the ordering codes, or by
// WildcardCompare for kFilterMatch and kFilterNot. The operand is upper-cased in place the
// first time it is used that way.
int ConditionRejectsCell(FilterCondition& condition, std::string_view cell, char type);

}  // namespace tabrix
