// A window over a stream that is read in large pieces, so that a record's bytes are one view
// into memory and most records need no read of their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tabrix {

class ReadWindow {
  public:
    static constexpr std::size_t kSize = 256 * 1024;

    // A view of `count` bytes at `offset` of a stream of `size` bytes, or null past its end or
    // when `read(offset, into, length)` fails. When the bytes are not in the window, a new one
    // of at least kSize bytes is read from `offset` on. The view lasts until the next call.
    template <class Read>
    const std::uint8_t* Fetch(std::uint64_t offset, std::size_t count, std::uint64_t size,
                              Read&& read) {
        static const std::uint8_t kNothing = 0;
        if (offset > size || count > size - offset)
            return nullptr;
        if (count == 0)
            return &kNothing;
        if (offset >= start_ && offset - start_ + count <= bytes_.size())
            return bytes_.data() + (offset - start_);
        const std::size_t length = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max(count, kSize), size - offset));
        bytes_.resize(length);
        if (!read(offset, bytes_.data(), length)) {
            bytes_.clear();
            return nullptr;
        }
        start_ = offset;
        return bytes_.data();
    }

  private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t start_ = 0;
};

}  // namespace tabrix
