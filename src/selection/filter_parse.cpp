#include "selection/filter_parse.h"

#include <string>

#include "foundation/text_functions.h"

namespace tabrix {

void ParseCondition(FilterCondition& condition) {
    TrimLeft(condition.conditionText);
    const std::string& text = condition.conditionText;
    std::size_t at = 0;
    const auto next = [&](char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    condition.op = kFilterMatch;
    if (next('!'))
        condition.op = kFilterNot;
    if (next('>'))
        condition.op = next('=') ? kFilterGreaterOrEqual : kFilterGreater;
    if (next('<'))
        condition.op = next('=') ? kFilterLessOrEqual : kFilterLess;
    condition.operand = text.substr(at);
    condition.prepared = false;
}

}  // namespace tabrix
