// The OLE2 compound-file layer of the .xls reader: finds the workbook stream in a file held in
// memory (through libgsf) and copies it out. Knows nothing about BIFF records.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabrix {

enum class ContainerStatus {
    kOk,
    kNotCompoundFile,  // no compound-file signature: the file has another form
    kEncrypted,        // a password-protected workbook of the newer form
    kNoWorkbook,       // a compound file without a workbook stream
    kCorrupt,          // a broken compound file
};

// Reads the "Workbook" stream (or "Book" of BIFF5 files; the usual case variants are tried) of
// the compound file in `file` into `stream`. On any status but kOk, `error` gets the cause
// (without the file name). The stream is never larger than the file.
ContainerStatus ReadWorkbookStream(std::span<const std::uint8_t> file,
                                   std::vector<std::uint8_t>* stream, std::string* error);

}  // namespace tabrix
