#include "spreadsheet/xls/record_reader.h"

#include <algorithm>
#include <cstdio>

#include "spreadsheet/little_endian.h"
#include "spreadsheet/xls/biff_ids.h"

namespace tabrix {

namespace {

constexpr std::size_t kHeaderSize = 4;

std::string OffsetText(std::uint64_t offset) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
    return text;
}

}  // namespace

bool BiffRecordReader::Seek(std::uint64_t offset) {
    if (offset > source_.Size())
        return false;
    position_ = offset;
    return true;
}

BiffRecordReader::Result BiffRecordReader::Next(BiffRecord* record, std::string* error) {
    const std::uint64_t size = source_.Size();
    if (position_ == size)
        return kEnd;

    auto unreadable = [&](std::uint64_t at) {
        *error = "stream offset " + OffsetText(at) + ": it cannot be read (a broken sector chain)";
        return kError;
    };
    // Fetches the record at `at` together with the header of the one after it (when there is
    // one), so that a look for CONTINUE needs no second read. Sets *length; nullptr with the
    // error set when the header or payload is cut short.
    auto fetch = [&](std::uint64_t at, std::uint16_t* id, std::uint16_t* length,
                     bool* failed) -> const std::uint8_t* {
        *failed = true;
        if (size - at < kHeaderSize) {
            *error = "record header at offset " + OffsetText(at) +
                     ": cut short by the end of the stream";
            return nullptr;
        }
        const std::uint8_t* head = source_.Fetch(at, kHeaderSize);
        if (!head) {
            unreadable(at);
            return nullptr;
        }
        *id = U16At(head);
        *length = U16At(head + 2);
        const std::uint64_t left = size - at - kHeaderSize;
        if (left < *length) {
            *error = biff::RecordName(*id) + " record at offset " + OffsetText(at) +
                     ": it declares " + std::to_string(*length) + " bytes, the stream holds " +
                     std::to_string(left);
            return nullptr;
        }
        const std::size_t span =
            kHeaderSize + *length +
            static_cast<std::size_t>(std::min<std::uint64_t>(kHeaderSize, left - *length));
        const std::uint8_t* bytes = source_.Fetch(at, span);
        if (!bytes) {
            unreadable(at);
            return nullptr;
        }
        *failed = false;
        return bytes;
    };

    std::uint16_t id;
    std::uint16_t length;
    bool failed;
    const std::uint8_t* bytes = fetch(position_, &id, &length, &failed);
    if (failed)
        return kError;
    record->id = id;
    record->offset = position_;
    std::uint64_t next = position_ + kHeaderSize + length;
    const std::uint8_t* payload = bytes + kHeaderSize;
    // The header after the payload, when the fetch brought one.
    auto nextIsContinue = [&](const std::uint8_t* after) {
        return size - next >= kHeaderSize && U16At(after) == biff::kContinue;
    };

    if (!nextIsContinue(payload + length)) {
        record->data = std::span<const std::uint8_t>(payload, length);
        record->continueStarts = {};
        position_ = next;
        return kRecord;
    }
    // CONTINUE records follow: copy the payloads behind each other.
    gathered_.assign(payload, payload + length);
    continueStarts_.clear();
    for (;;) {
        std::uint16_t continueId;
        std::uint16_t continueLength;
        const std::uint8_t* more = fetch(next, &continueId, &continueLength, &failed);
        if (failed)
            return kError;
        continueStarts_.push_back(gathered_.size());
        gathered_.insert(gathered_.end(), more + kHeaderSize, more + kHeaderSize + continueLength);
        next += kHeaderSize + continueLength;
        if (!nextIsContinue(more + kHeaderSize + continueLength))
            break;
    }
    record->data = std::span<const std::uint8_t>(gathered_);
    record->continueStarts = std::span<const std::size_t>(continueStarts_);
    position_ = next;
    return kRecord;
}

}  // namespace tabrix
