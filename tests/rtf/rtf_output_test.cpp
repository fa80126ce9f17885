// RTF documents end to end: a workbook made by another program, converted by the real run,
// the bytes pinned where they are the document's shape, and the documents read back by
// LibreOffice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/run_program.h"
#include "contract/output_documents.h"
#include "engine/conversion_run.h"
#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "source/cell_text.h"
#include "source/source_table.h"
#include "support/capture.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

const std::string kTables = std::string(TABRIX_FIXTURES) + "/rtf/tables.xlsx";
const std::string kTextsGolden = std::string(TABRIX_FIXTURES) + "/../golden/rtf_texts/expected.rtf";
constexpr int kExampleSheet = 1;
constexpr int kTextsSheet = 2;
constexpr int kWideSheet = 3;
constexpr int kWideColumns = 300;

const std::string kHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0\\cpg1252 Times New "
    "Roman}{\\f1\\fnil\\fcharset0\\cpg1252 "
    "Arial}}{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red192\\green192\\blue192;"
    "\\red255\\green255\\blue255;}{\\*\\generator Fieldscope;}\r\n"
    "{\\info{\\author Fieldscope}{\\company "
    "Orvane}}\\viewkind1\\viewscale100\\paperw12240\\paperh15840\\margl1800\\margr1800"
    "\\margt1440\\margb1440\\gutter0";
const std::string kSection =
    "\\sectd\\sbknone\\pgwsxn12240\\pghsxn15840\\marglsxn1800\\margrsxn1800\\margtsxn1440"
    "\\margbsxn1440\\guttersxn0\\headery720\\footery720";
const std::string kRowStart =
    "\r\n\\trowd\\trgaph115\\trql\\trleft0\\trrh0\\trpaddb20\\trpaddfb3\\trpaddl20\\trpaddfl3"
    "\\trpaddr20\\trpaddfr3\\trpaddt20\\trpaddft3";
const std::string kRowEnd = "\r\n\\trgaph115\\row\\pard";
const std::string kClosing = "\r\n\\par}";

std::string CellStart(int rightEdge) {
    return "\r\n\\tcelld\\clvertalc\\cltxlrtb\\clbrdrb\\brdrs\\brdrw5\\brsp0\\brdrcf0\\clbrdrl"
           "\\brdrs\\brdrw5\\brsp0\\brdrcf0\\clbrdrr\\brdrs\\brdrw5\\brsp0\\brdrcf0\\clbrdrt"
           "\\brdrs\\brdrw5\\brsp0\\brdrcf0\\clshdng0\\clcfpat0\\clcbpat3\\cellx" +
           std::to_string(rightEdge);
}

std::string Cell(int rightEdge, const std::string& text, bool header) {
    return CellStart(rightEdge) + "\r\n" + (header ? "\\par" : "") +
           "\\pard\\intbl\\qj\\fi0\\li0\\ri0\\sb0\\sa0\\sl0\\animtext0\\expndtw0\\kerning0"
           "\\charscalex100\\f0\\fs20\\cf0\\b0\\caps0\\striked0\\i0\\outl0\\shad0\\scaps0"
           "\\strike0\\ulnone " +
           text + "\r\n\\cell ";
}

// The header row and the row of the example sheet (columns A and B, one row x, y).
const std::string kExampleRows = kRowStart + Cell(2200, "A", true) + Cell(4400, "B", true) +
                                 kRowEnd + kRowStart + Cell(4400, "x", false) +
                                 Cell(8800, "y", false) + kRowEnd;

bool HaveLibreOffice() {
    static const bool have = Capture("command -v soffice >/dev/null 2>&1").has_value();
    return have;
}

#define SKIP_WITHOUT_LIBREOFFICE()                                                        \
    if (!HaveLibreOffice())                                                               \
    GTEST_SKIP() << "LibreOffice (soffice) is not installed: the documents are not read " \
                    "back (scripts/dev deps installs libreoffice-writer-nogui)"

// LibreOffice's plain text of each document (UTF-8 without its byte order mark), all read by
// one run of soffice with a profile of its own, so that tests running at once never share one.
std::vector<std::string> LibreOfficeTexts(const fs::path& folder,
                                          const std::vector<fs::path>& documents) {
    const fs::path out = folder / "lo";
    std::string command =
        "soffice -env:UserInstallation=file://" + (folder / "lo-profile").string() +
        " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + out.string() + "'";
    for (const fs::path& document : documents)
        command += " '" + document.string() + "'";
    EXPECT_TRUE(Capture(command + " >/dev/null 2>&1").has_value()) << command;
    std::vector<std::string> texts;
    for (const fs::path& document : documents) {
        std::string text = ReadWhole(out / document.filename().replace_extension(".txt"));
        if (text.starts_with("\xEF\xBB\xBF"))
            text.erase(0, 3);
        texts.push_back(text);
    }
    return texts;
}

