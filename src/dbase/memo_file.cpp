#include "dbase/memo_file.h"

#include <limits>

#include "dbase/byte_order.h"
#include "dbase/dbf_format.h"

namespace tabrix {

namespace {

constexpr std::size_t kMemoWriteChunk = 1 << 20;

std::uint64_t CeilDiv(std::uint64_t value, std::uint64_t by) {
    return (value + by - 1) / by;
}

}  // namespace

MemoLayout MemoLayoutOf(std::uint8_t tableVersion) {
    if (tableVersion == kVersionFoxPro)
        return MemoLayout::kFoxPro;
    if (tableVersion == kVersionDbase7Memo)
        return MemoLayout::kDbase7;
    return MemoLayout::kDbase3;
}

std::string MemoPathFor(const std::string& tablePath, MemoLayout layout) {
    const char* extension = layout == MemoLayout::kFoxPro ? "fpt" : "dbt";
    const std::size_t slash = tablePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = tablePath.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        return tablePath + "." + extension;
    return tablePath.substr(0, dot + 1) + extension;
}

std::string MemoHeader(MemoLayout layout, std::uint32_t nextBlock) {
    std::string header(kMemoHeaderSize, '\0');
    if (layout == MemoLayout::kFoxPro) {
        PutBig32(header, kMemoHeaderNextBlock, nextBlock);
        PutBig16(header, kMemoHeaderBlockSizeFoxPro, kMemoBlockSizeFoxPro);
    } else {
        PutLittle32(header, kMemoHeaderNextBlock, nextBlock);
        PutLittle16(header, kMemoHeaderBlockSize, kMemoBlockSize);
    }
    return header;
}

std::string MemoBlocks(MemoLayout layout, std::string_view text, std::uint32_t blockSize) {
    std::string bytes;
    const std::uint32_t length = static_cast<std::uint32_t>(text.size());
    switch (layout) {
        case MemoLayout::kFoxPro:
            bytes.assign(kMemoBlockHeadSize, '\0');
            PutBig32(bytes, 0, kFoxProTextBlock);
            PutBig32(bytes, 4, length);
            bytes += text;
            break;
        case MemoLayout::kDbase7:
            bytes.assign(kMemoBlockHeadSize, '\0');
            for (int i = 0; i < 4; ++i)
                bytes[i] = static_cast<char>(kDbase7BlockMarker[i]);
            PutLittle32(bytes, 4, length + static_cast<std::uint32_t>(kMemoBlockHeadSize));
            bytes += text;
            break;
        case MemoLayout::kDbase3:
            bytes = text;
            bytes.append(2, static_cast<char>(kMemoTextEnd));
            break;
    }
    bytes.resize(CeilDiv(bytes.size(), blockSize) * blockSize, '\0');
    return bytes;
}

const std::string& MemoFile::Path() const {
    static const std::string none;
    return file_ ? file_->Path() : none;
}

void MemoFile::Create(OutputFile* file, MemoLayout layout) {
    file_ = file;
    layout_ = layout;
    blockSize_ = layout == MemoLayout::kFoxPro ? kMemoBlockSizeFoxPro : kMemoBlockSize;
    nextBlock_ = static_cast<std::uint32_t>(kMemoHeaderSize / blockSize_);
    file_->WriteAt(0, MemoHeader(layout, nextBlock_));
}

int MemoFile::OpenExisting(OutputFile* file, MemoLayout layout, std::string* error) {
    file_ = file;
    layout_ = layout;
    std::string header;
    if (!file_->ReadAt(0, kMemoHeaderSize, &header) || header.size() < kMemoHeaderSize) {
        *error = "the memo file " + file_->Path() + " has no complete header";
        file_ = nullptr;
        return 0;
    }
    if (layout == MemoLayout::kFoxPro) {
        blockSize_ = GetBig16(header, kMemoHeaderBlockSizeFoxPro);
        nextBlock_ = GetBig32(header, kMemoHeaderNextBlock);
    } else {
        // dBase III files often leave the block size out; their blocks are always 512 bytes.
        const std::uint16_t stored = GetLittle16(header, kMemoHeaderBlockSize);
        blockSize_ = layout == MemoLayout::kDbase7 && stored != 0 ? stored : kMemoBlockSize;
        nextBlock_ = GetLittle32(header, kMemoHeaderNextBlock);
    }
    if (blockSize_ < kMemoBlockHeadSize) {
        *error = "the memo file " + file_->Path() + " names a block size of " +
                 std::to_string(blockSize_);
        file_ = nullptr;
        return 0;
    }
    // dBase III files of other programs keep the next free block of a new file; the texts
    // they hold end where the file ends.
    const std::uint64_t end = CeilDiv(file_->Size(), blockSize_);
    if (end > nextBlock_ && end <= std::numeric_limits<std::uint32_t>::max())
        nextBlock_ = static_cast<std::uint32_t>(end);
    return 1;
}

std::uint32_t MemoFile::Append(std::string_view text) {
    if (!file_ || !file_->Good() || !failure_.empty())
        return 0;
    // The text starts at the end of the file (past it by one block in the dBase III layout),
    // or at the header's next free block when another program left that further on.
    const std::uint64_t end = file_->Size() + pending_.size();
    std::uint64_t block = CeilDiv(end, blockSize_);
    if (layout_ == MemoLayout::kDbase3)
        ++block;
    if (nextBlock_ > block)
        block = nextBlock_;
    const std::string bytes = MemoBlocks(layout_, text, blockSize_);
    const std::uint64_t next = block + bytes.size() / blockSize_;
    if (next > std::numeric_limits<std::uint32_t>::max() ||
        text.size() > std::numeric_limits<std::uint32_t>::max() - kMemoBlockHeadSize) {
        failure_ = "it would outgrow the block numbers a memo file can hold";
        return 0;
    }
    // Texts are gathered for large writes; the unused space before a text is written as zero
    // bytes.
    pending_.append(block * blockSize_ - end, '\0');
    pending_ += bytes;
    nextBlock_ = static_cast<std::uint32_t>(next);
    highestBlock_ = static_cast<std::uint32_t>(block);
    if (pending_.size() >= kMemoWriteChunk)
        WritePending();
    return static_cast<std::uint32_t>(block);
}

void MemoFile::WritePending() {
    file_->WriteAt(file_->Size(), pending_);
    pending_.clear();
}

int MemoFile::Flush(std::string* error) {
    if (!file_)
        return 1;
    WritePending();
    std::string number(4, '\0');
    if (layout_ == MemoLayout::kFoxPro) {
        PutBig32(number, 0, nextBlock_);
    } else {
        PutLittle32(number, 0, nextBlock_);
    }
    file_->WriteAt(kMemoHeaderNextBlock, number);
    if (!failure_.empty() || !file_->Good()) {
        *error = "the memo file " + file_->Path() +
                 " could not be written: " + (failure_.empty() ? file_->ErrorText() : failure_);
        return 0;
    }
    return 1;
}

}  // namespace tabrix
