#include "contract/run_log.h"

#include <cstdio>
#include <ctime>

#include "foundation/conversion_settings.h"
#include "platform/messages.h"
#include "source/cell_text.h"

namespace tabrix {

void WriteLog(const std::string& text) {
    if (!settings.logFile)
        return;
    std::fwrite(text.data(), 1, text.size(), settings.logFile);
    std::fflush(settings.logFile);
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
