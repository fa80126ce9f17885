// The OLE2 compound-file layer of the .xls writer: one stream inside a new compound file, made
// by libgsf and written straight into an OutputFile (so the file gets the run's file duties:
// a temporary name beside the target, checked writes, the rename on success). Knows nothing
// about BIFF records.
#pragma once

#include <string>
#include <string_view>

namespace tabrix {

class OutputFile;

class CompoundStreamWriter {
  public:
    CompoundStreamWriter() = default;
    CompoundStreamWriter(const CompoundStreamWriter&) = delete;
    CompoundStreamWriter& operator=(const CompoundStreamWriter&) = delete;
    // An unclosed writer drops what it made (the file keeps whatever was written to it; its
    // owner abandons it).
    ~CompoundStreamWriter();

    // Starts the compound file in `file` (which must outlive the writer) with one stream named
    // `streamName`. Returns 1, or 0 with *error set.
    int Open(OutputFile& file, const char* streamName, std::string* error);
    // Adds bytes to the stream. Returns false once anything failed.
    bool Write(std::string_view bytes);
    // Ends the stream and writes the compound file's directory and sector tables. Returns 1,
    // or 0 with *error set.
    int Close(std::string* error);

  private:
    void Release();

    void* root_ = nullptr;    // GsfOutfile*
    void* stream_ = nullptr;  // GsfOutput*
    void* sink_ = nullptr;    // GsfOutput* over the OutputFile
    OutputFile* file_ = nullptr;
    bool good_ = true;
};

}  // namespace tabrix
