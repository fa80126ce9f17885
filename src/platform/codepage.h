// The 8-bit code pages of the outputs. Text inside the program is UTF-8; the "ANSI" code page
// (TABRIX_CODEPAGE, default CP1252) and the "OEM" code page (TABRIX_OEMCODEPAGE, default
// CP437) are iconv names. A character a code page cannot hold becomes '?', never an error; the
// encoders count those characters so that a run can say how many it lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

// The iconv names in force (read from the environment once).
const std::string& AnsiCodePage();
const std::string& OemCodePage();

// Whether iconv has the code page and it is one the outputs can be written in: every character
// one byte, ASCII as it is (widths, cuts and DBF fields count bytes). Returns 1, or 0 with the
// reason in *why.
int CheckSingleByteCodePage(const std::string& codePage, std::string* why);
// Both code pages in force; on a refusal *error names the variable and its value.
int CheckCodePageSettings(std::string* error);

// UTF-8 to the code page; unmappable characters and invalid UTF-8 bytes become '?' and are
// counted (see UnwritableCharacters).
std::string EncodeToCodePage(std::string_view utf8, const std::string& codePage);
// The code page to UTF-8; bytes without a mapping become U+FFFD. An unknown code page name
// leaves ASCII as it is and turns other bytes into U+FFFD.
std::string DecodeFromCodePage(std::string_view bytes, const std::string& codePage);

// The characters the encoders turned into '?' since the last reset, per code page in the order
// first met. Every encoder of the process feeds the count, from any thread.
struct UnwritableCount {
    std::string codePage;
    std::uint64_t characters = 0;
};
std::vector<UnwritableCount> UnwritableCharacters();
void ResetUnwritableCharacters();

inline std::string EncodeAnsi(std::string_view utf8) {
    return EncodeToCodePage(utf8, AnsiCodePage());
}
inline std::string DecodeAnsi(std::string_view bytes) {
    return DecodeFromCodePage(bytes, AnsiCodePage());
}
inline std::string EncodeOem(std::string_view utf8) {
    return EncodeToCodePage(utf8, OemCodePage());
}
inline std::string DecodeOem(std::string_view bytes) {
    return DecodeFromCodePage(bytes, OemCodePage());
}

}  // namespace tabrix
