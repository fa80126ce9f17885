// Field names of a table: a column's output name made into a descriptor name, and made unique
// among the fields before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tabrix {

// The descriptor name for a column's output name (UTF-8): its first `maxChars` characters,
// trailing blanks removed, then each character mapped: '0' to 'Z' stay, lower-case letters
// become capitals, "[\]^_`" stay, every other character (blanks, punctuation, anything past
// ASCII) becomes one '_'. So "Total sales" gives "TOTAL_SALE". A name that does not start with
// an ASCII letter gets an 'F' in front and one character less of the name ("2024 sales" gives
// "F2024_SALE"). A name left without an ASCII letter or digit (empty, blanks, "Ελληνικά") gives
// "FIELD" and the 1-based `position`.
std::string DbfFieldName(std::string_view outputName, std::size_t maxChars, std::int32_t position);

// Changes `name` until it equals none of `taken`: a name shorter than `maxChars` gets a "1"
// appended (AMOUNT, AMOUNT1, AMOUNT11); a full-length one first has its end replaced by the
// position's digits (one digit replaces the last character, more replace the last two by
// their first two: TOTAL_SAL4); when that name is taken too, the numbers 1, 2, 3, ... replace
// its end in turn until one gives a free name, so the search always ends.
void MakeUniqueFieldName(std::string& name, const std::unordered_set<std::string>& taken,
                         std::size_t maxChars, std::int32_t position);

}  // namespace tabrix
