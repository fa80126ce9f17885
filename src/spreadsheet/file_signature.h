// What a workbook file holds, told by its first bytes rather than its name: a compound file
// (.xls of BIFF5-8), a zip package (.xlsx, .xlsm) or the bare record stream of a BIFF2-4
// worksheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tabrix {

enum class FileSignature {
    kUnknown,       // too short, unreadable, or none of the forms below
    kCompoundFile,  // D0 CF 11 E0 A1 B1 1A E1
    kZipPackage,    // PK 03 04
    kBiffStream,    // a BIFF2, BIFF3 or BIFF4 BOF record at offset 0
};

// How many leading bytes SignatureOf looks at.
constexpr std::size_t kSignatureBytes = 8;

// The form the first bytes of a file show (fewer than kSignatureBytes are never enough).
FileSignature SignatureOf(std::span<const std::uint8_t> head);

// The form of the file at `path`. A path that is no regular file, or that cannot be read, is
// kUnknown; a FIFO or device is never read from (so the call never blocks on one).
FileSignature FileSignatureOf(const std::string& path);

// Why a readable regular file whose first bytes show none of the forms is no workbook: "the file
// is empty", "the file is too short to be a workbook (5 bytes)", or "not a workbook (...)" with
// its first bytes and, where they tell it, what it is instead (a PDF document, HTML or XML
// text, plain text). Empty when the file cannot be read.
std::string UnknownFormText(const std::string& path);

}  // namespace tabrix
