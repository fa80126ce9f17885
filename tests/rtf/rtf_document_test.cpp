// The RTF document writer alone: the bytes of each element for the fields of its record, the
// head with default and given tables, appending to a closed document, and failures.
#include "rtf/rtf_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "contract/run_files.h"
#include "platform/file_calls.h"
#include "support/file_text.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

const std::string kDefaultHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl"
    "{\\f0\\froman\\fcharset0\\cpg1252 Times New Roman}{\\f1\\fswiss\\fcharset0\\cpg1252 Arial}"
    "{\\f2\\fmodern\\fcharset0\\cpg1252 Courier New}{\\f3\\fscript\\fcharset0\\cpg1252 Cursive}"
    "{\\f4\\fdecor\\fcharset0\\cpg1252 Old English}{\\f5\\ftech\\fcharset0\\cpg1252 Symbol}"
    "{\\f6\\fbidi\\fcharset0\\cpg1252 Miriam}}"
    "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green255\\blue0;"
    "\\red0\\green0\\blue255;\\red255\\green255\\blue0;\\red255\\green0\\blue255;"
    "\\red0\\green255\\blue255;\\red255\\green255\\blue255;\\red128\\green0\\blue0;"
    "\\red0\\green128\\blue0;\\red0\\green0\\blue128;\\red128\\green128\\blue0;"
    "\\red128\\green0\\blue128;\\red0\\green128\\blue128;\\red128\\green128\\blue128;}"
    "{\\*\\generator Fieldscope;}\r\n"
    "{\\info{\\author Fieldscope}{\\company Orvane}}"
    "\\viewkind1\\viewscale100\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440"
    "\\margb1440\\gutter0";
const std::string kFirstSection =
    "\r\n\\sectd\\sbknone\\pgwsxn12240\\pghsxn15840\\marglsxn1800\\margrsxn1800\\margtsxn1440"
    "\\margbsxn1440\\guttersxn0\\headery720\\footery720";
const std::string kClosing = "\r\n\\par}";
const std::string kCharacterDefaults =
    "\\animtext0\\expndtw0\\kerning0\\charscalex100\\f0\\fs20\\cf0\\b0\\caps0\\striked0\\i0"
    "\\outl0\\shad0\\scaps0\\strike0\\ulnone";
const std::string kSpacingDefaults = "\\fi0\\li0\\ri0\\sb0\\sa0\\sl0";

class RtfDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = FreshTestFolder("rtfdoc");
        path = (folder / "d.rtf").string();
    }
    void TearDown() override {
        SetFileCalls(nullptr);
        fs::remove_all(folder);
    }

    // A whole document: opened (appended to with `append`), `body` written, closed, and the
    // file put in place; returns its bytes.
    std::string Write(const std::function<void(RtfDocument&)>& body, std::string_view fonts = "",
                      std::string_view colours = "", bool append = false,
                      RtfCodePage codePage = {}) {
        RunFiles files(nullptr, path, "");
        RtfDocument document(codePage);
        std::string error;
        const RtfResult opened = append ? document.OpenToAppend(files, path, fonts, colours, &error)
                                        : document.Open(files, path, fonts, colours, &error);
        EXPECT_EQ(opened, RtfResult::kSuccess) << error;
        body(document);
        EXPECT_EQ(document.Close(), RtfResult::kSuccess);
        std::string failed;
        EXPECT_EQ(files.Finish(nullptr, &failed, &error), 1) << error;
        return ReadWhole(path);
    }

    // What `body` adds to a document with the default head.
    std::string Element(const std::function<void(RtfDocument&)>& body) {
        const std::string bytes = Write(body);
        const std::string frame = kDefaultHead + kFirstSection;
        EXPECT_EQ(bytes.substr(0, frame.size()), frame);
        EXPECT_EQ(bytes.substr(bytes.size() - kClosing.size()), kClosing);
        return bytes.substr(frame.size(), bytes.size() - frame.size() - kClosing.size());
    }

    fs::path folder;
    std::string path;
};

TEST_F(RtfDocumentTest, EmptyListsGiveTheSevenFontsAndFifteenColours) {
    EXPECT_EQ(Write([](RtfDocument&) {}), kDefaultHead + kFirstSection + kClosing);
}

