// The .xlsx reader on packages built here part by part: bad inputs fail with the file and the
// cause, odd but valid forms read as their meaning, and rows read in runs by several parsers give
// the same book as one parser.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "book_dump.h"
#include "spreadsheet/xlsx/row_runs.h"
#include "spreadsheet/xlsx/xlsx_book.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using Parts = std::map<std::string, std::string>;

// The package's entry point: the reader gets from here to xl/workbook.xml, from there through
// kWorkbookRels to the sheet and the shared strings. A test that breaks one link therefore tests
// the step that follows it.
const char kRootRels[] =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char kWorkbook[] =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The targets are relative to xl/, the folder of the workbook part. No relationship leads to a
// styles part, so a cell that names a format index finds none defined: the unknown style case
// below expects "the book has 0".
const char kWorkbookRels[] =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
// Index 0 is "a" and index 1 is "b", so a cell of type s with value 1 reads "b", and 2 is the
// first index past the table.
const char kSst[] =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2"><si><t>a</t></si><si><t>b</t></si></sst>)";

std::string SheetXml(const std::string& rows) {
    return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

// A package of one sheet; `changes` replace or add parts (an empty text removes the part).
Parts Package(const std::string& sheetRows, const Parts& changes = {}) {
    // The default parts make a package that loads. A test changes one or two of them, so that a
    // failure can be put down to that change and not to the rest of the package.
    Parts parts{{"_rels/.rels", kRootRels},
                {"xl/workbook.xml", kWorkbook},
                {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                {"xl/sharedStrings.xml", kSst},
                {"xl/worksheets/sheet1.xml", SheetXml(sheetRows)}};
    // A name that is not among the defaults is added, as xl/worksheets/sheet2.xml is further down.
    // Since an empty text stands for removal, this helper cannot make a part that exists but holds
    // no bytes.
    for (const auto& [name, text] : changes) {
        if (text.empty()) {
            parts.erase(name);
        } else {
            parts[name] = text;
        }
    }
    return parts;
}

// Shared steps of the tests: Package makes the parts, Write zips them to a file, LoadError loads
// that file into book_, and the test then looks at book_ or at the error text. Because Write and
// LoadError work through real files, the path is part of the error texts compared.
class XlsxReaderTest : public testing::Test {
  protected:
    // The run size set by SetRowRunBytes outlives the test that sets it. Setting it back here also
    // works after a failed ASSERT, which leaves the test body early; otherwise the next test would
    // read its rows with the tiny runs of this one.
    void TearDown() override { SetRowRunBytes(1u << 20); }

    // A file of this test's own: ctest runs the cases of this binary side by side.
    static std::string TempPath(const std::string& name) {
        // current_test_info() is null when no test is running, so this helper and those built on
        // it can be called from a test body but not from static initialization.
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        return (fs::path(testing::TempDir()) / (std::string("tabrix_") + test->name() + "_" + name))
            .string();
    }

    // Zips the parts in the order of their names, as the map keeps them, and returns the path. A
    // second call with the same name in one test replaces the first file, so a test that needs
    // several files at once must give each its own name.
    std::string Write(const Parts& parts, const std::string& name = "book.xlsx") {
        std::string path = TempPath(name);
        fs::remove(path);
        int error = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(z, nullptr);
        for (const auto& [part, text] : parts) {
            // The last argument 0 tells libzip not to free the buffer. libzip does not copy it
            // either: the bytes are read when the archive is closed, so `parts` must stay alive
            // and unchanged until zip_close returns.
            zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
            zip_file_add(z, part.c_str(), s, ZIP_FL_OVERWRITE);
        }
        // The archive is written at this point; before it, the additions are only queued. The path
        // is of use to a reader after this call and not sooner.
        EXPECT_EQ(zip_close(z), 0);
        return path;
    }

    // For files that are not whole packages, such as plain text or a zip cut in half. The stream
    // is a temporary, so it is flushed and closed at the end of its statement, before the path is
    // returned.
    std::string WriteBytes(const std::string& bytes, const std::string& name) {
        std::string path = TempPath(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Loads and returns the error text ("" when it loaded).
    std::string LoadError(const std::string& path) {
        // A new book for each load, so nothing of an earlier one can hide a failure. The old book
        // is destroyed by the assignment, and with it its sheets: a Sheet pointer taken before
        // this call must not be used after it.
        book_ = CreateXlsxBook();
        return book_->Load(path) ? "" : book_->ErrorMessage();
    }

    // Holds the book of the last load, also after a failed one, so that a test can check that no
    // sheets were left in it.
    std::unique_ptr<Book> book_;
};

// The expected texts carry exact positions, which shows that the reader passes on where the parser
// stopped and in which part, and does not just say that the file is bad.
TEST_F(XlsxReaderTest, BadFilesFailWithTheFileAndTheCause) {
    struct Case {
        const char* what;
        Parts parts;
        const char* expected;
    };
    // Columns count from 1. In the invalid UTF-8 case, 109 characters of SheetXml and 42 of row,
    // cell, is and t tags come before the bad byte, so it stands in column 152. In the NUL case an
    // "a" comes first, which gives 153. The DOCTYPE of the workbook is reported at its "[", the
    // 13th character.
    const Case cases[] = {
        {"doctype in the workbook",
         Package("", {{"xl/workbook.xml",
                       std::string("<!DOCTYPE x [<!ENTITY a \"aaaa\">]>") + kWorkbook}}),
         "xl/workbook.xml line 1, column 13: a DOCTYPE is not allowed"},
        {"doctype in a sheet",
         Package("", {{"xl/worksheets/sheet1.xml", "<!DOCTYPE worksheet>" + SheetXml("")}}),
         "DOCTYPE is not allowed"},
        {"invalid UTF-8",
         Package("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xC3\x28</t></is></c></row>"),
         "xl/worksheets/sheet1.xml line 1, column 152: not well-formed"},
        {"NUL byte",
         Package(std::string("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a") + '\0' +
                 "b</t></is></c></row>"),
         "xl/worksheets/sheet1.xml line 1, column 153: not well-formed"},
        {"NUL character reference",
         Package(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a&#0;b</t></is></c></row>)"),
         "reference to invalid character number"},
        {"truncated part", Package("", {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData>"}}),
         "no element found"},
        {"missing sheet part", Package("", {{"xl/worksheets/sheet1.xml", ""}}),
         "sheet \"S\": its part xl/worksheets/sheet1.xml is missing"},
        {"missing relationship",
         Package(
             "",
             {{"xl/_rels/workbook.xml.rels",
               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)"}}),
         "names relationship \"rId1\""},
        {"two sheets on one part",
         Package("", {{"xl/workbook.xml", std::string(kWorkbook).replace(
                                              std::string(kWorkbook).find("</sheets>"), 0,
                                              R"(<sheet name="T" sheetId="2" r:id="rId1"/>)")}}),
         "sheet \"T\" uses the part xl/worksheets/sheet1.xml of an earlier sheet"},
        {"no workbook", Parts{{"word/document.xml", "<document/>"}},
         "zip archive: it holds no workbook part"},
    };
    for (const Case& c : cases) {
        std::string path = Write(c.parts);
        std::string error = LoadError(path);
        EXPECT_NE(error.find(path + ": "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        // A load that fails halfway must not leave a partly filled book: the sheet list is empty
        // even when the workbook part itself was read without error, as in the missing sheet part
        // case.
        EXPECT_EQ(book_->SheetCount(), 0) << c.what;
    }
}

// Odd cells of a sound part are warnings: the sheet loads, each odd cell is left out or read as
// empty as its warning says, and the cells around it are all there.
TEST_F(XlsxReaderTest, OddCellsAreWarningsAndTheSheetLoads) {
    // The expected type tells two outcomes apart. A cell whose place is known but whose value
    // cannot be read stays as kCellBlank; where B1 was never given a cell, because the odd one was
    // left out or stood elsewhere, it is kCellEmpty. An unknown style harms neither, so B1 is
    // still a number.
    const struct {
        const char* what;
        const char* cells;  // row 1 holds A1 = 1, then these
        const char* warning;
        int typeOfB1;  // what B1 reads as
    } cases[] = {
        {"shared string past the table", R"(<c r="B1" t="s"><v>2</v></c>)",
         "cell B1: shared string 2 is past the table, which holds 2; the cell is read as empty",
         kCellBlank},
        {"column past XFD", R"(<c r="XFE1"><v>1</v></c><c><v>2</v></c>)",
         "cell XFE1: the cell is past XFD1048576; it is left out, with the cells after it that "
         "have no reference",
         kCellEmpty},
        {"bad reference", R"(<c r="1A"><v>1</v></c>)",
         "cell \"1A\": not a cell reference; it is left out, with the cells after it that have "
         "no reference",
         kCellEmpty},
        {"counted past XFD", R"(<c r="XFD1"><v>1</v></c><c><v>2</v></c>)",
         "cell XFE1: the cell is past XFD1048576; it is left out", kCellEmpty},
        {"not wholly a number", R"(<c r="B1"><v>12abc</v></c>)",
         "cell B1: the value \"12abc\" is not a finite number; the cell is read as empty",
         kCellBlank},
        {"not finite", R"(<c r="B1"><v>-INF</v></c>)",
         "cell B1: the value \"-INF\" is not a finite number; the cell is read as empty",
         kCellBlank},
        {"bad boolean", R"(<c r="B1" t="b"><v>2</v></c>)",
         "cell B1: the boolean \"2\" cannot be read; the cell is read as empty", kCellBlank},
        {"bad date", R"(<c r="B1" t="d"><v>2024-13-45</v></c>)",
         "cell B1: the date \"2024-13-45\" cannot be read; the cell is read as empty", kCellBlank},
        {"unknown type", R"(<c r="B1" t="x"><v>2</v></c>)",
         "cell B1: unknown cell type \"x\"; the cell is read as empty", kCellBlank},
        {"unknown style", R"(<c r="B1" s="7"><v>2</v></c>)",
         "cell B1: format index 7 is not defined (the book has 0); the default format is used",
         kCellNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sound cells stand on both sides of the odd ones: A1 before them in the same row and A2
        // in the next. A reader that gave up on the row or on the sheet after a warning would lose
        // A2.
        const std::string path =
            Write(Package(std::string(R"(<row r="1"><c r="A1"><v>1</v></c>)") + c.cells +
                          R"(</row><row r="2"><c r="A2"><v>3</v></c></row>)"));
        ASSERT_EQ(LoadError(path), "");
        Sheet* sheet = book_->GetSheet(0);
        ASSERT_NE(sheet, nullptr);
        // The whole list is compared, so a second warning fails the test too. This matters for
        // XFE1 followed by a cell without a reference: both are left out, yet one warning covers
        // them.
        EXPECT_EQ(sheet->Warnings(),
                  std::vector<std::string>{std::string("sheet S, ") + c.warning});
        EXPECT_EQ(sheet->ReadNum(0, 0), 1);
        EXPECT_EQ(sheet->ReadNum(1, 0), 3);
        EXPECT_EQ(sheet->CellType(0, 1), c.typeOfB1);
        // XFD is column 16384. A cell beyond it that is left out must not widen the sheet either.
        EXPECT_LE(sheet->LastCol(), 16384);
    }
}

// Read by several parsers at once, the warnings come in the order of the part and are capped
// the same way as when one parser reads it.
TEST_F(XlsxReaderTest, WarningsOfRunsComeInPartOrderAndCapped) {
    // Of 400 rows, each 20th gets a "nan" cell, 20 in all, and each 50th gets a cell in column
    // XFE, 8 in all. One kind thus goes over the cap on warnings and the other stays below it.
    // Rows 100, 200, 300 and 400 have both, which tests the order within a row.
    std::string rows;
    for (int r = 1; r <= 400; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
        if (r % 20 == 0)
            rows += "<c r=\"B" + n + "\"><v>nan</v></c>";
        if (r % 50 == 0)
            rows += "<c r=\"XFE" + n + "\"><v>1</v></c>";
        rows += "</row>\n";
    }
    const std::string path = Write(Package(rows));
    // The reference result: the sheet is far smaller than 1 MiB, so one parser reads it in one
    // piece.
    SetRowRunBytes(1u << 20, 1);
    ASSERT_EQ(LoadError(path), "");
    const std::vector<std::string> one = book_->GetSheet(0)->Warnings();
    // The first 10 of the 20 "nan" cells are listed, then all 8 cells past XFD, then one line that
    // sums up the 10 "nan" cells not listed: 10 + 8 + 1 = 19. The cap counts per kind of warning,
    // since the 8 are all kept although the first kind is over its limit.
    ASSERT_EQ(one.size(), 10u + 8u + 1u);
    EXPECT_EQ(one[0],
              "sheet S, cell B20: the value \"nan\" is not a finite number; the cell is "
              "read as empty");
    EXPECT_EQ(one.back(),
              "sheet S: ... 10 more number cells that are not finite or not a number "
              "(read as empty)");
    for (unsigned parsers : {3u, 6u}) {
        // Runs of 64 bytes split the 400 rows many times, so the cells of one kind are spread over
        // several parsers. Were the cap applied in each run and not over the sheet, more than 10
        // would be listed and the sum line would differ.
        SetRowRunBytes(64, parsers);
        ASSERT_EQ(LoadError(path), "");
        EXPECT_EQ(book_->GetSheet(0)->Warnings(), one) << parsers << " parsers";
        EXPECT_EQ(book_->GetSheet(0)->ReadNum(399, 0), 400);
    }
    SetRowRunBytes(1u << 20, 0);
}

TEST_F(XlsxReaderTest, FilesThatAreNoZipSayNotAXlsx) {
    std::string zip = ReadBytes(Write(Package(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")));
    struct Case {
        std::string bytes;
        const char* expected;
    };
    // The third case is 512 bytes that begin with the signature CompoundFile writes for the .xls
    // tests. It gets the same answer as plain text: not a zip, hence not this reader's kind of
    // file.
    const Case cases[] = {
        {"", "not a xlsx file (the file is empty)"},
        {"id;name\n1;x\n", "not a xlsx file (not a zip archive)"},
        {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
         "not a xlsx file (not a zip archive)"},
    };
    for (const Case& c : cases) {
        std::string path = WriteBytes(c.bytes, "bad.xlsx");
        std::string error = LoadError(path);
        // rfind with position 0 can match only at the start, so this demands that the error begins
        // with the path, which is stricter than finding it somewhere in the text.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // A zip cut short begins like one: it is a damaged package, not a file of the other kind.
    std::string path = WriteBytes(zip.substr(0, zip.size() / 2), "cut.xlsx");
    // The directory of a zip stands at its end, so half of the file still has the first entry's
    // header but no directory. The text must not say "not a xlsx file", as that would send the
    // user to look for another format.
    EXPECT_EQ(LoadError(path),
              path + ": zip archive: damaged (no directory at its end; the file may be cut short)");
    EXPECT_EQ(LoadError("/nonexistent/book.xlsx"),
              "/nonexistent/book.xlsx: cannot be read (No such file or directory)");
}

TEST_F(XlsxReaderTest, ZipBombIsRefusedBeforeInflating) {
    // Long runs of one byte deflate past the ratio of a thousand.
    std::string huge(16u << 20, ' ');
    // 16 MiB of spaces are valid white space inside sheetData, so the part is well-formed XML.
    // Nothing but the check of its size against its packed size can refuse it, and the error
    // speaks of what the part declares, a figure known without unpacking it.
    std::string path = Write(Package("", {{"xl/worksheets/sheet1.xml", SheetXml(huge)}}));
    std::string error = LoadError(path);
    EXPECT_NE(error.find("xl/worksheets/sheet1.xml: the part declares"), std::string::npos)
        << error;
    EXPECT_NE(error.find("zip bomb"), std::string::npos) << error;
}

// Forms a reader meets in files of other writers: each has one meaning.
TEST_F(XlsxReaderTest, OddButValidForms) {
    // Places are counted where references are missing. Row 1 has none, so its cells are A1, B1 and
    // C1. In row 3 the lower-case "b3" sets column B, and the three cells after it become C3, D3
    // and E3. Row 5 sets three ways of having no text side by side: no value in a shared string
    // cell, no value in a str cell, and a value that is present but empty.
    std::string rows =
        R"(<row><c t="s"><v> 1 </v></c><c t="n"><v>+2.5</v></c><c t="inlineStr"><is><t>x_x0000_y_x005F_x0041_</t></is></c></row>)"
        R"(<row r="3"><c r="b3" t="d"><v>2023-02-28T23:59:59.9996</v></c><c t="d"><v>12:00:00</v></c><c t="e"/><c t="b"><v>true</v></c></row>)"
        R"(<row r="5"><c r="A5" t="s"/><c r="B5" t="str"/><c r="C5" t="str"><v></v></c></row>)";
    // The declared counts are absurd, and the first does not even fit in 32 bits, while the table
    // holds two strings. The load must go by the strings that are there and not reserve room or
    // fail on the counts.
    std::string path = Write(Package(
        rows,
        {{"xl/sharedStrings.xml",
          R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="99999999999" uniqueCount="4294967295"><si><t>a</t></si><si><t>b</t></si></sst>)"}}));
    ASSERT_EQ(LoadError(path), "");
    Sheet* s = book_->GetSheet(0);
    EXPECT_STREQ(s->ReadStr(0, 0), "b");
    EXPECT_EQ(s->ReadNum(0, 1), 2.5);
    std::size_t length;
    // Escapes are decoded in one pass: the "_" that comes from "_x005F_" does not begin a new
    // escape with the "x0041_" after it, which would give "A". What remains is "xy", "_" and
    // "x0041_", 2 + 1 + 6 = 9 characters.
    EXPECT_STREQ(s->ReadStr(0, 2, &length), "xy_x0041_");  // NUL dropped, "_x005F_" is '_'
    EXPECT_EQ(length, 9u);
    DateParts p;
    ASSERT_EQ(book_->DateUnpack(s->ReadNum(2, 1), &p), 1);
    // 28 February 2023 at 23:59:59.9996 becomes 1 March, as 2023 is not a leap year: 3 * 100 + 1 =
    // 301. Rounding the seconds without the carry would give second 60 or the old day.
    EXPECT_EQ(p.month * 100 + p.day, 301);  // rounds up into the next day
    // A time without a date is a fraction of a day, so 12:00:00 is 0.5.
    EXPECT_EQ(s->ReadNum(2, 2), 0.5);
    EXPECT_EQ(s->CellType(2, 3), kCellError);
    EXPECT_EQ(s->ReadBool(2, 4), 1);
    EXPECT_EQ(s->CellType(4, 0), kCellBlank);
    EXPECT_EQ(s->CellType(4, 1), kCellBlank);
    EXPECT_EQ(s->CellType(4, 2), kCellString);  // an empty cached string is a string
    EXPECT_EQ(s->LastRow(), 5);
    // The last column comes from E3, the fifth cell counted from "b3" in row 3, not from the
    // wider-looking row with references, which ends at C5.
    EXPECT_EQ(s->LastCol(), 5);
}

// The date system and a column's hidden state, in every spelling of an XML boolean: day 0 is
// 1 January 1904 in the 1904 system and 31 December 1899 in the 1900 one.
// The shared strings are read by the scanner where it can and by expat where it cannot: every
// form gives the strings expat gives, and every bad table expat's error with its line.
TEST_F(XlsxReaderTest, SharedStringsReadAsExpatReadsThem) {
    const std::string ns = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const std::string decl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                             "\n";
    struct Case {
        const char* what;
        std::string sst;
        std::vector<std::string> strings;  // empty: the load fails with `error`
        const char* error;
    };
    // Some forms are set to mislead a search for tags: a comment that holds "</si>", a closing tag
    // with a space before ">", names with a prefix. Text in rPh is a reading aid and is left out,
    // so the rich item is "x" and " y " joined. A "\r\n" and a lone "\r" each become one "\n", as
    // XML demands.
    const Case cases[] = {
        {"plain, rich runs, phonetic runs, references",
         "\xEF\xBB\xBF" + decl + "<sst" + ns +
             R"( count="3"><si><t>a&amp;&lt;&#233;&#x41;</t></si>)"
             R"(<si><r><rPr><b/></rPr><t>x</t></r><r><t xml:space="preserve"> y </t></r><rPh><t>p</t></rPh></si>)"
             "\n<si><t/></si></sst>",
         {"a&<\xC3\xA9"
          "A",
          "x y ", ""},
         nullptr},
        {"prefixed names",
         decl +
             R"(<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:si><x:t>p</x:t></x:si ><x:si><x:t>q</x:t></x:si></x:sst>)",
         {"p", "q"},
         nullptr},
        {"a carriage return",
         decl + "<sst" + ns + "><si><t>a\r\nb\rc</t></si></sst>",
         {"a\nb\nc"},
         nullptr},
        {"a comment between items",
         decl + "<sst" + ns + "><si><t>a</t></si><!-- </si> --><si><t>b</t></si></sst>",
         {"a", "b"},
         nullptr},
        {"CDATA", decl + "<sst" + ns + "><si><t><![CDATA[<b>]]></t></si></sst>", {"<b>"}, nullptr},
        {"another encoding",
         R"(<?xml version="1.0" encoding="ISO-8859-1"?><sst)" + ns + "><si><t>\xE9</t></si></sst>",
         {"\xC3\xA9"},
         nullptr},
        {"something after the items",
         decl + "<sst" + ns + "><si><t>a</t></si><extLst/></sst>",
         {"a"},
         nullptr},
        {"an item left open",
         decl + "<sst" + ns + ">\n<si><t>a</t></si>\n<si><t>b</t>\n</sst>",
         {},
         "xl/sharedStrings.xml line 5, column 3: mismatched tag"},
        {"]]> in a text",
         decl + "<sst" + ns + ">\n<si><t>a]]>b</t></si></sst>",
         {},
         "xl/sharedStrings.xml line 3, column 11: not well-formed"},
        {"an unknown entity",
         decl + "<sst" + ns + ">\n\n<si><t>&nbsp;</t></si></sst>",
         {},
         "xl/sharedStrings.xml line 4, column 8: undefined entity"},
        {"invalid UTF-8",
         decl + "<sst" + ns + "><si><t>\xC3(</t></si></sst>",
         {},
         "xl/sharedStrings.xml line 2, column 79: not well-formed"},
        {"a DOCTYPE",
         "<!DOCTYPE sst><sst" + ns + "><si><t>a</t></si></sst>",
         {},
         "xl/sharedStrings.xml line 1, column 14: a DOCTYPE is not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One cell per expected string, with its index as value and no reference, so string k is
        // read from column k. For a bad table the row stays empty, and the error must come from
        // the table itself even though no cell uses it.
        std::string row = R"(<row r="1">)";
        for (std::size_t k = 0; k < c.strings.size(); ++k)
            row += R"(<c t="s"><v>)" + std::to_string(k) + "</v></c>";
        row += "</row>";
        std::string error = LoadError(Write(Package(row, {{"xl/sharedStrings.xml", c.sst}})));
        if (c.strings.empty()) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(error, "");
        Sheet* s = book_->GetSheet(0);
        for (std::size_t k = 0; k < c.strings.size(); ++k)
            EXPECT_EQ(s->ReadStr(0, static_cast<int>(k)), c.strings[k]) << k;
    }

    // A table of many pieces: the runs are cut between items, wherever the reads end.
    std::string big = decl + "<sst" + ns + ">";
    // An item takes up to 39 bytes, so the table is about 1.5 MB. The two-byte letter in each item
    // also checks that no character is damaged where one piece of input ends and the next begins.
    for (int k = 0; k < 40000; ++k)
        big += "<si><t>string number " + std::to_string(k) + " \xC3\xBC</t></si>\n";
    big += "</sst>";
    std::string row =
        R"(<row r="1"><c t="s"><v>0</v></c><c t="s"><v>20000</v></c><c t="s"><v>39999</v></c></row>)";
    ASSERT_EQ(LoadError(Write(Package(row, {{"xl/sharedStrings.xml", big}}))), "");
    Sheet* s = book_->GetSheet(0);
    EXPECT_STREQ(s->ReadStr(0, 0), "string number 0 \xC3\xBC");
    EXPECT_STREQ(s->ReadStr(0, 1), "string number 20000 \xC3\xBC");
    EXPECT_STREQ(s->ReadStr(0, 2), "string number 39999 \xC3\xBC");
    big.insert(big.size() - 6, "<si><t>x</t>");
    const std::string error = LoadError(Write(Package(row, {{"xl/sharedStrings.xml", big}})));
    EXPECT_NE(error.find("xl/sharedStrings.xml line 40002, column 15: mismatched tag"),
              std::string::npos)
        << error;
}

TEST_F(XlsxReaderTest, BooleanAttributesReadInEverySpelling) {
    // White space around the value is allowed, line breaks and tabs included. An empty value and a
    // missing attribute both mean false.
    struct Case {
        const char* value;  // nullptr: the attribute is left out
        bool expected;
    } cases[] = {{"1", true},  {"true", true},   {" true ", true}, {"\n1\t", true},
                 {"0", false}, {"false", false}, {"", false},      {nullptr, false}};
    for (const Case& c : cases) {
        std::string attr = c.value ? std::string(R"(date1904=")") + c.value + "\"" : std::string();
        std::string hidden = c.value ? std::string(R"( hidden=")") + c.value + "\"" : "";
        std::string workbook = kWorkbook;
        // A replace of length 0 is an insertion. The element goes before the sheets, so the date
        // system is known by the time a sheet's dates are turned into numbers.
        workbook.replace(workbook.find("<sheets>"), 0, "<workbookPr " + attr + "/>");
        std::string sheet = SheetXml(R"(<row r="1"><c r="A1" t="d"><v>1904-01-01</v></c>)"
                                     R"(<c r="B1"><v>0</v></c></row>)");
        // The column numbers in the file count from 1, so min and max of 2 mean column B, which is
        // ColHidden(1) in the check below.
        sheet.replace(sheet.find("<sheetData>"), 0,
                      R"(<cols><col min="2" max="2" width="4")" + hidden + "/></cols>");
        std::string path = Write(
            Package("", {{"xl/workbook.xml", workbook}, {"xl/worksheets/sheet1.xml", sheet}}));
        const char* shown = c.value ? c.value : "(none)";
        ASSERT_EQ(LoadError(path), "") << shown;
        EXPECT_EQ(book_->Date1904(), c.expected) << shown;
        Sheet* s = book_->GetSheet(0);
        // The same ISO date gives a different number in each system: 1 January 1904 is day 0 in
        // one and day 1462 in the other. B1 tests the opposite direction, from the number 0 to a
        // date.
        EXPECT_EQ(s->ReadNum(0, 0), c.expected ? 0 : 1462) << shown;  // the ISO date's number
        DateParts p;
        ASSERT_EQ(book_->DateUnpack(s->ReadNum(0, 1), &p), 1) << shown;
        EXPECT_EQ(p.year, c.expected ? 1904 : 1899) << shown;
        EXPECT_EQ(s->ColHidden(1) != 0, c.expected) << shown;
    }
}

TEST_F(XlsxReaderTest, RowsReadInRunsGiveTheSameBook) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(TABRIX_FIXTURES)) {
        std::string ext = entry.path().extension().string();
        if (ext == ".xlsx" || ext == ".xlsm")
            paths.push_back(entry.path().string());
    }
    // Markup the cutter must step over: comments, CDATA, quoted '>' and '/>', prefixes, and
    // a long sheet so that runs are cut many times; then rows without numbers, which make it
    // fall back to one parser.
    std::string rows;
    // Each row holds false row and sheetData ends in a comment, in CDATA and in a processing
    // instruction, and attributes with "/>" and ">" inside either kind of quote. A cutter that
    // searched for the bare text would end a run in the middle of a row.
    for (int r = 1; r <= 400; ++r) {
        std::string n = std::to_string(r);
        rows +=
            "<row r=\"" + n + "\" spans=\"1:3\"><c r=\"A" + n + "\"><v>" + n +
            "</v></c><!-- </row> --><c r=\"B" + n +
            R"(" t="inlineStr"><is><t><![CDATA[</sheetData> <row>]]></t></is></c><?pi </row>?>)" +
            "<c r=\"C" + n + "\" s=\"0\" x=\"/>'\" y='\">'/></row>\n";
    }
    paths.push_back(Write(Package(rows), "runs.xlsx"));
    std::string noNumbers;
    for (int r = 1; r <= 400; ++r)
        noNumbers += "<row><c><v>" + std::to_string(r) + "</v></c></row>";
    paths.push_back(Write(Package(noNumbers), "rows_without_numbers.xlsx"));
    // The byte E4 alone is valid in ISO-8859-1 and invalid in UTF-8. A run parsed apart from the
    // part does not see the declaration at the top, so the load works only if the encoding is
    // respected for the last row too.
    paths.push_back(Write(
        Package(rows,
                {{"xl/worksheets/sheet1.xml",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData>" + rows +
                      "<row r=\"999\"><c t=\"inlineStr\"><is><t>\xE4</t></is></c></row>"
                      "</sheetData></worksheet>"}}),
        "latin1.xlsx"));
    for (const std::string& path : paths) {
        SetRowRunBytes(1u << 20);
        std::string error;
        auto one = testing_dump::LoadLikeTheProgram(path, &error);
        ASSERT_NE(one, nullptr) << path << ": " << error;
        std::string expected = testing_dump::DumpBook(*one, {});
        for (unsigned parsers : {1u, 3u, 6u}) {
            // 40 bytes are fewer than one row of runs.xlsx, so cuts are as frequent as they can be
            // there. The dump of the whole book is compared with the one from large runs, so a
            // lost, doubled or shifted cell shows up.
            SetRowRunBytes(40, parsers);
            auto runs = testing_dump::LoadLikeTheProgram(path, &error);
            ASSERT_NE(runs, nullptr) << path << ": " << error;
            EXPECT_EQ(testing_dump::FirstDifference(expected, testing_dump::DumpBook(*runs, {})),
                      "")
                << path << " with " << parsers << " parsers";
        }
    }
}

TEST_F(XlsxReaderTest, ErrorsInRunsNameTheLineOfThePart) {
    // Each row ends in a line break and the first stands on the line of the sheetData tag, so row
    // r is on line r. In row 250, 20 characters and "</" come before the wrong name, which gives
    // column 23.
    std::string rows;
    for (int r = 1; r <= 300; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\"><c><v>1" + (r == 250 ? "</x>" : "</v>") +
                "</c></row>\n";
    }
    std::string path = Write(Package(rows));
    // The first size leaves the sheet in one piece and the second cuts it into many. A run that
    // counted lines from its own start would report a small number instead of 250.
    for (std::size_t run : {std::size_t{1} << 20, std::size_t{64}}) {
        SetRowRunBytes(run, 3);
        std::string error = LoadError(path);
        EXPECT_NE(error.find("xl/worksheets/sheet1.xml line 250, column 23: mismatched tag"),
                  std::string::npos)
            << run << ": " << error;
    }
}

// A run of rows is parsed apart from the part, so it must count its depth as the part does:
// a cell nested to the limit reads whoever parses it, one level more fails.
TEST_F(XlsxReaderTest, RunsCountNestingAsThePartDoes) {
    auto sheetWith = [](int levels) {
        std::string rows;
        for (int r = 1; r <= 200; ++r) {
            rows += "<row r=\"" + std::to_string(r) + "\"><c t=\"inlineStr\"><is>";
            // Nesting is deep in row 150 alone, well inside the sheet, so that with small runs it
            // falls in a run that does not begin at the top of the part.
            const int n = r == 150 ? levels : 0;
            for (int i = 0; i < n; ++i)
                rows += "<r>";
            rows += "<t>x</t>";
            for (int i = 0; i < n; ++i)
                rows += "</r>";
            rows += "</is></c></row>\n";
        }
        return rows;
    };
    // worksheet, sheetData, row, c and is above the runs, t below them.
    const int atLimit = static_cast<int>(kMaxXmlDepth) - 6;
    for (unsigned parsers : {0u, 3u}) {
        SetRowRunBytes(parsers ? 64 : std::size_t{1} << 20, parsers);
        EXPECT_EQ(LoadError(Write(Package(sheetWith(atLimit)))), "") << parsers;
        const std::string error = LoadError(Write(Package(sheetWith(atLimit + 1))));
        EXPECT_NE(error.find("xl/worksheets/sheet1.xml line 150, column "), std::string::npos)
            << parsers << ": " << error;
        EXPECT_NE(error.find(": elements are nested deeper than 256"), std::string::npos)
            << parsers << ": " << error;
    }
}

TEST_F(XlsxReaderTest, SheetsReadWhenUsedListEverySheetAndReadOnlyThoseAsked) {
    const char kTwoSheets[] =
        R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/><sheet name="T" sheetId="2" state="hidden" r:id="rId3"/></sheets></workbook>)";
    const char kTwoRels[] =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
    // The second sheet closes v with the wrong tag, and the first is sound. Its error column is
    // again counted from SheetXml: 109 characters, 25 of row, cell, v and the digit, and "</" give
    // 136, so the name begins in column 137.
    std::string path = Write(Package(
        R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)",
        {{"xl/workbook.xml", kTwoSheets},
         {"xl/_rels/workbook.xml.rels", kTwoRels},
         {"xl/worksheets/sheet2.xml", SheetXml(R"(<row r="3"><c r="B3"><v>1</x></c></row>)")}}));
    const std::string cause = "xl/worksheets/sheet2.xml line 1, column 137: mismatched tag";
    // Read at once, the broken sheet fails the load.
    EXPECT_EQ(LoadError(path), path + ": " + cause);

    book_ = CreateXlsxBook();
    // Set before Load, since a plain Load reads all sheets at once and fails on the broken one, as
    // just shown. With it, names and hidden states come from the workbook part and the load
    // succeeds.
    book_->ReadSheetsWhenUsed(true);
    ASSERT_EQ(book_->Load(path), 1) << book_->ErrorMessage();
    ASSERT_EQ(book_->SheetCount(), 2);
    EXPECT_EQ(book_->SheetName(0), "S");
    EXPECT_EQ(book_->SheetName(1), "T");
    EXPECT_EQ(book_->SheetHidden(0), kSheetVisible);
    EXPECT_EQ(book_->SheetHidden(1), kSheetHidden);
    EXPECT_EQ(book_->SheetName(2), "");
    Sheet* first = book_->GetSheet(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->ReadStr(0, 0), "b");
    EXPECT_EQ(book_->GetSheet(0), first);  // read once
    // The error put off by Load appears when the broken sheet is asked for: a null pointer, with
    // the same text as the failed load gave. Callers in this mode must therefore check GetSheet
    // for null even for an index below SheetCount.
    EXPECT_EQ(book_->GetSheet(1), nullptr);
    EXPECT_EQ(book_->ErrorMessage(), path + ": " + cause);
    EXPECT_EQ(book_->GetSheet(2), nullptr);
}

TEST_F(XlsxReaderTest, LoadsFromMemoryAndReloadsAfresh) {
    std::string bytes =
        ReadBytes(Write(Package(R"(<row r="2"><c r="C2" t="s"><v>1</v></c></row>)")));
    auto book = CreateXlsxBook();
    ASSERT_EQ(LoadXlsxFromMemory(book.get(), bytes.data(), bytes.size(), "mem.xlsx"), 1);
    EXPECT_STREQ(book->GetSheet(0)->ReadStr(1, 2), "b");
    // The failed load uses the same book on purpose: the sheet of the first load must be gone
    // afterwards, and the message carries the name given in the call, as there is no path.
    EXPECT_EQ(LoadXlsxFromMemory(book.get(), "x", 1, "mem.xlsx"), 0);
    EXPECT_EQ(book->SheetCount(), 0);
    EXPECT_EQ(book->ErrorMessage(), "mem.xlsx: not a xlsx file (not a zip archive)");
}

// The fuzz seeds and every input a fuzzer ever failed on load cleanly, and alike with one
// parser per sheet and with rows cut into runs.
TEST(XlsxFuzzInputs, LoadCleanlyAndAlike) {
    fs::path folder = fs::path(TABRIX_FIXTURES).parent_path() / "fuzz-corpus" / "xlsx";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        // A dump stays empty when its load fails, so inputs that fail in all three ways compare as
        // equal, and the check of the return values catches one that fails in some and loads in
        // others.
        std::string dumps[3];
        int loaded[3];
        for (int runs = 0; runs < 3; ++runs) {
            // One parser; tiny runs on two parsers; and on six, which append the runs
            // themselves.
            SetRowRunBytes(runs ? 16 : 1u << 30, runs == 2 ? 6 : 2);
            auto book = CreateXlsxBook();
            loaded[runs] = LoadXlsxFromMemory(book.get(), bytes.data(), bytes.size(), "f.xlsx");
            if (loaded[runs])
                dumps[runs] = testing_dump::DumpBook(*book, {});
        }
        for (int runs = 1; runs < 3; ++runs) {
            EXPECT_EQ(loaded[0], loaded[runs]) << entry.path() << " " << runs;
            EXPECT_EQ(testing_dump::FirstDifference(dumps[0], dumps[runs]), "")
                << entry.path() << " " << runs;
        }
        ++seen;
    }
    // This test does not use the fixture, so no TearDown sets the run size back; it has to be done
    // here.
    SetRowRunBytes(1u << 20);
    // An empty corpus folder would otherwise pass without testing anything.
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace tabrix
