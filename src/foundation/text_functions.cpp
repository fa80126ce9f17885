/*
 * Searches, trims, splits, reads and rounds texts byte by byte. Case folding touches only ASCII
 * letters, so the bytes of a longer UTF-8 character are compared exactly. Most functions depend on
 * their arguments alone; the exceptions are GetListField, which consults the settings,
 * ShowSystemError, which reads errno, and ReadLine, which keeps its encoding flag between calls.
 * That single flag serves whichever file is being read, so the lines of one UTF-16LE file must not
 * be interleaved with the start of another file.
 */
#include "foundation/text_functions.h"

#include <cerrno>
#include <cstring>

#include "foundation/conversion_settings.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/utf8.h"

namespace tabrix {

bool wideInput = false;

namespace {

// Lower case lies 32 above upper case in ASCII: 'a' (97) becomes 'A' (65). Bytes of 128 and more
// fall outside the range whether char is signed or not.
char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

}  // namespace

std::size_t FindNoCase(std::string_view text, std::string_view pattern) {
    if (pattern.empty())
        return 0;
    if (pattern.size() > text.size())
        return kNotFound;
    // The bound adds to i instead of subtracting sizes, so the unsigned arithmetic cannot wrap.
    for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < pattern.size() && FoldAscii(text[i + k]) == FoldAscii(pattern[k]))
            ++k;
        if (k == pattern.size())
            return i;
    }
    return kNotFound;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Folding never changes the number of bytes, so differing lengths settle the answer and the
    // loop can index both texts with i.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

void TrimLeft(std::string& text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] == ' ')
        ++n;
    text.erase(0, n);
}

void TrimRight(std::string& text) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ')
        --n;
    text.resize(n);
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // A non-blank byte exists here, so the second search cannot fail: "  ab " gives first 2, last
    // 3 and length 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::size_t FindLastDot(std::string_view text) {
    return text.rfind('.');
}

std::size_t SkipQuoted(std::string_view text) {
    if (text.empty() || text[0] != '"')
        return 0;
    const std::size_t close = text.find('"', 1);
    return close == kNotFound ? text.size() : close + 1;
}

int GetListField(std::string& destination, std::string_view list, int n, char separator) {
    destination.clear();
    std::size_t p = 0;
    for (int k = 0; k <= n; ++k) {
        const std::string_view rest = list.substr(p);
        // The search for the separator starts behind the closing quote. For field 0 of "a;b";c
        // with ';' it starts at 5 and finds 5; the four bytes from 1 still end in the quote, which
        // is then removed, leaving a;b.
        const std::size_t searchFrom = SkipQuoted(rest);
        const std::size_t found = rest.find(separator, searchFrom);
        const std::size_t start = (!rest.empty() && rest[0] == '"') ? 1 : 0;
        if (k == n) {
            if (found != kNotFound) {
                std::string_view field = rest.substr(start, found > start ? found - start : 0);
                if (!field.empty() && field.back() == '"')
                    field.remove_suffix(1);
                destination.assign(field);
            } else {
                destination.assign(rest.substr(start));
                // The last field has no separator behind it. Its trailing spaces go first, since a
                // closing quote is recognised only as the very last byte.
                TrimRight(destination);
                if (!destination.empty() && destination.back() == '"')
                    destination.pop_back();
            }
            break;
        }
        // The list ends before field n, so the destination keeps the empty text set at the top.
        if (found == kNotFound)
            break;
        p += found + 1;
    }
    if (settings.oemText)
        destination = DecodeOem(destination);
    return 0;
}

std::size_t ReadLine(std::FILE* file, std::string& destination, std::size_t maximum) {
    destination.clear();
    // Each file says for itself whether it is UTF-16LE, by a mark at its very start: a file
    // the program wrote (in UTF-8) must not be misread because a wide one was read before it,
    // nor because one of its later lines happens to begin with the mark's bytes.
    const bool fileStart = std::ftell(file) == 0;
    if (fileStart)
        wideInput = false;
    std::size_t count = 0;
    bool sawLineFeed = false;
    while (count < maximum) {
        const int c = std::fgetc(file);
        if (c == EOF)
            break;
        // Counts the line feed too, though it is not stored: a blank line returns at least 1 and
        // only the end of the file returns 0. A line longer than the maximum comes back in pieces
        // over several calls.
        ++count;
        if (c == '\n') {
            sawLineFeed = true;
            break;
        }
        destination.push_back(static_cast<char>(c));
    }
    (void)sawLineFeed;
    if (!wideInput) {
        if (!destination.empty() && destination.back() == '\r')
            destination.pop_back();
        // The mark counts only when the first character after it has a zero high byte. The bytes
        // FF FE 41 00 0D 00 0A stop at the line feed with a count of 7; without mark and CR, 41 00
        // remains, which is "A".
        if (fileStart && destination.size() >= 4 &&
            static_cast<unsigned char>(destination[0]) == 0xFF &&
            static_cast<unsigned char>(destination[1]) == 0xFE && destination[3] == '\0') {
            wideInput = true;
            destination.erase(0, 2);
            // The CR (if any) of this first line sits two bytes before the end in UTF-16.
        } else {
            return count;
        }
    }
    // UTF-16LE: the line feed's high byte opens the next piece, the CR is two bytes long.
    std::string_view units = destination;
    if (!units.empty() && units[0] == '\0')
        units.remove_prefix(1);
    if (units.size() >= 2 && units[units.size() - 2] == '\r' && units.back() == '\0')
        units.remove_suffix(2);
    else if (!units.empty() && units.back() == '\r')
        units.remove_suffix(1);
    destination = Utf16LeToUtf8(units);
    return count;
}

