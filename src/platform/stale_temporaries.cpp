/*
 * Recognises temporary files by the shape of their names and deletes those nobody is using. The
 * scan narrows step by step: first the name and the caller's test of the stem, then checks on the
 * opened file, and last a lock attempt that does not wait.
 */
#include "platform/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabrix {

namespace {

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// For "registry.reg.tbrx-a1B2c3", 24 characters less a tail of 12 leaves "registry.reg". A name
// with nothing before the marker is refused, so an empty result can only mean no match.
std::string_view TemporaryStem(std::string_view name) {
    constexpr std::size_t kRandom = 6;
    const std::size_t tail = kTemporaryMarker.size() + kRandom;
    if (name.size() <= tail)
        return {};
    const std::size_t stem = name.size() - tail;
    if (name.substr(stem, kTemporaryMarker.size()) != kTemporaryMarker)
        return {};
    for (std::size_t i = name.size() - kRandom; i < name.size(); ++i)
        if (!IsLetterOrDigit(name[i]))
            return {};
    return name.substr(0, stem);
}

int RemoveStaleTemporaries(const std::string& folder,
                           const std::function<bool(std::string_view stem)>& ours,
                           std::time_t minimumAge) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    const int dirFd = dirfd(dir);
    const uid_t user = geteuid();
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        const std::string_view stem = TemporaryStem(name);
        if (stem.empty() || !ours(stem))
            continue;
        // O_NOFOLLOW refuses symbolic links, and O_NONBLOCK keeps a pipe of that name from
        // blocking the scan.
        const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        // The lock comes last, so only files that passed the other checks are locked; it is held
        // across the unlink and released by close.
        const bool stale = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                           info.st_uid == user && now - info.st_ctime >= minimumAge &&
                           flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale && unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        close(fd);
    }
    closedir(dir);
    return removed;
}

}  // namespace tabrix
