#include "selection/column_list_lines.h"

#include <limits>

#include "foundation/text_buffer.h"
#include "foundation/text_functions.h"
#include "platform/utf8.h"

namespace tabrix {

bool ReadListLine(std::FILE* file, std::string& line) {
    // No line-length limit: a long line must not fall apart into several entries.
    const bool read = ReadLine(file, line, std::numeric_limits<std::size_t>::max() - 1) > 0;
    // No name or path holds a NUL: it would end the text wherever the text is written.
    std::erase(line, '\0');
    return read;
}

int SmallNumberAt(std::string_view text, std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 255)
            return 256;
    }
    return value;
}

TextBuffer* NewNameBuffer(std::string_view text) {
    std::string cut(text);
    CutToChars(cut, 254);
    auto* buffer = new TextBuffer(255u);
    buffer->Assign(cut);
    return buffer;
}

}  // namespace tabrix
