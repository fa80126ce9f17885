#include "sql/script_tokens.h"

namespace tabrix {

namespace {

void Flush(std::string& current, ScriptStatements& out) {
    const std::size_t first = current.find_first_not_of(" \r\n");
    if (first != std::string::npos)
        out.statements.push_back(current.substr(first));
    current.clear();
}

}  // namespace

ScriptStatements SplitStatements(std::string_view script, bool backslashEscapes) {
    ScriptStatements out;
    if (script.substr(0, 3) == "\xEF\xBB\xBF")
        script.remove_prefix(3);
    std::string current;
    char close = 0;  // the quote that ends the literal or name being read; 0 outside
    bool lineStart = true;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (close) {
            current.push_back(c);
            if (backslashEscapes && c == '\\' && (close == '\'' || close == '"') &&
                i + 1 < script.size()) {
                current.push_back(script[++i]);
            } else if (c == close) {
                if (i + 1 < script.size() && script[i + 1] == close)
                    current.push_back(script[++i]);
                else
                    close = 0;
            }
            continue;
        }
        if (lineStart && script.substr(i, 4) == "Go\r\n") {
            Flush(current, out);
            out.statements.push_back("Go");
            i += 3;
            continue;
        }
        lineStart = c == '\n';
        if (c == ';') {
            current.push_back(c);
            Flush(current, out);
            continue;
        }
        current.push_back(c);
        if (c == '\'' || c == '"' || c == '`')
            close = c;
        else if (c == '[')
            close = ']';
    }
    out.balanced = close == 0;
    Flush(current, out);
    return out;
}

}  // namespace tabrix
