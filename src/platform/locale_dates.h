// The user's date conventions, taken from the LC_TIME date format (nl_langinfo(D_FMT)).
#pragma once

#include <string>

namespace tabrix {

struct LocaleDateFormat {
    char order = '0';      // '0' month/day/year, '1' day/month/year, '2' year/month/day
    char separator = '/';  // the first character between the first two conversions
    std::string shortForm = "%m/%d/%Y";  // the D_FMT with the year in four digits
};

// Reads a strftime date format such as "%d.%m.%Y" or "%m/%d/%y".
LocaleDateFormat DateFormatFromPattern(const std::string& pattern);
// The format of the current LC_TIME locale (after setlocale).
LocaleDateFormat CurrentLocaleDateFormat();
// The short date form of a day, e.g. 03/15/2024 in the C locale.
std::string ShortDateText(const LocaleDateFormat& format, int year, int month, int day);

}  // namespace tabrix
