// Bytes gathered now and read back once, in order, later: the cell records of a sheet wait here
// until the book is saved. Up to a bound they stay in memory; past it they go to an unlinked
// scratch file in $TMPDIR, so a large sheet costs disk, not memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tabrix {

class StagedBytes {
  public:
    explicit StagedBytes(std::size_t memoryBound = 4u << 20) : bound_(memoryBound) {}
    StagedBytes(const StagedBytes&) = delete;
    StagedBytes& operator=(const StagedBytes&) = delete;
    ~StagedBytes();

    // Adds bytes at the end. A failure (no scratch file, a full disk) is kept and reported by
    // Good() and ReadBack().
    void Append(std::string_view bytes);
    std::uint64_t Size() const { return size_; }
    bool Good() const { return error_.empty(); }
    const std::string& ErrorText() const { return error_; }

    // Hands every byte, in order, to `sink` in pieces. Returns 1, or 0 with *error set when the
    // bytes cannot be read back (or `sink` returned false).
    int ReadBack(const std::function<bool(std::string_view)>& sink, std::string* error);

  private:
    void Spill();

    std::size_t bound_;
    std::string memory_;  // everything while the bound holds; afterwards what waits for the file
    int fd_ = -1;
    std::uint64_t fileSize_ = 0;
    std::uint64_t size_ = 0;
    std::string error_;
};

}  // namespace tabrix
