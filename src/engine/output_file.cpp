#include "engine/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/conversion_settings.h"
#include "platform/codepage.h"

namespace tabrix {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

}  // namespace

std::string EncodeOutputText(std::string_view utf8) {
    if (settings.utf8)
        return std::string(utf8);
    return EncodeAnsi(utf8);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0)
        Close(nullptr, nullptr);
}

int OutputFile::Open(const std::string& path, bool append) {
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    fd_ = open(path.c_str(), flags, 0666);
    if (fd_ < 0)
        return 0;
    struct stat info;
    startSize_ = (append && fstat(fd_, &info) == 0) ? info.st_size : 0;
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    buffer_.reserve(kFlushSize + 65536);
    error_ = 0;
    return 1;
}

void OutputFile::WriteBytes(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushSize)
        Flush();
}

void OutputFile::WriteText(std::string_view utf8) {
    bool ascii = true;
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (settings.utf8 || ascii) {
        WriteBytes(utf8);
    } else {
        WriteBytes(EncodeAnsi(utf8));
    }
}

void OutputFile::Flush() {
    std::size_t done = 0;
    while (done < buffer_.size() && error_ == 0) {
        const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    buffer_.clear();
}

int OutputFile::Close(const std::timespec* times, std::string* error) {
    if (fd_ < 0)
        return 1;
    Flush();
    if (times && error_ == 0) {
        const std::timespec both[2] = {*times, *times};
        if (futimens(fd_, both) != 0)
            error_ = errno;
    }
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
