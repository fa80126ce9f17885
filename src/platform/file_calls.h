// The system calls that write output files, behind one seam so that tests can make any of them
// fail (a full disk at the Nth write, a rename refused) and check what the program leaves.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>

namespace tabrix {

class FileCalls {
  public:
    virtual ~FileCalls() = default;
    virtual ssize_t Write(int fd, const void* data, std::size_t size);
    virtual ssize_t PositionedWrite(int fd, const void* data, std::size_t size, off_t offset);
    virtual int Truncate(int fd, off_t size);
    virtual int Sync(int fd);
    virtual int SetTimes(int fd, const std::timespec times[2]);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
};

// The calls in use: the system's unless a test installed others.
FileCalls& CurrentFileCalls();
// Installs `calls` (null: the system's again). The caller keeps ownership.
void SetFileCalls(FileCalls* calls);

}  // namespace tabrix
