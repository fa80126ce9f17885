#include "source/cell_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "foundation/conversion_settings.h"
#include "platform/digits.h"

namespace tabrix {
namespace {

std::optional<LocaleDateFormat>& UserDateFormatSlot() {
    static std::optional<LocaleDateFormat> format;
    return format;
}

// printf into a std::string of whatever length the text needs.
[[gnu::format(printf, 2, 3)]] void Printf(std::string& out, const char* format, ...) {
    char small[128];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        out.clear();
    } else if (static_cast<std::size_t>(length) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(length));
    } else {
        out.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
}

// "hh:mm:ss", or "hh:mm:ss AM" / "hh:mm:ss PM" with 12 for the hour 0.
void AppendClock(std::string& out, const DateParts& p, bool twelveHour) {
    int hour = p.hour;
    if (twelveHour && hour == 0)
        hour = 12;
    else if (twelveHour && hour > 12)
        hour -= 12;
    AppendDecimal(out, hour, 2);
    out.push_back(':');
    AppendDecimal(out, p.minute, 2);
    out.push_back(':');
    AppendDecimal(out, p.second, 2);
    if (twelveHour)
        out += p.hour < 12 ? " AM" : " PM";
}

// What printf's "%.<precision>f" prints, without its cost: whole numbers, percentages and
// zero-padded codes of every conversion pass through here.
void Fixed(std::string& out, double value, int precision) {
    if (!std::isfinite(value)) {
        Printf(out, "%.*f", precision, value);  // nan / inf spelt as printf spells them
        return;
    }
    char buffer[400];  // "%f" of the largest double has 309 digits
    // A whole number below 2^63 has exactly the digits of its integer.
    if (precision == 0 && std::fabs(value) < 9e18 && value == std::floor(value) &&
        !(value == 0 && std::signbit(value))) {
        const auto digits =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        out.assign(buffer, digits.ptr);
        return;
    }
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    out.assign(buffer, result.ptr);
}

// The digits of a finite non-zero value rounded to 15 significant ones: the sign, up to 15
// digits without trailing zeros and the power of ten of the first digit.
struct Significant {
    bool negative = false;
    int count = 0;
    int exponent = 0;
    char digits[20];
};

// Reads "[-]d[.ddd]e[+-]dd" as to_chars writes it.
void ReadScientific(const char* p, const char* end, Significant& s) {
    s.negative = *p == '-';
    p += s.negative;
    s.count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            s.digits[s.count++] = *p;
    const bool negativeExponent = p + 1 < end && p[1] == '-';
    int exponent = 0;
    for (p += 2; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    s.exponent = negativeExponent ? -exponent : exponent;
}

// The shortest digits that read back as the value are several times cheaper than a rounding
// to a fixed count, and give it: with at most 15 digits they are the 15-digit rounding (no two
// decimals of 15 digits read back as the same double), and with 16 or 17 the value and those
// digits lie on the same side of every 15-digit midpoint (a midpoint between them would be a
// shorter or closer digit string that reads back as the value), so rounding the digits rounds
// the value. Only when the digits are that midpoint itself (16 digits ending in 5) does the
// value decide, which the exact conversion does.
void ToSignificant(double value, Significant& s) {
    char text[32];
    const auto shortest =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    ReadScientific(text, shortest.ptr, s);
    if (s.count > 15) {
        if (s.count == 16 && s.digits[15] == '5') {
            const auto exact =
                std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
            ReadScientific(text, exact.ptr, s);
        } else {
            const bool up = s.digits[15] >= '5';
            s.count = 15;
            int i = 14;
            for (; up && i >= 0; --i) {
                if (s.digits[i] != '9') {
                    ++s.digits[i];
                    break;
                }
                s.digits[i] = '0';
            }
            if (up && i < 0) {  // 9.99...9 went up to 10
                s.digits[0] = '1';
                s.count = 1;
                ++s.exponent;
            }
        }
    }
    while (s.count > 1 && s.digits[s.count - 1] == '0')
        --s.count;
}

// The common case of values with a few decimals (prices, rates, measures), several times
// faster than the digit conversion: when m / 10^k gives the value back for an integer m below
// 10^15 and k of at most 9, m's digits with k decimals are the value's 15-digit rounding (the
// division rounds correctly, so that decimal reads back as the value, and no two decimals of
// 15 digits read back as the same value). False when there is no such m.
bool FewDecimalsText(std::string& out, double value) {
    static constexpr double kPowers[] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double magnitude = std::fabs(value);
    // A value with at most k decimals times 10^k lies within a few parts in 10^16 of a whole
    // number: that one test turns away most values with more decimals.
    int top = static_cast<int>(std::size(kPowers)) - 1;
    while (top >= 0 && magnitude * kPowers[top] >= 1e15)
        --top;
    if (top < 0)
        return false;
    const double widest = magnitude * kPowers[top];
    if (std::fabs(widest - std::nearbyint(widest)) > widest * 4e-16 + 1e-6)
        return false;
    for (int k = 0; k <= top; ++k) {
        const double scaled = magnitude * kPowers[k];
        const long long m = std::llround(scaled);
        if (static_cast<double>(m) / kPowers[k] != magnitude)
            continue;
        char digits[24];
        char* const last = std::to_chars(digits, digits + sizeof digits, m).ptr;
        const int count = static_cast<int>(last - digits);
        const int decimals = k + 1;
        char text[48];
        char* o = text;
        if (value < 0)
            *o++ = '-';
        if (count <= decimals) {
            *o++ = '0';
            *o++ = '.';
            for (int i = count; i < decimals; ++i)
                *o++ = '0';
            o = std::copy(digits, last, o);
        } else {
            o = std::copy(digits, digits + (count - decimals), o);
            *o++ = '.';
            o = std::copy(digits + (count - decimals), last, o);
        }
        out.assign(text, o);
        return true;
    }
    return false;
}

// 1.5E+20: the mantissa without needless zeros, the exponent of at least two digits.
void ExponentText(std::string& out, double value) {
    Significant s;
    ToSignificant(value, s);
    out.clear();
    if (s.negative)
        out.push_back('-');
    out.push_back(s.digits[0]);
    if (s.count > 1) {
        out.push_back('.');
        out.append(s.digits + 1, static_cast<std::size_t>(s.count - 1));
    }
    out += s.exponent < 0 ? "E-" : "E+";
    AppendDecimal(out, s.exponent < 0 ? -s.exponent : s.exponent, 2);
}

// The 15 significant digits laid out as plain decimals. Only for values of magnitude from
// 1e-20 to 2^53 that are not whole, so the text stays within 40 characters.
void DecimalText(std::string& out, double value) {
    Significant s;
    ToSignificant(value, s);
    char text[48];
    char* o = text;
    if (s.negative)
        *o++ = '-';
    if (s.exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        for (int i = -1; i > s.exponent; --i)
            *o++ = '0';
        for (int i = 0; i < s.count; ++i)
            *o++ = s.digits[i];
    } else {
        for (int i = 0; i <= s.exponent; ++i)
            *o++ = i < s.count ? s.digits[i] : '0';
        if (s.count > s.exponent + 1) {
            *o++ = '.';
            for (int i = s.exponent + 1; i < s.count; ++i)
                *o++ = s.digits[i];
        }
    }
    out.assign(text, o);
}

bool AllZeros(const char* text) {
    if (!text || !*text)
        return false;
    for (const char* p = text; *p; ++p)
        if (*p != '0')
            return false;
    return true;
}

// Overwrites the first `token` in `text` with `replacement` of the same length.
void OverwriteFirst(std::string& text, const char* token, const std::string& replacement) {
    const std::size_t at = text.find(token);
    if (at != std::string::npos)
        text.replace(at, std::strlen(token), replacement);
}

// The date part rebuilt from a format string such as "dd/mm/yyyy hh:mm" or
// "[$-409]m/d/yyyy h:mm AM/PM". Empty when the format's date section is not one of the forms
// this understands (letters or quotes would be left), so that no format code ever reaches the
// output.
std::string DateFromFormat(const char* format, const DateParts& p) {
    std::string text;
    if (std::strstr(format, "m/d/")) {
        Printf(text, "%d/%d/%d", p.month, p.day, p.year);
    } else {
        text = format;
    }
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close != std::string::npos) {
            std::size_t start = close + 1;
            while (start < text.size() && text[start] == ' ')
                ++start;
            text.erase(0, start);
        }
    }
    std::erase(text, '\\');
    std::string number;
    AppendDecimal(number, p.year, 4);
    OverwriteFirst(text, "yyyy", number);
    number.clear();
    AppendDecimal(number, p.month, 2);
    OverwriteFirst(text, "mm", number);
    number.clear();
    AppendDecimal(number, p.day, 2);
    OverwriteFirst(text, "dd", number);
    const std::size_t blank = text.find(' ');
    if (blank != std::string::npos)
        text.resize(blank);
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '"')
            return std::string();
    }
    return text;
}

