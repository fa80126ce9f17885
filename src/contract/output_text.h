// The one place where output text is encoded: to the ANSI code page ('?' for what it cannot
// hold), or UTF-8 as it is with the /utf8 setting.
#pragma once

#include <string>
#include <string_view>

#include "platform/output_file.h"

namespace tabrix {

std::string EncodeOutputText(std::string_view utf8);
// Turns a UTF-8 text into the encoding of the run, in place: writers do this as they lay a row
// out, which may happen on several threads, so that the thread writing the rows in order only
// copies bytes.
void EncodeOutputTextInPlace(std::string& text);
// Writes a UTF-8 text to an output in the encoding of the run.
void WriteOutputText(OutputFile& file, std::string_view utf8);

// After a run's files are finished: when the code pages could not hold some characters (they
// became '?'), says so once, on standard error and in the open log, with how to keep them
// (/utf8 for an output in the run's text encoding, else the code page variables). Resets the
// count for the next run.
void ReportUnwritableCharacters(const std::string& path, bool utf8KeepsThem);

}  // namespace tabrix
