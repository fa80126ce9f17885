#include "contract/output_documents.h"

namespace tabrix {

int FileDocument::Finish(std::string* error) {
    if (!file_.Finish(times_ ? &*times_ : nullptr, error))
        return 0;
    return file_.Commit(error);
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
    while (!documents_.empty()) {
        std::unique_ptr<OutputDocument> document = std::move(documents_.back());
        documents_.pop_back();
        std::string error;
        if (!document->Finish(&error)) {
            all = 0;
            if (failures)
                failures->push_back(document->Path() + ": " + error);
        }
    }
    return all;
}

}  // namespace tabrix
