#include "dbase/dbf_check.h"

#include "dbase/byte_order.h"
#include "dbase/dbf_format.h"

namespace tabrix {

namespace {

// The byte at `offset`, or -1 when it cannot be read.
int ByteAt(OutputFile& file, std::uint64_t offset) {
    std::string byte;
    if (!file.ReadAt(offset, 1, &byte) || byte.size() != 1)
        return -1;
    return static_cast<unsigned char>(byte[0]);
}

int Refuse(std::string* error, const std::string& what) {
    *error = what;
    return 0;
}

}  // namespace

int CheckDbfTable(OutputFile& table, const DbfLayout& layout, std::uint32_t records,
                  std::string* error) {
    std::string header;
    if (!table.ReadAt(0, kTableHeaderSize, &header) || header.size() != kTableHeaderSize)
        return Refuse(error, "its header cannot be read back");
    const std::uint32_t count = GetLittle32(header, kHeaderRecordCount);
    const std::uint32_t headerLength = GetLittle16(header, kHeaderHeaderLength);
    const std::uint32_t recordLength = GetLittle16(header, kHeaderRecordLength);
    if (count != records)
        return Refuse(error, "its header counts " + std::to_string(count) + " records, not " +
                                 std::to_string(records));
    if (headerLength != layout.headerLength || recordLength != layout.recordLength ||
        recordLength == 0)
        return Refuse(error, "its header names a header length of " +
                                 std::to_string(headerLength) + " and a record length of " +
                                 std::to_string(recordLength));
    const std::uint64_t size = table.Size();
    const std::uint64_t expected =
        std::uint64_t{headerLength} + std::uint64_t{records} * recordLength + 1;
    if (size != expected)
        return Refuse(error, "it holds " + std::to_string(size) + " bytes where " +
                                 std::to_string(records) + " records take " +
                                 std::to_string(expected));
    const std::uint64_t terminator =
        headerLength - 1 - (layout.variant == DbfVariant::kFoxPro ? kBacklinkSize : 0);
    if (ByteAt(table, terminator) != kHeaderTerminator)
        return Refuse(error, "its field descriptors do not end with 0D at offset " +
                                 std::to_string(terminator));
    if (ByteAt(table, size - 1) != kEndOfFile)
        return Refuse(error, "its last byte is not the end-of-file mark 1A");
    return 1;
}

int CheckMemoFile(OutputFile& memo, MemoLayout layout, std::uint32_t blockSize,
                  std::uint32_t nextBlock, std::uint32_t highestBlock, std::string* error) {
    std::string header;
    if (!memo.ReadAt(0, kMemoHeaderSize, &header) || header.size() != kMemoHeaderSize)
        return Refuse(error, "its header cannot be read back");
    const std::uint32_t stored = layout == MemoLayout::kFoxPro
                                     ? GetBig32(header, kMemoHeaderNextBlock)
                                     : GetLittle32(header, kMemoHeaderNextBlock);
    if (stored != nextBlock)
        return Refuse(error, "its header names block " + std::to_string(stored) +
                                 " as the next free one, not " + std::to_string(nextBlock));
    if (std::uint64_t{nextBlock} * blockSize < memo.Size())
        return Refuse(error, "its next free block " + std::to_string(nextBlock) +
                                 " lies before the end of its " + std::to_string(memo.Size()) +
                                 " bytes");
    if (highestBlock >= nextBlock)
        return Refuse(error, "a record points at block " + std::to_string(highestBlock) +
                                 ", past the texts the file holds");
    return 1;
}

}  // namespace tabrix