std::size_t ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement,
                       std::string* output) {
    if (text.empty() || find.empty())
        return 0;
    std::string result;
    std::size_t from = 0;
    std::size_t occurrences = 0;
    // Searching resumes in the source text, never in the replacement, so replacing "a" by "aa"
    // ends. "aaa" with "aa" replaced by "b" gives "ba".
    for (std::size_t at = text.find(find); at != kNotFound; at = text.find(find, from)) {
        result.append(text, from, at - from);
        result.append(replacement);
        from = at + find.size();
        ++occurrences;
    }
    if (occurrences == 0)
        return 0;
    result.append(text, from);
    // Taken before the move empties the result. A text replaced entirely by nothing also returns
    // 0, but then the output is set to empty.
    const std::size_t length = result.size();
    if (output)
        *output = std::move(result);
    return length;
}

void CopyToken(std::string_view source, std::string& destination, std::size_t* lengthOut,
               char stop) {
    std::size_t n = 0;
    while (n < source.size() && source[n] != stop && source[n] != '\0' && source[n] != '\r' &&
           source[n] != '\n')
        ++n;
    destination.assign(source.substr(0, n));
    // Steps over the stop byte: "ab;c" with ';' gives 3, the index of "c". When the source ends
    // without a stop, the value is one past its size, so check it before using it as an offset.
    if (lengthOut)
        *lengthOut = n + 1;
}

int CountChar(std::string_view text, char c) {
    int count = 0;
    for (const char x : text)
        count += x == c;
    return count;
}

std::int64_t SeekFile(std::FILE* file, std::int64_t offset, int origin) {
    if (fseeko(file, static_cast<off_t>(offset), origin) != 0)
        return -1;
    // fseeko reports only success or failure, so the position reached is asked for separately.
    return static_cast<std::int64_t>(ftello(file));
}

void ShowSystemError(std::string* destination) {
    // Read before anything else, because later library calls may change errno. Callers must
    // likewise come here straight after the failing call.
    const int code = errno;
    std::string text = code ? std::strerror(code) : "";
    if (destination) {
        *destination = std::move(text);
    } else {
        ShowMessage(text);
    }
}

// Works on the digits as text, so long numbers neither overflow nor pick up binary rounding
// errors. The sign is skipped through `first`, which makes rounding act on the magnitude.
bool RoundDecimals(std::string& text, int decimals) {
    const std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    std::size_t dot = std::string::npos;
    std::size_t digits = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] == '.' && dot == std::string::npos)
            dot = i;
        else if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else
            return false;
    }
    if (digits == 0 || dot == std::string::npos)
        return false;
    // `keep` is the length left after the cut. For "9.996" to 2 decimals the dot is at 1, so keep
    // and next are both 4; to 0 decimals keep is 1, dropping the dot, and next is 2.
    const std::size_t keep = dot + (decimals > 0 ? 1 + static_cast<std::size_t>(decimals) : 0);
    const std::size_t next = decimals > 0 ? keep : dot + 1;  // the first digit given up
    // There is no digit to give up; at most a bare dot goes, as in "7." to 0 decimals.
    if (next >= text.size()) {
        if (decimals <= 0)
            text.resize(dot);
        return false;
    }
    bool lost = false;
    for (std::size_t i = next; i < text.size(); ++i)
        lost = lost || text[i] != '0';
    // The first dropped digit alone decides: "0.1249" to 2 decimals looks at the 4 and stays
    // "0.12".
    const bool up = text[next] >= '5';
    text.resize(keep);
    if (up) {
        std::size_t i = text.size();
        bool carry = true;
        // Carries leftwards through the nines, stepping over the dot: "9.99" becomes "0.00" with
        // the carry still set.
        while (carry && i > first) {
            --i;
            if (text[i] == '.')
                continue;
            if (text[i] == '9') {
                text[i] = '0';
            } else {
                ++text[i];
                carry = false;
            }
        }
        // The carry ran past the leading digit, so a 1 goes in behind any sign: "0.00" becomes
        // "10.00", and "-9.96" to 1 decimal becomes "-10.0".
        if (carry)
            text.insert(first, 1, '1');
    }
    if (text.size() == first || text[first] == '.')
        text.insert(first, 1, '0');  // ".5" to 0 decimals is "1", ".4" is "0"
    // No minus sign on a zero: "-0.001" to 2 decimals is "0.00".
    if (first == 1 && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    return lost;
}

}  // namespace tabrix
