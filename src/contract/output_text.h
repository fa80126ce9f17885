// The one place where output text is encoded: to the ANSI code page ('?' for what it cannot
// hold), or UTF-8 as it is with the /utf8 setting.
#pragma once

#include <string>
#include <string_view>

#include "platform/output_file.h"

namespace tabrix {

std::string EncodeOutputText(std::string_view utf8);
// Writes a UTF-8 text to an output in the encoding of the run.
void WriteOutputText(OutputFile& file, std::string_view utf8);

}  // namespace tabrix
