#include "dbase/positioned_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tabrix {

PositionedFile::~PositionedFile() {
    if (fd_ >= 0)
        close(fd_);
}

int PositionedFile::Open(const std::string& path, bool create, std::string* error) {
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
    fd_ = open(path.c_str(), flags, 0666);
    if (fd_ < 0) {
        if (error)
            *error = std::strerror(errno);
        return 0;
    }
    struct stat info;
    if (fstat(fd_, &info) != 0) {
        if (error)
            *error = std::strerror(errno);
        close(fd_);
        fd_ = -1;
        return 0;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    error_ = 0;
    return 1;
}

int PositionedFile::ReadAt(std::uint64_t offset, std::size_t length, std::string* bytes) {
    bytes->assign(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            pread(fd_, bytes->data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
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

void PositionedFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    if (fd_ < 0 || error_ != 0)
        return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return;
        }
        if (n == 0) {  // nothing written and no error: give up rather than spin
            error_ = EIO;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    if (offset + bytes.size() > size_)
        size_ = offset + bytes.size();
}

void PositionedFile::Truncate(std::uint64_t size) {
    if (fd_ < 0 || error_ != 0)
        return;
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        error_ = errno;
        return;
    }
    size_ = size;
}

int PositionedFile::Close(std::string* error) {
    if (fd_ < 0)
        return 1;
    if (close(fd_) != 0 && error_ == 0)
        error_ = errno;
    fd_ = -1;
    if (error_ != 0) {
        if (error)
            *error = std::strerror(error_);
        return 0;
    }
    return 1;
}

}  // namespace tabrix
