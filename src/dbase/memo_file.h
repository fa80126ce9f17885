// The memo file beside a table with memo fields: the record holds only the number of the block
// where a text starts. Three layouts, chosen by the table's final version byte:
// - Visual FoxPro (0x30): ".fpt", 64-byte blocks, numbers big-endian, each text behind an
//   8-byte head (type 1, length);
// - dBase 7 (0x8C): ".dbt", 512-byte blocks, each text behind an 8-byte head (FF FF 08 00,
//   length + 8, little-endian);
// - dBase III (0x83, also dBase IV tables): ".dbt", 512-byte blocks, each text ended by 1A 1A
//   and starting one block past the old end of the file.
// Every layout starts with a 512-byte header whose first four bytes name the next free block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/output_file.h"

namespace tabrix {

enum class MemoLayout { kFoxPro, kDbase7, kDbase3 };

MemoLayout MemoLayoutOf(std::uint8_t tableVersion);

// The memo path of a table: the extension of the file name (the text after its last '.',
// a leading '.' not counting) replaced by "fpt" or "dbt", or the extension added when the name
// has none. "sales.dbf" gives "sales.dbt", or "sales.fpt" for Visual FoxPro.
std::string MemoPathFor(const std::string& tablePath, MemoLayout layout);

// The 512-byte header of a memo file whose next free block is `nextBlock`.
std::string MemoHeader(MemoLayout layout, std::uint32_t nextBlock);
// The bytes one text occupies, from the start of its first block to the end of its last.
std::string MemoBlocks(MemoLayout layout, std::string_view text, std::uint32_t blockSize);

class MemoFile {
  public:
    // Starts a new memo file in `file` (opened empty by the run) with its header.
    void Create(OutputFile* file, MemoLayout layout);
    // Takes up the existing memo file of a table that rows are appended to; its block size
    // comes from its header. Returns 1, or 0 with *error naming the file and the cause.
    int OpenExisting(OutputFile* file, MemoLayout layout, std::string* error);
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const;

    // Stores a non-empty text (8-bit bytes) at the end of the file and returns the number of
    // its first block; 0 when the file is not open, has failed, or would outgrow 32-bit block
    // numbers (Close then reports it). Texts are written in large pieces.
    std::uint32_t Append(std::string_view text);

    // Writes what is gathered and the header's next free block. Returns 1, or 0 with *error
    // naming the file and the cause of the first failure. The run finishes the file.
    int Flush(std::string* error);

    MemoLayout Layout() const { return layout_; }
    std::uint32_t BlockSize() const { return blockSize_; }
    // The block the next text starts at, at the latest (the header's next free block).
    std::uint32_t NextBlock() const { return nextBlock_; }
    // The file, for the check after writing; null when none is open.
    OutputFile* File() const { return file_; }
    // The highest block number Append gave, 0 for none.
    std::uint32_t HighestBlock() const { return highestBlock_; }

  private:
    void WritePending();

    OutputFile* file_ = nullptr;  // the run's
    MemoLayout layout_ = MemoLayout::kDbase3;
    std::uint32_t blockSize_ = 512;
    std::uint32_t nextBlock_ = 1;
    std::string pending_;  // texts not yet written, starting at the file's end
    std::string failure_;  // a failure that is no write error
    std::uint32_t highestBlock_ = 0;
};

}  // namespace tabrix
