// The text rules the markup outputs share: the escapes of XML and HTML text, element names made
// from column names, the escapes of JSON strings, and the name of the encoding a document is
// written in.
//
// Every function appends to `out`, so that a row is assembled in one buffer without copies.
// Texts are UTF-8; what a document cannot hold at all (the control characters other than tab,
// line feed and carriage return, and U+FFFE, U+FFFF) becomes U+FFFD, so that every document
// stays readable by a conforming parser.
#pragma once

#include <string>
#include <string_view>

namespace tabrix {

// Appends `text` as XML content or an attribute value: '&', '"', '<' and '>' escaped, and a
// carriage return as "&#13;", which a parser would otherwise read as a line feed.
void AppendXmlEscaped(std::string& out, std::string_view text);
// Appends `text` as HTML text: '&', '<' and '>' escaped; with `attribute` the double quote too.
void AppendHtmlEscaped(std::string& out, std::string_view text, bool attribute = false);

// An XML element name for a column name: blanks, '+', '(' and ')' become '_', and so does every
// other character that some parser would not take in a name (or, in an 8-bit document, that
// the code page cannot hold); a name that would not start with a letter or '_' gets a leading
// '_'. An empty name gives "_".
std::string XmlElementName(std::string_view name);

// Appends `text` as the inside of a JSON string: the double quote and the backslash preceded by
// a backslash, control characters below 32 as \u00XX, with `escapeSlash` every '/' as "\/".
// With `asciiOnly` every character past ASCII is written as \uXXXX (a surrogate pair past
// U+FFFF), so the document reads the same in any ASCII-compatible encoding.
void AppendJsonEscaped(std::string& out, std::string_view text, bool escapeSlash, bool asciiOnly);

// The name of the encoding the run's text outputs are written in, as XML and HTML name
// encodings: "UTF-8" with /utf8, else the ANSI code page's registered name ("windows-1252"
// for CP1252).
std::string DocumentEncodingName();
// The registered name of an iconv code page name.
std::string RegisteredEncodingName(std::string_view codePage);

}  // namespace tabrix
