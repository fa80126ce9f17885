// Line reading and small numbers shared by the readers of column lists, type lists, templates
// and source lists.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tabrix {

// Reads the next whole line (any length, without its CR LF and without NUL characters) into
// `line`. False at the end of the file.
bool ReadListLine(std::FILE* file, std::string& line);

// The decimal number whose digits start at text[at]: 0 when there are none. Values above
// 255 come back as 256, so that a caller can refuse them instead of wrapping them to 8 bits.
int SmallNumberAt(std::string_view text, std::size_t at);

// A new name buffer of 255 bytes holding `text` cut to 254 characters.
struct TextBuffer;
TextBuffer* NewNameBuffer(std::string_view text);

}  // namespace tabrix
