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

// " hh:mm:ss"
void AppendTime(std::string& out, int hour, int minute, int second) {
    out.push_back(' ');
    AppendDecimal(out, hour, 2);
    out.push_back(':');
    AppendDecimal(out, minute, 2);
    out.push_back(':');
    AppendDecimal(out, second, 2);
}

bool IsWhole(double value) {
    return std::isfinite(value) && value == std::floor(value);
}

// What printf's "%.<precision>f" prints, without its cost: every number cell of a conversion
// passes through here, and the shortest-digit conversion is several times faster.
void Fixed(std::string& out, double value, int precision) {
    if (!std::isfinite(value)) {
        Printf(out, "%.*f", precision, value);  // nan / inf spelt as printf spells them
        return;
    }
    char buffer[400];  // "%f" of the largest double has 309 digits
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    out.assign(buffer, result.ptr);
}

// "%f" with the trailing zeros removed; the '.' stays, so 1e-7 reads "0.".
void TrimmedFixed(std::string& out, double value) {
    Fixed(out, value, 6);
    if (out.find('.') == std::string::npos)
        return;
    while (!out.empty() && out.back() == '0')
        out.pop_back();
}

void PlainNumber(std::string& out, double value, bool trimZeros) {
    if (IsWhole(value))
        Fixed(out, value, 0);
    else if (trimZeros)
        TrimmedFixed(out, value);
    else
        Fixed(out, value, 6);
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

// The date rules of both renderers. Returns false when the value is no representable date
// (negative, or past the year 9999), which the caller then prints as a number.
bool DateText(const OpenBook& openBook, double value, int id, std::optional<char> dateOrder,
              std::string& out) {
    const Book& book = *openBook.book;
    DateParts parts;
    if (!book.DateUnpack(value, &parts))
        return false;
    const char* format = book.CustomNumFormat(id);
    const bool timePart =
        (id >= 18 && id <= 22) || (id >= 50 && format && std::strchr(format, ':'));
    if (timePart) {
        // Round to the nearest second through the date arithmetic, so that 23:59:59.6 reads as
        // the next day's 00:00:00 rather than :60.
        DateParts rounded;
        if (book.DateUnpack(std::round(value * 86400.0) / 86400.0, &rounded))
            parts = rounded;
        parts.millisecond = 0;
    }

    // A date part rebuilt from the format replaces the short date, so that is only made when
    // needed.
    std::string rebuilt;
    if (timePart && format)
        rebuilt = DateFromFormat(format, parts);
    if (!rebuilt.empty())
        out = std::move(rebuilt);
    else if (dateOrder)
        OrderedDate(out, parts, *dateOrder);
    else
        out = ShortDateText(UserDateFormat(), parts.year, parts.month, parts.day);
    if (!timePart)
        return true;
    if (format && std::strstr(format, "AM")) {
        if (parts.hour < 12) {
            AppendTime(out, parts.hour == 0 ? 12 : parts.hour, parts.minute, parts.second);
            out += " AM";
        } else {
            AppendTime(out, parts.hour > 12 ? parts.hour - 12 : 12, parts.minute, parts.second);
            out += " PM";
        }
    } else {
        AppendTime(out, parts.hour, parts.minute, parts.second);
    }
    return true;
}

// Reads the cell's type; fills `out` for strings and returns true when the caller has to
// render a number (value and format id given back).
enum class Kind { kDone, kBoolean, kNumber };

Kind ReadCell(const OpenBook& openBook, std::int32_t row, std::int32_t column, std::string& out,
              double* value, int* id) {
    out.clear();
    if (!openBook.sheet || !openBook.book)
        return Kind::kDone;
    const Sheet& sheet = *openBook.sheet;
    switch (sheet.CellType(row, column)) {
        case kCellString: {
            std::size_t length = 0;
            const char* text = sheet.ReadStr(row, column, &length);
            if (text)
                out.assign(text, length);
            return Kind::kDone;
        }
        case kCellBoolean:
            return Kind::kBoolean;
        case kCellNumber: {
            const Format* format = nullptr;
            *value = sheet.ReadNum(row, column, &format);
            *id = format ? format->numFormatId : 0;
            return Kind::kNumber;
        }
        default:
            return Kind::kDone;
    }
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

void CellText(const OpenBook& openBook, std::int32_t row, std::int32_t column, std::string& out) {
    double value = 0;
    int id = 0;
    switch (ReadCell(openBook, row, column, out, &value, &id)) {
        case Kind::kDone:
            return;
        case Kind::kBoolean:
            out = openBook.sheet->ReadBool(row, column) ? "TRUE" : "FALSE";
            return;
        case Kind::kNumber:
            break;
    }
    if (id == 9) {
        Fixed(out, value * 100.0, 0);
        out.push_back('%');
        return;
    }
    if (openBook.sheet->IsDate(row, column) && DateText(openBook, value, id, std::nullopt, out))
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
        PlainNumber(out, value, true);
    }
}

void CellTextOrdered(const OpenBook& openBook, std::int32_t row, std::int32_t column,
                     std::string& out, char dateOrder) {
    double value = 0;
    int id = 0;
    switch (ReadCell(openBook, row, column, out, &value, &id)) {
        case Kind::kDone:
            return;
        case Kind::kBoolean:
            out = openBook.sheet->ReadBool(row, column) ? "True" : "False";
            return;
        case Kind::kNumber:
            break;
    }
    if (openBook.sheet->IsDate(row, column) && DateText(openBook, value, id, dateOrder, out))
        return;
    PlainNumber(out, value, false);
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
