#include "selection/filter_compare.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/case_mapping.h"
#include "selection/filter_wildcard.h"
#include "selection/sort_compare.h"

namespace tabrix {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads a run of decimal digits at text[at] of at least `least` and at most `most` digits.
bool ReadDigits(std::string_view text, std::size_t& at, std::size_t least, std::size_t most,
                int* value) {
    std::size_t n = 0;
    int v = 0;
    while (at + n < text.size() && IsDigit(text[at + n]) && n < most) {
        v = v * 10 + (text[at + n] - '0');
        ++n;
    }
    if (n < least || (at + n < text.size() && IsDigit(text[at + n])))
        return false;
    at += n;
    *value = v;
    return true;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsRealDay(int year, int month, int day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    // The 1900 date system counts a 29 February 1900, and its books show that day.
    const bool leap = IsLeapYear(year) || year == 1900;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The time after the date: hh:mm or hh:mm:ss, then optionally AM or PM. `at` is on the hour.
std::uint8_t ReadTime(std::string_view text, std::size_t at, DateParts* parts) {
    int hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, at, 1, 2, &hour) || at >= text.size() || text[at++] != ':' ||
        !ReadDigits(text, at, 2, 2, &minute))
        return kOperandNoDate;
    std::uint8_t precision = kOperandMinute;
    if (at < text.size() && text[at] == ':') {
        ++at;
        if (!ReadDigits(text, at, 2, 2, &second))
            return kOperandNoDate;
        precision = kOperandSecond;
    }
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    if (at + 1 < text.size() && (text[at + 1] == 'M' || text[at + 1] == 'm') &&
        (text[at] == 'A' || text[at] == 'a' || text[at] == 'P' || text[at] == 'p')) {
        if (hour < 1 || hour > 12)
            return kOperandNoDate;
        const bool afternoon = text[at] == 'P' || text[at] == 'p';
        hour = hour % 12 + (afternoon ? 12 : 0);
        at += 2;
    }
    if (at != text.size() || hour > 23 || minute > 59 || second > 59)
        return kOperandNoDate;
    parts->hour = hour;
    parts->minute = minute;
    parts->second = second;
    return precision;
}

// True when the text would be changed by UpperCase (cheap test for the common case).
bool MayHaveLowerCase(std::string_view text) {
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

}  // namespace

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            negativeExponent = text[e++] == '-';
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e]))
                ++e;
            i = e;
        } else {
            negativeExponent = false;
        }
    }
    const char* first = text.data() + start;
    const char* last = text.data() + i;
    double value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        long double wide = 0;
        const auto [wideEnd, wideError] = std::from_chars(first, last, wide);
        if (wideError == std::errc()) {
            value = static_cast<double>(wide);
        } else {
            value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
        }
    }
    (void)end;
    return negative ? -value : value;
}

std::uint8_t ReadConditionDate(std::string_view text, char dateOrder, char separator,
                               DateParts* parts) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // Three fields and two separators; which field is the year shows in its digit count.
    int fields[3] = {0, 0, 0};
    std::size_t at = 0;
    char between = 0;
    const bool yearFirst = text.size() >= 4 && IsDigit(text[0]) && IsDigit(text[1]) &&
                           IsDigit(text[2]) && IsDigit(text[3]) &&
                           (text.size() == 4 || !IsDigit(text[4]));
    for (int k = 0; k < 3; ++k) {
        const bool year = yearFirst ? k == 0 : k == 2;
        if (!ReadDigits(text, at, year ? 4 : 1, year ? 4 : 2, &fields[k]))
            return kOperandNoDate;
        if (k == 2)
            break;
        if (at >= text.size())
            return kOperandNoDate;
        const char c = text[at++];
        if (c != '/' && c != '-' && c != '.' && c != separator)
            return kOperandNoDate;
        if (k == 0)
            between = c;
        else if (c != between)
            return kOperandNoDate;
    }
    DateParts read;
    if (yearFirst) {
        read.year = fields[0], read.month = fields[1], read.day = fields[2];
    } else if (dateOrder == '0') {
        read.month = fields[0], read.day = fields[1], read.year = fields[2];
    } else if (dateOrder == '1') {
        read.day = fields[0], read.month = fields[1], read.year = fields[2];
    } else {
        return kOperandNoDate;  // year/month/day in force: the year has to come first
    }
    if (!IsRealDay(read.year, read.month, read.day))
        return kOperandNoDate;
    std::uint8_t precision = kOperandDay;
    if (at < text.size()) {
        if (text[at] == 'T' || text[at] == 't') {
            ++at;
        } else if (IsBlank(text[at])) {
            while (at < text.size() && IsBlank(text[at]))
                ++at;
        } else {
            return kOperandNoDate;
        }
        precision = ReadTime(text, at, &read);
        if (precision == kOperandNoDate)
            return kOperandNoDate;
    }
    *parts = read;
    return precision;
}

