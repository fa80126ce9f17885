// Date and time tokens in output names, and the case-insensitive replacement they use.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace tabrix {

// Replaces every occurrence of `find` in `text` (letters A-Z compared without regard to case)
// by `replacement`, left to right; the search goes on after the inserted text, so a
// replacement that holds `find` is never replaced again. Returns the number of replacements.
int ReplaceAllNoCase(std::string& text, std::string_view find, std::string_view replacement);

// Expands the tokens of an output name with the local time `now`:
// - "[date:FMT]" (the first such token; every occurrence of that exact token is replaced):
//   FMT with "yyyy" the year, "mm" the month and "dd" the day (two digits each); without one,
//   every "[date]" becomes year-month-day ("2024-03-15");
// - then "[time:FMT]" with "hh", "mm", "ss" (24-hour clock), or "[time]" as "hhmmss".
void ExpandNameTokens(std::string& path, const std::tm& now);

}  // namespace tabrix
