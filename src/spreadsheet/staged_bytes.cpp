#include "spreadsheet/staged_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/paths.h"

namespace tabrix {

namespace {

constexpr std::size_t kFileChunk = 1u << 20;

}  // namespace

StagedBytes::~StagedBytes() {
    if (fd_ >= 0)
        close(fd_);
}

void StagedBytes::Append(std::string_view bytes) {
    size_ += bytes.size();
    if (!error_.empty())
        return;
    memory_.append(bytes);
    if (fd_ < 0 ? memory_.size() > bound_ : memory_.size() >= kFileChunk)
        Spill();
}

void StagedBytes::Spill() {
    if (fd_ < 0) {
        const std::string path = MakeTempFile("uuu");
        if (path.empty()) {
            error_ =
                std::string("no scratch file in the temporary folder: ") + std::strerror(errno);
            return;
        }
        fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
        const int openError = errno;
        unlink(path.c_str());  // gone with the descriptor, whatever happens
        if (fd_ < 0) {
            error_ = std::string("the scratch file cannot be opened: ") + std::strerror(openError);
            return;
        }
    }
    std::size_t done = 0;
    while (done < memory_.size()) {
        const ssize_t n = pwrite(fd_, memory_.data() + done, memory_.size() - done,
                                 static_cast<off_t>(fileSize_ + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = std::string("the scratch file cannot be written: ") +
                     std::strerror(n < 0 ? errno : ENOSPC);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    fileSize_ += memory_.size();
    memory_.clear();
}

int StagedBytes::ReadBack(const std::function<bool(std::string_view)>& sink, std::string* error) {
    if (!error_.empty()) {
        *error = error_;
        return 0;
    }
    if (fd_ >= 0) {
        std::vector<char> chunk(kFileChunk);
        std::uint64_t at = 0;
        while (at < fileSize_) {
            const ssize_t n = pread(fd_, chunk.data(), chunk.size(), static_cast<off_t>(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                *error = std::string("the scratch file cannot be read: ") +
                         std::strerror(n < 0 ? errno : EIO);
                return 0;
            }
            if (!sink(std::string_view(chunk.data(), static_cast<std::size_t>(n)))) {
                *error = "the bytes could not be passed on";
                return 0;
            }
            at += static_cast<std::uint64_t>(n);
        }
    }
    if (!memory_.empty() && !sink(memory_)) {
        *error = "the bytes could not be passed on";
        return 0;
    }
    return 1;
}

}  // namespace tabrix
