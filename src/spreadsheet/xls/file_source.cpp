#include "spreadsheet/xls/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tabrix {

FileSource::~FileSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileSource::Open(const std::string& path, std::unique_ptr<FileSource>* out,
                      std::string* error) {
    out->reset();
    std::unique_ptr<FileSource> source(new FileSource);
    // Non-blocking, so that a FIFO is refused below instead of waited on.
    source->fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (source->fd_ < 0) {
        *error = std::string("cannot open the file (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat info {};
    if (::fstat(source->fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "not a regular file";
        return false;
    }
    source->size_ = static_cast<std::uint64_t>(info.st_size);
    source->headSize_ =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof source->head_, source->size_));
    if (!source->ReadAt(0, source->head_, source->headSize_)) {
        *error = std::string("cannot read the file (") + std::strerror(errno) + ")";
        return false;
    }
    *out = std::move(source);
    return true;
}

bool FileSource::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    return ReadWholeAt(fd_, offset, into, count);
}

bool ReadWholeAt(int fd, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::pread(fd, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;  // the file shrank under us
            return false;
        }
        into += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

const std::uint8_t* FileSource::Fetch(std::uint64_t offset, std::size_t count) {
    return window_.Fetch(offset, count, size_,
                         [this](std::uint64_t at, std::uint8_t* into, std::size_t length) {
                             return ReadAt(at, into, length);
                         });
}

}  // namespace tabrix