// DateFromFormat into `out` (false, `out` left alone, when it gives nothing), without building
// the text anew for every cell: what a format gives depends on the date only through the digits
// of yyyy, mm and dd, which stand at the same places for every date, so the format's text with
// those places is kept for the format last seen on this thread. Formats with "m/d/" are
// printed as they come.
bool RebuiltDate(const char* format, const DateParts& p, std::string& out) {
    struct Layout {
        std::string format;
        std::string text;  // empty when the format gives no date text
        std::size_t year = std::string::npos, month = std::string::npos, day = std::string::npos;
    };
    thread_local Layout last;
    if (std::strstr(format, "m/d/")) {
        std::string text = DateFromFormat(format, p);
        if (text.empty())
            return false;
        out = std::move(text);
        return true;
    }
    if (last.format != format) {
        // A date whose digits differ at every place finds where each part goes.
        const DateParts probe{1234, 5, 6, 0, 0, 0, 0};
        last.format = format;
        last.text = DateFromFormat(format, probe);
        last.year = last.text.find("1234");
        last.month = last.text.find("05");
        last.day = last.text.find("06");
        // Digits of the format itself could be taken for a part: such a format is rebuilt
        // for every date instead.
        const DateParts other{4321, 11, 12, 0, 0, 0, 0};
        std::string check = last.text;
        auto put = [&check](std::size_t at, int value, int width) {
            if (at == std::string::npos)
                return;
            std::string digits;
            AppendDecimal(digits, value, width);
            check.replace(at, digits.size(), digits);
        };
        put(last.year, other.year, 4);
        put(last.month, other.month, 2);
        put(last.day, other.day, 2);
        if (check != DateFromFormat(format, other)) {
            last.format.clear();
            std::string text = DateFromFormat(format, p);
            if (text.empty())
                return false;
            out = std::move(text);
            return true;
        }
    }
    if (last.text.empty())
        return false;
    out = last.text;
    auto write = [&out](std::size_t at, int value, int width) {
        if (at == std::string::npos)
            return;
        char* d = out.data() + at + width;
        for (int i = 0; i < width; ++i, value /= 10)
            *--d = static_cast<char>('0' + value % 10);
    };
    write(last.year, p.year, 4);
    write(last.month, p.month, 2);
    write(last.day, p.day, 2);
    return true;
}

