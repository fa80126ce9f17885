// The lines a run writes to the log file of a command-line batch.
#pragma once

#include <string>

namespace tabrix {

// Writes a text to the open log (settings.logFile); does nothing without one.
void WriteLog(const std::string& text);
// The time stamp of now for log lines (empty with /nostamp).
std::string NowStamp();
// A failure of the run: "%s:%s\r\n" (path and cause) to the log when one is open, otherwise a
// message "path: cause".
void ReportRunFailure(const std::string& path, const std::string& cause);

}  // namespace tabrix
