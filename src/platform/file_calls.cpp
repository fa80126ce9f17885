#include "platform/file_calls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace tabrix {

ssize_t FileCalls::Write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

ssize_t FileCalls::PositionedWrite(int fd, const void* data, std::size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset);
}

int FileCalls::Truncate(int fd, off_t size) {
    return ::ftruncate(fd, size);
}

int FileCalls::Sync(int fd) {
    return ::fdatasync(fd);
}

int FileCalls::SetTimes(int fd, const std::timespec times[2]) {
    return ::futimens(fd, times);
}

int FileCalls::Close(int fd) {
    return ::close(fd);
}

int FileCalls::Rename(const char* from, const char* to) {
    return std::rename(from, to);
}

namespace {

FileCalls systemCalls;
FileCalls* installed = nullptr;

}  // namespace

FileCalls& CurrentFileCalls() {
    return installed ? *installed : systemCalls;
}

void SetFileCalls(FileCalls* calls) {
    installed = calls;
}

}  // namespace tabrix
