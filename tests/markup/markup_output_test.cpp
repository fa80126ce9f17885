// HTML, record XML, RSS, the XML spreadsheet and JSON, end to end: a workbook of awkward names
// and values made by another program, converted by the real run, compared with pinned
// documents, checked by a conforming parser (xmllint) and read back by Python's parsers (and
// LibreOffice for the spreadsheet) against the workbook's own cells.
//
// TABRIX_UPDATE_GOLDEN=1 writes the documents into tests/golden instead of comparing them
// (tests/golden/regenerate_markup.sh).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "platform/locale_dates.h"
#include "source/cell_text.h"
#include "source/source_table.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

const std::string kAwkward = std::string(TABRIX_FIXTURES) + "/markup/awkward.xlsx";
const std::string kPeople = std::string(TABRIX_FIXTURES) + "/engine/people.xlsx";
const std::string kChecker = std::string(TABRIX_FIXTURES) + "/markup/check_markup.py";
const fs::path kGolden = TABRIX_GOLDEN;

// The output of a command and its exit status.
struct Captured {
    std::string out;
    int status = -1;
};

Captured Capture(const std::string& command) {
    Captured result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

bool Installed(const std::string& program) {
    return Capture("command -v " + program).status == 0;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
    return names;
}

// A fresh process-wide record with the command line's presets.
class MarkupOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FreshSettings(DestroySourceTable);
        settings.commandLineMode = 1;
        settings.openAfter = 0;
        settings.delimiter = ",";
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
        folder = FreshTestFolder("markup");
    }
    void TearDown() override {
        StaticTearDown();
        fs::remove_all(folder);
    }

    // Opens the workbook with its first row as the names (as /SRCHDR does) and converts
    // sheet `sheet` (0: the first) into `name` in the test's folder. Returns the run's result.
    int Convert(const std::string& name, int format, const std::string& book = kAwkward,
                int sheet = 0) {
        settings.sourceTables.Append(CreateSourceTable(1))->path = book;
        EXPECT_EQ(OpenSourceWorkbook(sheet), 1);
        CurrentSourceTable()->openBook->firstDataRow = 1;
        settings.outputPath = (folder / name).string();
        settings.outputFormat = format;
        return RunConversion(nullptr, 1, "");
    }
    std::string Output(const std::string& name) const { return ReadWhole(folder / name); }

    fs::path folder;
};

// One pinned conversion: its options, the output it names, the files it makes (pages), how
// a parser and the read-back check it.
struct GoldenCase {
    const char* name;  // also the folder under tests/golden
    std::function<void()> options;
    const char* output;
    int format;
    const char* syntax;    // "xml", "html" or "" (JSON is checked by the read-back)
    const char* readBack;  // the kind of check_markup.py
};

void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.name;
}

class GoldenCases : public MarkupOutputTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenCases, WritesThePinnedDocumentsThatParsersReadBack) {
    const GoldenCase& c = GetParam();
    c.options();
    ASSERT_EQ(Convert(c.output, c.format), 1);

    const fs::path pinned = kGolden / c.name;
    const std::set<std::string> made = FilesIn(folder);
    if (std::getenv("TABRIX_UPDATE_GOLDEN")) {
        fs::remove_all(pinned);
        for (const std::string& file : made)
            WriteWhole(pinned / file, Replaced(Output(file), kAwkward, "@SOURCE@"));
    }
    EXPECT_EQ(made, FilesIn(pinned));
    for (const std::string& file : made)
        EXPECT_EQ(Replaced(Output(file), kAwkward, "@SOURCE@"), ReadWhole(pinned / file)) << file;

    // The main output first, then the pages in their order.
    std::vector<std::string> paths{(folder / c.output).string()};
    for (int page = 1; fs::exists(folder / ("p" + std::to_string(page) + ".htm")); ++page)
        paths.push_back((folder / ("p" + std::to_string(page) + ".htm")).string());
    std::string files;
    for (const std::string& path : paths)
        files += " " + Quoted(path);

