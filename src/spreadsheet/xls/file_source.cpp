#include "spreadsheet/xls/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tabrix {

namespace {

// How much of the file one read brings in.
constexpr std::size_t kWindowSize = 256 * 1024;

}  // namespace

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
    while (count > 0) {
        const ssize_t got = ::pread(fd_, into, count, static_cast<off_t>(offset));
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
    static const std::uint8_t kNothing = 0;
    if (offset > size_ || count > size_ - offset)
        return nullptr;
    if (count == 0)
        return &kNothing;
    if (offset >= windowStart_ && offset - windowStart_ + count <= window_.size())
        return window_.data() + (offset - windowStart_);
    const std::size_t length = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max(count, kWindowSize), size_ - offset));
    window_.resize(length);
    if (!ReadAt(offset, window_.data(), length)) {
        window_.clear();
        return nullptr;
    }
    windowStart_ = offset;
    return window_.data();
}

}  // namespace tabrix