void OrderedDate(std::string& out, const DateParts& p, char dateOrder) {
    const char s = settings.dateSeparator;
    out.clear();
    switch (dateOrder) {
        case '1':  // "%02d%c%02d%c%d"
            AppendDecimal(out, p.day, 2);
            out.push_back(s);
            AppendDecimal(out, p.month, 2);
            out.push_back(s);
            AppendDecimal(out, p.year, 1);
            break;
        case '2':  // "%d%c%02d%c%02d"
            AppendDecimal(out, p.year, 1);
            out.push_back(s);
            AppendDecimal(out, p.month, 2);
            out.push_back(s);
            AppendDecimal(out, p.day, 2);
            break;
        default:  // "%02d%c%02d%c%d"
            AppendDecimal(out, p.month, 2);
            out.push_back(s);
            AppendDecimal(out, p.day, 2);
            out.push_back(s);
            AppendDecimal(out, p.year, 1);
            break;
    }
}

// What the letters of a format string outside quotes and escapes say: d or y show a date,
// h or s a time (m alone is a month), and [h], [mm] or [ss] an elapsed time.
struct FormatLetters {
    bool date = false;
    bool time = false;
    bool elapsed = false;
};

bool IsElapsedBracket(const char* first, const char* last) {
    if (first == last)
        return false;
    const char unit = static_cast<char>(*first | 0x20);
    if (unit != 'h' && unit != 'm' && unit != 's')
        return false;
    for (const char* p = first; p < last; ++p)
        if (static_cast<char>(*p | 0x20) != unit)
            return false;
    return true;
}

