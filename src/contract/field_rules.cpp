#include "contract/field_rules.h"

#include "foundation/conversion_settings.h"

namespace tabrix {

char SettingsQuoteFor(char type) {
    const char quote = settings.quoteChar;
    if (settings.allQuotes)
        return quote ? quote : '"';
    if (quote && !(type == 'N' && quote == '"'))
        return quote;
    return 0;
}

void BlankLineBreaks(std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n')
            text[i] = ' ';
}

void DoubleQuotes(std::string& text, std::size_t from, char quote) {
    for (std::size_t i = text.find(quote, from); i != std::string::npos;
         i = text.find(quote, i + 2))
        text.insert(i, 1, quote);
}

}  // namespace tabrix
