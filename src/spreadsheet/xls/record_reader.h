// The BIFF record layer: walks the records of a workbook stream and hands each one out with the
// payloads of the CONTINUE records that follow it gathered behind its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabrix {

// One record as the reader hands it out. The views stay valid until the next call of Next() or
// Seek() on the reader that made it (they point into the stream or into the reader's buffer).
struct BiffRecord {
    std::uint16_t id = 0;
    std::uint64_t offset = 0;  // stream offset of the record header
    std::span<const std::uint8_t> data;
    // Offsets into `data` where the payload of each gathered CONTINUE record begins, ascending.
    // Strings split there start their continuation with a new option byte.
    std::span<const std::size_t> continueStarts;
};

class BiffRecordReader {
  public:
    enum Result { kRecord, kEnd, kError };

    // REQUIRES: `stream` outlives the reader.
    explicit BiffRecordReader(std::span<const std::uint8_t> stream) : stream_(stream) {}

    // The next record; kEnd at the exact end of the stream; kError (with `error` set) for a
    // header or payload cut short by the end of the stream.
    Result Next(BiffRecord* record, std::string* error);
    // Returns the record from the last Next() again on the following call.
    void PushBack() { pushedBack_ = true; }

    // Moves to a stream offset; false when it lies past the end.
    bool Seek(std::uint64_t offset);
    std::uint64_t Position() const { return position_; }
    std::uint64_t StreamSize() const { return stream_.size(); }

  private:
    std::span<const std::uint8_t> stream_;
    std::uint64_t position_ = 0;
    bool pushedBack_ = false;
    BiffRecord last_;
    std::vector<std::uint8_t> gathered_;
    std::vector<std::size_t> continueStarts_;
};

}  // namespace tabrix