    const std::string syntax = c.syntax;
    if (!syntax.empty()) {
        const Captured lint =
            Capture(std::string("xmllint --noout ") + (syntax == "html" ? "--html " : "") + files);
        EXPECT_EQ(lint.status, 0) << lint.out;
        EXPECT_EQ(lint.out, "");
    }
    const std::string readBack = c.readBack;
    if (readBack == "sheet" && !Installed("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the spreadsheet is not opened";
    const Captured read =
        Capture("/usr/bin/python3 " + Quoted(kChecker) + " " + readBack + " " + Quoted(kAwkward) +
                " " + (settings.utf8 ? "utf-8" : "cp1252") + files);
    EXPECT_EQ(read.status, 0) << read.out;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, GoldenCases,
    ::testing::Values(
        GoldenCase{"html_table",
                   [] {
                       settings.utf8 = 1;
                       settings.htmlTitle = "Report <1> & \"co\"";
                       settings.numberRows = 1;
                       settings.htmlBorder = 3;
                       settings.htmlTextColorRgb = 0x0000FF;   // red
                       settings.htmlBackgroundRgb = 0x00FFFF;  // yellow
                   },
                   "t.htm", kFormatHtml, "html", "html"},
        GoldenCase{"html_form",
                   [] {
                       settings.htmlAsForm = 1;
                       settings.htmlTitle = "Form";
                       settings.htmlTextColor = "00ff00";
                   },
                   "f.htm", kFormatHtml, "html", "form"},
        GoldenCase{"html_pages",
                   [] {
                       settings.utf8 = 1;
                       settings.htmlPaging = 1;
                       settings.rowsPerPage = 2;
                       settings.htmlBorder = 0;
                   },
                   "p.htm", kFormatHtml, "html", "html"},
        GoldenCase{"xml_records", [] { settings.utf8 = 1; }, "r.xml", kFormatXml, "xml", "xml"},
        GoldenCase{"xml_tags_rowid_ansi",
                   [] {
                       settings.xmlRootTag = "My Root";
                       settings.xmlRecordTag = "1 Rec";
                       settings.rowId = 1;
                       settings.lineEnd = "\n";
                   },
                   "t.xml", kFormatXml, "xml", "xml"},
        GoldenCase{"xml_channel",
                   [] {
                       settings.utf8 = 1;
                       settings.rssChannel = 1;
                       settings.xmlRootTag = "Feed";
                   },
                   "c.xml", kFormatXml, "xml", "channel"},
        GoldenCase{"rss",
                   [] {
                       settings.utf8 = 1;
                       settings.rss2 = 1;
                       settings.rssChannel = 1;  // RSS takes precedence
                   },
                   "s.xml", kFormatXml, "xml", "rss"},
        GoldenCase{"xml_spreadsheet",
                   [] {
                       settings.utf8 = 1;
                       settings.xlsAsXml = 1;
                       settings.dateOrder = '1';
                   },
                   "x.xls", kFormatXls, "xml", "sheet"},
        GoldenCase{"xml_spreadsheet_ansi",
                   [] {
                       settings.xlsAsXml = 1;
                       settings.dateOrder = '2';
                       settings.rowId = 1;  // a first column headed ROWID
                   },
                   "a.xls", kFormatXls, "xml", "sheet"},
        GoldenCase{"json", [] { settings.utf8 = 1; }, "j.json", kFormatJson, "", "json"},
        GoldenCase{"json_ansi", [] {}, "a.json", kFormatJson, "", "json"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST_F(MarkupOutputTest, PagesBreakBeforeWrittenMultiplesOfThePageSize) {
    // Row 2 is left out by the filter: no page ends before it, the next break is before row 4.
    settings.htmlPaging = 1;
    settings.rowsPerPage = 2;
    settings.wholeRowFilter = "*S*";
    ASSERT_EQ(Convert("report.htm", kFormatHtml), 1);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"report.htm", "report1.htm", "report2.htm"}));
    const std::string first = Output("report.htm");
    EXPECT_NE(first.find("Smith"), std::string::npos);
    EXPECT_NE(first.find("back\\slash"), std::string::npos);  // row 3 joins row 1
    EXPECT_TRUE(first.ends_with("</TABLE><br><a href= \"report1.htm\" >Next</a>")) << first;
    const std::string last = Output("report2.htm");
    EXPECT_TRUE(last.ends_with("</TABLE><br><a href= \"report1.htm\" >Previos</a></body>")) << last;

    // A second run in the same process numbers its pages from 1 again.
    settings.outputPath = (folder / "again.htm").string();
    settings.outputFormat = kFormatHtml;
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    EXPECT_TRUE(fs::exists(folder / "again1.htm"));
    EXPECT_TRUE(fs::exists(folder / "again2.htm"));
    EXPECT_FALSE(fs::exists(folder / "again3.htm"));
}

TEST_F(MarkupOutputTest, SortedRunsPageByVisitsAndEveryPageKeepsTheSourceTime) {
    // Sorted by the first column, descending: the pages follow the sorted order, two rows each
    // after the first page's one (the loop counts from the first data row).
    settings.sortEnabled = 1;
    settings.sortColumn = 0;
    settings.sortAscending = 0;
    settings.htmlPaging = 1;
    settings.rowsPerPage = 2;
    settings.keepDate = 1;
    ASSERT_EQ(Convert("s.htm", kFormatHtml), 1);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"s.htm", "s1.htm", "s2.htm", "s3.htm"}));
    const std::string first = Output("s.htm");
    EXPECT_NE(first.find("<TR><TD>last</TD>"), std::string::npos) << first;
    EXPECT_EQ(first.find("<TR><TD>javascript"), std::string::npos);
    EXPECT_NE(Output("s1.htm").find("<TR><TD>javascript"), std::string::npos);

    const fs::file_time_type source = fs::last_write_time(kAwkward);
    for (const std::string& file : FilesIn(folder))
        EXPECT_TRUE(fs::last_write_time(folder / file) == source) << file;
}

