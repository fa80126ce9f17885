/*
 * Reads the first line of a file and splits it into arguments. ReadCommandFile fills *arguments
 * only on success; on failure it sets *error and leaves them untouched.
 */
#include "cli/command_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/process_buffers.h"
#include "foundation/text_functions.h"

namespace tabrix {

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    std::string current;
    bool inQuotes = false;
    bool inArgument = false;
    for (const char c : line) {
        if (c == '"') {
            // A quote may stand anywhere in an argument: a"b c"d gives the one argument ab cd. An
            // unclosed quote keeps blanks up to the end of the line.
            inQuotes = !inQuotes;
            inArgument = true;  // "" is an empty argument
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (inArgument)
                arguments.push_back(std::move(current));
            // The move above leaves the string in an unspecified state, so it is cleared before
            // reuse.
            current.clear();
            inArgument = false;
        } else {
            current.push_back(c);
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

int ReadCommandFile(const std::string& path, std::vector<std::string>* arguments,
                    std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot read the command file " + path + ": " + std::strerror(errno);
        return 0;
    }
    // The line lands in a buffer of a command line's size; a longer one is refused rather than
    // cut, so that no option or path is silently lost.
    std::string line;
    const std::size_t read = ReadLine(file, line, kScratchBufferSize);
    bool tooLong = false;
    if (read == kScratchBufferSize) {
        // The limit was reached, so one more byte is probed: at end of file the line is accepted.
        const int next = std::fgetc(file);
        tooLong = next != EOF && line.size() + 1 >= read;
    }
    // Must be asked before fclose ends the stream; it also covers an error in the probe above.
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) {
        *error = "cannot read the command file " + path;
        return 0;
    }
    if (tooLong) {
        *error = "the command line in " + path + " is longer than " +
                 std::to_string(kScratchBufferSize) + " bytes";
        return 0;
    }
    *arguments = SplitCommandLine(line);
    return 1;
}

}  // namespace tabrix
