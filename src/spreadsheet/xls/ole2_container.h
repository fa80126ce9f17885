// The OLE2 compound-file layer of the .xls reader: finds the workbook stream of a file (on disk
// or in memory, through libgsf) and reads it in windows, so that a load never holds the whole
// stream. Knows nothing about BIFF records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/xls/read_window.h"
#include "spreadsheet/xls/record_reader.h"

namespace tabrix {

enum class ContainerStatus {
    kOk,
    kNotCompoundFile,  // no compound-file signature (or an empty file): another form
    kEncrypted,        // a password-protected workbook of the newer form
    kNoWorkbook,       // a compound file without a workbook stream
    kCorrupt,          // a broken compound file
    kUnreadable,       // the file cannot be opened or read
};

// The "Workbook" stream (or "Book" of BIFF5 files; the usual case variants are tried) of an
// open compound file. Fetch reads through a window of the stream; a read that the file's sector
// chain does not allow returns nullptr.
class WorkbookStream final : public ByteSource {
  public:
    ~WorkbookStream() override;
    WorkbookStream(const WorkbookStream&) = delete;
    WorkbookStream& operator=(const WorkbookStream&) = delete;

    std::uint64_t Size() const override { return size_; }
    const std::uint8_t* Fetch(std::uint64_t offset, std::size_t count) override;

    // Opens the stream of the compound file in `file`, which must outlive the stream.
    static ContainerStatus Open(std::span<const std::uint8_t> file,
                                std::unique_ptr<WorkbookStream>* out, std::string* error);
    // Opens the stream of the compound file at `path`.
    static ContainerStatus OpenFile(const std::string& path, std::unique_ptr<WorkbookStream>* out,
                                    std::string* error);

  private:
    WorkbookStream() = default;
    ContainerStatus Start(void* input, std::uint64_t fileSize, std::string* error);

    std::FILE* file_ = nullptr;
    void* input_ = nullptr;   // GsfInput of the whole file
    void* root_ = nullptr;    // GsfInfile
    void* stream_ = nullptr;  // GsfInput of the workbook stream
    std::uint64_t size_ = 0;
    ReadWindow window_;
};

}  // namespace tabrix
