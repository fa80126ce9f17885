// The command file of "tbrx @FILE": its first line replaces the arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

// Splits a command line at blanks outside double quotes; the quotes are removed.
std::vector<std::string> SplitCommandLine(std::string_view line);
// Reads the first line of `path` (CR LF removed; UTF-16LE with its mark accepted) and splits it.
// Returns 1 on success; 0 with *error set when the file cannot be read or the line is longer
// than a command line may be.
int ReadCommandFile(const std::string& path, std::vector<std::string>* arguments,
                    std::string* error);

}  // namespace tabrix
