// The worksheet scanner against expat: the rows writers produce are read by the scanner itself
// (or the fast path would never run) and give expat's cells; what it must not read it declines;
// and every input the differential fuzzer kept still agrees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../fuzz/row_parsers_differ.h"
#include "spreadsheet/xlsx/row_scanner.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RowScanner, ReadsTheFormsWritersUseAsExpatDoes) {
    const char* const runs[] = {
        // openpyxl and most writers
        R"(<row r="1"><c r="A1" t="n"><v>1</v></c><c r="B1" s="1"><v>250.11</v></c>)"
        R"(<c r="C1" t="s"><v>0</v></c><c r="D1" t="inlineStr"><is><t>customer 1</t></is></c>)"
        R"(<c r="E1" t="b"><v>0</v></c><c r="F1" t="e"><v>#N/A</v></c></row>)",
        // LibreOffice: row attributes, formulas, entities, line breaks between rows
        "<row r=\"1\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\"><c r=\"A1\" s=\"0\" "
        "t=\"s\"><v>1</v></c><c r=\"C1\" t=\"str\"><f aca=\"false\">A1&amp;\"x\"</f>"
        "<v>b&amp;x &lt;y&gt; &quot;&apos;</v></c></row>\n<row r=\"3\"><c r=\"A3\" t=\"d\">"
        "<v>2024-02-29T12:00:00</v></c><c r=\"B3\"/></row>",
        // a prefix on every element, blanks around a value
        R"(<x:row r="5" spans="1:3"><x:c r="A5" t="s"><x:v>2</x:v></x:c><x:c r="C5"><x:v> 7 </x:v></x:c></x:row>)",
        // character references as openpyxl writes them
        R"(<row r="6"><c r="C6" t="inlineStr"><is><t>&#220;bersee &#x1F600;&#13;&#9;</t></is></c></row>)",
        // rich text, phonetic runs, escapes, UTF-8
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><rPr><b/><sz val=\"11\"/></rPr>"
        "<t xml:space=\"preserve\">\xC3\x9C ber </t></r><r><t>see_x000D_</t></r><rPh sb=\"0\" "
        "eb=\"1\"><t>ignored</t></rPh><phoneticPr fontId=\"1\"/></is></c></row>",
        // rows and cells without references; odd blanks and quotes in tags; empty values
        "<row><c><v>1</v></c><c t=\"s\"><v>1</v></c></row><row><c><v>2</v></c></row>",
        // prefixed attributes reach the handler by their full names, as from expat
        R"(<row r="1"><c x:r="B1" r="A1" t="s" x:t="b"><v>1</v></c></row>)",
        "<row r=\"1\">\n  <c r=\"A1\"\n     t=\"b\"><v>true</v></c>\n  <c r='B1' s='3'><v>1e3</v>"
        "</c >\n</row>\n<row r=\"2\"/>\n<row r=\"4\"><c r=\"A4\"><v></v></c><c r=\"B4\"><v/></c>"
        "</row>",
        // a cell the handler reads with a warning reads the same through expat
        R"(<row r="1"><c r="A1"><v>x</v></c></row>)",
    };
    for (const char* run : runs) {
        const row_parsers::Outcome outcome = row_parsers::Compare(run);
        EXPECT_EQ(outcome.difference, "") << run;
        EXPECT_EQ(outcome.scan, RowScan::kDone) << run;
    }
}

TEST(RowScanner, DeclinesWhatOnlyExpatReads) {
    const struct {
        const char* run;
        RowScan scan;
    } cases[] = {
        {R"(<row r="1"><!-- </row> --><c r="A1"><v>1</v></c></row>)", RowScan::kStructure},
        {R"(<row r="1"><c r="A1" t="str"><v><![CDATA[a]]></v></c></row>)", RowScan::kStructure},
        {R"(<row r="1"><?pi x?></row>)", RowScan::kStructure},
        {R"(<row r="1"><c r="A1"><v>1</v></c></row></sheetData><row r="2">)", RowScan::kStructure},
        {R"(<row r="1"><c r="A1"><v>1</v>)", RowScan::kStructure},
        {R"(<row r="1"><c r="A1" t="str"><v>&#0;</v></c></row>)", RowScan::kDeclined},
        {R"(<row r="1"><c r="A1" t="str"><v>&#xFFFE;</v></c></row>)", RowScan::kDeclined},
        {R"(<row r="1"><c r="A1" t="str"><v>&nbsp;</v></c></row>)", RowScan::kDeclined},
        {"<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\r\nb</v></c></row>", RowScan::kDeclined},
        {"<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a]]>b</v></c></row>", RowScan::kDeclined},
        {"<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xEF\xBF\xBE</v></c></row>", RowScan::kDeclined},
        {"<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xC0\xAF</v></c></row>", RowScan::kDeclined},
        {"<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\x01</v></c></row>", RowScan::kDeclined},
        {R"(<row r="1"><c r="A1" r="B1"><v>1</v></c></row>)", RowScan::kDeclined},
        {R"(<row r="1"><c r="A1"t="s"><v>1</v></c></row>)", RowScan::kDeclined},
        {R"(<row r="1"><c r><v>1</v></c></row>)", RowScan::kDeclined},
        {R"(<row r="1"><c r="A&amp;1"><v>1</v></c></row>)", RowScan::kDeclined},
        {R"(<row r="1"><c r="A1"><v>1</c></v></row>)", RowScan::kDeclined},
    };
    for (const auto& c : cases) {
        const row_parsers::Outcome outcome = row_parsers::Compare(c.run);
        EXPECT_EQ(outcome.scan, c.scan) << c.run;
    }
}

TEST(RowScanner, FindsRowEndsAndWholeElements) {
    const struct {
        const char* text;
        std::size_t lastRowEnd;
        bool whole;
    } cases[] = {
        {"<row r=\"1\"><c/></row><row r=\"2\">", 21, false},
        {"<x:row><x:c/></x:row>  ", 21, true},
        {"<row><c a='>'/></row>", 21, true},
        // '<' in a value is no XML: the cut is found, and the run is not whole
        {"<row><c a='</row>'/>", 17, false},
        {"<row/><arrow>", 0, false},
        {"<row><!-- x --></row>", 21, false},
        {"</row>", 6, false},
        {"", 0, true},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(LastRowEnd(text.data(), text.size()), c.lastRowEnd) << text;
        EXPECT_EQ(WholeElements(text.data(), text.size()), c.whole) << text;
    }
}

// Every input the differential fuzzer kept (fuzz/row_parsers_fuzzer.cpp).
TEST(RowScanner, KeptFuzzInputsAgreeWithExpat) {
    const fs::path folder = fs::path(TABRIX_FIXTURES).parent_path() / "fuzz-corpus" / "rows";
    int seen = 0;
    int read = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string run = ReadBytes(entry.path());
        for (bool rowKnown : {false, true}) {
            const row_parsers::Outcome outcome = row_parsers::Compare(run, rowKnown);
            EXPECT_EQ(outcome.difference, "") << entry.path();
            read += outcome.scan == RowScan::kDone;
        }
        ++seen;
    }
    EXPECT_GT(seen, 0);
    EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace tabrix
