#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include "platform/file_calls.h"
#include "platform/stale_temporaries.h"

namespace tabrix {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;
// A new file is on the disk before it replaces its target: its bytes are handed to the disk
// every few MiB as they are written, so the sync at the end waits for the last few only.
constexpr std::uint64_t kWritebackStep = 8u << 20;
// Room left in a file name for the temporary name's own characters.
constexpr std::size_t kTemporaryNameKeep = 120;

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names, its symbolic links followed, so that replacing it keeps the links.
std::string FollowLinks(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;  // a dangling link is replaced by the file itself
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// How long a temporary output file stays untouched before it counts as left by a killed run:
// long past any run's time between finishing a file and renaming it.
constexpr std::time_t kStaleAfter = 24 * 60 * 60;

// Removes, once per folder and process, the temporary outputs that killed runs left there.
void SweepFolderOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard<std::mutex> hold(mutex);
        if (!swept.insert(folder).second)
            return;
    }
    RemoveStaleTemporaries(
        folder, [](std::string_view stem) { return stem.size() > 1 && stem.front() == '.'; },
        kStaleAfter);
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() {
    if (!done_)
        Abandon();
}

int OutputFile::Open(const std::string& path, Mode mode, std::string* error) {
    if (!done_)
        Abandon();
    path_ = path;
    target_ = FollowLinks(path);
    temporary_.clear();
    finished_ = false;
    error_ = 0;
    fd_ = -1;
    buffer_.clear();
    saved_.clear();
    startSize_ = 0;

    struct stat info;
    const bool exists = stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        *error = std::strerror(EISDIR);
        return 0;
    }
    if (exists && (mode == Mode::kAppend || !S_ISREG(info.st_mode))) {
        // Appending, or a pipe or device that cannot be replaced: written in place.
        fd_ = open(target_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0 && !S_ISREG(info.st_mode))
            fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            *error = std::strerror(errno);
            return 0;
        }
        startSize_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
        inPlace_ = true;
    } else {
        std::string name = NamePart(target_);
        if (name.size() > kTemporaryNameKeep)
            name.resize(kTemporaryNameKeep);
        std::string pattern =
            FolderPart(target_) + "/." + name + std::string(kTemporaryMarker) + "XXXXXX";
        fd_ = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) {
            *error = std::strerror(errno);
            return 0;
        }
        // The lock tells a later run's sweep that this file is still being written.
        flock(fd_, LOCK_EX | LOCK_NB);
        temporary_ = pattern;
        inPlace_ = false;
        SweepFolderOnce(FolderPart(target_));
        // The new file gets the mode the target has, or a new file's usual mode.
        fchmod(fd_, exists ? (info.st_mode & 07777) : NewFileMode());
    }
    if (!temporary_.empty() || S_ISREG(info.st_mode))
        posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    size_ = startSize_;
    markSize_ = startSize_;
    handedToDisk_ = 0;
    done_ = false;
    buffer_.reserve(kFlushSize + 65536);
    return 1;
}

void OutputFile::Fail(int error) {
    if (error_ == 0)
        error_ = error != 0 ? error : EIO;
}

std::string OutputFile::ErrorText() const {
    return error_ == 0 ? std::string() : std::string(std::strerror(error_));
}

void OutputFile::SaveOriginal(std::uint64_t from, std::uint64_t to) {
    // Bytes past the file's end are not there to save: a cut below the rollback point saved
    // them when it took them away.
    to = std::min({to, markSize_, size_});
    if (from >= to || !inPlace_)
        return;
    std::string original;
    if (!ReadAt(from, static_cast<std::size_t>(to - from), &original)) {
        Fail(errno);
        return;
    }
    saved_.emplace_back(from, std::move(original));
}

void OutputFile::Put(std::uint64_t offset, std::string_view bytes) {
    if (fd_ < 0 || error_ != 0 || bytes.empty())
        return;
    SaveOriginal(offset, offset + bytes.size());
    if (error_ != 0)
        return;
    FileCalls& calls = CurrentFileCalls();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = calls.PositionedWrite(fd_, bytes.data() + done, bytes.size() - done,
                                                static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == ESPIPE) {  // a pipe: written in order, at no offset
            const ssize_t m = calls.Write(fd_, bytes.data() + done, bytes.size() - done);
            if (m > 0) {
                done += static_cast<std::size_t>(m);
                continue;
            }
            Fail(m < 0 ? errno : EIO);
            return;
        }
        if (n <= 0) {  // no progress and no error: give up rather than spin
            Fail(n < 0 ? errno : EIO);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    size_ = std::max(size_, offset + bytes.size());
    if (!temporary_.empty() && size_ >= handedToDisk_ + kWritebackStep) {
        // Only a hint: the sync at the end still decides whether the file was written.
        sync_file_range(fd_, static_cast<off_t>(handedToDisk_),
                        static_cast<off_t>(size_ - handedToDisk_), SYNC_FILE_RANGE_WRITE);
        handedToDisk_ = size_;
    }
}

void OutputFile::Flush() {
    if (buffer_.empty())
        return;
    const std::uint64_t at = size_;
    Put(at, buffer_);
    if (error_ == 0)
        size_ = at + buffer_.size();
    buffer_.clear();
}

void OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0 || error_ != 0)
        return;
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushSize)
        Flush();
}

void OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    Flush();
    Put(offset, bytes);
}

int OutputFile::ReadAt(std::uint64_t offset, std::size_t length, std::string* bytes) {
    if (fd_ < 0)
        return 0;
    if (!buffer_.empty())
        Flush();
    bytes->assign(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            pread(fd_, bytes->data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes->clear();
            return 0;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes->resize(done);
    return 1;
}

void OutputFile::Truncate(std::uint64_t size) {
    Flush();
    if (fd_ < 0 || error_ != 0 || size >= size_)
        return;
    SaveOriginal(size, size_);
    if (error_ != 0)
        return;
    if (CurrentFileCalls().Truncate(fd_, static_cast<off_t>(size)) != 0) {
        Fail(errno);
        return;
    }
    size_ = size;
}

void OutputFile::MarkRollbackPoint() {
    Flush();
    markSize_ = Size();
    saved_.clear();
}

int OutputFile::RollBack(std::string* error) {
    if (fd_ < 0)
        return 1;
    buffer_.clear();
    FileCalls& calls = CurrentFileCalls();
    int failed = 0;
    struct stat info;
    const bool regular = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && calls.Truncate(fd_, static_cast<off_t>(markSize_)) != 0)
        failed = errno;
    // Put back in reverse order, so that the first copy saved of a range wins.
    for (auto it = saved_.rbegin(); it != saved_.rend() && failed == 0; ++it) {
        std::size_t done = 0;
        while (done < it->second.size()) {
            const ssize_t n =
                calls.PositionedWrite(fd_, it->second.data() + done, it->second.size() - done,
                                      static_cast<off_t>(it->first + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed = n < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    if (failed != 0) {
        if (error)
            *error =
                std::string("the file could not be put back as it was: ") + std::strerror(failed);
        return 0;
    }
    saved_.clear();
    size_ = markSize_;
    error_ = 0;
    return 1;
}

void OutputFile::CloseDescriptor() {
    if (fd_ >= 0)
        CurrentFileCalls().Close(fd_);
    fd_ = -1;
}

int OutputFile::Finish(const std::timespec* times, std::string* error) {
    if (finished_)
        return 1;
    if (fd_ < 0) {
        if (error)
            *error = "the file is not open";
        return 0;
    }
    Flush();
    FileCalls& calls = CurrentFileCalls();
    if (error_ == 0 && times) {
        const std::timespec both[2] = {*times, *times};
        if (calls.SetTimes(fd_, both) != 0)
            Fail(errno);
    }
    // A new file must be on the disk before it replaces an old one; with no old one to lose
    // it is left to the system, as any other new file (a sync per output would hold every
    // run of a batch up on the disk).
    struct stat old;
    if (error_ == 0 && !temporary_.empty() && lstat(target_.c_str(), &old) == 0 &&
        calls.Sync(fd_) != 0)
        Fail(errno);
    if (error_ == 0 && !temporary_.empty()) {
        const int fd = fd_;
        fd_ = -1;
        if (calls.Close(fd) != 0)
            Fail(errno);
    }
    if (error_ != 0) {
        const std::string cause = ErrorText();
        Abandon();
        if (error)
            *error = cause;
        return 0;
    }
    finished_ = true;
    return 1;
}

int OutputFile::Commit(std::string* error) {
    if (done_)
        return 1;
    if (!finished_) {
        if (error)
            *error = "the file was not finished";
        Abandon();
        return 0;
    }
    if (inPlace_) {
        // Written in place: closing is the last step, and a failing close still takes the
        // changes back.
        const int fd = fd_;
        fd_ = -1;
        if (fd >= 0 && CurrentFileCalls().Close(fd) != 0) {
            const int cause = errno;
            UndoCommitted();
            if (error)
                *error = std::strerror(cause);
            return 0;
        }
        done_ = true;
        return 1;
    }
    if (CurrentFileCalls().Rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int cause = errno;
        unlink(temporary_.c_str());
        temporary_.clear();
        done_ = true;
        if (error)
            *error = std::strerror(cause);
        return 0;
    }
    temporary_.clear();
    done_ = true;
    return 1;
}

int OutputFile::UndoCommitted() {
    if (!inPlace_ || !finished_)
        return 0;
    fd_ = open(target_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0)
        return 0;
    const int restored = RollBack(nullptr);
    CloseDescriptor();
    done_ = true;
    return restored;
}

void OutputFile::Abandon() {
    if (done_ && fd_ < 0)
        return;
    if (fd_ >= 0 && inPlace_)
        RollBack(nullptr);  // back to the rollback point: what earlier runs appended stays
    CloseDescriptor();
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    temporary_.clear();
    buffer_.clear();
    saved_.clear();
    done_ = true;
}

}  // namespace tabrix
