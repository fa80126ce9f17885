// The wildcard match of the row filters: per-column conditions and the whole-row pattern.
#pragma once

#include <string_view>

namespace tabrix {

// Compares `text` with `pattern`; 0 means the text matches.
//
// A pattern that begins with '*' asks for a substring: one trailing '*' is dropped and the
// rest after the leading '*' must occur anywhere in the text (literally: '?' and inner '*' are
// plain characters there); a lone "*" matches every text. Any other pattern is a prefix: it is
// compared from the start, '?' standing for any one character, and it matches as soon as the
// pattern ends or reaches a '*' (ABC matches ABC and ABCD). A mismatch returns 1 once a '?'
// has been passed, otherwise the difference of the pattern byte and the text byte (0 standing
// for the end of the text), which is never 0.
//
// Neither text is changed, so a pattern gives the same answer on every row. Callers that want
// case to be ignored upper-case both texts first.
int WildcardCompare(std::string_view pattern, std::string_view text);

}  // namespace tabrix
