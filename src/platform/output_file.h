// The one file type every output of a run is written through: the main output, a memo file,
// a document, a book, the parts of a split.
//
// A new output never touches its target until it is complete: it is written to a temporary
// file made in the target's own folder and renamed over the target by Commit, so a run that
// fails (or is killed) leaves the previous target as it was. Append mode writes into the
// existing file itself; every byte it changes below the rollback point is saved first, so
// RollBack (and Abandon) can cut the file back to its old length and put those bytes back.
//
// Writes are gathered and go to the file in large pieces. A failed write does not stop the
// writer: the first error is kept, later writes are skipped, and Finish reports it, so a full
// disk is never taken for success. A write that makes no progress counts as a failure.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabrix {

class OutputFile {
  public:
    enum class Mode {
        kReplace,  // a new file, renamed over the target by Commit
        kAppend,   // the existing file, written in place (a missing one is made as kReplace)
    };

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file neither committed nor abandoned is abandoned.
    ~OutputFile();

    // Returns 1, or 0 with *error set to the system's text.
    int Open(const std::string& path, Mode mode, std::string* error);
    bool IsOpen() const { return fd_ >= 0; }
    // The target, as given to Open.
    const std::string& Path() const { return path_; }
    // The file Commit replaces: the target with its symbolic links followed.
    const std::string& Target() const { return target_; }
    // Whether the file is written in place (appending to an existing file, or a target that is
    // no regular file, such as a pipe).
    bool InPlace() const { return inPlace_; }
    // The size of the existing file appended to (0 for a new file).
    std::uint64_t StartSize() const { return startSize_; }
    // The size including what is gathered and not yet written.
    std::uint64_t Size() const { return size_ + buffer_.size(); }

    // Adds bytes at the end.
    void Write(std::string_view bytes);
    // Writes bytes at an offset (the end grows when they reach past it).
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    // Reads up to `length` bytes at `offset` (fewer at the end). Returns 1, or 0 on an error.
    int ReadAt(std::uint64_t offset, std::size_t length, std::string* bytes);
    // Cuts the file to `size` bytes.
    void Truncate(std::uint64_t size);

    // Whether every write so far succeeded; the system's text of the first failure otherwise.
    bool Good() const { return error_ == 0; }
    std::string ErrorText() const;

    // Makes the current content the point RollBack returns to (Open sets the first).
    void MarkRollbackPoint();
    // Undoes every change since the rollback point; the file stays open. Returns 1, or 0 with
    // *error set.
    int RollBack(std::string* error);

    // Writes what is gathered, sets the access and modification times when `times` is given,
    // makes a new file that replaces an existing one durable and closes it (a file written in
    // place stays open until Commit). Returns 1, or 0 with *error set when anything failed
    // since Open (the file is then abandoned).
    int Finish(const std::timespec* times, std::string* error);
    // After Finish: renames a new file over its target, or closes a file written in place.
    // Returns 1, or 0 with *error set (a temporary file is then removed, a file written in
    // place put back).
    int Commit(std::string* error);
    // After Commit of a file written in place: puts back what the run changed. Returns 1, or 0
    // when it could not.
    int UndoCommitted();
    // Gives up: rolls back, removes a temporary file, closes. Safe to call more than once.
    void Abandon();

  private:
    void Flush();
    void Put(std::uint64_t offset, std::string_view bytes);
    void SaveOriginal(std::uint64_t from, std::uint64_t to);
    void Fail(int error);
    void CloseDescriptor();

    int fd_ = -1;
    std::string path_;
    std::string target_;     // where Commit renames to: path_ with its symbolic links followed
    std::string temporary_;  // the new file's temporary name; empty when written in place
    bool inPlace_ = false;   // no temporary file: the target itself is written
    bool finished_ = false;  // Finish succeeded; Commit may rename
    bool done_ = true;       // committed or abandoned
    std::uint64_t startSize_ = 0;
    std::uint64_t size_ = 0;  // bytes in the file (what is gathered not counted)
    std::uint64_t handedToDisk_ = 0;  // a new file's bytes below this are being written back
    std::string buffer_;      // bytes that follow at offset size_
    int error_ = 0;

    std::uint64_t markSize_ = 0;  // the size at the rollback point
    // Original bytes of the content before the rollback point that later writes changed, in
    // the order they were saved.
    std::vector<std::pair<std::uint64_t, std::string>> saved_;
};

}  // namespace tabrix
