// The output file of a run, and the one place where output text is encoded: to the ANSI code
// page, or UTF-8 as it is with the /utf8 setting.
//
// Writes are gathered in a buffer and go to the file in large pieces; a write error is kept and
// reported by Close, so a full disk is never taken for success.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace tabrix {

// The bytes of an output text: UTF-8 with /utf8, otherwise the ANSI code page ('?' for what
// it cannot hold).
std::string EncodeOutputText(std::string_view utf8);

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the file afresh (truncating it), or with `append` opens it (creating it when
    // missing) and writes at its end. Returns 1, or 0 with errno set.
    int Open(const std::string& path, bool append);
    bool IsOpen() const { return fd_ >= 0; }
    // The file's size before this run wrote to it (0 unless appending to an existing file).
    long long StartSize() const { return startSize_; }

    void WriteBytes(std::string_view bytes);
    // Encodes with EncodeOutputText.
    void WriteText(std::string_view utf8);

    // Writes what is buffered; sets the access and modification times when `times` is given;
    // closes. Returns 1, or 0 with *error set when anything failed since Open.
    int Close(const std::timespec* times, std::string* error);

  private:
    void Flush();

    int fd_ = -1;
    long long startSize_ = 0;
    std::string buffer_;
    int error_ = 0;  // the first errno of a failed write
};

}  // namespace tabrix
