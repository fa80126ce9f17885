#include "dbase/dbf_record.h"

#include <bit>

#include "dbase/byte_order.h"
#include "foundation/text_functions.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

namespace tabrix {

void BlankRecord(std::string& record, std::uint32_t length) {
    record.assign(length, ' ');
    if (length > 0)
        record[0] = kRecordNotDeleted;
}

std::string BlankRecordOf(const DbfLayout& layout) {
    std::string record;
    BlankRecord(record, layout.recordLength);
    for (const DbfField& field : layout.fields)
        if (field.value == DbfValue::kDateTime || field.value == DbfValue::kTimestamp)
            record.replace(field.offset, field.width, field.width, '\0');
    return record;
}

std::string EncodeToWidth(std::string_view utf8, std::size_t width, const std::string& codePage,
                          bool* cut, bool multiByte) {
    // A code page of one byte per character can simply be cut.
    if (!multiByte) {
        const std::size_t firstChars = ByteLengthOfChars(utf8, width);
        std::string encoded = EncodeToCodePage(utf8.substr(0, firstChars), codePage);
        if (encoded.size() <= width) {
            if (cut)
                *cut = firstChars < utf8.size();
            return encoded;
        }
    }
    // A code page with characters of several bytes: add character by character.
    std::string fitting;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        DecodeUtf8(utf8, pos);
        const std::string one = EncodeToCodePage(utf8.substr(start, pos - start), codePage);
        if (fitting.size() + one.size() > width) {
            pos = start;
            break;
        }
        fitting += one;
    }
    if (cut)
        *cut = pos < utf8.size();
    return fitting;
}

void PlaceText(std::string& record, const DbfField& field, std::string_view bytes) {
    const std::size_t n = bytes.size() < field.width ? bytes.size() : field.width;
    record.replace(field.offset, n, bytes.substr(0, n));
}

namespace {

// "1.5E+20" as "150000000000000000000", "-2.5E-21" as "-0.0000000000000000000025": a field
// holds no exponent. Any other text is returned as it is.
std::string PlainDigits(const std::string& text) {
    const std::size_t e = text.find('E');
    if (e == std::string::npos || e + 2 >= text.size() ||
        (text[e + 1] != '+' && text[e + 1] != '-'))
        return text;
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    std::string digits;
    std::size_t point = 0;  // digits before the mantissa's '.'
    bool dot = false;
    for (std::size_t i = sign; i < e; ++i) {
        if (text[i] == '.' && !dot) {
            dot = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            digits.push_back(text[i]);
            point += dot ? 0 : 1;
        } else {
            return text;
        }
    }
    long exponent = 0;
    for (std::size_t i = e + 2; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || exponent > 400)
            return text;
        exponent = exponent * 10 + (text[i] - '0');
    }
    if (digits.empty())
        return text;
    const long at = static_cast<long>(point) + (text[e + 1] == '-' ? -exponent : exponent);
    std::string plain(sign, '-');
    if (at <= 0) {
        plain += "0." + std::string(static_cast<std::size_t>(-at), '0') + digits;
    } else if (static_cast<std::size_t>(at) >= digits.size()) {
        plain += digits + std::string(static_cast<std::size_t>(at) - digits.size(), '0');
    } else {
        plain += digits.substr(0, static_cast<std::size_t>(at)) + "." +
                 digits.substr(static_cast<std::size_t>(at));
    }
    return plain;
}

}  // namespace

std::string NumberText(std::string text, int decimals, bool* lost) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    text = PlainDigits(text);
    const bool rounded = RoundDecimals(text, decimals);
    if (lost)
        *lost = rounded;
    return text;
}

bool IsNumberText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    }
    return digits > 0 && i == text.size();
}

char LogicalValue(std::string_view text) {
    std::string upper;
    for (const char c : text)
        upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    if (upper == "T" || upper == "TRUE" || upper == "Y" || upper == "YES")
        return upper[0];
    if (upper == "F" || upper == "FALSE" || upper == "N" || upper == "NO")
        return upper[0];
    return upper == "?" ? '?' : 0;
}

int PlaceNumber(std::string& record, const DbfField& field, std::string_view text) {
    if (text.size() > field.width) {
        record.replace(field.offset, field.width, field.width, '*');
        return 0;
    }
    record.replace(field.offset + field.width - text.size(), text.size(), text);
    return 1;
}

void PlaceDate(std::string& record, const DbfField& field, int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return;
    // YYYYMMDD, written digit by digit: this runs once for every date cell.
    char text[8];
    const int parts[] = {year, month, day};
    const int widths[] = {4, 2, 2};
    char* o = text;
    for (int i = 0; i < 3; ++i) {
        int value = parts[i];
        for (int d = widths[i] - 1; d >= 0; --d, value /= 10)
            o[d] = static_cast<char>('0' + value % 10);
        o += widths[i];
    }
    PlaceText(record, field, std::string_view(text, kDateWidth));
}

std::int64_t JulianDay(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return 0;
    // Counted from March, so that the leap day is the last of its year.
    const std::int64_t a = month <= 2 ? 1 : 0;
    const std::int64_t y = year + 4800 - a;
    const std::int64_t m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void PlaceDateTime(std::string& record, const DbfField& field, std::int64_t julianDay,
                   std::uint32_t msOfDay) {
    std::string bytes(kDateTimeWidth, '\0');
    PutLittle32(bytes, 0, static_cast<std::uint32_t>(julianDay));
    PutLittle32(bytes, 4, msOfDay);
    PlaceText(record, field, bytes);
}

void PlaceTimestamp(std::string& record, const DbfField& field, std::int64_t julianDay,
                    std::uint32_t msOfDay) {
    constexpr std::int64_t kDayZero = 1721425;  // the Julian day before 1 January of year 1
    constexpr std::int64_t kMsPerDay = 86'400'000;
    // At most about 3.2e14, well inside the 53 bits a double holds exactly.
    const double ms = static_cast<double>((julianDay - kDayZero) * kMsPerDay + msOfDay);
    std::string bytes(kDateTimeWidth, '\0');
    PutBig64(bytes, 0, std::bit_cast<std::uint64_t>(ms));
    PlaceText(record, field, bytes);
}

void PlaceMemoBlock(std::string& record, const DbfField& field, DbfVariant variant,
                    std::uint32_t block) {
    if (variant == DbfVariant::kFoxPro) {
        std::string number(kMemoWidthFoxPro, '\0');
        PutLittle32(number, 0, block);
        PlaceText(record, field, number);
        return;
    }
    if (block == 0)
        return;
    const std::string digits = std::to_string(block);
    PlaceNumber(record, field, digits);
}

}  // namespace tabrix
