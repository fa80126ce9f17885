// A pool of immutable strings addressed by a 32-bit index: the shared-string table of a book and
// the private strings of a sheet. Text is kept in large blocks, so adding never moves what is
// already stored and a pointer from Get stays valid for the pool's lifetime.
//
// Every stored string is NUL-terminated, well-formed UTF-8 without NUL characters: Add drops
// NUL bytes and replaces each byte that starts no valid sequence with U+FFFD, so readers may
// hand in whatever their decoder produced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tabrix {

class StringPool {
  public:
    StringPool() = default;
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;
    StringPool(StringPool&&) = default;
    StringPool& operator=(StringPool&&) = default;

    // Stores a copy of `text` and sets *index to its index (0, 1, 2, ... in order of adding).
    // Returns 0, storing nothing, when the pool already holds the maximum number of strings or
    // a string is longer than 2 GiB.
    int Add(std::string_view text, std::uint32_t* index);

    // Appends copies of every string of `other`, in order; *first receives the index the first
    // of them gets. Returns 0, appending nothing, when the pool would pass its maximum.
    int AddAll(const StringPool& other, std::uint32_t* first);

    // The string at `index` (which must be below Size()); `length` (optional) receives its byte
    // count.
    const char* Get(std::uint32_t index, std::size_t* length = nullptr) const {
        const char* text = entries_[index];
        if (length) {
            std::uint32_t n;
            __builtin_memcpy(&n, text - sizeof n, sizeof n);
            *length = n;
        }
        return text;
    }

    std::uint32_t Size() const { return static_cast<std::uint32_t>(entries_.size()); }

    // Bytes held (blocks and index), for memory figures.
    std::size_t MemoryUsed() const;

    void Clear();

  private:
    char* Reserve(std::size_t bytes);

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::size_t> blockSizes_;
    char* free_ = nullptr;
    std::size_t freeLeft_ = 0;
    // Each entry points at the text; the 4 bytes before it hold the length.
    std::vector<const char*> entries_;
};

// Copies `text` into `out` as well-formed UTF-8: NUL bytes dropped, each byte that starts no
// valid sequence (overlong forms, surrogates and values past U+10FFFF included) replaced by
// U+FFFD. Returns the byte count written; `out` must hold 3 * text.size() bytes.
std::size_t SanitizeUtf8(std::string_view text, char* out);

}  // namespace tabrix
