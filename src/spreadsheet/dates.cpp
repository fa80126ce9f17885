// Date numbers of the two date systems. A date number counts days; its fraction is the time of
// day. The 1900 system's serial 1 is 1 January 1900 and it counts a 29 February 1900 that never
// was (serial 60), so every serial from 61 on is one day past the true day count.
#include <cmath>
#include <cstdint>

#include "spreadsheet/book.h"

namespace tabrix {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days since 1 January 1970 of a proleptic Gregorian date (month 1-12).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int* year, int* month, int* day) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(yoe + era * 400 + (m <= 2));
    *month = m;
    *day = d;
}

const std::int64_t kEpoch1900 = DaysFromCivil(1899, 12, 31);  // serial 0
const std::int64_t kEpoch1904 = DaysFromCivil(1904, 1, 1);    // serial 0
const std::int64_t kLastDay = DaysFromCivil(9999, 12, 31);

// The serial in whole milliseconds, rounded once, so that 14:30 stored as 0.60416666... is not
// 14:29:59.999. False for NaN, a negative value and one past any representable day.
bool SerialMilliseconds(double value, std::int64_t* ms) {
    if (!(value >= 0) || value > 3e6)
        return false;
    *ms = std::llround(value * static_cast<double>(kMsPerDay));
    return true;
}

int SplitMilliseconds(std::int64_t ms, bool date1904, DateParts* parts) {
    std::int64_t serial = ms / kMsPerDay;
    std::int64_t msOfDay = ms % kMsPerDay;
    bool phantom = !date1904 && serial == 60;
    std::int64_t days;
    if (date1904) {
        days = kEpoch1904 + serial;
    } else {
        days = kEpoch1900 + serial - (serial > 60 ? 1 : 0);
    }
    if (days > kLastDay)
        return 0;
    if (phantom) {
        parts->year = 1900;
        parts->month = 2;
        parts->day = 29;
    } else {
        CivilFromDays(days, &parts->year, &parts->month, &parts->day);
    }
    parts->hour = static_cast<int>(msOfDay / 3'600'000);
    parts->minute = static_cast<int>(msOfDay / 60'000 % 60);
    parts->second = static_cast<int>(msOfDay / 1000 % 60);
    parts->millisecond = static_cast<int>(msOfDay % 1000);
    return 1;
}

}  // namespace

int UnpackDate(double value, bool date1904, DateParts* parts) {
    std::int64_t ms = 0;
    if (!SerialMilliseconds(value, &ms))
        return 0;
    return SplitMilliseconds(ms, date1904, parts);
}

int SerialSeconds(double value, std::int64_t* seconds) {
    std::int64_t ms = 0;
    if (!SerialMilliseconds(value, &ms))
        return 0;
    // Halves go up: 14:30:10.5 is 14:30:11. Rounding the milliseconds first keeps the error of
    // value * 86400 from deciding which way a half goes.
    *seconds = (ms + 500) / 1000;
    return 1;
}

int UnpackDateToSecond(double value, bool date1904, DateParts* parts) {
    std::int64_t seconds = 0;
    if (!SerialSeconds(value, &seconds))
        return 0;
    return SplitMilliseconds(seconds * 1000, date1904, parts);
}

double PackDate(const DateParts& parts, bool date1904) {
    // Months outside 1-12 roll into the neighbouring years.
    std::int64_t monthIndex = static_cast<std::int64_t>(parts.year) * 12 + (parts.month - 1);
    std::int64_t year = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
    int month = static_cast<int>(monthIndex - year * 12) + 1;
    std::int64_t serial;
    if (date1904) {
        serial = DaysFromCivil(year, month, 1) + (parts.day - 1) - kEpoch1904;
    } else if (year == 1900 && month == 2 && parts.day == 29) {
        serial = 60;
    } else {
        serial = DaysFromCivil(year, month, 1) + (parts.day - 1) - kEpoch1900;
        if (serial >= 60)
            ++serial;
    }
    double time =
        ((parts.hour * 60.0 + parts.minute) * 60.0 + parts.second) * 1000.0 + parts.millisecond;
    return static_cast<double>(serial) + time / static_cast<double>(kMsPerDay);
}

int Book::DateUnpack(double value, DateParts* parts) const {
    return UnpackDate(value, Date1904(), parts);
}

int Book::DateUnpackToSecond(double value, DateParts* parts) const {
    return UnpackDateToSecond(value, Date1904(), parts);
}

double Book::DatePack(int year, int month, int day, int hour, int minute, int second,
                      int millisecond) const {
    return PackDate(DateParts{year, month, day, hour, minute, second, millisecond}, Date1904());
}

}  // namespace tabrix
