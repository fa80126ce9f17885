// The arguments of a command line sorted into options and positionals, before anything is
// evaluated.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/option_table.h"

namespace tabrix {

struct CommandArguments {
    // Per option: its value when the line holds it (the first occurrence counts).
    std::array<std::optional<std::string>, kOptionCount> options;
    // The arguments that are no option, in their order.
    std::vector<std::string> positionals;

    bool Has(Option id) const { return options[static_cast<std::size_t>(id)].has_value(); }
    // The value of an option the line holds; an empty text otherwise.
    const std::string& Value(Option id) const;
};

// Sorts the arguments. An argument that starts with '/' and is no option is taken as a path
// when it holds a second '/', a '.', '*' or '?' (an absolute path); otherwise it is reported
// ("ignoring argument '%s'") and dropped.
CommandArguments GatherArguments(const std::vector<std::string>& arguments);

// Reports an argument that changes nothing.
void ReportIgnoredArgument(const std::string& argument);

}  // namespace tabrix
