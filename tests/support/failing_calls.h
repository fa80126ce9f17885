// A file layer that refuses calls like a failing disk: the Nth call that writes, cuts, syncs,
// sets times, closes or renames fails, once, or continuously as a disk that became full: from
// the Nth call on every call fails except those that need no room (cutting a file shorter,
// writing over bytes a file already has), which a full disk still does; without them nothing
// appended in place could ever be taken back.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "platform/file_calls.h"

namespace tabrix {

class FailingCalls : public FileCalls {
  public:
    // `continuous`: the Nth call and every later one fail.
    explicit FailingCalls(int failAt, bool continuous = false, int error = ENOSPC)
        : failAt_(failAt), continuous_(continuous), error_(error) {}
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        return Due() ? Refuse() : FileCalls::Write(fd, data, size);
    }
    ssize_t PositionedWrite(int fd, const void* data, std::size_t size, off_t offset) override {
        const bool room = continuous_ && offset + static_cast<off_t>(size) <= SizeOf(fd);
        return Due() && !room ? Refuse() : FileCalls::PositionedWrite(fd, data, size, offset);
    }
    int Truncate(int fd, off_t size) override {
        const bool room = continuous_ && size <= SizeOf(fd);
        return Due() && !room ? Refuse() : FileCalls::Truncate(fd, size);
    }
    int Sync(int fd) override { return Due() ? Refuse() : FileCalls::Sync(fd); }
    int SetTimes(int fd, const std::timespec times[2]) override {
        return Due() ? Refuse() : FileCalls::SetTimes(fd, times);
    }
    int Close(int fd) override {
        if (Due()) {
            FileCalls::Close(fd);  // the descriptor is gone, but the close reports an error
            return Refuse();
        }
        return FileCalls::Close(fd);
    }
    int Rename(const char* from, const char* to) override {
        return Due() ? Refuse() : FileCalls::Rename(from, to);
    }
    // Whether the failing call was reached.
    bool Fired() const { return calls_ >= failAt_; }
    int Calls() const { return calls_; }

  private:
    static off_t SizeOf(int fd) {
        struct stat info;
        return fstat(fd, &info) == 0 ? info.st_size : 0;
    }
    bool Due() {
        const int call = ++calls_;
        return continuous_ ? call >= failAt_ : call == failAt_;
    }
    int Refuse() const {
        errno = error_;
        return -1;
    }
    int failAt_;
    bool continuous_;
    int error_;
    std::atomic<int> calls_{0};  // book parts are saved by worker threads
};

}  // namespace tabrix
