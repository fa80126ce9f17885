#include "selection/filter_wildcard.h"

#include "platform/utf8.h"

namespace tabrix {

int WildcardCompare(std::string_view pattern, std::string_view text) {
    if (!pattern.empty() && pattern.front() == '*') {
        std::string_view rest = pattern.substr(1);
        if (!rest.empty() && rest.back() == '*')
            rest.remove_suffix(1);
        return text.find(rest) != std::string_view::npos ? 0 : 1;
    }
    bool passedQuestionMark = false;
    std::size_t t = 0;
    for (std::size_t p = 0; p < pattern.size() && pattern[p] != '*'; ++p) {
        const auto patternByte = static_cast<unsigned char>(pattern[p]);
        if (t >= text.size())
            return passedQuestionMark ? 1 : patternByte;
        if (pattern[p] == '?') {
            // One character, however many bytes it takes.
            DecodeUtf8(text, t);
            passedQuestionMark = true;
            continue;
        }
        const auto textByte = static_cast<unsigned char>(text[t]);
        if (patternByte != textByte)
            return passedQuestionMark ? 1 : patternByte - textByte;
        ++t;
    }
    return 0;
}

}  // namespace tabrix
