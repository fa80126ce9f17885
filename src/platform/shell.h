// The shell's "open" verb: xdg-open PATH, started without a shell and not waited for.
#pragma once

#include <string>

namespace tabrix {

// Returns 1 when the opener was started.
int ShellOpen(const std::string& target);

}  // namespace tabrix
