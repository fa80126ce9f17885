// The rules of the delimited field path that every line writer shares (delimited text, SQL
// values): the quote the settings put around a field, line breaks made blanks, quotes doubled.
#pragma once

#include <cstddef>
#include <string>

namespace tabrix {

// The character the quote settings wrap a field of type `type` in: the quote character (the
// double quote when all fields are quoted and none is set); 0 when the settings leave the
// field unquoted, as they do for a number under the double quote.
char SettingsQuoteFor(char type);

// Every carriage return and line feed of text[from..] becomes a blank, so that a record stays
// on one line.
void BlankLineBreaks(std::string& text, std::size_t from = 0);

// Doubles every `quote` of text[from..].
void DoubleQuotes(std::string& text, std::size_t from, char quote);

}  // namespace tabrix
