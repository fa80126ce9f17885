// Reads of the little-endian fields of binary workbook formats, byte by byte, so that neither
// the host's byte order nor the alignment of the field matters.
#pragma once

#include <bit>
#include <cstdint>

namespace tabrix {

inline std::uint16_t U16At(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t U32At(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline double F64At(const std::uint8_t* p) {
    const std::uint64_t bits =
        static_cast<std::uint64_t>(U32At(p)) | (static_cast<std::uint64_t>(U32At(p + 4)) << 32);
    return std::bit_cast<double>(bits);
}

}  // namespace tabrix
