#include "spreadsheet/xls/record_reader.h"

#include <cstdio>

#include "spreadsheet/xls/biff_ids.h"

namespace tabrix {

namespace {

constexpr std::size_t kHeaderSize = 4;

std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::string OffsetText(std::uint64_t offset) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
    return text;
}

}  // namespace

bool BiffRecordReader::Seek(std::uint64_t offset) {
    pushedBack_ = false;
    if (offset > stream_.size())
        return false;
    position_ = offset;
    return true;
}

BiffRecordReader::Result BiffRecordReader::Next(BiffRecord* record, std::string* error) {
    if (pushedBack_) {
        pushedBack_ = false;
        *record = last_;
        return kRecord;
    }
    const std::uint64_t size = stream_.size();
    if (position_ == size)
        return kEnd;

    // Reads one header at `at`; false (with the error set) when the header or its payload is cut.
    auto header = [&](std::uint64_t at, std::uint16_t* id, std::uint16_t* length) {
        if (size - at < kHeaderSize) {
            *error = "truncated record header at offset " + OffsetText(at);
            return false;
        }
        *id = U16At(stream_, at);
        *length = U16At(stream_, at + 2);
        if (size - at - kHeaderSize < *length) {
            *error = biff::RecordName(*id) + " record at offset " + OffsetText(at) + " declares " +
                     std::to_string(*length) + " bytes, the stream holds " +
                     std::to_string(size - at - kHeaderSize);
            return false;
        }
        return true;
    };

    std::uint16_t id;
    std::uint16_t length;
    if (!header(position_, &id, &length))
        return kError;
    record->id = id;
    record->offset = position_;
    std::uint64_t next = position_ + kHeaderSize + length;
    const std::uint8_t* payload = stream_.data() + position_ + kHeaderSize;

    // Look ahead for CONTINUE records; copy only when there is one.
    bool gathering = false;
    while (size - next >= kHeaderSize && U16At(stream_, next) == biff::kContinue) {
        std::uint16_t continueId;
        std::uint16_t continueLength;
        if (!header(next, &continueId, &continueLength))
            return kError;
        if (!gathering) {
            gathering = true;
            gathered_.assign(payload, payload + length);
            continueStarts_.clear();
        }
        continueStarts_.push_back(gathered_.size());
        const std::uint8_t* more = stream_.data() + next + kHeaderSize;
        gathered_.insert(gathered_.end(), more, more + continueLength);
        next += kHeaderSize + continueLength;
    }
    if (gathering) {
        record->data = std::span<const std::uint8_t>(gathered_);
        record->continueStarts = std::span<const std::size_t>(continueStarts_);
    } else {
        record->data = std::span<const std::uint8_t>(payload, length);
        record->continueStarts = {};
    }
    position_ = next;
    last_ = *record;
    return kRecord;
}

}  // namespace tabrix
