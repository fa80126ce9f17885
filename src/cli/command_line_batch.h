// The headless conversion of a command line: the option vocabulary, the sources and outputs,
// the batch loop, the log and the console.
#pragma once

#include <string>
#include <vector>

namespace tabrix {

// Runs the batch on the arguments as the shell split them and returns an ExitStatus. When the
// result is kExitSourceFailed the process ends at once and the settings are not saved.
int CommandLineBatch(const std::vector<std::string>& arguments);

}  // namespace tabrix