FormatLetters ScanFormat(const char* format) {
    FormatLetters letters;
    for (const char* p = format; *p; ++p) {
        switch (*p) {
            case '"':
                while (p[1] && p[1] != '"')
                    ++p;
                if (p[1])
                    ++p;
                break;
            case '\\':
                if (p[1])
                    ++p;
                break;
            case '[': {
                const char* close = std::strchr(p, ']');
                if (!close)
                    return letters;
                if (IsElapsedBracket(p + 1, close))
                    letters.time = letters.elapsed = true;
                p = close;
                break;
            }
            case 'd':
            case 'D':
            case 'y':
            case 'Y':
                letters.date = true;
                break;
            case 'h':
            case 'H':
            case 's':
            case 'S':
                letters.time = true;
                break;
            default:
                break;
        }
    }
    return letters;
}

// The form of a date cell with format `id` (and the string the book stores for it, if any).
DateForm ScannedFormOf(int id, const char* format) {
    if (format) {
        const FormatLetters letters = ScanFormat(format);
        if (letters.time && !letters.date)
            return letters.elapsed ? DateForm::kElapsed : DateForm::kTimeOfDay;
    } else if (id == 46) {  // [h]:mm:ss
        return DateForm::kElapsed;
    } else if ((id >= 18 && id <= 21) || id == 45 || id == 47) {  // h:mm AM/PM ... mm:ss.0
        return DateForm::kTimeOfDay;
    }
    const bool timePart =
        (id >= 18 && id <= 22) || (id >= 50 && format && std::strchr(format, ':'));
    return timePart ? DateForm::kDateTime : DateForm::kDate;
}

// ScannedFormOf, kept for the format last seen on this thread: a date column asks it for
// every cell with the same format.
DateForm FormOf(int id, const char* format) {
    struct Last {
        int id = -1;
        bool hasFormat = false;
        std::string format;
        DateForm form = DateForm::kNoDate;
    };
    thread_local Last last;
    if (id == last.id && (format ? last.hasFormat && last.format == format : !last.hasFormat))
        return last.form;
    last.form = ScannedFormOf(id, format);
    last.id = id;
    last.hasFormat = format != nullptr;
    last.format = format ? format : "";
    return last.form;
}

// The date rules of both renderers. Returns false when the value is no representable date
// (negative, or past the year 9999), which the caller then prints as a number.
bool DateText(const OpenBook& openBook, double value, int id, std::optional<char> dateOrder,
              std::string& out) {
    const Book& book = *openBook.book;
    const char* format = book.CustomNumFormat(id);
    const DateForm form = FormOf(id, format);
    if (form == DateForm::kElapsed) {
        std::int64_t seconds = 0;
        if (!SerialSeconds(value, &seconds))
            return false;
        out.clear();
        AppendDecimal(out, static_cast<int>(seconds / 3600), 2);
        out.push_back(':');
        AppendDecimal(out, static_cast<int>(seconds / 60 % 60), 2);
        out.push_back(':');
        AppendDecimal(out, static_cast<int>(seconds % 60), 2);
        return true;
    }
    // A shown time is rounded to the second once, through the date, so that 23:59:59.5 reads
    // as the next day's 00:00:00 rather than :60.
    const bool showsTime = form != DateForm::kDate;
    DateParts parts;
    if (!(showsTime ? book.DateUnpackToSecond(value, &parts) : book.DateUnpack(value, &parts)))
        return false;
    const bool twelveHour = format ? std::strstr(format, "AM") != nullptr : id == 18 || id == 19;
    if (form == DateForm::kTimeOfDay) {
        out.clear();
        AppendClock(out, parts, twelveHour);
        return true;
    }

    // A date part rebuilt from the format replaces the short date, so that is only made when
    // needed.
    if (showsTime && format && RebuiltDate(format, parts, out)) {
        // the date part as the format lays it out
    } else if (dateOrder)
        OrderedDate(out, parts, *dateOrder);
    else
        out = ShortDateText(UserDateFormat(), parts.year, parts.month, parts.day);
    if (showsTime) {
        out.push_back(' ');
        AppendClock(out, parts, twelveHour);
    }
    return true;
}

