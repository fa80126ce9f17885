/*
 * Decodes, encodes, validates, counts and cuts UTF-8 text, and converts UTF-16LE to it. DecodeUtf8
 * is the base of the reading side: it moves a byte position forward on every call, so loops over
 * it end even on malformed text. A malformed byte counts as one character, and the counting
 * functions share this rule, so their results agree. Runs of ASCII skip the decoder.
 */
#include "platform/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tabrix {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The ASCII bytes from pos on, at most `limit`, eight at a time where they can be: each is a
// character of its own.
std::size_t AsciiRun(std::string_view text, std::size_t pos, std::size_t limit) {
    // pos must not be past the end of the text, or the subtraction would wrap around.
    const std::size_t end = pos + std::min(limit, text.size() - pos);
    std::size_t i = pos;
    while (i + 8 <= end) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        // A set top bit in one of the eight bytes means it is not ASCII; the byte loop below then
        // finds how far the run goes.
        if (word & 0x8080808080808080ull)
            break;
        i += 8;
    }
    while (i < end && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i - pos;
}

}  // namespace

// Needs pos below text.size(). On an error it moves on by one byte only, so a valid character
// right after a broken lead byte is still found. For E2 82 AC the lead gives 2, and the two
// continuation bytes make it 0x20AC.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra;
    char32_t cp;
    // The smallest code point that needs this length; anything lower is an overlong form, such as
    // C0 80 for zero.
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // pos + extra is the index of the sequence's last byte, so this catches text that ends too
    // early.
    if (pos + extra >= text.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(c)) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += extra + 1;
    return cp;
}

// Surrogates and values above 0x10FFFF are written as U+FFFD, so the bytes appended are
// well-formed UTF-8. 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        // A genuine U+FFFD in the text takes three bytes, so a replacement after a step of one
        // byte can only be an error.
        if (cp == kReplacement && pos == start + 1)
            return false;
    }
    return true;
}

std::size_t CharCount(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t ascii = AsciiRun(text, pos, text.size() - pos);
        count += ascii;
        pos += ascii;
        // The run was limited only by the end of the text, so a byte left here is not ASCII.
        if (pos < text.size()) {
            DecodeUtf8(text, pos);
            ++count;
        }
    }
    return count;
}

std::size_t ByteLengthOfChars(std::string_view text, std::size_t chars) {
    std::size_t pos = 0;
    std::size_t n = 0;
    while (n < chars && pos < text.size()) {
        // An ASCII byte is one character, so the characters still wanted serve as the byte limit.
        // For two characters of 6E C3 A9 21 the run gives 1, the decoder takes the next two bytes,
        // and the result is 3.
        const std::size_t ascii = AsciiRun(text, pos, chars - n);
        n += ascii;
        pos += ascii;
        if (n < chars && pos < text.size()) {
            DecodeUtf8(text, pos);
            ++n;
        }
    }
    return pos;
}

// Never lengthens the text, since the byte length found is at most its size, and never cuts inside
// a valid character.
void CutToChars(std::string& text, std::size_t chars) {
    text.resize(ByteLengthOfChars(text, chars));
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // An odd last byte is dropped.
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t u = static_cast<unsigned char>(bytes[2 * i]) |
                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t low = static_cast<unsigned char>(bytes[2 * i + 2]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra ++i skips the low half; a unit that is no low half is left
                // for the next round.
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
    return out;
}

}  // namespace tabrix
