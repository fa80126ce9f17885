// TextBuffer: a heap text and the number of bytes reserved for it (text length + 1 at least).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabrix {

struct TextBuffer {
    // An empty text with `initialCapacity` bytes reserved.
    explicit TextBuffer(std::uint32_t initialCapacity) : capacity(initialCapacity) {
        data.reserve(initialCapacity);
    }
    // A copy of the text; capacity = length + 1.
    explicit TextBuffer(std::string_view text)
        : data(text), capacity(static_cast<std::uint32_t>(text.size() + 1)) {}

    // Copies the text in; grows the capacity to exactly length + 1 when it is too small.
    void Assign(std::string_view text) {
        if (capacity < text.size() + 1)
            capacity = static_cast<std::uint32_t>(text.size() + 1);
        data.assign(text);
    }

    const char* c_str() const { return data.c_str(); }
    std::string_view View() const { return data; }

    std::string data;  // always NUL-terminated (std::string keeps the terminator)
    std::uint32_t capacity;
};

}  // namespace tabrix