// Classifies a read cell; fills `out` for strings and returns kNumber when the caller has to
// render a number (value and format id given back).
enum class Kind { kDone, kBoolean, kNumber };

Kind Classify(const CellValue& cell, std::string& out, double* value, int* id) {
    switch (cell.type) {
        case kCellString:
            if (cell.text)
                out.assign(cell.text, cell.length);
            return Kind::kDone;
        case kCellBoolean:
            return Kind::kBoolean;
        case kCellNumber:
            // NaN and the infinities have no text a user would recognise: no value.
            if (!std::isfinite(cell.number))
                return Kind::kDone;
            *value = cell.number;
            if (*value == 0)
                *value = 0;  // -0 reads as 0 under every format
            *id = cell.format ? cell.format->numFormatId : 0;
            return Kind::kNumber;
        default:
            return Kind::kDone;
    }
}

// Reads the cell (one lookup) and classifies it.
Kind ReadCell(const OpenBook& openBook, std::int32_t row, std::int32_t column, std::string& out,
              CellValue& cell, double* value, int* id) {
    out.clear();
    if (!openBook.sheet || !openBook.book)
        return Kind::kDone;
    openBook.sheet->ReadCell(row, column, &cell);
    return Classify(cell, out, value, id);
}

}  // namespace

const LocaleDateFormat& UserDateFormat() {
    auto& slot = UserDateFormatSlot();
    if (!slot)
        slot = CurrentLocaleDateFormat();
    return *slot;
}

void SetUserDateFormat(const LocaleDateFormat& format) {
    UserDateFormatSlot() = format;
}

void NumberText(double value, std::string& out) {
    if (std::isnan(value)) {
        out = "nan";
        return;
    }
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        out = "0";  // -0 too
    } else if (std::isinf(value)) {
        out = value > 0 ? "inf" : "-inf";
    } else if (magnitude > 1e20 || magnitude < 1e-20) {
        ExponentText(out, value);
    } else if (value == std::floor(value)) {
        Fixed(out, value, 0);
    } else if (!FewDecimalsText(out, value)) {
        DecimalText(out, value);
    }
}

DateForm CellDateForm(const OpenBook& openBook, std::int32_t row, std::int32_t column) {
    if (!openBook.sheet || !openBook.book)
        return DateForm::kNoDate;
    const Sheet& sheet = *openBook.sheet;
    if (sheet.CellType(row, column) != kCellNumber || !sheet.IsDate(row, column))
        return DateForm::kNoDate;
    const Format* format = sheet.CellFormat(row, column);
    const int id = format ? format->numFormatId : 0;
    return FormOf(id, openBook.book->CustomNumFormat(id));
}

bool NonFiniteNumber(const OpenBook& openBook, std::int32_t row, std::int32_t column) {
    return openBook.sheet && openBook.sheet->CellType(row, column) == kCellNumber &&
           !std::isfinite(openBook.sheet->ReadNum(row, column));
}

