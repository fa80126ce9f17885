#include "cli/name_tokens.h"

#include <cstdio>

#include "foundation/text_functions.h"

namespace tabrix {

namespace {

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

struct TokenForm {
    std::string_view open;      // "[date:"
    std::string_view bare;      // "[date]"
    std::string_view units[3];  // placeholders of the format, in the order they are replaced
};

// Expands one kind of token; `values` are the texts of the three units and `bareText` the
// default form.
void ExpandToken(std::string& path, const TokenForm& form, const std::string (&values)[3],
                 const std::string& bareText) {
    const std::size_t start = FindNoCase(path, form.open);
    if (start == kNotFound) {
        ReplaceAllNoCase(path, form.bare, bareText);
        return;
    }
    const std::size_t close = path.find(']', start);
    const std::size_t end = close == std::string::npos ? path.size() : close + 1;
    const std::string token = path.substr(start, end - start);
    const std::size_t formatStart = form.open.size();
    const std::size_t formatEnd = close == std::string::npos ? token.size() : token.size() - 1;
    std::string format = token.substr(formatStart, formatEnd - formatStart);
    for (int i = 0; i < 3; ++i)
        ReplaceAllNoCase(format, form.units[i], values[i]);
    ReplaceAllNoCase(path, token, format);
}

}  // namespace

int ReplaceAllNoCase(std::string& text, std::string_view find, std::string_view replacement) {
    if (find.empty())
        return 0;
    int count = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t at = FindNoCase(std::string_view(text).substr(from), find);
        if (at == kNotFound)
            break;
        text.replace(from + at, find.size(), replacement);
        from += at + replacement.size();
        ++count;
    }
    return count;
}

void ExpandNameTokens(std::string& path, const std::tm& now) {
    const int year = now.tm_year + 1900;
    const std::string dateValues[3] = {std::to_string(year), TwoDigits(now.tm_mon + 1),
                                       TwoDigits(now.tm_mday)};
    ExpandToken(path, {"[date:", "[date]", {"yyyy", "mm", "dd"}}, dateValues,
                dateValues[0] + "-" + dateValues[1] + "-" + dateValues[2]);
    const std::string timeValues[3] = {TwoDigits(now.tm_hour), TwoDigits(now.tm_min),
                                       TwoDigits(now.tm_sec)};
    ExpandToken(path, {"[time:", "[time]", {"hh", "mm", "ss"}}, timeValues,
                timeValues[0] + timeValues[1] + timeValues[2]);
}

}  // namespace tabrix
