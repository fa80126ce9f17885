#include "contract/run_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_calls.h"

namespace tabrix {

namespace {

struct Previous {
    bool existed = false;
    std::string kept;  // a second name of the previous file; empty when none could be made
};

// A second name for an existing target, in its own folder, so that the target can be put back
// when a later file of the same run cannot be put in place.
Previous KeepPrevious(const std::string& target) {
    Previous previous;
    struct stat info;
    if (lstat(target.c_str(), &info) != 0)
        return previous;
    previous.existed = true;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string kept = folder + "." + name.substr(0, 120) + ".tbrx-old-" +
                                 std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (link(target.c_str(), kept.c_str()) == 0) {
            previous.kept = kept;
            return previous;
        }
        if (errno != EEXIST)
            break;
    }
    return previous;
}

// Puts the previous file back under its name from its second name. A refused rename is not
// the end: the new file's name is taken away and given to the previous file again.
void PutPreviousBack(const std::string& kept, const std::string& target) {
    if (CurrentFileCalls().Rename(kept.c_str(), target.c_str()) == 0)
        return;
    if ((unlink(target.c_str()) == 0 || errno == ENOENT) && link(kept.c_str(), target.c_str()) == 0)
        unlink(kept.c_str());
}

}  // namespace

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
    // Several new files (a table and its memo file) are put in place together: should one of
    // them fail, those already in place get their previous content back.
    std::size_t owned = 0;
    for (const Entry& entry : entries_)
        owned += entry.document ? 0 : 1;
    struct Placed {
        OutputFile* file;
        std::string target;
        Previous previous;
    };
    std::vector<Placed> placed;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->document)
            continue;
        const Previous previous =
            owned > 1 && !it->file->InPlace() ? KeepPrevious(it->file->Target()) : Previous{};
        if (!it->file->Commit(error)) {
            *failedPath = it->file->Path();
            if (!previous.kept.empty())
                unlink(previous.kept.c_str());
            for (const Placed& done : placed) {
                if (done.file->InPlace())
                    done.file->UndoCommitted();
                else if (!done.previous.existed)
                    unlink(done.target.c_str());
                else if (!done.previous.kept.empty())
                    PutPreviousBack(done.previous.kept, done.target);
            }
            Abandon();
            return 0;
        }
        placed.push_back({it->file, it->file->Target(), previous});
    }
    for (const Placed& done : placed)
        if (!done.previous.kept.empty())
            unlink(done.previous.kept.c_str());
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