TEST_F(RtfDocumentTest, GivenListsReplaceTheTablesAndTheCodePageIsNamedEverywhere) {
    // No trailing ";" after the last font; a last colour given in part.
    const std::string bytes =
        Write([](RtfDocument&) {}, "Courier;Arial Narrow", "1;2;3;40;50", false, {1251, 204});
    EXPECT_EQ(bytes.substr(0, bytes.find("{\\*\\generator")),
              "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl"
              "{\\f0\\fnil\\fcharset204\\cpg1251 Courier}"
              "{\\f1\\fnil\\fcharset204\\cpg1251 Arial Narrow}}"
              "{\\colortbl\\red1\\green2\\blue3;\\red40\\green50\\blue0;}");
}

struct ElementCase {
    const char* name;
    std::function<void(RtfDocument&)> body;
    std::string expected;
};

void PrintTo(const ElementCase& c, std::ostream* out) {
    *out << c.name;
}

class ElementCases : public RtfDocumentTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(ElementCases, WriteTheWordsOfTheirRecord) {
    EXPECT_EQ(Element(GetParam().body), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ElementCases,
    ::testing::Values(
        ElementCase{"ParagraphWithDefaults", [](RtfDocument& d) { d.Paragraph("Text", false); },
                    "\r\n\\pard\\plain\\ql" + kSpacingDefaults + kCharacterDefaults + " Text"},
        ElementCase{
            "ParagraphWithEveryWord",
            [](RtfDocument& d) {
                ParagraphStyle& p = d.ParagraphRecord();
                p.breakKind = 1;
                p.alignment = 2;
                p.firstLineIndent = 10;
                p.leftIndent = 20;
                p.rightIndent = 30;
                p.spaceBefore = 40;
                p.spaceAfter = 50;
                p.lineSpacing = 60;
                p.inTable = true;
                p.tabStop = true;
                p.tabPosition = 720;
                p.tabKind = 3;
                p.tabLeader = 6;
                p.bullet = true;
                p.bulletLevel = 3;
                p.bulletSpacing = 200;
                p.bulletCharacter = 'o';
                p.border = true;
                p.borderSide = 5;
                p.borderKind = 17;
                p.borderWidth = 15;
                p.borderColour = 2;
                p.borderSpacing = 4;
                p.shading = true;
                p.shadingPercentage = 25;
                p.shadingPattern = 12;
                p.patternForeground = 1;
                p.patternBackground = 3;
                p.animation = 2;
                p.bold = p.capitals = p.embossed = p.italic = p.engraved = true;
                p.outline = p.smallCapitals = p.shadow = p.strikeThrough = true;
                p.doubleStrikeThrough = p.subscript = p.superscript = true;
                p.reserved = 77;
                p.colour = 1;
                p.characterScale = 90;
                p.expansion = 5;
                p.font = 1;
                p.fontSize = 24;
                p.kerning = 8;
                p.underlineKind = 17;
                d.Paragraph("T", true);
            },
            "\r\n\\par\\pard\\intbl\\page\\qr\\tqdec\\tleq\\tx720"
            "{\\*\\pn\\pnlvl3\\pnsp200\\pntxtb o}\\box\\brdrengrave\\brdrw15\\brsp4\\brdrcf2"
            "\\shading25\\bgdkdcross\\cfpat1\\cbpat3\\fi10\\li20\\ri30\\sb40\\sa50\\sl60"
            "\\animtext2\\expndtw5\\kerning8\\charscalex90\\f1\\fs24\\cf1\\b\\caps\\striked1"
            "\\embo\\impr\\i\\outl\\shad\\scaps\\strike\\sub\\super\\ulwave T"},
        ElementCase{"ValuesOutsideTheTablesWriteNoWord",
                    [](RtfDocument& d) {
                        ParagraphStyle& p = d.ParagraphRecord();
                        p.defaultParagraph = false;
                        p.breakKind = 4;
                        p.alignment = -1;
                        p.tabStop = true;
                        p.border = true;
                        p.borderSide = 6;
                        p.borderKind = 18;
                        p.shading = true;
                        p.shadingPattern = 13;
                        p.underlineKind = 18;
                        d.Paragraph("x", false);
                    },
                    "\r\n\\plain\\tx0\\brdrw0\\brsp0\\brdrcf0\\shading0\\cfpat0\\cbpat0" +
                        kSpacingDefaults +
                        "\\animtext0\\expndtw0\\kerning0\\charscalex100\\f0\\fs20\\cf0\\b0\\caps0"
                        "\\striked0\\i0\\outl0\\shad0\\scaps0\\strike0 x"},
        ElementCase{"TabOnlyParagraphIsTheTextAlone",
                    [](RtfDocument& d) {
                        d.ParagraphRecord().tabOnly = true;
                        d.Paragraph("after", true);
                    },
                    "\\tab after"},
        ElementCase{"NewSectionWithPageNumbersAndColumns",
                    [](RtfDocument& d) {
                        SectionSetup& s = d.SectionRecord();
                        s.breakKind = 2;
                        s.defaultSection = false;
                        s.pageNumbers = true;
                        s.pageNumberX = 100;
                        s.pageNumberY = 200;
                        s.columns = true;
                        s.columnCount = 2;
                        s.columnSpacing = 360;
                        s.lineBetweenColumns = true;
                        s.pageWidth = 16838;
                        s.headerDistance = 500;
                        d.NewSection();
                        d.SectionRecord().breakKind = 5;  // no word; "\sect" stays on
                        d.SectionRecord().columns = false;
                        d.NewSection();
                    },
                    "\r\n\\sect\\pgnx100\\pgny200\\sbkpage\\cols2\\colsx360\\linebetcol"
                    "\\pgwsxn16838\\pghsxn15840\\marglsxn1800\\margrsxn1800\\margtsxn1440"
                    "\\margbsxn1440\\guttersxn0\\headery500\\footery720"
                    "\r\n\\sect\\pgnx100\\pgny200\\pgwsxn16838\\pghsxn15840\\marglsxn1800"
                    "\\margrsxn1800\\margtsxn1440\\margbsxn1440\\guttersxn0\\headery500"
                    "\\footery720"},
        ElementCase{"TableRowWithItsPaddings",
                    [](RtfDocument& d) {
                        RowStyle& r = d.RowRecord();
                        r.alignment = 2;
                        r.rowHeight = 300;
                        r.rightPadding = 1;
                        r.topPadding = 2;
                        r.bottomPadding = 3;
                        r.leftPadding = 4;
                        r.leftIndent = 5;
                        d.RowStart();
                        d.CellStart(1000);
                        d.CellEnd();
                        d.RowEnd();
                    },
                    "\r\n\\trowd\\trgaph115\\trqr\\trleft5\\trrh300\\trpaddb3\\trpaddfb3\\trpaddl4"
                    "\\trpaddfl3\\trpaddr1\\trpaddfr3\\trpaddt2\\trpaddft3"
                    "\r\n\\tcelld\\clvertalc\\cltxlrtb\\cellx1000"
                    "\r\n\\cell \r\n\\trgaph115\\row\\pard"},
        ElementCase{"CellBordersBottomLeftRightTopThenShading",
                    [](RtfDocument& d) {
                        CellStyle& c = d.CellRecord();
                        c.verticalAlignment = 2;
                        c.textFlow = 4;
                        c.top = {true, 9, 3, 20, 1, 2};
                        c.left = {true, 9, 16, 5, 0, 0};
                        c.shading = {true, 50, 1, 2, 3};
                        d.CellStart(4400);
                        c.verticalAlignment = 3;  // no word
                        c.textFlow = 5;
                        c.top.kind = 18;
                        c.left.on = false;
                        c.shading.pattern = 0;
                        d.CellStart(8800);
                    },
                    "\r\n\\tcelld\\clvertalb\\cltxtbrlv\\clbrdrl\\brdremboss\\brdrw5\\brsp0"
                    "\\brdrcf0\\clbrdrt\\brdrdb\\brdrw20\\brsp2\\brdrcf1\\clbghoriz\\clshdng50"
                    "\\clcfpat2\\clcbpat3\\cellx4400"
                    "\r\n\\tcelld\\clbrdrt\\brdrw20\\brsp2\\brdrcf1\\clshdng50\\clcfpat2"
                    "\\clcbpat3\\cellx8800"}),
    [](const ::testing::TestParamInfo<ElementCase>& info) { return info.param.name; });

TEST_F(RtfDocumentTest, OpenResetsTheRecordsOfTheDocumentBefore) {
    RtfDocument document;
    RunFiles files(nullptr, path, "");
    ASSERT_EQ(document.Open(files, path, "", ""), RtfResult::kSuccess);
    document.ParagraphRecord().bold = true;
    document.CellRecord().top.on = true;
    document.SectionRecord().newSection = true;
    document.Close();
    files.Abandon();

    RunFiles again(nullptr, path, "");
    ASSERT_EQ(document.Open(again, path, "", ""), RtfResult::kSuccess);
    EXPECT_FALSE(document.ParagraphRecord().bold);
    EXPECT_FALSE(document.CellRecord().top.on);
    EXPECT_FALSE(document.SectionRecord().newSection);
    EXPECT_EQ(document.CellRecord().bottom.width, 5);
    EXPECT_EQ(document.ParagraphRecord().bulletCharacter, 0x95);
    EXPECT_EQ(document.Close(), RtfResult::kSuccess);
}

TEST_F(RtfDocumentTest, AppendingContinuesAClosedDocumentInANewSection) {
    const std::string first = Write([](RtfDocument& d) { d.Paragraph("one", false); });
    const std::string both = Write([](RtfDocument& d) { d.Paragraph("two", false); }, "", "", true);
    const std::string paragraph =
        "\\pard\\plain\\ql" + kSpacingDefaults + kCharacterDefaults + " two";
    EXPECT_EQ(both, first.substr(0, first.size() - kClosing.size()) + "\r\n\\sect" +
                        kFirstSection.substr(2) + "\r\n" + paragraph + kClosing);

    // A missing file simply gets a new document.
    fs::remove(path);
    EXPECT_EQ(Write([](RtfDocument&) {}, "", "", true), kDefaultHead + kFirstSection + kClosing);
}

TEST_F(RtfDocumentTest, AppendingRefusesAFileOfAnotherKindAndLeavesIt) {
    const std::string ours = Write([](RtfDocument&) {});
    struct Refused {
        std::string bytes;
        RtfCodePage codePage;
        const char* why;
    };
    const Refused cases[] = {
        {"plain text\r\n", {}, "the file is no RTF document"},
        {ours + "\r\n", {}, "closed by this program"},  // something after the closing
        {ours, {1250, 238}, "same fonts, colours and code page"},
        {ours.substr(0, 40), {}, "closed by this program"},
    };
    for (const Refused& c : cases) {
        WriteWhole(path, c.bytes);
        RunFiles files(nullptr, path, "");
        RtfDocument document(c.codePage);
        std::string error;
        EXPECT_EQ(document.OpenToAppend(files, path, "", "", &error), RtfResult::kNotOpened);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(document.Paragraph("x", false), RtfResult::kParagraphShort);
        EXPECT_EQ(document.Close(), RtfResult::kNotClosed);
        files.Abandon();
        EXPECT_EQ(ReadWhole(path), c.bytes);
    }
}

TEST_F(RtfDocumentTest, AFileThatCannotBeMadeIsResultOneWithTheSystemsText) {
    const std::string missing = (folder / "no" / "such.rtf").string();
    RunFiles files(nullptr, missing, "");
    RtfDocument document;
    std::string error;
    EXPECT_EQ(document.Open(files, missing, "", "", &error), RtfResult::kNotOpened);
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(document.IsOpen());
    EXPECT_EQ(document.RowStart(), RtfResult::kRowShort);
    EXPECT_EQ(document.NewSection(), RtfResult::kSectionShort);
    EXPECT_EQ(document.Close(), RtfResult::kNotClosed);
    EXPECT_FALSE(fs::exists(folder / "no"));
}

// A disk that is full from the first write on.
class FullDisk : public FileCalls {
  public:
    ssize_t Write(int, const void*, std::size_t) override { return Refuse(); }
    ssize_t PositionedWrite(int, const void*, std::size_t, off_t) override { return Refuse(); }

