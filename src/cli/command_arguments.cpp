/*
 * Sorts raw arguments into option slots and positionals in one pass. MatchOption goes first, so an
 * argument starting with '/' is judged as a path only after it matched no option.
 */
#include "cli/command_arguments.h"

#include <string_view>

#include "platform/messages.h"

namespace tabrix {

namespace {

bool LooksLikePath(std::string_view argument) {
    // The search starts at index 1 to skip the leading '/': "/data/a.xls" passes by its second
    // '/', "/tmp" does not.
    return argument.find_first_of("/.*?", 1) != std::string_view::npos;
}

}  // namespace

const std::string& CommandArguments::Value(Option id) const {
    // Static, so that the returned reference stays valid after the call.
    static const std::string kNone;
    const std::optional<std::string>& value = options[static_cast<std::size_t>(id)];
    return value ? *value : kNone;
}

void ReportIgnoredArgument(const std::string& argument) {
    ShowMessage("ignoring argument '" + argument + "'");
}

CommandArguments GatherArguments(const std::vector<std::string>& arguments) {
    CommandArguments gathered;
    for (const std::string& argument : arguments) {
        if (std::optional<OptionMatch> match = MatchOption(argument)) {
            std::optional<std::string>& slot =
                gathered.options[static_cast<std::size_t>(match->id)];
            if (!slot)
                slot = std::move(match->value);
            continue;
        }
        if (!argument.empty() && argument[0] == '/' && !LooksLikePath(argument)) {
            ReportIgnoredArgument(argument);
            continue;
        }
        gathered.positionals.push_back(argument);
    }
    return gathered;
}

}  // namespace tabrix
