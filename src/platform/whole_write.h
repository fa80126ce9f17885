// Writes a whole buffer to a descriptor: a write cut short is carried on, one interrupted by a
// signal tried again.
#pragma once

#include <cstddef>
#include <string_view>

namespace tabrix {

// Returns false when a write failed or made no progress (errno then tells why, when set).
bool WriteWhole(int fd, const char* data, std::size_t size);
inline bool WriteWhole(int fd, std::string_view bytes) {
    return WriteWhole(fd, bytes.data(), bytes.size());
}

}  // namespace tabrix
