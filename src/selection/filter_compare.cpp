#include "selection/filter_compare.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/text_functions.h"
#include "platform/case_mapping.h"
#include "selection/filter_wildcard.h"

namespace tabrix {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// -1, 0 or 1 from a floating-point difference; NaN (inf - inf) counts as equal.
int SignOf(double difference) {
    return (difference > 0) - (difference < 0);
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

int ConditionRejectsCell(FilterCondition& condition, std::string_view cell, char type) {
    int value = 0;
    if (EqualsNoCase(condition.operand, "empty()")) {
        value = cell.empty() ? 0 : 1;
    } else if (type == 'N') {
        value = SignOf(std::trunc(LeadingNumber(cell) - LeadingNumber(condition.operand)));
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
