#include "cli/batch_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/usage.h"
#include "contract/run_log.h"
#include "foundation/conversion_settings.h"
#include "platform/messages.h"
#include "platform/paths.h"

namespace tabrix {

void OpenBatchLog(const std::string& path, bool append) {
    std::string where = path;
    if (where.empty()) {
        where = DefaultLogPath();
        CreateFolderPath(FolderOf(where));
    }
    // Every entry goes to the end in one write, also when other batches share the log.
    const int fd = open(where.c_str(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (append ? 0 : O_TRUNC), 0666);
    settings.logFile = fd >= 0 ? fdopen(fd, "ab") : nullptr;
    if (fd >= 0 && !settings.logFile)
        close(fd);
    if (!settings.logFile) {
        ShowMessage("cannot open the log file " + where + ": " + std::strerror(errno) +
                    "; the batch runs without a log");
        return;
    }
    WriteLog(BannerText() + "\r\n");
}

void CloseBatchLog() {
    if (!settings.logFile)
        return;
    std::fclose(settings.logFile);
    settings.logFile = nullptr;
}

void AttachConsole() {
    WriteLog("Alloc console OK\r\n");
    if (fcntl(STDOUT_FILENO, F_GETFL) == -1) {
        WriteLog("No StdOut\r\n");
        return;
    }
    settings.consoleOutput = stdout;
    const std::string banner = BannerText() + "\n";
    if (std::fputs(banner.c_str(), stdout) == EOF || std::fflush(stdout) == EOF)
        WriteLog(std::string(std::strerror(errno)) + "\r\n");
}

void EndConsoleLine() {
    if (!settings.consoleOutput)
        return;
    std::fputc('\n', settings.consoleOutput);
    std::fflush(settings.consoleOutput);
}

}  // namespace tabrix
