// The text rules of the markup outputs, case by case: escapes, element names, JSON strings,
// encoding names, typed spreadsheet cells, HTML cell values and page links.
#include <gtest/gtest.h>

#include <string>

#include "foundation/conversion_settings.h"
#include "markup/html_writer.h"
#include "markup/markup_text.h"
#include "markup/xml_spreadsheet_writer.h"
#include "markup/xml_writer.h"

namespace tabrix {
namespace {

struct TextCase {
    std::string in;
    std::string out;
};

TEST(MarkupText, XmlAndHtmlEscapesAndForbiddenCharacters) {
    const TextCase cases[] = {
        {"a<b & c>d", "a&lt;b &amp; c&gt;d"},
        {"say \"hi\" 'x'", "say &quot;hi&quot; 'x'"},
        {"&amp;", "&amp;amp;"},  // an escape in the data is data
        {"]]>", "]]&gt;"},
        {"tab\tlf\ncr\r\n", "tab\tlf\ncr&#13;\n"},
        {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
        {"\x01\x1F", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE, U+FFFF
        {"\xEF\xBF\xBD \xC3\xA9", "\xEF\xBF\xBD \xC3\xA9"},
    };
    for (const TextCase& c : cases) {
        std::string out = "=";
        AppendXmlEscaped(out, c.in);
        EXPECT_EQ(out, "=" + c.out) << c.in;
    }
    std::string html;
    AppendHtmlEscaped(html, "\"<\"\r\x01");
    EXPECT_EQ(html, "\"&lt;\"\r\xEF\xBF\xBD");
    html.clear();
    AppendHtmlEscaped(html, "\"<\"", true);
    EXPECT_EQ(html, "&quot;&lt;&quot;");
}

TEST(MarkupText, XmlValuesLoseNoBreakSpacesAndOuterBlanks) {
    std::string out;
    std::string scratch;
    AppendXmlValue(out, "\xC2\xA0 a\xC2\xA0&\xC2\xA0 b  ", scratch);
    EXPECT_EQ(out, "a &amp;  b");
}

TEST(MarkupText, ElementNamesAreAlwaysNames) {
    const TextCase cases[] = {
        {"Unit Price (EUR)", "Unit_Price__EUR_"},
        {"a+b", "a_b"},
        {"Name & Co", "Name___Co"},
        {"a:b", "a_b"},  // no namespace prefix
        {"1st", "_1st"},
        {"-x.y", "_-x.y"},
        {"_ok-1.2", "_ok-1.2"},
        {"", "_"},
        {" ", "_"},
        {"say \"hi\"", "say__hi_"},
        {"a\x01"
         "b",
         "a_b"},
        {"\xC2\xB7x", "_\xC2\xB7x"},  // a middle dot may follow, not start
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"\xE6\x95\xB0\xE9\x87\x8F", "\xE6\x95\xB0\xE9\x87\x8F"},
        {"\xE2\x82\xAC\xCE\xB1", "_\xCE\xB1"},  // the euro sign is no letter to every parser
        {"\xF0\x9F\x98\x80", "_"},
    };
    settings.utf8 = 1;
    for (const TextCase& c : cases)
        EXPECT_EQ(XmlElementName(c.in), c.out) << c.in;

    // An 8-bit document keeps the letters its code page holds.
    settings.utf8 = 0;
    EXPECT_EQ(XmlElementName("Gr\xC3\xB6\xC3\x9F"
                             "e"),
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    EXPECT_EQ(XmlElementName("\xE6\x95\xB0\xE9\x87\x8F"), "__");
    EXPECT_EQ(XmlElementName("\xE6\x95\xB0x"), "_x");
    settings.utf8 = 0;
}

TEST(MarkupText, JsonStringsEscapeByTheStandard) {
    struct JsonCase {
        std::string in;
        bool slash;
        bool ascii;
        std::string out;
    };
    const JsonCase cases[] = {
        {"say \"hi\" \\o/", true, false, "say \\\"hi\\\" \\\\o\\/"},
        {"a/b", false, false, "a/b"},
        {"line\nfeed\ttab\r\x01\x1f", false, false,
         "line\\u000afeed\\u0009tab\\u000d\\u0001\\u001f"},
        {std::string("\0", 1), false, false, "\\u0000"},
        {"\x7f", false, false, "\x7f"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", false, false, "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", false, true, "Caf\\u00e9 \\u20ac"},
        {"\xF0\x9F\x98\x80!", false, true, "\\ud83d\\ude00!"},
    };
    for (const JsonCase& c : cases) {
        std::string out;
        AppendJsonEscaped(out, c.in, c.slash, c.ascii);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(MarkupText, EncodingNamesAreTheRegisteredOnes) {
    const TextCase cases[] = {
        {"CP1252", "windows-1252"},
        {"cp1250", "windows-1250"},
        {"WINDOWS-1251", "windows-1251"},
        {"CP874", "windows-874"},
        {"CP437", "IBM437"},
        {"cp850", "IBM850"},
        {"ISO-8859-15", "ISO-8859-15"},
        {"ISO8859-2", "ISO-8859-2"},
        {"LATIN1", "ISO-8859-1"},
        {"UTF8", "UTF-8"},
        {"KOI8-R", "KOI8-R"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(RegisteredEncodingName(c.in), c.out) << c.in;
}

TEST(MarkupText, SpreadsheetCellsAreNumbersOnlyWhenAReaderTakesThemSo) {
    struct NumberCase {
        char type;
        const char* text;
        bool number;
    };
    const NumberCase cases[] = {
        {'N', "42", true},     {'N', "-3", true},  {'N', "1.5", true},  {'N', "1E+20", true},
        {'F', "2.5e-7", true}, {'I', ".5", true},  {'Y', "7.", true},   {'+', "1", true},
        {'O', "0", true},      {'N', "", false},   {'N', "n/a", false}, {'N', "50%", false},
        {'N', "1,234", false}, {'N', "-", false},  {'N', "1e", false},  {'N', "inf", false},
        {'N', " 1", false},    {'D', "42", false}, {'C', "42", false},  {'L', "1", false},
        {'M', "1", false},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(WrittenAsNumber(c.type, c.text), c.number) << c.type << " " << c.text;
}

TEST(MarkupText, HtmlValuesBecomeLinksOnlyToDocuments) {
    const TextCase cases[] = {
        {"", "&nbsp;"},
        {"a<b & c", "a&lt;b &amp; c"},
        {"x@y.example", "<a href= \"mailto:x@y.example\" > x@y.example </a>"},
        {"a\"b\"@c", "<a href= \"mailto:a&quot;b&quot;@c\" > a\"b\"@c </a>"},
        {"C:\\dir\\f.txt", "<a href= \"C:\\dir\\f.txt\" > C:\\dir\\f.txt </a>"},
        {"http://h/a?b=1&c=2", "<a href= \"http://h/a?b=1&amp;c=2\" > http://h/a?b=1&amp;c=2 </a>"},
        {"www.h.example", "<a href= \"http://www.h.example\" > www.h.example </a>"},
        {"ftp.h.example", "<a href= \"ftp://ftp.h.example\" > ftp.h.example </a>"},
        {"see www.h.example", "<a href= \"see www.h.example\" > see www.h.example </a>"},
        {"https://h", "https://h"},  // none of the link marks
        // Script links stay text, however they are spelled.
        {"javascript:alert('www.')", "javascript:alert('www.')"},
        {" JavaScript:x('ftp.')", " JavaScript:x('ftp.')"},
        {"java\tscript:x('http:')", "java\tscript:x('http:')"},
        {"data:text/html,www.", "data:text/html,www."},
        {"\x01vbscript:www.", "\xEF\xBF\xBDvbscript:www."},
        // A mail address is always a mail link, whatever it starts with.
        {"javascript:x@y", "<a href= \"mailto:javascript:x@y\" > javascript:x@y </a>"},
    };
    for (const TextCase& c : cases) {
        std::string out;
        AppendHtmlValue(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(MarkupText, PageNamesArePercentEncodedInLinks) {
    const TextCase cases[] = {
        {"report1.htm", "report1.htm"},
        {"a b#1?.htm", "a%20b%231%3F.htm"},
        {"x:y%&\"<.htm", "x%3Ay%25%26%22%3C.htm"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e1.htm",
         "Gr%C3%B6%C3%9Fe1.htm"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(PercentEncodedName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tabrix
