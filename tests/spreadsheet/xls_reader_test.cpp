// The .xls reader on files made in memory: bad containers and records fail with a text that
// names the file and the cause; string and cell details the fixture files do not reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/xls/xls_book.h"
#include "xls_test_files.h"

namespace tabrix {
namespace {

using namespace xlstest;

std::span<const std::uint8_t> Bytes(const std::string& file) {
    return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

struct Loaded {
    std::unique_ptr<Book> book = CreateXlsBook();
    int ok = 0;
};

Loaded LoadFile(const std::string& file) {
    Loaded loaded;
    loaded.ok = LoadXlsFromMemory(*loaded.book, Bytes(file), "crafted.xls");
    return loaded;
}

Loaded LoadStream(const std::string& stream) {
    return LoadFile(CompoundFile("Workbook", stream));
}

struct BadCase {
    const char* name;
    std::string file;
    const char* expected;  // a part of the error text
};

std::string WithStream(const std::string& stream) {
    return CompoundFile("Workbook", stream);
}

std::vector<BadCase> BadCases() {
    const std::string sheetOk = Number(0, 0, 1.0);
    std::vector<BadCase> cases = {
        {"empty file", "", "not a xls file (the file is empty)"},
        {"text file", "Name,Value\n1,2\n", "not a xls file"},
        {"zip archive", std::string("PK\x03\x04", 4) + std::string(200, '\0'), "not a xls file"},
        {"truncated compound file", WithStream(BookStream("", {{"S", sheetOk}})).substr(0, 700),
         "crafted.xls: compound file "},
        {"no workbook stream", CompoundFile("Other", BookStream("", {{"S", sheetOk}})),
         "no Workbook or Book stream"},
        {"password-protected newer form", CompoundFile("EncryptedPackage", std::string(64, 'x')),
         "EncryptedPackage stream): password-protected workbooks are not supported"},
        {"encrypted workbook",
         WithStream(BookStream(Record(0x002F, U16(1) + std::string(52, '\0')), {{"S", sheetOk}})),
         "FILEPASS record at offset 0x"},
        {"empty stream", WithStream(std::string(4096, '\0')), "does not start with a BOF"},
        {"record past the stream end", WithStream(Bof(0x0005) + Record(0x0042, "", 0x4000)),
         "declares 16384 bytes"},
        {"truncated record inside a sheet",
         // The stream is cut within the sheet's NUMBER record; the compound file pads it with
         // zero bytes, so the sheet then runs into records of id 0 and never reaches its EOF.
         WithStream(BookStream("", {{"S", sheetOk}}).substr(0, 60)), "crafted.xls: "},
        {"short NUMBER record",
         WithStream(BookStream("", {{"S", Record(0x0203, Cell(0, 0) + "\1\2\3\4")}})),
         "NUMBER record at offset 0x"},
        {"missing CONTINUE in the shared strings",
         WithStream(BookStream(
             Record(0x00FC, U32(2) + U32(2) + Compressed("one") + U16(300) + U8(0) + "only a few"),
             {{"S", sheetOk}})),
         "shared string 1 runs past the end of the table"},
        {"formula text without STRING",
         WithStream(BookStream(
             "", {{"S", Record(0x0006, Cell(0, 0) + std::string("\0\0\0\0\0\0\xFF\xFF", 8) +
                                           U16(0) + U32(0) + U16(0)) +
                            Number(1, 0, 2.0)}})),
         "no STRING record follows it"},
        {"MULRK whose columns do not match",
         WithStream(
             BookStream("", {{"S", Record(0x00BD, U16(0) + U16(0) + U16(0) + U32(2) + U16(5))}})),
         "do not match its 1 cells"},
        {"sheet offset past the stream",
         WithStream(Bof(0x0005) +
                    Record(0x0085, U32(0x7FFFFF) + U8(0) + U8(0) + U8(1) + U8(0) + "S") + Eof()),
         "lies past the end of the workbook stream"},
        {"sheet without EOF", WithStream([] {
             std::string s = BookStream("", {{"S", Number(0, 0, 1.0)}});
             return s.substr(0, s.size() - 4);  // drop the sheet's EOF; zero padding follows
         }()),
         "sheet \"S\": "},
        {"globals without EOF",
         // 32 bytes of records, then zero padding read as empty records up to the end
         WithStream(Bof(0x0005) + Record(0x0042, U16(1252)) + Record(0x0042, U16(1252))),
         "workbook globals: they end without an EOF record"},
        {"old BIFF4 file", WithStream(Record(0x0409, U16(0) + U16(0x10)) + Eof()), "BIFF2-4"},
        {"unknown BIFF version", WithStream(Bof(0x0005, 0x0300) + Eof()),
         "unknown BIFF version 0x300"},
    };
    // Many sheets pointing at one substream would multiply the work; they are refused.
    {
        std::string stream = BookStream("", {{"A", Number(0, 0, 1.0)}, {"B", Number(0, 0, 2.0)}});
        const std::size_t first = stream.find(std::string("\x85\x00", 2));
        const std::size_t second = stream.find(std::string("\x85\x00", 2), first + 1);
        stream.replace(second + 4, 4, stream.substr(first + 4, 4));
        cases.push_back({"two sheets on one substream", WithStream(stream), "overlap"});
    }
    // A FAT whose chain loops back (0 -> 1 -> 0 ...) and one that points past the file.
    {
        CompoundLayout layout;
        std::string file = CompoundFile("Workbook", BookStream("", {{"S", sheetOk}}), &layout);
        std::string looped = file;
        PutU32(looped, layout.FatOffset() + 4, 0);
        cases.push_back({"cyclic sector chain", looped, "crafted.xls: "});
        std::string wild = file;
        PutU32(wild, layout.FatOffset() + 8, 0x00FFFFF0);
        cases.push_back({"sector chain past the file", wild, "crafted.xls: "});
        std::string huge = file;
        PutU32(huge, layout.DirectoryOffset() + 128 + 120, 0x7FFFFFF0);
        cases.push_back({"stream larger than the file", huge, "crafted.xls: "});
    }
    return cases;
}

TEST(XlsReaderTest, BadFilesFailWithTheFileAndTheCause) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        Loaded loaded = LoadFile(c.file);
        EXPECT_EQ(loaded.ok, 0);
        const std::string& error = loaded.book->ErrorMessage();
        EXPECT_EQ(error.rfind("crafted.xls: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Only input of another form may ask for the other reader.
        const bool otherForm = error.find("not a xls") != std::string::npos;
        EXPECT_EQ(otherForm, std::string(c.expected).find("not a xls") != std::string::npos)
            << error;
        EXPECT_EQ(loaded.book->SheetCount(), 0);
    }
}

TEST(XlsReaderTest, LoadsFromAPathAndReportsAMissingOne) {
    auto book = CreateXlsBook();
    EXPECT_EQ(book->Load("/nonexistent/dir/book.xls"), 0);
    EXPECT_NE(book->ErrorMessage().find("/nonexistent/dir/book.xls: cannot open the file"),
              std::string::npos)
        << book->ErrorMessage();
    EXPECT_EQ(book->Load("/"), 0);
    EXPECT_NE(book->ErrorMessage().find("not a regular file"), std::string::npos);
}

// A UTF-16 string split over a CONTINUE record: the continuation restates the option byte,
// and a surrogate pair may be cut between the two halves.
TEST(XlsReaderTest, SharedStringSplitInsideASurrogatePair) {
    const std::string sst =
        Record(0x00FC, U32(1) + U32(1) + U16(3) + U8(1) + U16('a') + U16(0xD83D)) +
        Record(0x003C, U8(1) + U16(0xDE00));
    Loaded loaded = LoadStream(BookStream(sst, {{"S", Record(0x00FD, Cell(0, 0) + U32(0))}}));
    ASSERT_EQ(loaded.ok, 1) << loaded.book->ErrorMessage();
    EXPECT_STREQ(loaded.book->GetSheet(0)->ReadStr(0, 0), "a\xF0\x9F\x98\x80");
}

TEST(XlsReaderTest, StringRulesForBrokenUtf16AndNul) {
    struct Case {
        std::vector<std::uint16_t> units;
        const char* utf8;
    };
    const Case cases[] = {
        {{'a', 0xD800, 'b'},
         "a\xEF\xBF\xBD"
         "b"},                             // lone high surrogate
        {{0xDC00, 'x'}, "\xEF\xBF\xBDx"},  // lone low surrogate
        {{'x', 0xD83D}, "x\xEF\xBF\xBD"},  // high surrogate at the end
        {{'n', 0, 'u', 0, 'l'}, "nul"},    // NUL characters dropped
    };
    for (const Case& c : cases) {
        Loaded loaded =
            LoadStream(BookStream("", {{"S", Record(0x0204, Cell(0, 0) + Wide(c.units))}}));
        ASSERT_EQ(loaded.ok, 1) << loaded.book->ErrorMessage();
        EXPECT_STREQ(loaded.book->GetSheet(0)->ReadStr(0, 0), c.utf8);
    }
}

// 8-bit strings of BIFF5 follow the CODEPAGE record, multi-byte code pages included.
TEST(XlsReaderTest, Biff5TextFollowsTheCodePage) {
    struct Case {
        std::uint16_t codePage;
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {1252, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
        {932, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},  // two double-byte characters
        {932, "ok\x93", "ok\xEF\xBF\xBD"},                      // cut double-byte character
        {10000, "\x8A", "\xC3\xA4"},                            // Mac Roman
        {367, "ascii\xFF", "ascii\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        const std::string label =
            Record(0x0204, Cell(0, 0) + U16(static_cast<std::uint16_t>(c.bytes.size())) + c.bytes);
        const std::string stream =
            BookStream(Record(0x0042, U16(c.codePage)), {{"S", label}}, 0x0500);
        Loaded loaded = LoadFile(CompoundFile("Book", stream));
        ASSERT_EQ(loaded.ok, 1) << loaded.book->ErrorMessage();
        EXPECT_STREQ(loaded.book->GetSheet(0)->ReadStr(0, 0), c.utf8);
    }
}

// Declared counts are not trusted: an SST that claims four billion strings holds what is there,
// and a DIMENSIONS record does not set the bounds.
TEST(XlsReaderTest, DeclaredSizesAreNotTrusted) {
    const std::string sst = Record(0x00FC, U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + Compressed("only"));
    const std::string dimensions = Record(0x0200, U32(0) + U32(65536) + U16(0) + U16(256) + U16(0));
    Loaded loaded =
        LoadStream(BookStream(sst, {{"S", dimensions + Record(0x00FD, Cell(2, 1) + U32(0))}}));
    ASSERT_EQ(loaded.ok, 1) << loaded.book->ErrorMessage();
    Sheet* sheet = loaded.book->GetSheet(0);
    EXPECT_EQ(sheet->LastRow(), 3);
    EXPECT_EQ(sheet->LastCol(), 2);
    EXPECT_STREQ(sheet->ReadStr(2, 1), "only");
}

// A cell given twice keeps the later record; a second load replaces the first one's content.
TEST(XlsReaderTest, LaterCellWinsAndReloadStartsAfresh) {
    auto book = CreateXlsBook();
    const std::string first = CompoundFile(
        "Workbook", BookStream("", {{"S", Number(0, 0, 1.0) + Number(0, 0, 2.0)}, {"T", ""}}));
    ASSERT_EQ(LoadXlsFromMemory(*book, Bytes(first), "a.xls"), 1);
    EXPECT_EQ(book->SheetCount(), 2);
    EXPECT_EQ(book->GetSheet(0)->ReadNum(0, 0), 2.0);
    EXPECT_EQ(book->GetSheet(1)->LastRow(), 0);

    const std::string second =
        CompoundFile("Workbook", BookStream(Record(0x0022, U16(1)), {{"Only", Number(3, 3, 7.0)}}));
    ASSERT_EQ(LoadXlsFromMemory(*book, Bytes(second), "b.xls"), 1);
    EXPECT_EQ(book->SheetCount(), 1);
    EXPECT_TRUE(book->Date1904());
    EXPECT_EQ(book->GetSheet(0)->Name(), "Only");
    EXPECT_EQ(book->GetSheet(0)->ReadNum(3, 3), 7.0);

    EXPECT_EQ(LoadXlsFromMemory(*book, Bytes(std::string("junk")), "c.xls"), 0);
    EXPECT_EQ(book->SheetCount(), 0);
}

// The fuzz target's seeds and every input that once crashed it (kept beside them) load or fail
// with a text that names the file; a bad input must never take the process down.
TEST(XlsReaderTest, FuzzInputsLoadOrFailCleanly) {
    const std::filesystem::path corpus =
        std::filesystem::path(TABRIX_FIXTURES).parent_path() / "fuzz-corpus" / "xls";
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        Loaded loaded = LoadFile(file);
        if (!loaded.ok) {
            EXPECT_EQ(loaded.book->ErrorMessage().rfind("crafted.xls: ", 0), 0u);
            continue;
        }
        for (int i = 0; i < loaded.book->SheetCount(); ++i) {
            Sheet* sheet = loaded.book->GetSheet(i);
            for (int r = 0; r < sheet->LastRow(); ++r) {
                for (int c = 0; c < sheet->LastCol(); ++c) {
                    if (sheet->CellType(r, c) == kCellString) {
                        EXPECT_NE(sheet->ReadStr(r, c), nullptr);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tabrix
