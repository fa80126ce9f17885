// BIFF2-4 worksheet files made in memory: what the first bytes say, where each cell's format
// comes from, the sheet's name, and bad files failing with the file and the cause. The cell
// records themselves are checked against xlrd through the biff*.xls fixtures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/file_signature.h"
#include "spreadsheet/xls/early_biff_loader.h"
#include "spreadsheet/xls/xls_book.h"
#include "xls_test_files.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using namespace xlstest;

std::span<const std::uint8_t> Bytes(const std::string& file) {
    return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

// BOF of BIFF2 (4 bytes) or BIFF3/4 (6 bytes) with a substream kind.
std::string EarlyBof(int version, std::uint16_t kind = 0x0010) {
    if (version == 2)
        return Record(0x0009, U16(0x0002) + U16(kind));
    return Record(version == 3 ? 0x0209 : 0x0409,
                  U16(static_cast<std::uint16_t>(version << 8)) + U16(kind) + U16(0));
}

std::string Worksheet(int version, const std::string& records) {
    return EarlyBof(version) + records + Eof();
}

std::string Format2(const std::string& text) {
    return Record(0x001E, U8(static_cast<std::uint8_t>(text.size())) + text);
}

// A BIFF2 cell's position and attribute bytes: XF index, FORMAT index.
std::string Cell2(std::uint16_t row, std::uint16_t col, std::uint8_t xf, std::uint8_t format) {
    return U16(row) + U16(col) + U8(0x40 | xf) + U8(format) + U8(0);
}

std::string Number2(std::uint16_t row, std::uint16_t col, std::uint8_t xf, std::uint8_t format,
                    double value) {
    return Record(0x0003, Cell2(row, col, xf, format) + F64(value));
}

struct Loaded {
    std::unique_ptr<Book> book = CreateXlsBook();
    int ok = 0;
};

Loaded Load(const std::string& file, const std::string& name = "old.xls") {
    Loaded loaded;
    loaded.ok = LoadXlsFromMemory(*loaded.book, Bytes(file), name);
    return loaded;
}

TEST(EarlyBiffTest, TheFirstBytesTellTheForm) {
    const struct {
        const char* name;
        std::string head;
        FileSignature signature;
    } cases[] = {
        {"compound file", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
         FileSignature::kCompoundFile},
        {"zip package", std::string("PK\x03\x04\x14\0\0\0", 8), FileSignature::kZipPackage},
        {"BIFF2 worksheet", EarlyBof(2), FileSignature::kBiffStream},
        {"BIFF3 worksheet", EarlyBof(3), FileSignature::kBiffStream},
        {"BIFF4 worksheet", EarlyBof(4), FileSignature::kBiffStream},
        {"BIFF4 workbook", EarlyBof(4, 0x0100), FileSignature::kBiffStream},
        {"BIFF3 chart", EarlyBof(3, 0x0020), FileSignature::kBiffStream},
        // A bare BIFF5-8 stream, an unknown substream kind, a BOF of no plausible length.
        {"bare BIFF8 stream", Bof(0x0010), FileSignature::kUnknown},
        {"unknown kind", Record(0x0209, U16(0x0300) + U16(0x0077) + U16(0)),
         FileSignature::kUnknown},
        {"BOF length 2", Record(0x0009, U16(0x0010)) + U16(0x0010) + U16(0),
         FileSignature::kUnknown},
        {"text", "Name,Value\n1,2\n", FileSignature::kUnknown},
        {"short", std::string("\x09\x00\x04\x00", 4), FileSignature::kUnknown},
        {"empty", "", FileSignature::kUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignatureOf(Bytes(c.head)), c.signature) << c.name;
}

// A cell past the last column is left out with a warning; the sheet loads.
TEST(EarlyBiffTest, ACellPastTheLastColumnIsAWarning) {
    Loaded loaded = Load(Worksheet(3, Number(0, 0, 2.0) + Number(0, 20000, 1.0)));
    ASSERT_EQ(loaded.ok, 1) << loaded.book->ErrorMessage();
    Sheet* sheet = loaded.book->GetSheet(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->LastCol(), 1);
    EXPECT_EQ(sheet->ReadNum(0, 0), 2.0);
    ASSERT_EQ(sheet->Warnings().size(), 1u);
    EXPECT_NE(sheet->Warnings()[0].find("cell ACOG1: the cell is past XFD1048576; it is left out"),
              std::string::npos)
        << sheet->Warnings()[0];
}

TEST(EarlyBiffTest, BadFilesFailWithTheFileAndTheCause) {
    const std::string ok = Number2(0, 0, 0, 0, 1.0);
    const struct {
        const char* name;
        std::string file;
        const char* expected;
    } cases[] = {
        {"BIFF4 workbook", EarlyBof(4, 0x0100) + Eof(), "a BIFF4 workbook (several sheets in one"},
        {"BIFF3 chart", EarlyBof(3, 0x0020) + Eof(), "a BIFF3 chart, which holds no cells"},
        {"BIFF2 macro sheet", EarlyBof(2, 0x0040) + Eof(), "a BIFF2 macro sheet"},
        {"record past the end", EarlyBof(3) + Record(0x0203, "", 200), "declares 200 bytes"},
        {"no EOF", EarlyBof(2) + ok, "ends without an EOF record"},
        {"short BIFF2 NUMBER", Worksheet(2, Record(0x0003, Cell2(0, 0, 0, 0) + "\1\2\3")),
         "NUMBER record at offset 0x8: expected at least 15 bytes, found 10"},
        {"BIFF2 LABEL longer than its record",
         Worksheet(2, Record(0x0004, Cell2(0, 0, 0, 0) + U8(9) + "abc")),
         "LABEL record at offset 0x8: the text runs past the end of the record"},
        {"short BIFF3 FORMULA", Worksheet(3, Record(0x0206, Cell(0, 0) + F64(1.0) + U16(0))),
         "expected at least 18"},
        {"short BIFF3 XF", Worksheet(3, Record(0x0243, U8(0) + U8(1))), "XF record at offset 0xA"},
        {"FORMAT longer than its record", Worksheet(4, Record(0x041E, U16(0) + U8(20) + "0.0")),
         "the format string runs past the end of the record"},
        {"formula text without STRING",
         Worksheet(2, Record(0x0006, Cell2(0, 0, 0, 0) + std::string("\0\0\0\0\0\0\xFF\xFF", 8) +
                                         U8(0) + U8(0)) +
                          ok),
         "FORMULA record at offset 0x8: it has a text result, but no STRING record follows it"},
        {"encrypted", Worksheet(4, Record(0x002F, U16(0) + U16(0)) + ok),
         "password-protected workbooks are not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = Load(c.file);
        EXPECT_EQ(loaded.ok, 0);
        const std::string& error = loaded.book->ErrorMessage();
        EXPECT_EQ(error.rfind("old.xls: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // These are worksheets of the older form, not files of the other kind.
        EXPECT_EQ(error.find("not a xls"), std::string::npos) << error;
        EXPECT_EQ(loaded.book->SheetCount(), 0);
    }
}

// BIFF2 cells name their XF in the attribute bytes (63: the one the last IXFE gave) once the
// file has XF records; without any, the attributes' FORMAT index is the cell's format. An index
// past the file's lists reads as the general format.
TEST(EarlyBiffTest, Biff2CellsTakeTheirFormatFromTheXfOrTheAttributes) {
    const std::string formats = Format2("General") + Format2("0.00") + Format2("m/d/yy") +
                                Format2("0%") + Format2("0.0000");
    auto xf2 = [](std::uint8_t format) {
        return Record(0x0043, U8(0) + U8(0) + U8(format) + U8(0));
    };
    std::string xfs;
    for (int i = 0; i < 64; ++i)
        xfs += xf2(i == 1 ? 3 : i == 2 ? 2 : 0);
    xfs += xf2(4);  // XF 64, reached through IXFE
    const struct {
        const char* name;
        std::string records;
        int id;  // of the cell's format
        bool date;
    } cases[] = {
        {"XF 1 (0%), attributes saying 0.00", xfs + Number2(0, 0, 1, 1, 1.0), 9, false},
        {"XF 2 (m/d/yy)", xfs + Number2(0, 0, 2, 0, 1.0), 14, true},
        {"XF 63 after IXFE 64 (custom)", xfs + Record(0x0044, U16(64)) + Number2(0, 0, 63, 0, 1.0),
         164, false},
        {"XF past the list", xf2(2) + Number2(0, 0, 40, 2, 1.0), 0, false},
        {"no XF records: the attributes' 0.00", Number2(0, 0, 0, 1, 1.0), 2, false},
        {"no XF records: m/d/yy", Number2(0, 0, 0, 2, 1.0), 14, true},
        {"no XF records: a FORMAT index past the list", Number2(0, 0, 0, 30, 1.0), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = Load(Worksheet(2, formats + c.records));
        ASSERT_EQ(loaded.ok, 1) << loaded.book->ErrorMessage();
        const Sheet* sheet = loaded.book->GetSheet(0);
        const Format* format = nullptr;
        EXPECT_EQ(sheet->ReadNum(0, 0, &format), 1.0);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->numFormatId, c.id);
        EXPECT_EQ(sheet->IsDate(0, 0) != 0, c.date);
    }
    Loaded loaded = Load(Worksheet(2, formats + xfs + Number2(0, 0, 63, 0, 1.0)));
    EXPECT_EQ(loaded.book->CustomNumFormat(164), std::string("0.0000"));
    EXPECT_EQ(loaded.book->CustomNumFormat(9), nullptr);  // built-in ids keep no string
}

TEST(EarlyBiffTest, BuiltInFormatsAreKnownHoweverWritersSpellThem) {
    const struct {
        const char* text;
        int id;
    } cases[] = {
        {"General", 0},
        {"GENERAL", 0},
        {"0.00", 2},
        {"$#,##0.00_);[Red]($#,##0.00)", 8},
        {"\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)", 8},
        {"0%", 9},
        {"M/D/YY", 14},
        {"h:mm AM/PM", 18},
        {"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", 43},
        {"[h]:mm:ss", 46},
        {"@", 49},
        {"0.000", -1},
        {"dd/mm/yyyy", -1},
        {"0.00 ", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuiltInFormatId(c.text), c.id) << c.text;
}

TEST(EarlyBiffTest, TheSheetIsNamedAfterTheFile) {
    const struct {
        std::string name;
        std::string sheet;
    } cases[] = {
        {"/archive/1991/Budget 91.XLS", "Budget 91"},
        {"sales.q1.xls", "sales.q1"},
        {"noextension", "noextension"},
        {"/bad/\xFF\xFEname.xls", "\xEF\xBF\xBD\xEF\xBF\xBDname"},
        {"/folder/", "Sheet1"},
    };
    for (const auto& c : cases) {
        Loaded loaded = Load(Worksheet(3, Number(0, 0, 1.0)), c.name);
        ASSERT_EQ(loaded.ok, 1) << loaded.book->ErrorMessage();
        ASSERT_EQ(loaded.book->SheetCount(), 1);
        EXPECT_EQ(loaded.book->GetSheet(0)->Name(), c.sheet) << c.name;
        EXPECT_EQ(loaded.book->GetSheet(0)->Hidden(), 0);
    }
}

// Embedded substreams are skipped; records after the worksheet's EOF are not read.
TEST(EarlyBiffTest, NestedSubstreamsAndTrailingBytesAreNotCells) {
    const std::string file = EarlyBof(4) + Number(0, 0, 1.0) + EarlyBof(4, 0x0020) +
                             Number(50, 50, 2.0) + Eof() + Number(1, 1, 3.0) + Eof() +
                             Number(9, 9, 4.0) + "junk";
    Loaded loaded = Load(file);
    ASSERT_EQ(loaded.ok, 1) << loaded.book->ErrorMessage();
    const Sheet* sheet = loaded.book->GetSheet(0);
    EXPECT_EQ(sheet->LastRow(), 2);
    EXPECT_EQ(sheet->LastCol(), 2);
    EXPECT_EQ(sheet->ReadNum(1, 1), 3.0);
}

class EarlyBiffFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tabrix-early-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// Files on disk are told by their bytes too, whatever their name, and a FIFO is refused without
// waiting for a writer.
TEST_F(EarlyBiffFileTest, LoadsFromAPathAndRefusesAFifo) {
    const fs::path path = folder / "Ledger.xlsx";
    std::ofstream(path, std::ios::binary)
        << Worksheet(2, Record(0x0004, Cell2(0, 0, 0, 0) + U8(2) + "hi"));
    auto book = CreateXlsBook();
    ASSERT_EQ(book->Load(path.string()), 1) << book->ErrorMessage();
    EXPECT_EQ(book->GetSheet(0)->Name(), "Ledger");
    EXPECT_STREQ(book->GetSheet(0)->ReadStr(0, 0), "hi");
    EXPECT_EQ(FileSignatureOf(path.string()), FileSignature::kBiffStream);

    const fs::path fifo = folder / "pipe.xls";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FileSignatureOf(fifo.string()), FileSignature::kUnknown);
    EXPECT_EQ(book->Load(fifo.string()), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(book->ErrorMessage().find("pipe.xls: not a regular file"), std::string::npos)
        << book->ErrorMessage();
    EXPECT_EQ(FileSignatureOf((folder / "missing.xls").string()), FileSignature::kUnknown);
}

}  // namespace
}  // namespace tabrix
