// Digits in and out without printf or locale: decimal digits laid out for texts made once per
// cell (dates, times), and the value of a hexadecimal digit.
#pragma once

#include <charconv>
#include <string>

namespace tabrix {

// Appends the digits of a non-negative value (a negative one counts as 0), zero-padded to at
// least `width` digits.
inline void AppendDecimal(std::string& out, int value, int width) {
    char digits[12];
    int n = 0;
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = n; i < width; ++i)
        out.push_back('0');
    while (n > 0)
        out.push_back(digits[--n]);
}

// Appends the decimal digits of any value, with its sign.
inline void AppendNumber(std::string& out, long long value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// The value of a hexadecimal digit (either case), or -1 for any other character.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace tabrix