// What LibreOffice shows of the texts sheet, in CP1252 and in CP1251 alike: each header cell
// an empty paragraph and the name, then each cell of a row a line.
const std::string kTextsAsRead =
    "\nText {name}\n\nNo\\\n"
    "{braces}\n1\n"
    "back\\slash \\par \\b0\n2\n"
    "}{\\b not bold\n3\n"
    "blanks around\n4\n"
    "M\u00fcller \u20ac 5\n5\n"
    "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac\n6\n"
    "\u4e2d\u6587\n7\n"
    "smile \U0001F600\n8\n"
    "tab\there\n9\n"
    "two\nlines\n10\n"
    "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430\n11\n";
// The example sheet as LibreOffice shows it.
const std::string kExampleAsRead = "\nA\n\nB\nx\ny\n";
// The empty final paragraph of every document, and the one before an added table.
const std::string kEmptyParagraph = "\n";

class RtfOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FreshSettings(DestroySourceTable);
        settings.commandLineMode = 1;
        settings.openAfter = 0;
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
        folder = FreshTestFolder("rtf");
    }
    void TearDown() override {
        StaticTearDown();
        fs::remove_all(folder);
    }

    // Makes a sheet of the tables workbook the current table.
    void Open(int sheet) {
        if (settings.sourceTables.Empty())
            settings.sourceTables.Append(CreateSourceTable(0))->path = kTables;
        EXPECT_EQ(OpenSourceWorkbook(sheet), 1);
    }
    // Converts a sheet of the tables workbook into `name`; returns the run's result.
    int Run(int sheet, const std::string& name, OutputDocuments* documents = nullptr) {
        Open(sheet);
        return RunOpen(name, documents);
    }
    // Converts the current table.
    int RunOpen(const std::string& name, OutputDocuments* documents = nullptr) {
        settings.outputPath = (folder / name).string();
        settings.outputFormat = kFormatRtf;
        const int result = RunConversion(nullptr, 1, "", documents);
        settings.outputFormat = kFormatRtf;
        return result;
    }
    std::string Convert(int sheet, const std::string& name) {
        EXPECT_EQ(Run(sheet, name), 1);
        return ReadWhole(settings.outputPath);
    }

    fs::path folder;
};

TEST_F(RtfOutputTest, TheExampleDocumentByteForByte) {
    const std::string bytes = Convert(kExampleSheet, "example.rtf");
    EXPECT_EQ(bytes, kHead + "\r\n" + kSection + kExampleRows + kClosing);
    // Every line ends in CR LF.
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        ASSERT_EQ(bytes[at - 1], '\r') << "at byte " << at;
}

TEST_F(RtfOutputTest, NoSelectedPositionGivesEmptyRowsAndRejectedRowsNoRowAtAll) {
    Open(kExampleSheet);
    settings.excludeListed = 1;
    settings.excludedColumns.assign(2, 1);
    ASSERT_EQ(RunOpen("none.rtf"), 1);
    EXPECT_EQ(ReadWhole(settings.outputPath),
              kHead + "\r\n" + kSection + kRowStart + kRowEnd + kRowStart + kRowEnd + kClosing);

    settings.excludeListed = 0;
    settings.wholeRowFilter = "*nothing like it*";
    EXPECT_EQ(Convert(kExampleSheet, "rejected.rtf"),
              kHead + "\r\n" + kSection + kRowStart + Cell(2200, "A", true) +
                  Cell(4400, "B", true) + kRowEnd + kClosing);
}

TEST_F(RtfOutputTest, TextsShowAsTheyAreInTheSheet) {
    const std::string bytes = Convert(kTextsSheet, "texts.rtf");
    // The whole document, as LibreOffice read it when it was pinned.
    EXPECT_EQ(bytes, ReadWhole(kTextsGolden)) << "tests/golden/rtf_texts/regenerate.sh";
    // Braces and backslashes escaped, letters of the code page as bytes, others as escapes,
    // blanks around a cell text dropped.
    EXPECT_NE(bytes.find("\\ulnone Text \\{name\\}\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\\ulnone \\}\\{\\\\b not bold\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\\ulnone M\xfcller \x80 5\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\\ulnone \\u20013?\\u25991?\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\\ulnone blanks around\r\n"), std::string::npos);
    SKIP_WITHOUT_LIBREOFFICE();
    EXPECT_EQ(LibreOfficeTexts(folder, {settings.outputPath})[0], kTextsAsRead + kEmptyParagraph);
}