void PrepareCondition(FilterCondition& condition) {
    if (condition.prepared)
        return;
    condition.emptyTest = EqualsNoCase(condition.operand, "empty()");
    condition.operandNumber = LeadingNumber(condition.operand);
    DateParts parts;
    condition.operandDate =
        ReadConditionDate(condition.operand, settings.dateOrder, settings.dateSeparator, &parts);
    if (condition.operandDate != kOperandNoDate) {
        condition.operandSerial1900 = PackDate(parts, false);
        condition.operandSerial1904 = PackDate(parts, true);
    }
    condition.prepared = true;
}

int CompareCellDate(const FilterCondition& condition, const CellDate& date) {
    DateParts parts;  // only whether the cell's number is a date at all
    if (!UnpackDate(date.serial, date.date1904, &parts))
        return kNotADateCell;
    const double wanted = date.date1904 ? condition.operandSerial1904 : condition.operandSerial1900;
    std::int64_t cell = 0;
    std::int64_t target = 0;
    if (condition.operandDate == kOperandDay) {
        // The day the cell shows: its number rounded to the millisecond, as it is unpacked.
        constexpr double kMsPerDay = 86'400'000.0;
        cell = std::llround(date.serial * kMsPerDay) / static_cast<std::int64_t>(kMsPerDay);
        target = std::llround(wanted);
    } else {
        const std::int64_t unit = condition.operandDate == kOperandMinute ? 60 : 1;
        cell = std::llround(date.serial * 86'400.0) / unit;
        target = std::llround(wanted * 86'400.0) / unit;
    }
    return (cell > target) - (cell < target);
}

int ConditionRejectsCell(FilterCondition& condition, std::string_view cell, char type,
                         const CellDate* date) {
    PrepareCondition(condition);
    const int dateComparison = date && condition.operandDate != kOperandNoDate
                                   ? CompareCellDate(condition, *date)
                                   : kNotADateCell;
    int value = 0;
    if (condition.emptyTest) {
        value = cell.empty() ? 0 : 1;
    } else if (dateComparison != kNotADateCell) {
        value = dateComparison;
    } else if (type == 'N') {
        value = CompareNumbers(LeadingNumber(cell), condition.operandNumber);
    } else {
        if (MayHaveLowerCase(condition.operand))
            condition.operand = UpperCase(condition.operand);
        const std::string upper = UpperCase(cell);
        if (condition.op == kFilterMatch || condition.op == kFilterNot) {
            value = WildcardCompare(condition.operand, upper);
        } else {
            value = std::string_view(upper).compare(condition.operand);
        }
    }
    switch (condition.op) {
        case kFilterMatch:
            return value != 0;
        case kFilterLessOrEqual:
            return value > 0;
        case kFilterLess:
            return value >= 0;
        case kFilterGreaterOrEqual:
            return value < 0;
        case kFilterGreater:
            return value <= 0;
        case kFilterNot:
            return value == 0;
        default:
            return 0;
    }
}

}  // namespace tabrix
