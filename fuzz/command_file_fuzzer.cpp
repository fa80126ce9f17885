// Feeds arbitrary bytes to the reader of "tbrx @FILE" (its first line, UTF-16LE with its mark
// accepted) and sorts the arguments it gives into options and positionals, as the batch does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_arguments.h"
#include "cli/command_file.h"
#include "foundation/text_functions.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::FreshSettings();
    tabrix::wideInput = false;  // one file per process sets it, as a new process starts
    const std::string path = tabrix::fuzz::MemoryFile(data, size);
    std::vector<std::string> arguments;
    std::string error;
    if (!tabrix::ReadCommandFile(path, &arguments, &error)) {
        if (error.empty())
            tabrix::fuzz::Fail("a refused command file must say why");
        return 0;
    }
    for (const std::string& argument : arguments)
        if (argument.find('"') != std::string::npos)
            tabrix::fuzz::Fail("an argument kept a quote: " + argument);
    const tabrix::CommandArguments sorted = tabrix::GatherArguments(arguments);
    if (sorted.positionals.size() > arguments.size())
        tabrix::fuzz::Fail("more positionals than arguments");
    tabrix::wideInput = false;
    return 0;
}
