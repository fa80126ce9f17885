// Feeds arbitrary arguments (one a line) to the option parser: matching against the
// vocabulary, gathering, and every evaluation step of a batch. The files options name are read
// from the sandbox, where "list", "flt", "cols", "types" and "tc" hold the part of the input
// after a "--part--" line; a log the line names is written there too. The process works in
// the sandbox, so relative names stay in it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_arguments.h"
#include "cli/option_rows.h"
#include "cli/option_table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::FreshSettings();
    static const bool inSandbox = chdir(tabrix::fuzz::Sandbox().c_str()) == 0;
    if (!inSandbox)
        tabrix::fuzz::Fail("cannot work in the sandbox");
    const std::vector<std::string_view> parts =
        tabrix::fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view content = parts.size() > 1 ? parts[1] : std::string_view("a:b\r\n");
    for (const char* name : {"list", "flt", "cols", "types", "tc"})
        tabrix::fuzz::SandboxFile(name, content);

    std::vector<std::string> arguments;
    for (std::string_view line : tabrix::fuzz::SplitParts(parts[0], "\n")) {
        std::string argument(line);
        const std::optional<tabrix::OptionMatch> match = tabrix::MatchOption(argument);
        // Logs are written: only into the sandbox.
        if (match && match->id == tabrix::Option::kLogFile)
            argument = "/LOG:" + tabrix::fuzz::Sandbox() + "/state/named.log";
        arguments.push_back(std::move(argument));
    }
    const tabrix::CommandArguments line = tabrix::GatherArguments(arguments);
    tabrix::BatchParameters batch;
    tabrix::EvaluateLineOptions(line, batch);
    tabrix::EvaluateSourceOptions(line, batch);
    const int code = static_cast<int>(tabrix::fuzz::VariantOf(data, size) % 16);
    tabrix::settings.outputFormat = code;
    const std::string output = line.positionals.size() > 1 ? line.positionals[1] : "out.csv";
    tabrix::EvaluateFormatOptions(line, batch, output);
    tabrix::EvaluateSourceHeaderOptions(line, batch);
    if (tabrix::settings.delimiter.empty())
        tabrix::fuzz::Fail("no delimiter after the options");
    tabrix::fuzz::FreshSettings();
    for (const char* log : {"/state/named.log", "/state/tabrix/tbrx.log"})
        std::filesystem::remove(tabrix::fuzz::Sandbox() + log);
    return 0;
}
