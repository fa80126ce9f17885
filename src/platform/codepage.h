// The 8-bit code pages of the outputs. Text inside the program is UTF-8; the "ANSI" code page
// (TABRIX_CODEPAGE, default CP1252) and the "OEM" code page (TABRIX_OEMCODEPAGE, default
// CP437) are iconv names. A character a code page cannot hold becomes '?', never an error.
#pragma once

#include <string>
#include <string_view>

namespace tabrix {

// The iconv names in force (read from the environment once).
const std::string& AnsiCodePage();
const std::string& OemCodePage();

// UTF-8 to the code page; unmappable characters and invalid UTF-8 bytes become '?'.
std::string EncodeToCodePage(std::string_view utf8, const std::string& codePage);
// The code page to UTF-8; bytes without a mapping become U+FFFD. An unknown code page name
// leaves ASCII as it is and turns other bytes into U+FFFD.
std::string DecodeFromCodePage(std::string_view bytes, const std::string& codePage);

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
