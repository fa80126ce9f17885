#include "platform/locale_dates.h"

#include <langinfo.h>

#include "platform/digits.h"

#include <ctime>

namespace tabrix {

namespace {

enum class Field { kNone, kDay, kMonth, kYear };

Field FieldOf(char conversion) {
    switch (conversion) {
        case 'd':
        case 'e':
            return Field::kDay;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
            return Field::kMonth;
        case 'y':
        case 'Y':
        case 'C':
        case 'G':
            return Field::kYear;
        default:
            return Field::kNone;
    }
}

// Expands the composite conversions that locales use in D_FMT.
std::string Expand(const std::string& pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            const char c = pattern[i + 1];
            if (c == 'D') {
                out += "%m/%d/%y";
                ++i;
                continue;
            }
            if (c == 'F') {
                out += "%Y-%m-%d";
                ++i;
                continue;
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

}  // namespace

LocaleDateFormat DateFormatFromPattern(const std::string& rawPattern) {
    const std::string pattern = Expand(rawPattern);
    LocaleDateFormat result;
    Field order[3] = {Field::kNone, Field::kNone, Field::kNone};
    int found = 0;
    bool separatorTaken = false;
    std::string shortForm;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            std::size_t j = i + 1;
            // Flags and modifiers of glibc (%-d, %Ey, %Od) come before the conversion.
            while (j < pattern.size() &&
                   (pattern[j] == '-' || pattern[j] == '_' || pattern[j] == '0' ||
                    pattern[j] == '^' || pattern[j] == '#' || pattern[j] == 'E' ||
                    pattern[j] == 'O'))
                ++j;
            if (j >= pattern.size())
                break;
            const char conversion = pattern[j];
            const Field field = FieldOf(conversion);
            if (field != Field::kNone && found < 3)
                order[found++] = field;
            shortForm.push_back('%');
            shortForm.append(pattern, i + 1, j - i - 1);
            shortForm.push_back(conversion == 'y' ? 'Y' : conversion);
            i = j;
            continue;
        }
        if (found == 1 && !separatorTaken) {
            result.separator = c;
            separatorTaken = true;
        }
        shortForm.push_back(c);
    }
    if (order[0] == Field::kDay) {
        result.order = '1';
    } else if (order[0] == Field::kYear) {
        result.order = '2';
    } else {
        result.order = '0';
    }
    if (!shortForm.empty())
        result.shortForm = shortForm;
    return result;
}

LocaleDateFormat CurrentLocaleDateFormat() {
    const char* pattern = nl_langinfo(D_FMT);
    return DateFormatFromPattern(pattern && *pattern ? pattern : "%m/%d/%y");
}

std::string ShortDateText(const LocaleDateFormat& format, int year, int month, int day) {
    // Every date cell of a conversion comes here: the usual forms (digits of day, month and
    // year between literal characters) are laid out directly; anything else goes to strftime.
    std::string out;
    const std::string& f = format.shortForm;
    bool simple = true;
    for (std::size_t i = 0; i < f.size() && simple; ++i) {
        if (f[i] != '%') {
            out.push_back(f[i]);
            continue;
        }
        if (i + 1 >= f.size()) {
            simple = false;
            break;
        }
        const char c = f[++i];
        const int value = c == 'd' ? day : c == 'm' ? month : year;
        if (c != 'd' && c != 'm' && c != 'Y') {
            simple = false;
            break;
        }
        AppendDecimal(out, value, c == 'Y' ? 1 : 2);
    }
    if (simple)
        return out;

    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, f.c_str(), &tm);
    return std::string(text, n);
}

}  // namespace tabrix
