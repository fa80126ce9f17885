// The text of one cell as every writer, filter and key sees it, and two small text stamps.
//
// The texts are UTF-8 and written into a caller's std::string, which is replaced (never
// appended to) and grows as needed: no cell text is ever cut.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/locale_dates.h"
#include "source/source_table.h"

namespace tabrix {

// The text of cell (row, column) of the book's selected sheet: strings as they are, "TRUE" /
// "FALSE", numbers by their format (whole percent, zero-padded codes, otherwise NumberText),
// dates in the user's short date form and, for formats with a time, the time with seconds;
// a time without a date is the time alone (hh:mm:ss), an elapsed time its hours past 24 too.
// Empty for a cell without a value, outside the sheet, or when the book holds no sheet.
// Whether the cell is a number that is not finite (NaN, an infinity): it has no text (CellText
// gives it none), and a writer with a null writes that.
bool NonFiniteNumber(const OpenBook& openBook, std::int32_t row, std::int32_t column);

void CellText(const OpenBook& openBook, std::int32_t row, std::int32_t column, std::string& out);

// The same text without copying a string cell's: a view of the book's own text for a string,
// of `scratch` (filled by CellText) for any other cell. Valid while both are.
std::string_view CellTextView(const OpenBook& openBook, std::int32_t row, std::int32_t column,
                              std::string& scratch);

// The same for date columns of delimited output with an explicit date order: the date part
// from `dateOrder` ('0' m/d/y, '1' d/m/y, '2' y/m/d) and settings.dateSeparator; every other
// number as NumberText; booleans "True" / "False".
void CellTextOrdered(const OpenBook& openBook, std::int32_t row, std::int32_t column,
                     std::string& out, char dateOrder);

// A number as plain decimal digits, rounded to the 15 significant digits a workbook keeps and
// without needless zeros: 0.30000000000000004 reads "0.3", 1e-7 "0.0000001", a whole number
// has no '.', -0 reads "0". Beyond 1e20 in magnitude and below 1e-20 the exponent form
// "1.5E+20". NaN and infinities read "nan", "inf", "-inf".
void NumberText(double value, std::string& out);

// How a date cell shows its value.
enum class DateForm {
    kNoDate,     // not a number with a date or time format
    kDate,       // the date alone
    kDateTime,   // the date and the time of day
    kTimeOfDay,  // the time of day alone (h:mm:ss, h:mm AM/PM)
    kElapsed,    // a duration in hours, minutes and seconds ([h]:mm:ss, [mm]:ss)
};
DateForm CellDateForm(const OpenBook& openBook, std::int32_t row, std::int32_t column);

// The log's time stamp of a local time, by settings.dateOrder and settings.dateSeparator;
// empty when settings.logTimeStamps is 0.
void StampText(const std::tm& localTime, std::string& out);

// 1 + the last column below `limit` of `row` that holds a number, string or boolean, or 0
// when none does; the walk gives up after 101 consecutive cells without a value.
std::int32_t UsedCellSpan(const OpenBook& openBook, std::int32_t row, std::int32_t limit);

// The user's short date form used by CellText. Until set, the current LC_TIME locale's (read
// at first use, so after the program's setlocale).
const LocaleDateFormat& UserDateFormat();
void SetUserDateFormat(const LocaleDateFormat& format);

}  // namespace tabrix
