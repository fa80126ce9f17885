// The BIFF record layer: walks the records of a workbook stream and hands each one out with the
// payloads of the CONTINUE records that follow it gathered behind its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabrix {

// Where a workbook stream's bytes come from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Bytes [offset, offset + count) in one piece, valid until the next Fetch; nullptr when the
    // range is not inside the stream or cannot be read.
    virtual const std::uint8_t* Fetch(std::uint64_t offset, std::size_t count) = 0;
};

// A stream held in memory. REQUIRES: the bytes outlive the source.
class SpanSource final : public ByteSource {
  public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    const std::uint8_t* Fetch(std::uint64_t offset, std::size_t count) override {
        if (offset > bytes_.size() || count > bytes_.size() - offset)
            return nullptr;
        return bytes_.data() + offset;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

// One record as the reader hands it out. The views stay valid until the next call of Next() or
// Seek() on the reader that made it (they point into the source's window or the reader's
// buffer).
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

    // REQUIRES: `source` outlives the reader.
    explicit BiffRecordReader(ByteSource& source) : source_(source) {}

    // The next record; kEnd at the exact end of the stream; kError (with `error` set) for a
    // header or payload cut short by the end of the stream, or a stream that cannot be read.
    Result Next(BiffRecord* record, std::string* error);

    // Moves to a stream offset; false when it lies past the end.
    bool Seek(std::uint64_t offset);
    std::uint64_t Position() const { return position_; }
    std::uint64_t StreamSize() const { return source_.Size(); }

  private:
    ByteSource& source_;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> gathered_;
    std::vector<std::size_t> continueStarts_;
};

}  // namespace tabrix
