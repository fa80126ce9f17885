// The log file and the console of a command-line batch.
#pragma once

#include <string>

namespace tabrix {

// Opens settings.logFile at `path` (the default log, its folder created, when `path` is
// empty): with `append` an existing file is written at its end, otherwise the file is created
// anew. Writes the first line "Tabrix v8.51\r\n". A log that cannot be opened is reported on
// standard error and stays closed; the batch runs the same.
void OpenBatchLog(const std::string& path, bool append);
// Closes the log (if open) and clears settings.logFile.
void CloseBatchLog();

// /console: standard output becomes settings.consoleOutput and receives the banner. The log,
// when open, records "Alloc console OK\r\n", and "No StdOut\r\n" when standard output is
// closed, or why the banner could not be written.
void AttachConsole();
// Ends the console's current line (the progress text stays without a line end).
void EndConsoleLine();

}  // namespace tabrix