  private:
    static ssize_t Refuse() {
        errno = ENOSPC;
        return -1;
    }
};

TEST_F(RtfDocumentTest, FailedWritesGiveTheShortResultOfEachElementAndFailTheRun) {
    RunFiles files(nullptr, path, "");
    RtfDocument document;
    ASSERT_EQ(document.Open(files, path, "", ""), RtfResult::kSuccess);
    FullDisk full;
    SetFileCalls(&full);
    // Writes are gathered: a piece larger than what is gathered reaches the disk at once.
    EXPECT_EQ(document.Paragraph(std::string(3 << 20, 'x'), false), RtfResult::kParagraphShort);
    EXPECT_EQ(document.RowStart(), RtfResult::kRowShort);
    EXPECT_EQ(document.CellStart(100), RtfResult::kRowShort);
    EXPECT_EQ(document.CellEnd(), RtfResult::kRowShort);
    EXPECT_EQ(document.RowEnd(), RtfResult::kRowShort);
    EXPECT_EQ(document.NewSection(), RtfResult::kSectionShort);
    EXPECT_EQ(document.Close(), RtfResult::kNotClosed);
    std::string failed;
    std::string error;
    EXPECT_EQ(files.Finish(nullptr, &failed, &error), 0);
    EXPECT_NE(error.find("No space"), std::string::npos) << error;
    SetFileCalls(nullptr);
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace tabrix
