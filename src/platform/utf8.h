// UTF-8 helpers: the program keeps its text in UTF-8, and every width, cut and padding counts
// characters, never bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabrix {

// Decodes the character starting at text[pos]; advances pos past it. An invalid or truncated
// sequence yields U+FFFD and advances by one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);
// Appends the UTF-8 form of a code point (surrogates and values past U+10FFFF become U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);
// True when the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Number of characters (a byte that starts no valid sequence counts as one).
std::size_t CharCount(std::string_view text);
// Byte length of the first `chars` characters (the whole text when it is shorter).
std::size_t ByteLengthOfChars(std::string_view text, std::size_t chars);
// Cuts the text to at most `chars` characters, never inside a character.
void CutToChars(std::string& text, std::size_t chars);

// UTF-16LE bytes (no mark) to UTF-8; unpaired surrogates become U+FFFD, an odd last byte is
// dropped.
std::string Utf16LeToUtf8(std::string_view bytes);

}  // namespace tabrix
