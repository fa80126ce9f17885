// A small reader of SQL scripts for the tests: splits a script into its statements at the
// semicolons outside quotes and batch separators, and tells whether every quote was closed.
// It reads literals and quoted names as the databases do, so a value that ended its literal
// early shows as a statement of its own or an open quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabrix {

struct ScriptStatements {
    std::vector<std::string> statements;  // leading blanks and line ends removed; "Go" alone
    bool balanced = true;                 // no literal or quoted name left open
};

// `backslashEscapes`: a backslash inside a literal escapes the next character (MySQL).
ScriptStatements SplitStatements(std::string_view script, bool backslashEscapes);

}  // namespace tabrix
