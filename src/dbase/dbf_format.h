// The bytes of dBase tables and their memo files: version bytes, sizes, offsets and limits of
// the four table variants this program writes. Shared by the writer and by the reader of an
// existing table that append mode checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tabrix {

enum class DbfVariant {
    kDbase3,  // 32-byte descriptors, memo in the dBase III .dbt layout
    kDbase4,  // as dBase III; with a memo field it is written as a dBase III table
    kFoxPro,  // 32-byte descriptors, a 263-byte backlink area, memo in .fpt
    kDbase7,  // a language-driver area and 48-byte descriptors, memo in the dBase 7 .dbt layout
};

// Version byte (table header offset 0).
constexpr std::uint8_t kVersionDbase3 = 0x03;
constexpr std::uint8_t kVersionDbase4 = 0x43;
constexpr std::uint8_t kVersionFoxPro = 0x30;
constexpr std::uint8_t kVersionDbase7 = 0x04;
constexpr std::uint8_t kVersionDbase3Memo = 0x83;  // dBase III and dBase IV with a memo field
constexpr std::uint8_t kVersionDbase7Memo = 0x8C;

// Table header, 32 bytes, numbers little-endian.
constexpr std::size_t kTableHeaderSize = 32;
constexpr std::size_t kHeaderVersion = 0;
constexpr std::size_t kHeaderYear = 1;  // year - 1900, modulo 256
constexpr std::size_t kHeaderMonth = 2;
constexpr std::size_t kHeaderDay = 3;
constexpr std::size_t kHeaderRecordCount = 4;    // 32 bits
constexpr std::size_t kHeaderHeaderLength = 8;   // 16 bits: offset of the first record
constexpr std::size_t kHeaderRecordLength = 10;  // 16 bits: deletion flag + all fields
constexpr std::size_t kHeaderTableFlags = 28;
constexpr std::size_t kHeaderCodePage = 29;

constexpr std::uint8_t kFlagFoxProMemo = 0x02;  // table flag of a Visual FoxPro table with memo

// dBase 7: the language-driver area follows the table header.
constexpr std::size_t kLanguageAreaSize = 36;
constexpr char kLanguageDriverName[] = "DBWINUS0";

// Field descriptors.
constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kDescriptorNameSize = 11;  // 10 characters and a zero byte
constexpr std::size_t kDescriptorType = 11;
constexpr std::size_t kDescriptorOffset = 12;  // 32 bits; Visual FoxPro only, zero elsewhere
constexpr std::size_t kDescriptorWidth = 16;
constexpr std::size_t kDescriptorDecimals = 17;
constexpr std::size_t kDescriptorSize7 = 48;
constexpr std::size_t kDescriptorNameSize7 = 32;  // no terminator at full length
constexpr std::size_t kDescriptor7Type = 32;
constexpr std::size_t kDescriptor7Width = 33;
constexpr std::size_t kDescriptor7Decimals = 34;

constexpr std::size_t kFieldNameChars = 10;
constexpr std::size_t kFieldNameChars7 = 32;

constexpr std::uint8_t kHeaderTerminator = 0x0D;
constexpr std::size_t kBacklinkSize = 263;  // Visual FoxPro, after the terminator
constexpr std::uint8_t kEndOfFile = 0x1A;
constexpr char kRecordNotDeleted = ' ';

// Fixed widths of memo, date and logical fields.
constexpr int kMemoWidth = 10;
constexpr int kMemoWidthFoxPro = 4;  // the block number as a 32-bit little-endian integer
constexpr int kDateWidth = 8;        // YYYYMMDD
constexpr int kDateTimeWidth = 8;  // Visual FoxPro T and dBase 7 @: two 32-bit numbers or a double
constexpr int kLogicalWidth = 1;

// Limits. The 16-bit header fields bound the header and the record; a descriptor holds the
// width in one byte. The field counts are the documented maximum of each product: dBase III
// 128 fields, dBase IV 255, Visual FoxPro 255, dBase 7 (Level 7) 1,024.
constexpr std::uint32_t kMaxHeaderLength = 65535;
constexpr std::uint32_t kMaxRecordLength = 65535;
constexpr int kMaxFieldWidth = 255;
constexpr std::size_t kMaxFieldsDbase3 = 128;
constexpr std::size_t kMaxFieldsDbase4 = 255;
constexpr std::size_t kMaxFieldsFoxPro = 255;
constexpr std::size_t kMaxFieldsDbase7 = 1024;

// Memo files.
constexpr std::size_t kMemoHeaderSize = 512;
constexpr std::uint32_t kMemoBlockSize = 512;          // dBase III and dBase 7 layouts
constexpr std::uint32_t kMemoBlockSizeFoxPro = 64;     // Visual FoxPro layout
constexpr std::size_t kMemoHeaderNextBlock = 0;        // 32 bits
constexpr std::size_t kMemoHeaderBlockSizeFoxPro = 6;  // 16 bits, big-endian
constexpr std::size_t kMemoHeaderBlockSize = 20;       // 16 bits, little-endian (dBase layouts)
constexpr std::size_t kMemoBlockHeadSize = 8;          // Visual FoxPro and dBase 7 blocks
constexpr std::uint32_t kFoxProTextBlock = 1;          // block type of a text memo
constexpr std::uint8_t kDbase7BlockMarker[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr std::uint8_t kMemoTextEnd = 0x1A;  // dBase III layout: two of them end a text

}  // namespace tabrix
