#include "contract/output_documents.h"

#include <unistd.h>

namespace tabrix {

int FileDocument::Finish(std::string* error) {
    if (!Prepare(error))
        return 0;
    return file_.Commit(error);
}

int FileDocument::Prepare(std::string* error) {
    return file_.Finish(times_ ? &*times_ : nullptr, error);
}

void FileDocument::UndoCommit() {
    if (file_.InPlace())
        file_.UndoCommitted();
    else
        unlink(file_.Target().c_str());  // a file appended to that was not there before
}

OutputDocuments::~OutputDocuments() {
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it)
        (*it)->Abandon();
}

OutputDocument* OutputDocuments::Find(const std::string& path) {
    for (const auto& document : documents_)
        if (document->Path() == path)
            return document.get();
    return nullptr;
}

FileDocument* OutputDocuments::OpenFile(const std::string& path, OutputFile::Mode mode,
                                        std::string* error) {
    if (OutputDocument* found = Find(path))
        return dynamic_cast<FileDocument*>(found);
    auto document = std::make_unique<FileDocument>(path);
    if (!document->File().Open(path, mode, error))
        return nullptr;
    FileDocument* opened = document.get();
    documents_.push_back(std::move(document));
    return opened;
}

void OutputDocuments::Add(std::unique_ptr<OutputDocument> document) {
    documents_.push_back(std::move(document));
}

void OutputDocuments::Discard(const std::string& path) {
    for (auto it = documents_.begin(); it != documents_.end(); ++it) {
        if ((*it)->Path() == path) {
            (*it)->Abandon();
            documents_.erase(it);
            return;
        }
    }
}

int OutputDocuments::Finish(const std::string& path, std::string* error) {
    for (auto it = documents_.begin(); it != documents_.end(); ++it) {
        if ((*it)->Path() != path)
            continue;
        std::unique_ptr<OutputDocument> document = std::move(*it);
        documents_.erase(it);
        return document->Finish(error);
    }
    return 1;
}

int OutputDocuments::FinishAll(std::vector<std::string>* failures) {
    int all = 1;
    auto fail = [&](const OutputDocument& document, const std::string& error) {
        all = 0;
        if (failures)
            failures->push_back(document.Path() + ": " + error);
    };
    std::vector<std::unique_ptr<FileDocument>> files;
    while (!documents_.empty()) {
        std::unique_ptr<OutputDocument> document = std::move(documents_.back());
        documents_.pop_back();
        if (auto* file = dynamic_cast<FileDocument*>(document.get())) {
            document.release();
            files.emplace_back(file);
            continue;
        }
        std::string error;
        if (!document->Finish(&error))
            fail(*document, error);
    }
    // A memo file must not stay in place without its table, nor a table without its memo file.
    bool failed = false;
    for (auto& file : files) {
        std::string error;
        if (!file->Prepare(&error)) {
            fail(*file, error);
            failed = true;
            break;
        }
    }
    std::size_t committed = 0;
    for (; !failed && committed < files.size(); ++committed) {
        std::string error;
        if (!files[committed]->Commit(&error)) {
            fail(*files[committed], error);
            failed = true;
            break;
        }
    }
    if (failed) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (i < committed)
                files[i]->UndoCommit();
            else
                files[i]->Abandon();
        }
    }
    return all;
}

}  // namespace tabrix
