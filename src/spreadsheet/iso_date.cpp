#include "spreadsheet/iso_date.h"

#include <cmath>
#include <cstddef>

#include "spreadsheet/book.h"

namespace tabrix {
namespace {

// Reads exactly `n` digits at text[pos].
bool Digits(std::string_view text, std::size_t& pos, int n, int* value) {
    if (pos + static_cast<std::size_t>(n) > text.size())
        return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(n);
    *value = v;
    return true;
}

bool Leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days of a month; February 1900 has the 29th the 1900 date system counts.
int DaysIn(int year, int month, bool date1904) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && (Leap(year) || (year == 1900 && !date1904)))
        return 29;
    return kDays[month - 1];
}

// A zone offset "+hh:mm" or "-hh:mm" at text[pos], the rest of the text.
bool ZoneOffset(std::string_view text, std::size_t pos) {
    int hours = 0, minutes = 0;
    std::size_t at = pos + 1;
    if (text.size() - pos != 6 || (text[pos] != '+' && text[pos] != '-') ||
        !Digits(text, at, 2, &hours) || text[at++] != ':' || !Digits(text, at, 2, &minutes)) {
        return false;
    }
    return hours <= 23 && minutes <= 59;
}

}  // namespace

bool ParseIsoDate(std::string_view text, bool date1904, double* value) {
    DateParts p;
    std::size_t pos = 0;
    bool haveDate = false;
    if (text.size() >= 10 && text[4] == '-') {
        if (!Digits(text, pos, 4, &p.year) || text[pos++] != '-' ||
            !Digits(text, pos, 2, &p.month) || pos >= text.size() || text[pos++] != '-' ||
            !Digits(text, pos, 2, &p.day)) {
            return false;
        }
        if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > DaysIn(p.year, p.month, date1904))
            return false;
        haveDate = true;
        if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
            ++pos;
        } else if (pos != text.size()) {
            return false;
        }
    }
    if (pos < text.size()) {
        if (!Digits(text, pos, 2, &p.hour) || pos >= text.size() || text[pos++] != ':' ||
            !Digits(text, pos, 2, &p.minute)) {
            return false;
        }
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!Digits(text, pos, 2, &p.second))
                return false;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                // Fractions of a second to the millisecond, rounded; further digits only round.
                double fraction = 0, scale = 0.1;
                std::size_t digits = 0;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    fraction += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                    ++digits;
                }
                if (digits == 0)
                    return false;
                p.millisecond = static_cast<int>(std::lround(fraction * 1000));
            }
        }
        if (pos < text.size()) {
            char z = text[pos];
            if (z == 'Z' && pos + 1 == text.size()) {
                pos = text.size();
            } else if (ZoneOffset(text, pos)) {
                pos = text.size();
            } else {
                return false;
            }
        }
        // 24:00:00 is the end of the day; no later time of hour 24 exists.
        if (p.hour > 24 || p.minute > 59 || p.second > 60 ||
            (p.hour == 24 && (p.minute || p.second || p.millisecond)))
            return false;
    }
    if (pos != text.size() || (!haveDate && text.empty()))
        return false;
    if (!haveDate) {
        // A time of day alone is the fraction of serial 0.
        *value = ((p.hour * 60.0 + p.minute) * 60.0 + p.second + p.millisecond / 1000.0) / 86400.0;
        return true;
    }
    *value = PackDate(p, date1904);
    return true;
}

}  // namespace tabrix