TEST_F(MarkupOutputTest, PageNamesComeFromTheFileNameAndLinksStayBesideThePage) {
    struct NameCase {
        std::string folder;  // under the test's folder
        std::string output;
        std::vector<std::string> pages;
        std::string nextLink;  // in the output
    };
    const NameCase cases[] = {
        // A folder whose name holds ".htm" is no part of the page names.
        {"site.htm.d", "Report.HTML", {"Report1.htm", "Report2.htm", "Report3.htm"}, "Report1.htm"},
        // Without ".htm" the number and ".htm" are appended.
        {"out",
         "list.page",
         {"list.page1.htm", "list.page2.htm", "list.page3.htm"},
         "list.page1.htm"},
        // Names that a link would misread are percent-encoded in the links.
        {"out", "a #1?.htm", {"a #1?1.htm", "a #1?2.htm", "a #1?3.htm"}, "a%20%231%3F1.htm"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.output);
        FreshSettings(DestroySourceTable);
        settings.commandLineMode = 1;
        settings.openAfter = 0;
        settings.htmlPaging = 1;
        settings.rowsPerPage = 2;
        fs::create_directories(folder / c.folder);
        ASSERT_EQ(Convert(c.folder + "/" + c.output, kFormatHtml), 1);
        std::set<std::string> expected(c.pages.begin(), c.pages.end());
        expected.insert(c.output);
        EXPECT_EQ(FilesIn(folder / c.folder), expected);
        EXPECT_NE(Output(c.folder + "/" + c.output).find("<a href= \"" + c.nextLink + "\" >Next"),
                  std::string::npos);
        fs::remove_all(folder / c.folder);
    }
}

TEST_F(MarkupOutputTest, APageThatCannotBeMadeFailsTheRunAndLeavesNothing) {
    settings.htmlPaging = 1;
    settings.rowsPerPage = 2;
    fs::create_directories(folder / "p2.htm");  // a folder where the second page would go
    WriteWhole(folder / "p.htm", "before");
    EXPECT_EQ(Convert("p.htm", kFormatHtml), 0);
    EXPECT_EQ(Output("p.htm"), "before");
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"p.htm", "p2.htm"}));
}

TEST_F(MarkupOutputTest, PagingWithoutAPageSizeWritesOnePage) {
    settings.htmlPaging = 1;
    settings.rowsPerPage = 0;
    ASSERT_EQ(Convert("one.htm", kFormatHtml), 1);
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{"one.htm"});
}

