// A regular file read as a ByteSource through a window, for workbook streams that sit in a file
// of their own (the BIFF2-4 forms) rather than inside a compound file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/xls/read_window.h"
#include "spreadsheet/xls/record_reader.h"

namespace tabrix {

// Reads `count` bytes at `offset` of the open file `fd`, however many reads it takes; false
// when a read fails or the file ends first (errno EIO: it shrank under us).
bool ReadWholeAt(int fd, std::uint64_t offset, std::uint8_t* into, std::size_t count);

class FileSource final : public ByteSource {
  public:
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens `path`, refusing anything but a regular file before a byte is read (a FIFO is
    // never waited on). False with `error` set ("cannot open the file (...)", "not a regular
    // file", "cannot read the file (...)").
    static bool Open(const std::string& path, std::unique_ptr<FileSource>* out, std::string* error);

    // The file's first bytes (up to 8; fewer for a shorter file).
    std::span<const std::uint8_t> Head() const { return {head_, headSize_}; }

    std::uint64_t Size() const override { return size_; }
    const std::uint8_t* Fetch(std::uint64_t offset, std::size_t count) override;

  private:
    FileSource() = default;
    bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint8_t head_[8] = {};
    std::size_t headSize_ = 0;
    ReadWindow window_;
};

}  // namespace tabrix
