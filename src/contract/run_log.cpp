#include "contract/run_log.h"

#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "foundation/conversion_settings.h"
#include "platform/messages.h"
#include "platform/whole_write.h"
#include "source/cell_text.h"

namespace tabrix {

void WriteLog(const std::string& text) {
    if (!settings.logFile)
        return;
    // One write under a lock: batches sharing a log interleave entries but never break one.
    std::fflush(settings.logFile);
    const int fd = fileno(settings.logFile);
    if (fd < 0) {  // a log in memory
        std::fwrite(text.data(), 1, text.size(), settings.logFile);
        std::fflush(settings.logFile);
        return;
    }
    const bool locked = flock(fd, LOCK_EX) == 0;
    WriteWhole(fd, text);
    if (locked)
        flock(fd, LOCK_UN);
}

std::string NowStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string stamp;
    StampText(local, stamp);
    return stamp;
}

void ReportRunFailure(const std::string& path, const std::string& cause) {
    if (settings.logFile) {
        WriteLog(path + ":" + cause + "\r\n");
    } else {
        ShowMessage(path + ": " + cause);
    }
}

}  // namespace tabrix