namespace {

// CellText of a cell already read (book and sheet open).
void TextOfCell(const OpenBook& openBook, const CellValue& cell, std::string& out) {
    out.clear();
    double value = 0;
    int id = 0;
    switch (Classify(cell, out, &value, &id)) {
        case Kind::kDone:
            return;
        case Kind::kBoolean:
            out = cell.boolean ? "TRUE" : "FALSE";
            return;
        case Kind::kNumber:
            break;
    }
    if (id == 9) {
        Fixed(out, value * 100.0, 0);
        out.push_back('%');
        return;
    }
    if (cell.date && DateText(openBook, value, id, std::nullopt, out))
        return;
    const char* format = openBook.book->CustomNumFormat(id);
    if (id == 165 && format && std::strcmp(format, "0.00") == 0) {
        Fixed(out, value, 2);
    } else if (AllZeros(format)) {
        // "%0<n>.0f": zeros after the sign up to n characters in all.
        Fixed(out, value, 0);
        const std::size_t width = std::strlen(format);
        if (out.size() < width && std::isfinite(value))
            out.insert(out[0] == '-' ? 1 : 0, width - out.size(), '0');
    } else {
        NumberText(value, out);
    }
}

}  // namespace

void CellText(const OpenBook& openBook, std::int32_t row, std::int32_t column, std::string& out) {
    out.clear();
    if (!openBook.sheet || !openBook.book)
        return;
    CellValue cell;
    openBook.sheet->ReadCell(row, column, &cell);
    TextOfCell(openBook, cell, out);
}

std::string_view CellTextView(const OpenBook& openBook, std::int32_t row, std::int32_t column,
                              std::string& scratch) {
    if (openBook.sheet && openBook.book) {
        CellValue cell;
        openBook.sheet->ReadCell(row, column, &cell);
        if (cell.type == kCellString)
            return cell.text ? std::string_view(cell.text, cell.length) : std::string_view();
        TextOfCell(openBook, cell, scratch);
        return scratch;
    }
    scratch.clear();
    return scratch;
}

void CellTextOrdered(const OpenBook& openBook, std::int32_t row, std::int32_t column,
                     std::string& out, char dateOrder) {
    double value = 0;
    int id = 0;
    CellValue cell;
    switch (ReadCell(openBook, row, column, out, cell, &value, &id)) {
        case Kind::kDone:
            return;
        case Kind::kBoolean:
            out = cell.boolean ? "True" : "False";
            return;
        case Kind::kNumber:
            break;
    }
    if (cell.date && DateText(openBook, value, id, dateOrder, out))
        return;
    NumberText(value, out);
}

void StampText(const std::tm& t, std::string& out) {
    out.clear();
    if (!settings.logTimeStamps)
        return;
    const char s = settings.dateSeparator;
    const int year = t.tm_year + 1900;
    const int month = t.tm_mon + 1;
    switch (settings.dateOrder) {
        case '1':
            Printf(out, "%02d.%02d.%d %02d:%02d:%02d", t.tm_mday, month, year, t.tm_hour, t.tm_min,
                   t.tm_sec);
            break;
        case '2':
            Printf(out, "%d%c%02d%c%02d %02d:%02d:%02d", year, s, month, s, t.tm_mday, t.tm_hour,
                   t.tm_min, t.tm_sec);
            break;
        default:
            Printf(out, "%02d%c%02d%c%d %02d:%02d:%02d", month, s, t.tm_mday, s, year, t.tm_hour,
                   t.tm_min, t.tm_sec);
            break;
    }
}

std::int32_t UsedCellSpan(const OpenBook& openBook, std::int32_t row, std::int32_t limit) {
    if (!openBook.sheet)
        return 0;
    const Sheet& sheet = *openBook.sheet;
    // Cells past the sheet's last column hold nothing, so the walk need not visit them.
    const std::int32_t end = std::min(limit, static_cast<std::int32_t>(sheet.LastCol()));
    std::int32_t span = 0;
    int gap = 0;
    for (std::int32_t column = 0; column < end; ++column) {
        const int type = sheet.CellType(row, column);
        if (type == kCellNumber || type == kCellString || type == kCellBoolean) {
            span = column + 1;
            gap = 0;
        } else if (++gap >= 101) {
            break;
        }
    }
    return span;
}

}  // namespace tabrix
