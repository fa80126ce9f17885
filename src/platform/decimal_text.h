// Decimal digits laid out without printf, for texts made once per cell (dates, times).
#pragma once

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
    for (int i = n; i < width; ++i) out.push_back('0');
    while (n > 0) out.push_back(digits[--n]);
}

}  // namespace tabrix
