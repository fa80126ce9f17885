// The files of one run, and the duties done once for all of them: a new file replaces its
// target only when the whole run succeeded (all files finished first, then renamed, the latest
// opened first, so a memo file lands before its table); a failed run removes its new files
// and puts every appended file back as it was; /keepdate times go on every file.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "contract/output_documents.h"
#include "platform/output_file.h"

namespace tabrix {

class RunFiles {
  public:
    // `documents`: the outputs that outlive the run (null: every file belongs to this run).
    // `byteOrderMark`: bytes the main output (at `mainPath`) starts with in every run, also
    // when appended to.
    RunFiles(OutputDocuments* documents, std::string mainPath, std::string byteOrderMark)
        : documents_(documents), mainPath_(std::move(mainPath)), mark_(std::move(byteOrderMark)) {}
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;
    // Files of a run that was not finished are abandoned.
    ~RunFiles() { Abandon(); }

    // Opens a file of the run: new (replacing its target at the end), or with `append` the
    // existing file written at its end. With documents, an appended file is a document that
    // stays open for the next run. Null with *error set to the system's text on failure.
    OutputFile* Open(const std::string& path, bool append, std::string* error);

    // The run succeeded: finishes every file (with `times` when given) and puts the new ones
    // in place. Returns 1, or 0 with *failedPath and *error set (every file not yet in place
    // is then abandoned).
    int Finish(const std::timespec* times, std::string* failedPath, std::string* error);
    // The run failed: every new file is removed, every appended file rolled back.
    void Abandon();

    // The outputs that outlive the run (null when every file belongs to this run), for writers
    // whose documents are no plain files (a shared book).
    OutputDocuments* Documents() const { return documents_; }

  private:
    struct Entry {
        std::unique_ptr<OutputFile> owned;  // null for a document's file
        FileDocument* document = nullptr;
        bool newDocument = false;  // this run began the document
        OutputFile* file = nullptr;
    };
    OutputDocuments* documents_;
    std::string mainPath_;
    std::string mark_;
    std::vector<Entry> entries_;
};

}  // namespace tabrix
