// A file written at explicit offsets, as tables and memo files need: the header is rewritten
// at the end, memo blocks land past the current end, append mode writes over the old
// end-of-file byte.
//
// A failed write does not stop the writer: the first error is kept and reported by Close, so a
// full disk is never taken for success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabrix {

class PositionedFile {
  public:
    PositionedFile() = default;
    PositionedFile(const PositionedFile&) = delete;
    PositionedFile& operator=(const PositionedFile&) = delete;
    ~PositionedFile();

    // Opens a file for reading and writing; `create` makes it when it is missing. An existing
    // file keeps its bytes (Truncate empties it). Returns 1, or 0 with *error set to the
    // system's text.
    int Open(const std::string& path, bool create, std::string* error);
    bool IsOpen() const { return fd_ >= 0; }

    // The file's size when it was opened, grown by every write past it.
    std::uint64_t Size() const { return size_; }
    // Reads up to `length` bytes at `offset` into *bytes (fewer at the end of the file).
    // Returns 1, or 0 on a read error.
    int ReadAt(std::uint64_t offset, std::size_t length, std::string* bytes);
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    // Cuts the file to `size` bytes (an error is kept like a write error).
    void Truncate(std::uint64_t size);
    // Whether every write so far succeeded.
    bool Good() const { return error_ == 0; }

    // Closes; returns 1, or 0 with *error set when a write or the close failed.
    int Close(std::string* error);

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    int error_ = 0;  // the errno of the first failed write
};

}  // namespace tabrix
