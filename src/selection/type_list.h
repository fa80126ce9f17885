// Type lists: entries "name:letter[width][.decimals]" that force the type letter, width and
// decimals of the columns they name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/column_info.h"

namespace tabrix {

enum class TypeEntryParse {
    kEntry,    // `entry` holds the name, letter, width and decimals
    kNoColon,  // the text has no ':' (a type list line that adds nothing)
    kRefused,  // malformed or out of range; `problem` says why
};

// The decimals of an 'N' entry without a '.': the measurement gives them.
constexpr std::int32_t kDecimalsUnset = -1;

// Reads one entry: the name before the first ':' (cut to 254 characters), the letter right
// after it, unless the next character is ',' the width whose digits start there (0 without
// digits), and for 'N' the decimals after the first '.' that follows the ':' (kDecimalsUnset
// without one). A width or a decimal count above 255 is refused rather than wrapped.
TypeEntryParse ParseTypeEntry(std::string_view text, ColumnInfo& entry, std::string& problem);

// Appends an entry to settings.typeList for every line with ':'. A refused line is reported
// with ShowMessage (the file, the line number and why) and adds nothing. Returns 1, or 0 when
// the file cannot be opened.
int ReadTypeListFile(const std::string& path);

// When `entry` names column `column` of the current table (without regard to case; an empty
// name names nothing): sets the type letter, for 'N' the decimals it gives, and a non-zero
// width, marks them in typeSet, decimalsSet and widthSet as the user's, and returns 1.
// Otherwise 0.
int ApplyTypeEntry(const ColumnInfo& entry, std::int32_t column);

}  // namespace tabrix