TEST_F(MarkupOutputTest, HtmlWalksColumnsBySheetNumberAndSkipsExcludedOnes) {
    // The other outputs follow the column order; HTML keeps the sheet's. A command line marks
    // the columns it leaves out by number, the wizard the output positions it leaves out.
    struct Case {
        int commandLine;
        const char* expected;
    };
    const Case cases[] = {
        {1, "<TH COLSPAN=3 > <B>P</B> </TH></TR>\n"
            "<TR><TH>Name</TH><TH>Price</TH><TH>Born</TH></TR>\n"
            "<TR><TD>Smith, John</TD><TD>1.5</TD><TD>03/15/2024</TD><TR>"},
        // Positions 1 and 4 show Born and Name.
        {0, "<TH COLSPAN=3 > <B>P</B> </TH></TR>\n"
            "<TR><TH>Age</TH><TH>Price</TH><TH>Note</TH></TR>\n"
            "<TR><TD>42</TD><TD>1.5</TD><TD>He said \"hi\"</TD><TR>"},
    };
    for (const Case& c : cases) {
        settings.commandLineMode = c.commandLine;
        settings.sourceTables.Clear();
        settings.sourceTables.Append(CreateSourceTable(0))->path = kPeople;
        ASSERT_EQ(OpenSourceWorkbook(0), 1);
        settings.excludedColumns[1] = 1;
        settings.excludedColumns[4] = 1;
        settings.columnOrder = {4, 3, 2, 1, 0};
        settings.htmlTitle = "P";
        settings.outputPath = (folder / "p.htm").string();
        settings.outputFormat = kFormatHtml;
        ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
        const std::string page = Output("p.htm");
        EXPECT_NE(page.find(c.expected), std::string::npos) << page;
    }
}

TEST_F(MarkupOutputTest, JsonArraysStayWholeWhateverRowsAreLeftOut) {
    struct FilterCase {
        const char* pattern;
        std::string expected;
    };
    const FilterCase cases[] = {
        {"*NOTHING MATCHES*", "[]"},
        // The last rows are left out: the last object written closes the array.
        {"SMITH*",
         "[{\"Name\":\"Smith, John\",\"Age\":\"42\",\"Price\":\"1.5\",\"Born\":"
         "\"03/15/2024\",\"Note\":\"He said \\\"hi\\\"\"}]"},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        settings.wholeRowFilter = c.pattern;
        settings.sourceTables.Append(CreateSourceTable(0))->path = kPeople;
        ASSERT_EQ(OpenSourceWorkbook(0), 1);
        settings.outputPath = (folder / "f.json").string();
        settings.outputFormat = kFormatJson;
        ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
        EXPECT_EQ(Output("f.json"), c.expected);
    }
}

TEST_F(MarkupOutputTest, AnXmlSpreadsheetOfASheetWithoutRowsHoldsTheHeaderRowOnly) {
    settings.xlsAsXml = 1;
    settings.sourceTables.Append(CreateSourceTable(0))->path = kPeople;
    ASSERT_EQ(OpenSourceWorkbook(2), 1);  // the sheet "Empty"
    settings.outputPath = (folder / "e.xls").string();
    settings.outputFormat = kFormatXls;
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    const std::string sheet = Output("e.xls");
    EXPECT_NE(
        sheet.find("<Table>\r\n<Row>\r\n</Row>\r\n</Table>\r\n</Worksheet>\r\n</Workbook>\r\n"),
        std::string::npos)
        << sheet;
}

TEST_F(MarkupOutputTest, XmlOutputsLaidOutOnSeveralThreadsMatchOneThread) {
    // Enough rows for the run to lay them out in parallel; a filter keeps it on one thread.
    const std::string many = std::string(TABRIX_FIXTURES) + "/engine/many.xlsx";
    for (const int format : {kFormatXml, kFormatJson}) {
        SCOPED_TRACE(format);
        std::string outputs[2];
        for (int filtered = 0; filtered < 2; ++filtered) {
            FreshSettings(DestroySourceTable);
            settings.commandLineMode = 1;
            settings.openAfter = 0;
            settings.utf8 = 1;
            if (filtered)
                settings.wholeRowFilter = "*";
            settings.sourceTables.Append(CreateSourceTable(0))->path = many;
            ASSERT_EQ(OpenSourceWorkbook(0), 1);
            settings.outputPath = (folder / "m.out").string();
            settings.outputFormat = format;
            ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
            outputs[filtered] = Output("m.out");
        }
        EXPECT_GT(outputs[0].size(), 100000u);
        EXPECT_TRUE(outputs[0] == outputs[1]);
    }
}

}  // namespace
}  // namespace tabrix
