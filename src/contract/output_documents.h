// Outputs that outlive one run: one text file that every match of a wildcard batch appends to,
// a table and its memo file collecting several workbooks, the shared book of several sheets,
// the parts of a split. The batch (or the wizard) holds an OutputDocuments and hands it to each
// run; a document is finished when its last run says so or when the holder finishes them all,
// so that nothing of it becomes a process-wide global.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/output_file.h"

namespace tabrix {

class OutputDocument {
  public:
    explicit OutputDocument(std::string path) : path_(std::move(path)) {}
    virtual ~OutputDocument() = default;
    const std::string& Path() const { return path_; }
    // Completes the document at its path. Returns 1, or 0 with *error set.
    virtual int Finish(std::string* error) = 0;
    // Gives the document up; its path keeps what it held before the document began.
    virtual void Abandon() = 0;

  private:
    std::string path_;
};

// A file that several runs write into, one after the other.
class FileDocument : public OutputDocument {
  public:
    using OutputDocument::OutputDocument;
    OutputFile& File() { return file_; }
    // The times the file gets when it is finished (/keepdate), the latest run's.
    void SetTimes(const std::timespec& times) { times_ = times; }
    int Finish(std::string* error) override;
    void Abandon() override { file_.Abandon(); }
    // Finish in two steps, for files that go in place together: writes what is left and sets
    // the times; then puts the file in place; then, should a companion fail, takes it back.
    int Prepare(std::string* error);
    int Commit(std::string* error) { return file_.Commit(error); }
    void UndoCommit();

  private:
    OutputFile file_;
    std::optional<std::timespec> times_;
};

class OutputDocuments {
  public:
    OutputDocuments() = default;
    OutputDocuments(const OutputDocuments&) = delete;
    OutputDocuments& operator=(const OutputDocuments&) = delete;
    // Documents never finished are abandoned.
    ~OutputDocuments();

    OutputDocument* Find(const std::string& path);
    // The file document of a path, opened on first use. Null with *error set when it cannot be
    // opened.
    FileDocument* OpenFile(const std::string& path, OutputFile::Mode mode, std::string* error);
    void Add(std::unique_ptr<OutputDocument> document);

    // Abandons one document and forgets it.
    void Discard(const std::string& path);
    // Finishes one document and forgets it. Returns 1, or 0 with *error naming the cause.
    int Finish(const std::string& path, std::string* error);
    // Finishes every document, the latest first (a memo file before its table). The files that
    // runs appended to belong together (a table and its memo file): they go in place all or
    // none. Returns 1, or 0 when one failed; *failures receives "path: cause" for each.
    int FinishAll(std::vector<std::string>* failures);

  private:
    std::vector<std::unique_ptr<OutputDocument>> documents_;  // in the order they began
};

}  // namespace tabrix
