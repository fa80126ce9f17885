// Unicode simple case mapping, independent of the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace tabrix {

char32_t UpperChar(char32_t cp);
char32_t LowerChar(char32_t cp);
// Whole texts; invalid UTF-8 bytes are kept as they are.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

}  // namespace tabrix
