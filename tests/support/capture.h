// Runs a shell command from a test and captures what it prints (the oracles: Python readers).
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace tabrix {

// The output of a command, or nullopt when it could not run or failed.
inline std::optional<std::string> Capture(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pclose(pipe) != 0)
        return std::nullopt;
    return out;
}

}  // namespace tabrix
