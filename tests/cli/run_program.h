// Runs the built tbrx in a child process with its own environment and captures what it says.
#pragma once

#include <string>
#include <vector>

namespace tabrix::testing {

struct ProgramResult {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// `environment` entries ("NAME=value") are added to (and override) the test's environment.
ProgramResult RunTbrx(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, const std::string& folder);

}  // namespace tabrix::testing
