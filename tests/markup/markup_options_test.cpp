// The markup options as a user gives them: the real tbrx, each command line checked for what
// its option puts into the document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/run_program.h"
#include "support/file_text.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunTbrx;

const fs::path kAwkward = fs::path(TABRIX_FIXTURES) / "markup/awkward.xlsx";

struct OptionCase {
    std::vector<std::string> arguments;  // after the source
    std::string file;                    // the file to look into
    std::vector<std::string> parts;      // texts it holds
};

TEST(MarkupOptions, EachOptionReachesItsDocument) {
    const fs::path folder =
        fs::temp_directory_path() / ("tabrix-markup-options-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(kAwkward, folder / "a.xlsx");
    const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                                  "XDG_STATE_HOME=" + (folder / "state").string(),
                                                  "LC_ALL=C.UTF-8"};
    const OptionCase cases[] = {
        {{"t.htm", "/TITLE=T & <t>", "/BORDER=2", "/NUMBER", "/COLOR=112233", "/BACKGROUND=445566"},
         "t.htm",
         {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
          "<title>T &amp; &lt;t&gt;</title></head><body text=\"#112233\" "
          "bgcolor=\"#445566\">\n<TABLE BORDER=2><TR> <TH COLSPAN=8 > <B>T &amp; &lt;t&gt;</B>",
          "<TR><TH>N</TH><TH>Name &amp; Co</TH>", "<TR><TD>2</TD><TD>Smith"}},
        {{"f.htm", "/ASFORM"}, "f.htm", {"<TABLE BORDER><TR><TD><B>Name &amp; Co</B></TD>"}},
        {{"p.htm", "/MAXPERPAGE=4"}, "p1.htm", {"<a href= \"p.htm\" >Previos</a></body>"}},
        {{"r.xml", "/roottag:Base ", "/recordtag:Line"},
         "r.xml",
         {"<Base Database=\"", "   <Line>\r\n     <Name___Co>", " </Records>\r\n </Base>"}},
        {{"s.xml", "/RSS2"}, "s.xml", {"<rss version=\"2.0\">", "<item>\r\n<title>Smith"}},
        {{"c.xml", "/CHANNEL"}, "c.xml", {"<Channel>\r\n<item>\r\n", " </Channel>\r\n </Root>"}},
        {{"x.xls", "/ASXML"}, "x.xls", {"<?mso-application progid=\"Excel.Sheet\"?>"}},
        {{"j.json"}, "j.json", {"[{\"Name & Co\":\"Smith & Sons <Ltd>\",", "\"end\"}]"}},
        // Two columns of one name: JSON readers keep one member of a name, so the second is
        // renamed.
        {{"d.json", "/COLUMNS:Name & Co:Code,Unit Price (EUR):Code"},
         "d.json",
         {"[{\"Code\":\"Smith & Sons <Ltd>\",\"Code1\":\""}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::vector<std::string> arguments = {"a.xlsx"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back("/SRCHDR");
        const ProgramResult result = RunTbrx(arguments, environment, folder.string());
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string text = ReadWhole(folder / c.file);
        for (const std::string& part : c.parts)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tabrix
