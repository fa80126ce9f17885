#include "contract/run_files.h"

namespace tabrix {

OutputFile* RunFiles::Open(const std::string& path, bool append, std::string* error) {
    for (const Entry& entry : entries_)
        if (entry.file->Path() == path)
            return entry.file;
    Entry entry;
    if (documents_ && append) {
        const bool known = documents_->Find(path) != nullptr;
        entry.document = documents_->OpenFile(path, OutputFile::Mode::kAppend, error);
        if (!entry.document)
            return nullptr;
        entry.file = &entry.document->File();
        if (known)
            entry.file->MarkRollbackPoint();  // this run's part starts here
        entry.newDocument = !known;
    } else {
        entry.owned = std::make_unique<OutputFile>();
        const auto mode = append ? OutputFile::Mode::kAppend : OutputFile::Mode::kReplace;
        if (!entry.owned->Open(path, mode, error))
            return nullptr;
        entry.file = entry.owned.get();
    }
    if (path == mainPath_ && !mark_.empty())
        entry.file->Write(mark_);
    entries_.push_back(std::move(entry));
    return entries_.back().file;
}

int RunFiles::Finish(const std::timespec* times, std::string* failedPath, std::string* error) {
    for (Entry& entry : entries_) {
        if (entry.document) {
            if (!entry.file->Good()) {
                *failedPath = entry.file->Path();
                *error = entry.file->ErrorText();
                Abandon();
                return 0;
            }
            if (times)
                entry.document->SetTimes(*times);
            continue;
        }
        if (!entry.file->Finish(times, error)) {
            *failedPath = entry.file->Path();
            Abandon();
            return 0;
        }
    }
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->document)
            continue;
        if (!it->file->Commit(error)) {
            *failedPath = it->file->Path();
            Abandon();
            return 0;
        }
    }
    entries_.clear();
    return 1;
}

void RunFiles::Abandon() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->newDocument)
            documents_->Discard(std::string(it->document->Path()));
        else if (it->document)
            it->file->RollBack(nullptr);
        else
            it->file->Abandon();
    }
    entries_.clear();
}

}  // namespace tabrix