TEST_F(RtfOutputTest, ATableFarWiderThanThePageStaysWhole) {
    const std::string bytes = Convert(kWideSheet, "wide.rtf");
    EXPECT_NE(bytes.find("\\cellx" + std::to_string(kWideColumns * 2200) + "\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("\\cellx" + std::to_string(kWideColumns * 4400) + "\r\n"),
              std::string::npos);
    SKIP_WITHOUT_LIBREOFFICE();
    std::string expected;
    for (int c = 1; c <= kWideColumns; ++c)
        expected += "\nC" + std::to_string(c) + "\n";
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= kWideColumns; ++c)
            expected += "r" + std::to_string(r) + "c" + std::to_string(c) + "\n";
    EXPECT_EQ(LibreOfficeTexts(folder, {settings.outputPath})[0], expected + kEmptyParagraph);
}

TEST_F(RtfOutputTest, AppendedRunsAddTheirTablesToOneDocument) {
    settings.appendOutput = 1;
    const std::string first = Convert(kExampleSheet, "one.rtf");
    const std::string both = Convert(kExampleSheet, "one.rtf");
    const std::string separator =
        "\r\n\\par\\pard\\plain\\ql\\fi0\\li0\\ri0\\sb0\\sa0\\sl0"
        "\\animtext0\\expndtw0\\kerning0\\charscalex100\\f0\\fs20\\cf0"
        "\\b0\\caps0\\striked0\\i0\\outl0\\shad0\\scaps0\\strike0\\ulnone ";
    EXPECT_EQ(both, first.substr(0, first.size() - kClosing.size()) + "\r\n\\sect" + kSection +
                        separator + kExampleRows + kClosing);

    // The runs of a batch write one document that stays open between them.
    OutputDocuments documents;
    EXPECT_EQ(Run(kExampleSheet, "batch.rtf", &documents), 1);
    EXPECT_EQ(Run(kTextsSheet, "batch.rtf", &documents), 1);
    std::vector<std::string> failures;
    ASSERT_EQ(documents.FinishAll(&failures), 1);
    const std::string batch = ReadWhole(settings.outputPath);
    EXPECT_EQ(
        std::count(batch.begin(), batch.end(), '{') - std::count(batch.begin(), batch.end(), '}'),
        0);
    EXPECT_EQ(batch.find("\\par}"), batch.size() - 5);

    SKIP_WITHOUT_LIBREOFFICE();
    const std::vector<std::string> read =
        LibreOfficeTexts(folder, {folder / "one.rtf", folder / "batch.rtf"});
    EXPECT_EQ(read[0], kExampleAsRead + kEmptyParagraph + kExampleAsRead + kEmptyParagraph);
    EXPECT_EQ(read[1], kExampleAsRead + kEmptyParagraph + kTextsAsRead + kEmptyParagraph);
}

TEST_F(RtfOutputTest, AppendingToAFileThatIsNoSuchDocumentFailsAndLeavesIt) {
    settings.appendOutput = 1;
    const fs::path path = folder / "notes.rtf";
    WriteWhole(path, "my notes\r\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run(kExampleSheet, "notes.rtf"), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path.string() + ": rows cannot be appended: the file is no RTF document"),
              std::string::npos)
        << said;
    EXPECT_EQ(ReadWhole(path), "my notes\r\n");

    // Nor is a document a new file in a missing folder.
    settings.appendOutput = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run(kExampleSheet, "no/such/x.rtf"), 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("x.rtf"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "no"));
}

TEST_F(RtfOutputTest, TheProgramNamesTheCodePageItWritesAndKeepsTheSourcesDate) {
    const fs::path source = folder / "tables.xlsx";
    fs::copy_file(kTables, source);
    const std::timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
    const testing::ProgramResult result = testing::RunTbrx(
        {source.string(), "cyrillic.rtf", "/sheetnum:2", "/nosheetname", "/keepdate"},
        {"TABRIX_CODEPAGE=CP1251", "XDG_CONFIG_HOME=" + (folder / "config").string(),
         "XDG_STATE_HOME=" + (folder / "state").string()},
        folder.string());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const fs::path path = folder / "cyrillic.rtf";
    const std::string bytes = ReadWhole(path);
    EXPECT_EQ(bytes.find("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204"
                         "\\cpg1251 Times New Roman}"),
              0u);
    // Cyrillic as bytes of code page 1251; the u with diaeresis is not one of them.
    EXPECT_NE(bytes.find("\\ulnone \xca\xe8\xf0\xe8\xeb\xeb\xe8\xf6\xe0\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\\ulnone M\\u252?ller \x88 5\r\n"), std::string::npos);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);

    SKIP_WITHOUT_LIBREOFFICE();
    EXPECT_EQ(LibreOfficeTexts(folder, {path})[0], kTextsAsRead + kEmptyParagraph);
}

}  // namespace
}  // namespace tabrix
