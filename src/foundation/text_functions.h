// Text helpers used throughout the program. Texts are UTF-8 held in std::string; the functions
// that work on bytes (searches, trims, counts) say so, and none of them splits a character of
// a well-formed text (they only cut at ASCII bytes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tabrix {

constexpr std::size_t kNotFound = std::string_view::npos;

// First occurrence of `pattern` in `text`, letters A-Z compared without regard to case, other
// bytes exactly; an empty pattern matches at 0. kNotFound when absent.
std::size_t FindNoCase(std::string_view text, std::string_view pattern);
// Removes leading / trailing spaces (only the character 32; tabs stay).
void TrimLeft(std::string& text);
void TrimRight(std::string& text);
// The view without its leading and trailing spaces (only the character 32).
std::string_view TrimBlanks(std::string_view text);
// Position of the last '.', or kNotFound.
std::size_t FindLastDot(std::string_view text);
// When the text starts with '"': the position just after the next '"' (or the end when there
// is none); otherwise 0.
std::size_t SkipQuoted(std::string_view text);
// Copies field n (from 0) of a separated list into `destination` (empty when there is no such
// field). A separator inside a leading double-quoted part does not end a field; the quotes
// around a field are dropped, inner quotes are kept as they are. With the OEM setting on, the
// field is decoded from the OEM code page. Returns 0.
int GetListField(std::string& destination, std::string_view list, int n, char separator);
// Reads one line of at most `maximum` bytes into `destination`, without its CR LF. A file that
// starts with the UTF-16LE mark is decoded as UTF-16LE (the wideInput flag); the line read at
// the start of a file decides anew, and the mark counts only there. Returns the number of
// bytes read, line feed included (0 at the end).
std::size_t ReadLine(std::FILE* file, std::string& destination, std::size_t maximum);
// The UTF-16LE flag of ReadLine: set by a file's first line, cleared at the next file's.
extern bool wideInput;
// Replaces every non-overlapping occurrence of `find` (exact case), left to right. Returns the
// length of the result and stores it in *output (when given); returns 0 and leaves *output
// alone when nothing was found or text or find is empty.
std::size_t ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement,
                       std::string* output);
// Copies from `source` until `stop`, NUL, CR or LF into `destination`; *lengthOut (when
// given) receives the number of bytes copied + 1.
void CopyToken(std::string_view source, std::string& destination, std::size_t* lengthOut,
               char stop);
// Number of occurrences of a byte.
int CountChar(std::string_view text, char c);
// Moves the file position (origin SEEK_SET, SEEK_CUR or SEEK_END); the new position, or -1.
std::int64_t SeekFile(std::FILE* file, std::int64_t offset, int origin);
// The text of the last system error (errno). Copied into *destination when given; otherwise
// shown as a message.
void ShowSystemError(std::string* destination);

// ASCII-only case-insensitive equality (names of options, columns, sheets, filters).
bool EqualsNoCase(std::string_view a, std::string_view b);

// Rounds a plain decimal text ("-12.345", "0.5", "7") to at most `decimals` digits after its
// '.', halves away from zero, as a database or a dBase field of that scale rounds a value:
// "0.129" to 2 decimals is "0.13", "9.996" is "10.00", "-0.001" is "0.00". With 0 decimals the
// '.' goes too. Returns whether a digit other than a trailing zero was lost. A text that is no
// plain decimal (an exponent, letters) is left as it is.
bool RoundDecimals(std::string& text, int decimals);

}  // namespace tabrix
