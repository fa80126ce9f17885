// dBase tables end to end: a workbook made by another program, converted by the real run into
// each variant, the bytes pinned and the table read back by dbfread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "dbase/byte_order.h"
#include "engine/conversion_run.h"
#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "source/cell_text.h"
#include "source/column_structure.h"
#include "source/source_table.h"
#include "support/capture.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

const std::string kMixed = std::string(TABRIX_FIXTURES) + "/dbase/mixed.xlsx";
const std::string kTimes = std::string(TABRIX_FIXTURES) + "/dbase/times.xlsx";
const std::string kEndOfText = std::string(TABRIX_FIXTURES) + "/dbase/end_of_text.xlsx";
const std::string kWide = std::string(TABRIX_FIXTURES) + "/dbase/wide_characters.xlsx";
const std::string kManyMemos = std::string(TABRIX_FIXTURES) + "/dbase/many_memos.xlsx";
const std::string kDump = std::string(TABRIX_FIXTURES) + "/dbase/dbfread_dump.py";
// Zero-based, so it can index excludedColumns directly: NAME is 0, and NOTE is the sixth of the
// eight columns of the mixed sheet.
constexpr int kNoteColumn = 5;

// Builds a string that may hold zero bytes. A string made from a plain literal would stop at the
// first NUL, so Bytes({8, 0, 0, 0}) keeps four bytes where the literal form would keep one. Values
// above 127, such as 0xFF, are cast to char and keep their bit pattern.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

bool HavePythonDbf() {
    // The function-local static makes the interpreter start once per process; later calls return
    // the stored answer. Tests use it to skip themselves, so a machine without the module reports
    // a skip and not a failure.
    static const bool have = Capture("/usr/bin/python3 -c 'import dbf' 2>/dev/null").has_value();
    return have;
}

bool HaveDbfread() {
    static const bool have =
        Capture("/usr/bin/python3 -c 'import dbfread' 2>/dev/null").has_value();
    return have;
}

// Picks the variant as the command line's option would.
void UseVariant(std::uint8_t version) {
    // The default flag must go to 0 as well: the fixture sets it to 1, and tests that set it back
    // to 1 get the dBase III table again even though dbfVersion still holds another variant.
    settings.dbfVersionDefault = 0;
    settings.dbfVersion = version;
}

// Excludes the NOTE column by position. The list has one entry for each of the eight columns of
// the mixed sheet, so this fits only a run on that sheet. Without NOTE, a dBase III table has 7
// fields, the version byte 0x03 and no memo file.
void LeaveOutTheMemo() {
    settings.excludeListed = 1;
    settings.excludedColumns.assign(8, 0);
    settings.excludedColumns[kNoteColumn] = 1;
}

// A fresh process-wide record with the command line's presets, and the mixed workbook open.
class DbfOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is made once per test. UseWorkbook, which tests call again to change the
        // source, resets the settings but leaves this folder and the files in it alone.
        folder = FreshTestFolder("dbf");
        UseWorkbook(kMixed);
    }
    // A fresh record and `path` open as the run's source.
    void UseWorkbook(const std::string& path) {
        // The first call comes from SetUp, when nothing has been set up yet that could be torn
        // down. A later call must release the earlier state before FreshSettings puts a new record
        // in its place.
        if (opened_)
            StaticTearDown();
        opened_ = true;
        FreshSettings(DestroySourceTable);
        settings.commandLineMode = 1;
        settings.dbfVersionDefault = 1;
        settings.openAfter = 0;
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
        // Table 0 is both the one appended here and the one opened below, so the path has to be in
        // place before OpenSourceWorkbook(0) runs.
        settings.sourceTables.Append(CreateSourceTable(0))->path = path;
        EXPECT_EQ(OpenSourceWorkbook(0), 1);
    }
    void TearDown() override {
        // Tests that close their own log set the pointer back to null, so this closes just a
        // stream that is still open and none is closed twice.
        if (settings.logFile)
            std::fclose(settings.logFile);
        settings.logFile = nullptr;
        StaticTearDown();
        fs::remove_all(folder);
    }

    // Converts the sheet into `name`; returns the run's result.
    int Convert(const std::string& name) {
        settings.outputPath = (folder / name).string();
        settings.outputFormat = kFormatDbase3;
        return RunConversion(nullptr, 1, "");
    }

    // dbfread's view of a table (see dbfread_dump.py).
    std::string Dump(const std::string& name, const std::string& encoding = "cp1252") {
        // Standard error is merged into the output, so a Python traceback shows up in the failed
        // comparison instead of being lost.
        const std::optional<std::string> out =
            Capture("/usr/bin/python3 " + kDump + " '" + (folder / name).string() + "' " +
                    encoding + " 2>&1");
        // This is EXPECT and not ASSERT because ASSERT returns without a value, which a function
        // returning a string can't do. The empty string handed back on failure then fails the
        // caller's comparison too.
        EXPECT_TRUE(out.has_value()) << "dbfread could not read " << name;
        return out.value_or("");
    }

    fs::path folder;
    bool opened_ = false;
};

// What differs between the variants for the mixed sheet with its memo column.
struct VariantCase {
    const char* name;
    // Runs inside the test body, after SetUp. Settings changed any earlier would be wiped by the
    // fresh record that SetUp makes.
    std::function<void()> choose;
    // The byte as written with the memo column present. It can differ from the version asked for:
    // 0x43 becomes 0x83 and 0x04 becomes 0x8C, while 0x30 stays and shows the memo in the flags
    // instead.
    int version;   // final version byte
    int flags;     // table flags
    int codePage;  // code-page mark: CP1252 for every variant
    std::size_t headerLength;
    std::size_t firstDescriptor;
    std::size_t descriptorSize;
    const char* memoExtension;
    // Ten characters of right-aligned text in the dBase variants, a four-byte little-endian number
    // in Visual FoxPro. The third record has no memo text: ten blanks in the one form, four zero
    // bytes in the other.
    std::array<std::string, 3> memoFields;  // the NOTE field of each record
    std::size_t memoSize;
    // The first free block, which equals the file size divided by the block size: 2560 / 512 = 5,
    // 896 / 64 = 14 and 1536 / 512 = 3.
    std::uint32_t memoNextBlock;
    std::uint32_t memoBlockSize;
    // Shows how texts are placed. In dBase III blocks 0 and 1 come first and one block stays
    // unused before each text, giving 2 and 4. In FoxPro the 512-byte header fills blocks 0 to 7,
    // so the texts start at 8 and 9; the second takes 8 + 300 = 308 bytes, five blocks of 64, and
    // 14 is next. In dBase 7 the header is block 0 and the texts are 1 and 2.
    std::uint32_t secondMemoBlock;  // where the 300-character text starts
    // Both headings are the same in their first ten characters, TOTAL_SALE, which is the limit
    // outside dBase 7. The second name gets another last character so that the two stay distinct;
    // dBase 7 has room for the full names.
    const char* sales2023;          // the names of the two "Total sales" fields
    const char* sales2024;
};

// Without this overload the test framework would print the raw bytes of the struct, which include
// pointers and change from run to run.
void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base and make the class ambiguous.
class DbfVariants : public DbfOutputTest, public ::testing::WithParamInterface<VariantCase> {};

// An empty memo field in the dBase variants: blanks over the full width of 10, and not the number
// 0.
const std::string kBlankMemo(10, ' ');

INSTANTIATE_TEST_SUITE_P(
    Variants, DbfVariants,
    ::testing::Values(
        // Record length 1 + 10 + 8 + 3 + 8 + 1 + 10 + 1 + 1 = 43 (37 in Visual FoxPro).
        VariantCase{"Dbase3",
                    [] {},
                    0x83,
                    0,
                    0x03,
                    32 * 8 + 33,
                    32,
                    32,
                    "dbt",
                    {"         2", "         4", kBlankMemo},
                    2560,
                    5,
                    512,
                    4,
                    "TOTAL_SALE",
                    "TOTAL_SAL7"},
        VariantCase{"Dbase4",
                    [] { UseVariant(0x43); },
                    0x83,
                    0,
                    0x03,
                    32 * 8 + 33,
                    32,
                    32,
                    "dbt",
                    {"         2", "         4", kBlankMemo},
                    2560,
                    5,
                    512,
                    4,
                    "TOTAL_SALE",
                    "TOTAL_SAL7"},
        VariantCase{"FoxPro",
                    [] { UseVariant(0x30); },
                    0x30,
                    0x02,
                    0x03,
                    32 * 8 + 33 + 263,
                    32,
                    32,
                    "fpt",
                    {Bytes({8, 0, 0, 0}), Bytes({9, 0, 0, 0}), Bytes({0, 0, 0, 0})},
                    896,
                    14,
                    64,
                    9,
                    "TOTAL_SALE",
                    "TOTAL_SAL7"},
        VariantCase{"FoxProFromTheWizard",
                    [] {
                        // Takes the other way to a Visual FoxPro table: the output format names it
                        // and dbfVersionDefault stays 1. The expected bytes equal those of the
                        // FoxPro case, so both ways have to lead to the same table.
                        settings.commandLineMode = 0;
                        settings.outputFormat = kFormatFoxPro;
                    },
                    0x30,
                    0x02,
                    0x03,
                    32 * 8 + 33 + 263,
                    32,
                    32,
                    "fpt",
                    {Bytes({8, 0, 0, 0}), Bytes({9, 0, 0, 0}), Bytes({0, 0, 0, 0})},
                    896,
                    14,
                    64,
                    9,
                    "TOTAL_SALE",
                    "TOTAL_SAL7"},
        VariantCase{"Dbase7",
                    [] { UseVariant(0x04); },
                    0x8C,
                    0,
                    0x03,
                    48 * 8 + 69,
                    68,
                    48,
                    "dbt",
                    {"         1", "         2", kBlankMemo},
                    1536,
                    3,
                    512,
                    2,
                    "TOTAL_SALES_2023",
                    "TOTAL_SALES_2024"}),
    [](const ::testing::TestParamInfo<VariantCase>& info) { return info.param.name; });

// Checks the files from front to back: header, descriptors, terminator, records, end byte, then
// the memo file. The sizes are asserted before anything is read by offset, because a table that is
// too short would make the later reads meaningless.
TEST_P(DbfVariants, PinsTheBytesOfTableAndMemoFile) {
    const VariantCase& c = GetParam();
    c.choose();
    // Sets the path itself instead of calling Convert, which would replace the format that the
    // wizard case has chosen.
    settings.outputPath = (folder / "t.dbf").string();
    if (settings.commandLineMode)
        settings.outputFormat = kFormatDbase3;
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    const std::string table = ReadWhole(folder / "t.dbf");
    // The version byte stands for the whole FoxPro layout below: records 6 bytes shorter, because
    // NOTE takes 4 bytes and not 10, and a memo file with big-endian numbers.
    const bool fox = c.version == 0x30;
    const std::size_t recordLength = fox ? 37 : 43;

    // Header, three records and one end byte: 289 + 3 * 43 + 1 = 419 for dBase III and IV, 552 + 3
    // * 37 + 1 = 664 for Visual FoxPro, 453 + 3 * 43 + 1 = 583 for dBase 7.
    ASSERT_EQ(table.size(), c.headerLength + 3 * recordLength + 1);
    EXPECT_EQ(static_cast<std::uint8_t>(table[0]), c.version);
    EXPECT_EQ(GetLittle32(table, 4), 3u);
    EXPECT_EQ(GetLittle16(table, 8), c.headerLength);
    EXPECT_EQ(GetLittle16(table, 10), recordLength);
    EXPECT_EQ(table.substr(12, 16), std::string(16, '\0'));
    EXPECT_EQ(table[28], c.flags);
    EXPECT_EQ(static_cast<std::uint8_t>(table[29]), c.codePage);
    EXPECT_EQ(table.substr(30, 2), std::string(2, '\0'));
    // dBase 7 has 36 more header bytes before its first descriptor, which is why that one starts
    // at 68 and not at 32. They hold an 8-character driver name and 28 zero bytes.
    if (c.descriptorSize == 48) {
        EXPECT_EQ(table.substr(32, 36), std::string("DBWINUS0") + std::string(28, '\0'));
    }

    // Descriptors: names, types, widths and decimals at their offsets; the terminator after.
    const std::size_t typeAt = c.descriptorSize == 48 ? 32 : 11;
    // The decimals follow in the next byte, in both layouts. The names take the first 11 or 32
    // bytes, so the type letter stands right behind them.
    const std::size_t widthAt = c.descriptorSize == 48 ? 33 : 16;
    // "Amount" and "amount" differ only in case, and field names are upper case, so the second
    // becomes AMOUNT1. Characters a field name can't hold turn into underscores, as in GR__E_OK.
    const std::array<const char*, 8> names = {"NAME",     "AMOUNT", "AMOUNT1",   "BORN",
                                              "GR__E_OK", "NOTE",   c.sales2023, c.sales2024};
    const std::string types = "CNNDLMCC";
    // AMOUNT at width 8 with 5 decimals has two characters before the point, enough for -3 beside
    // 3.14159. NOTE is the one width that depends on the variant.
    const std::array<int, 8> widths = {10, 8, 3, 8, 1, fox ? 4 : 10, 1, 1};
    const std::array<int, 8> decimals = {0, 5, 0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string descriptor =
            table.substr(c.firstDescriptor + i * c.descriptorSize, c.descriptorSize);
        // Reads the name up to its first NUL, since shorter names are padded to the full size of
        // the name part.
        EXPECT_EQ(descriptor.substr(0, descriptor.find('\0')), names[i]);
        EXPECT_EQ(descriptor[typeAt], types[i]) << names[i];
        EXPECT_EQ(descriptor[widthAt], widths[i]) << names[i];
        EXPECT_EQ(descriptor[widthAt + 1], decimals[i]) << names[i];
    }
    // For dBase III this is 32 + 8 * 32 = 288, the last byte of the 289-byte header.
    const std::size_t terminator = c.firstDescriptor + 8 * c.descriptorSize;
    EXPECT_EQ(table[terminator], 0x0D);
    // In Visual FoxPro 263 zero bytes follow the terminator. In the other variants the length
    // works out to 0, so this compares two empty strings.
    EXPECT_EQ(table.substr(terminator + 1, c.headerLength - terminator - 1),
              std::string(c.headerLength - terminator - 1, '\0'));

    // Records: texts encoded and padded, numbers right-aligned with all their decimals,
    // dates, logicals, memo block numbers; the end-of-file byte last.
    const std::array<std::string, 3> expected = {
        " Smith          1.5  720240315T" + c.memoFields[0] + "ad",
        " Caf\xE9 \x80     3.14159 1219991231F" + c.memoFields[1] + "be",
        "   padded        -3300        T" + c.memoFields[2] + "cf",
    };
    // The first byte of a record is the deletion flag, a blank for a live record. Then 1.5 stands
    // as five blanks and "1.5", without zeros filled up to the 5 decimals, and the date that could
    // not be read is eight blanks. The last two letters are the two one-character sales fields.
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_EQ(table.substr(c.headerLength + r * recordLength, recordLength), expected[r]);
    EXPECT_EQ(table.back(), 0x1A);

    const std::string memo = ReadWhole(folder / (std::string("t.") + c.memoExtension));
    ASSERT_EQ(memo.size(), c.memoSize);
    // The position and byte order of the header numbers depend on the memo format: FoxPro is
    // big-endian with its block size at offset 6, the dBase file is little-endian with its block
    // size at offset 20.
    EXPECT_EQ(fox ? GetBig32(memo, 0) : GetLittle32(memo, 0), c.memoNextBlock);
    EXPECT_EQ(fox ? GetBig16(memo, 6) : GetLittle16(memo, 20), c.memoBlockSize);
    const std::string second = memo.substr(c.secondMemoBlock * c.memoBlockSize);
    // True for dBase III and for dBase IV, which both write 0x83 with a memo. Their texts have no
    // length in front, so two 1A bytes mark the end.
    if (c.version == 0x83) {
        EXPECT_EQ(second.substr(0, 302), std::string(300, 'y') + "\x1A\x1A");
    } else {
        EXPECT_EQ(second.substr(0, 4), fox ? Bytes({0, 0, 0, 1}) : Bytes({0xFF, 0xFF, 8, 0}));
        // FoxPro stores the length of the text alone, 300. The dBase 7 block counts its own 8-byte
        // head as well, 308. In both the text starts at offset 8.
        EXPECT_EQ(fox ? GetBig32(second, 4) : GetLittle32(second, 4), fox ? 300u : 308u);
        EXPECT_EQ(second.substr(8, 300), std::string(300, 'y'));
    }
}

// Reads the table through an independent reader, so an error made both by the writer and by the
// pinned bytes would still show. The second half converts the same sheet without NOTE, using the
// settings left by the first run.
TEST_P(DbfVariants, DbfreadReadsTheTableWithAndWithoutMemo) {
    if (!HaveDbfread())
        GTEST_SKIP() << "python3 dbfread is not installed";
    const VariantCase& c = GetParam();
    c.choose();
    settings.outputPath = (folder / "t.dbf").string();
    if (settings.commandLineMode)
        settings.outputFormat = kFormatDbase3;
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    const bool fox = c.version == 0x30;
    const std::string first = c.sales2023;
    const std::string last = c.sales2024;
    char version[8];
    std::snprintf(version, sizeof version, "0x%02x", c.version);
    const std::string fields =
        std::string("field NAME C 10 0\nfield AMOUNT N 8 5\nfield AMOUNT1 N 3 0\n") +
        "field BORN D 8 0\nfield GR__E_OK L 1 0\n";
    const std::string rest = "field " + first + " C 1 0\nfield " + last + " C 1 0\n";
    const std::string note = fox ? "field NOTE M 4 0\n" : "field NOTE M 10 0\n";
    // The rows are cut into three pieces because NOTE stands between GR__E_OK and the sales
    // fields. The same first and last pieces then serve for the table without the memo. dbfread
    // strips trailing blanks from texts but keeps the leading ones of "  padded".
    const std::array<std::string, 3> rows = {
        "NAME='Smith' | AMOUNT=1.5 | AMOUNT1=7 | BORN=2024-03-15 | GR__E_OK=True",
        "NAME='Caf\xC3\xA9 \xE2\x82\xAC' | AMOUNT=3.14159 | AMOUNT1=12 | BORN=1999-12-31 | "
        "GR__E_OK=False",
        "NAME='  padded' | AMOUNT=-3 | AMOUNT1=300 | BORN=None | GR__E_OK=True",
    };
    const std::array<std::string, 3> notes = {
        " | NOTE='short m\xC3\xA9mo'", " | NOTE='" + std::string(300, 'y') + "'", " | NOTE=None"};
    const std::array<std::string, 3> ends = {" | " + first + "='a' | " + last + "='d'\n",
                                             " | " + first + "='b' | " + last + "='e'\n",
                                             " | " + first + "='c' | " + last + "='f'\n"};
    std::string withMemo =
        std::string("version ") + version + " records 3\n" + fields + note + rest;
    for (std::size_t r = 0; r < 3; ++r)
        withMemo += rows[r] + notes[r] + ends[r];
    EXPECT_EQ(Dump("t.dbf"), withMemo);

    // Without the memo column: the base version byte and no memo file.
    LeaveOutTheMemo();
    settings.outputPath = (folder / "n.dbf").string();
    // Keeps the wizard case on its own format for the second run; forcing dBase III here would
    // test the wrong table.
    settings.outputFormat = settings.commandLineMode ? kFormatDbase3 : kFormatFoxPro;
    ASSERT_EQ(RunConversion(nullptr, 1, ""), 1);
    // dBase III and dBase IV share 0x83 once a memo is there, so only the case name tells which
    // base byte, 0x03 or 0x43, has to come back. Comparing with a std::string compares the text
    // and not the two pointers.
    const int base = c.version == 0x83 ? (c.name == std::string("Dbase4") ? 0x43 : 0x03)
                                       : (c.version == 0x8C ? 0x04 : 0x30);
    std::snprintf(version, sizeof version, "0x%02x", base);
    std::string without = std::string("version ") + version + " records 3\n" + fields + rest;
    for (std::size_t r = 0; r < 3; ++r)
        without += rows[r] + ends[r];
    EXPECT_EQ(Dump("n.dbf"), without);
    EXPECT_FALSE(fs::exists(folder / "n.dbt"));
    EXPECT_FALSE(fs::exists(folder / "n.fpt"));
    // The memo flag 0x02 of Visual FoxPro has to disappear together with the memo column.
    EXPECT_EQ(ReadWhole(folder / "n.dbf")[28], 0);
}

// A run whose filter leaves nothing still succeeds and writes a valid table: 552 header bytes with
// the eight descriptors, no records, and the end byte, 553 in total.
TEST_F(DbfOutputTest, AllRowsFilteredOutLeaveAnEmptyTable) {
    UseVariant(0x30);
    settings.wholeRowFilter = "NO ROW HOLDS THIS";
    ASSERT_EQ(Convert("e.dbf"), 1);
    const std::string table = ReadWhole(folder / "e.dbf");
    ASSERT_EQ(table.size(), 32u * 8 + 33 + 263 + 1);
    EXPECT_EQ(GetLittle32(table, 4), 0u);
    EXPECT_EQ(table.back(), 0x1A);
    // The memo column still gets its memo file, holding only its header.
    EXPECT_EQ(fs::file_size(folder / "e.fpt"), 512u);
}

TEST_F(DbfOutputTest, AppendAddsRowsToATableOfTheSameStructure) {
    settings.appendOutput = 1;
    // Append is already on although no table exists yet. The first run therefore has to create the
    // table, and the second one adds to it.
    ASSERT_EQ(Convert("a.dbf"), 1);
    ASSERT_EQ(Convert("a.dbf"), 1);
    const std::string table = ReadWhole(folder / "a.dbf");
    // One header, six records and one end byte, 289 + 258 + 1 = 548 bytes.
    ASSERT_EQ(table.size(), 289u + 6 * 43 + 1);
    EXPECT_EQ(GetLittle32(table, 4), 6u);
    EXPECT_EQ(table.back(), 0x1A);
    // The new records overwrite the first run's end byte. If it stayed in place, a reader would
    // stop after three records. The count starts behind the header, whose bytes may hold 1A by
    // chance.
    EXPECT_EQ(std::count(table.begin() + 289, table.end(), '\x1A'), 1);
    // The second run's memo texts follow the first run's: blocks 6 and 8 (one unused block
    // before each), and the first run's texts stay where their records point.
    EXPECT_EQ(table.substr(289 + 3 * 43 + 31, 10), "         6");
    EXPECT_EQ(table.substr(289 + 4 * 43 + 31, 10), "         8");
    const std::string memo = ReadWhole(folder / "a.dbt");
    EXPECT_EQ(memo.substr(2 * 512, 12), "short m\xE9mo\x1A\x1A");
    EXPECT_EQ(memo.substr(6 * 512, 12), "short m\xE9mo\x1A\x1A");
    // The first run left 5 as the next block. Block 5 stays unused, 6 takes the short text, 7
    // stays unused, 8 takes the 300 characters, so 9 is next.
    EXPECT_EQ(GetLittle32(memo, 0), 9u);

    if (HaveDbfread()) {
        const std::string dump = Dump("a.dbf");
        EXPECT_NE(dump.find("records 6\n"), std::string::npos);
        EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 1 + 8 + 6);
    }
}

// Each case makes a file, tries to append to it, and expects a refusal that names the path and the
// difference. Comparing the whole file before and after shows that the check comes before anything
// is written.
TEST_F(DbfOutputTest, AppendRefusesAnotherStructureAndLeavesTheTableAsItWas) {
    const std::string path = (folder / "a.dbf").string();
    struct Case {
        const char* name;
        std::function<void()> before;  // makes the file that is appended to
        const char* says;
    };
    const Case cases[] = {
        {"other fields",
         [&] {
             settings.excludeListed = 1;
             settings.excludedColumns.assign(8, 0);
             // Drops the last column, so the existing table has 7 fields. The exclusion is
             // switched off again below, and the appending run then brings 8.
             settings.excludedColumns[7] = 1;
             ASSERT_EQ(Convert("a.dbf"), 1);
             settings.excludeListed = 0;
         },
         "it has 7 fields, this one would have 8"},
        {"another variant",
         [&] {
             UseVariant(0x30);
             ASSERT_EQ(Convert("a.dbf"), 1);
             // Back to the default, so that the appending run makes dBase III with a memo, 0x83,
             // against the existing 0x30.
             settings.dbfVersionDefault = 1;
         },
         "it is a table of version 0x30, this one would be 0x83"},
        {"no table at all", [&] { std::ofstream(path) << "Name,Amount\r\nSmith,1\r\n"; },
         "no dBase III table"},
    };
    for (const Case& c : cases) {
        c.before();
        const std::string before = ReadWhole(path);
        // Switched on only after the case has made its file, and off again at the end of the loop,
        // so that the next case creates its table instead of appending.
        settings.appendOutput = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Convert("a.dbf"), 0) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(ReadWhole(path), before) << c.name;
        settings.appendOutput = 0;
        fs::remove(path);
    }
}

// Each case asks for something beyond a limit of the format. The folder has to stay empty, so the
// checks must run before the table or the memo file is opened. The same column may be selected
// many times, which makes wide tables from a small sheet.
TEST_F(DbfOutputTest, TablesTheFormatCannotHoldAreRefusedBeforeAnyFile) {
    struct Case {
        const char* name;
        std::function<void()> options;
        const char* says;
    };
    const Case cases[] = {
        {"129 fields in dBase III",
         [] {
             settings.columnOrder.assign(129, 0);
             settings.columnOrderCount = 129;
         },
         "a dBase III table holds at most 128 fields, and 129 columns are selected"},
        {"256 fields in Visual FoxPro",
         [] {
             UseVariant(0x30);
             settings.columnOrder.assign(256, 1);
             settings.columnOrderCount = 256;
         },
         "at most 255 fields"},
        {"a dBase 7 record over 65,535 bytes",
         [] {
             UseVariant(0x04);
             // Each of the 300 fields is 255 bytes wide, and the deletion flag adds one: 300 * 255
             // + 1 = 76,501, over the 65,535 that the 16-bit record length can hold. The count of
             // 300 itself is accepted in dBase 7.
             settings.typeList.Append(new ColumnInfo{"Name", 'C', 255, 0});
             settings.columnOrder.assign(300, 0);
             settings.columnOrderCount = 300;
         },
         "a record would be 76501 bytes long"},
        {"a type letter no table holds",
         [this] {
             // Clears the 300-column order, the dBase 7 variant and the type list of the case
             // before. Otherwise the run would be refused for its record length and never reach
             // the type letter.
             UseWorkbook(kMixed);
             settings.typeList.Append(new ColumnInfo{"Amount", 'X', 5, 0});
         },
         "the column \"Amount\" has the type letter 'X', which no dBase table"},
    };
    for (const Case& c : cases) {
        c.options();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Convert("w.dbf"), 0) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // Checked after each case, so a file left by one is blamed on that case and not on a later
        // one.
        EXPECT_TRUE(fs::is_empty(folder)) << c.name;
    }
}

TEST_F(DbfOutputTest, AMemoFileThatCannotBeCreatedFailsTheRun) {
    // A directory can't be opened for writing even by a privileged user, so the failure doesn't
    // depend on the permissions the test runs with.
    fs::create_directories(folder / "t.dbt");  // a folder where the memo file would go
    // The first round has no table at the path, the second has one. Together they show that a
    // failed run neither leaves a new table behind nor touches an old one.
    for (const bool earlierTable : {false, true}) {
        if (earlierTable)
            std::ofstream(folder / "t.dbf") << "an earlier table";
        testing::internal::CaptureStderr();
        EXPECT_EQ(Convert("t.dbf"), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the memo file " + (folder / "t.dbt").string() + " cannot be created"),
                  std::string::npos)
            << said;
        // No table pointing into nothing; an earlier table at the path stays as it was.
        if (earlierTable) {
            EXPECT_EQ(ReadWhole(folder / "t.dbf"), "an earlier table");
        } else {
            EXPECT_FALSE(fs::exists(folder / "t.dbf"));
        }
    }
}

// The dBase III memo layout ends a text at the byte 1A, so a text holding it is told; the
// layouts that store a length keep it whole and say nothing.
TEST_F(DbfOutputTest, AMemoTextHoldingTheEndByteIsTold) {
    UseWorkbook(kEndOfText);
    for (const int version : {0x03, 0x30}) {
        settings.dbfVersionDefault = 0;
        settings.dbfVersion = version;
        char log[2048] = {};
        // The stream may fill all but the last byte of the zeroed array, so the text in it always
        // ends with a NUL and can be read as a C string.
        settings.logFile = fmemopen(log, sizeof log - 1, "w");
        ASSERT_EQ(Convert("m.dbf"), 1);
        // Closing flushes the buffered lines into the array, so it has to come before the array is
        // read. The pointer is then cleared so that TearDown doesn't close the stream again.
        std::fclose(settings.logFile);
        settings.logFile = nullptr;
        const std::string logged = log;
        const bool told = logged.find(
                              "row 2, column \"Note\" (field NOTE): the memo text holds "
                              "the character 1A") != std::string::npos;
        // Row numbers are those of the sheet, where row 1 is the heading, so row 2 is the first
        // record. The FoxPro round must say nothing about it.
        EXPECT_EQ(told, version == 0x03) << logged;
        EXPECT_EQ(logged.find("row 3"), std::string::npos) << logged;
    }
}

TEST_F(DbfOutputTest, NumbersThatDoNotFitOrAreNoNumbersAreLogged) {
    // As the field dialog leaves a table: measured, then a width and a type set by hand.
    InferColumnStructure();
    SourceTable& source = *CurrentSourceTable();
    // Marks the measurement as done, so that the run takes the widths as they now stand; a new
    // measurement would replace the width of 2 set below.
    source.structureInferred = 1;
    source.widths[2] = 2;
    // A width of 0 keeps the measured one, 10 here, so NAME becomes a numeric field ten characters
    // wide whose texts are no numbers.
    settings.typeList.Append(new ColumnInfo{"Name", 'N', 0, 0});
    char log[2048] = {};
    settings.logFile = fmemopen(log, sizeof log - 1, "w");
    ASSERT_EQ(Convert("o.dbf"), 1);
    const std::string table = ReadWhole(folder / "o.dbf");
    const std::size_t amount1 = 1 + 10 + 8;  // the field's offset in the record
    // Records are 42 bytes and not 43, because AMOUNT1 has shrunk from 3 characters to 2. The
    // header is still 289 bytes.
    EXPECT_EQ(table.substr(289 + 0 * 42 + amount1, 2), " 7");
    EXPECT_EQ(table.substr(289 + 1 * 42 + amount1, 2), "12");
    // 300 needs three characters. The field is filled with stars rather than cut to 30, which
    // would read as a valid but wrong number.
    EXPECT_EQ(table.substr(289 + 2 * 42 + amount1, 2), "**");
    EXPECT_EQ(table.substr(289 + 2 * 42 + amount1 + 2, 8), std::string(8, ' '));  // BORN
    EXPECT_EQ(table.substr(289 + 1, 10), std::string(10, ' '));                   // NAME: "Smith"
    // The stream is still open here, so its buffer has to be flushed before the array holds the
    // lines.
    std::fflush(settings.logFile);
    const std::string logged = log;
    for (const char* line :
         {"row 4, column \"amount\" (field AMOUNT1): the number 300 does not fit the 2 "
          "characters of the field; it holds '*' instead\r\n",
          "row 2, column \"Name\" (field NAME): Smith is no number; the field stays blank\r\n",
          "row 4, column \"Name\" (field NAME):   padded is no number",
          "row 4, column \"Born\" (field BORN): unknown is no date; the field stays blank\r\n"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    // Three lines for the names, one for 300, one for the date and one for the saved file.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 6) << logged;  // and "saved"
}

// Records laid out on several threads: the table, the memo file and every line told are those of
// one thread, in row order (memo blocks, values that could not be written, counts of cut ones).
TEST_F(DbfOutputTest, RowsLaidOutOnSeveralThreadsGiveTheSameTableMemosAndLines) {
    for (const int version : {0x03, 0x30}) {
        // Index 0 holds the results of the run on one thread, index 1 those of the run on eight.
        std::string table[2], memo[2], told[2];
        for (int i = 0; i < 2; ++i) {
            // Set before the workbook is opened, so the reading and the conversion both see the
            // thread count of the round.
            setenv("TABRIX_THREADS", i == 0 ? "1" : "8", 1);
            UseWorkbook(kManyMemos);
            UseVariant(static_cast<std::uint8_t>(version));
            // Sizes too small for some of the values, so that lines counting changed values
            // appear. Their totals have to come out the same however the rows are divided among
            // the threads.
            settings.typeList.Append(new ColumnInfo{"Name", 'C', 6, 0});
            settings.typeList.Append(new ColumnInfo{"Amount", 'N', 3, 0});
            char log[65536] = {};
            settings.logFile = fmemopen(log, sizeof log - 1, "w");
            ASSERT_EQ(Convert("t.dbf"), 1);
            std::fclose(settings.logFile);
            settings.logFile = nullptr;
            table[i] = ReadWhole(folder / "t.dbf");
            memo[i] = ReadWhole(folder / (version == 0x30 ? "t.fpt" : "t.dbt"));
            // Each line loses its first two words, the date and the time, by cutting after the
            // second blank. The lines about the saved file are left out of the comparison.
            std::istringstream in(log);
            // The lines without their time stamp, which may cross a second between the runs.
            for (std::string line; std::getline(in, line);)
                if (line.find(" saved ") == std::string::npos)
                    told[i] += line.substr(line.find(' ', line.find(' ') + 1) + 1) + "\n";
        }
        unsetenv("TABRIX_THREADS");
        std::uint32_t records = 0;
        std::memcpy(&records, table[0].data() + 4, sizeof records);
        EXPECT_EQ(records, 6000u) << version;
        // Gives -1 for equal strings and otherwise the offset of the first difference. A failure
        // then prints one number instead of two whole binary files. The four-iterator form of
        // mismatch also copes with different lengths.
        const auto differsAt = [](const std::string& a, const std::string& b) {
            return a == b ? -1 : std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
        };
        EXPECT_EQ(differsAt(table[0], table[1]), -1) << version;
        EXPECT_EQ(differsAt(memo[0], memo[1]), -1) << version;
        // Guards the test itself: the memo file must hold well over 240,000 bytes, or the
        // comparison of the block numbers would prove little.
        EXPECT_GT(memo[0].size(), 1200u * 200u);
        EXPECT_EQ(told[0], told[1]) << version;
        // Equal logs could also be two empty ones, so a line from far down the sheet has to be
        // there, as does one of the counts.
        EXPECT_NE(told[0].find("row 1001, column \"Born\" (field BORN): unknown is no date"),
                  std::string::npos)
            << told[0];
        EXPECT_NE(told[0].find("values were changed to fit the size C(6) set for it"),
                  std::string::npos)
            << told[0];
        EXPECT_EQ(told[0].find("memo text holds the character 1A") != std::string::npos,
                  version == 0x03)
            << told[0];
    }
}

// Writes the same sheet under several code-page marks and checks the name, the memo text and the
// mark byte each time. One character that a page lacks becomes one question mark, so the field
// widths and offsets stay the same across the cases.
TEST_F(DbfOutputTest, CodePageMarkNamesTheCodePageOfEveryText) {
    struct Case {
        int mark;
        int oemAfter;
        const char* name;  // the second record's NAME field
        const char* memo;  // the first memo text
    };
    const Case cases[] = {
        {0x00, 0, "Caf\xE9 \x80    ", "short m\xE9mo"},  // no mark given: CP1252, marked 0x03
        {0x57, 0, "Caf\xE9 \x80    ", "short m\xE9mo"},  // another mark of CP1252
        {0xC9, 0, "Caf? \x88    ", "short m?mo"},        // CP1251: the euro sign is 0x88
        {0x26, 0, "Caf? ?    ", "short m?mo"},           // CP866 knows neither é nor €
        {0x02, 0, "Caf\x82 ?    ", "short m\x82mo"},     // CP850
        {0x7F, 1, "Caf\x82 ?    ", "short m\x82mo"},     // no code page has it: OEM (CP437)
    };
    for (const Case& c : cases) {
        // The 0x7F case leaves oemText at 1, so the flag is cleared before each run to let the
        // value after it be the run's own.
        settings.oemText = 0;
        settings.dbfLanguageDriver = static_cast<std::uint8_t>(c.mark);
        ASSERT_EQ(Convert("c.dbf"), 1);
        EXPECT_EQ(settings.oemText, c.oemAfter) << c.mark;
        const std::string table = ReadWhole(folder / "c.dbf");
        EXPECT_EQ(static_cast<std::uint8_t>(table[29]), c.mark == 0 ? 0x03 : c.mark);
        // The second record's NAME: 289 for the header, 43 for the first record, 1 for the
        // deletion flag.
        EXPECT_EQ(table.substr(289 + 43 + 1, 10), c.name) << c.mark;
        EXPECT_EQ(table.substr(289 + 30, 1), "T");  // logicals are ASCII in any page
        // Offset 1024 is block 2, where the first memo text starts; ten bytes hold the whole of
        // it.
        EXPECT_EQ(ReadWhole(folder / "c.dbt").substr(1024, 10), c.memo) << c.mark;
    }
    // What the mark's code page cannot hold is counted against that page, each character once
    // (é in the name and in the memo text).
    settings.dbfLanguageDriver = 0xC9;
    testing::internal::CaptureStderr();
    // The euro sign exists in CP1251 and is not counted. That leaves the é of the name and the é
    // of the memo text, 2 characters.
    ASSERT_EQ(Convert("c.dbf"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "c.dbf: 2 characters could not be written in CP1251 and became '?'; /codepage "
                  "can name a code page that holds them"),
              std::string::npos);

    // Readers that go by the mark decode the texts: dbfread with the encoding it takes from
    // the mark.
    if (HaveDbfread()) {
        settings.oemText = 0;
        settings.dbfLanguageDriver = 0xC9;
        ASSERT_EQ(Convert("r.dbf"), 1);
        // No encoding is passed, so dbfread has to derive cp1251 from the mark byte. Strict
        // decoding makes a byte that the page doesn't define an error instead of a silent
        // replacement.
        const std::optional<std::string> out = Capture(
            "/usr/bin/python3 -c 'import dbfread,sys; t=dbfread.DBF(sys.argv[1], "
            "char_decode_errors=\"strict\"); print(t.encoding, [r[\"NAME\"] for r in t])' '" +
            (folder / "r.dbf").string() + "'");
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, "cp1251 ['Smith', 'Caf? \xE2\x82\xAC', '  padded']\n");
    }
}

// The lines a run told on standard error, without the "Tabrix: " in front of each.
std::vector<std::string> ToldLines(const std::string& said) {
    std::vector<std::string> lines;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.rfind("Tabrix: ", 0), 0u) << line;
        // The prefix is 8 characters long. The minimum matters for a shorter line: substr throws
        // when the start lies past the end, and the failed check above doesn't stop the function.
        lines.push_back(line.substr(std::min<std::size_t>(8, line.size())));
    }
    return lines;
}

// Three fields: WHEN typed T, DAY and LABEL. dBase III and IV have no field type for a time, so
// WHEN becomes text there, 22 wide for "07/04/2024 09:05:07 AM". FoxPro and dBase 7 store 8 binary
// bytes. The text form can keep "n/a", the binary forms can't.
TEST_F(DbfOutputTest, DatesWithATimeOfDayInEveryVariant) {
    struct Case {
        const char* name;
        int version;  // 0: the default dBase III
        const char* whenField;
        std::array<const char*, 6> whens;
        std::size_t headerLength;
        std::string firstWhen;  // the bytes of the first record's WHEN field
    };
    const std::array<const char*, 6> text = {
        "'2024-03-15 14:30:00'",   "'2000-01-01 00:00:00'", "'1900-01-01 00:00:01'", "'n/a'", "''",
        "'07/04/2024 09:05:07 AM'"};
    // A half second goes up, into the next day; a text or an empty cell is no value.
    const std::array<const char*, 6> points = {
        "2024-03-15T14:30:00", "2000-01-01T00:00:00", "1900-01-01T00:00:01", "None", "None",
        "2024-07-04T09:05:07"};
    // 14:30 is 14.5 * 3,600,000 = 52,200,000 milliseconds. FoxPro stores the day number 0x258AE1
    // and then these milliseconds, 0x031C8240, each with its low byte first. The dBase 7 bytes
    // decode to 63,846,196,200,000, which is 738,960 days of 86,400,000 milliseconds plus the same
    // 52,200,000.
    const Case cases[] = {
        {"dBase III", 0, "WHEN C 22 0", text, 32 * 3 + 33, "2024-03-15 14:30:00   "},
        {"dBase IV", 0x43, "WHEN C 22 0", text, 32 * 3 + 33, "2024-03-15 14:30:00   "},
        // Julian day 2460385 and 52,200,000 milliseconds, little-endian.
        {"Visual FoxPro", 0x30, "WHEN T 8 0", points, 32 * 3 + 33 + 263,
         Bytes({0xE1, 0x8A, 0x25, 0x00, 0x40, 0x82, 0x1C, 0x03})},
        // 63,845,627,400,000 milliseconds as a big-endian double.
        {"dBase 7", 0x04, "WHEN @ 8 0", points, 48 * 3 + 69,
         Bytes({0x42, 0xCD, 0x08, 0xAC, 0xEC, 0x21, 0x20, 0x00})},
    };
    const std::array<const char*, 6> days = {"2024-03-15", "None",       "None",
                                             "None",       "9999-12-31", "1900-03-01"};
    const std::array<const char*, 6> labels = {"'plain'", "'half second'", "'first day'",
                                               "'text'",  "'empty'",       "'twelve hours'"};
    for (const Case& c : cases) {
        UseWorkbook(kTimes);
        if (c.version != 0)
            UseVariant(static_cast<std::uint8_t>(c.version));
        settings.typeList.Append(new ColumnInfo{"When", 'T', 0, 0});
        testing::internal::CaptureStderr();
        ASSERT_EQ(Convert("t.dbf"), 1) << c.name;
        const std::vector<std::string> told = ToldLines(testing::internal::GetCapturedStderr());

        const std::string table = ReadWhole(folder / "t.dbf");
        // One flag byte, WHEN, an 8-byte date and a 12-character label: 29 bytes with a binary
        // WHEN, 43 with the text form.
        const std::size_t recordLength =
            1 + (c.version == 0x30 || c.version == 0x04 ? 8 : 22) + 8 + 12;
        ASSERT_EQ(table.size(), c.headerLength + 6 * recordLength + 1) << c.name;
        EXPECT_EQ(table.substr(c.headerLength + 1, c.firstWhen.size()), c.firstWhen) << c.name;
        if (c.version == 0x30 || c.version == 0x04) {
            // No value: zero bytes, which readers take for an empty field.
            EXPECT_EQ(table.substr(c.headerLength + 4 * recordLength + 1, 8), std::string(8, '\0'));
        }

        const std::string path = (folder / "t.dbf").string();
        // The lines come in row order. DAY is also empty in row 5, but nothing is told about it,
        // since nothing was lost there.
        std::vector<std::string> expected = {
            path +
                ": row 3, column \"Day\" (field DAY): 02/29/1900 is a day no calendar has; "
                "the field stays blank",
            path + ": row 4, column \"Day\" (field DAY): n/a is no date; the field stays blank"};
        if (c.version == 0x30 || c.version == 0x04)
            expected.push_back(path +
                               ": row 5, column \"When\" (field WHEN): n/a is no date; the "
                               "field stays blank");
        EXPECT_EQ(told, expected) << c.name;

        if (!HaveDbfread())
            continue;
        char version[8];
        // Version 0 in the case table means the default, whose byte is 0x03 because this sheet has
        // no memo column.
        std::snprintf(version, sizeof version, "0x%02x", c.version == 0 ? 3 : c.version);
        std::string dump = std::string("version ") + version + " records 6\nfield " + c.whenField +
                           "\nfield DAY D 8 0\nfield LABEL C 12 0\n";
        for (std::size_t r = 0; r < 6; ++r)
            dump += std::string("WHEN=") + c.whens[r] + " | DAY=" + days[r] +
                    " | LABEL=" + labels[r] + "\n";
        EXPECT_EQ(Dump("t.dbf"), dump) << c.name;
    }
}

// The same cells measure as date and time; typed D by the user, each field holds the day of its
// value: the half second before midnight is still its day, as the date alone shows it.
TEST_F(DbfOutputTest, DateFieldsOfDatesWithATimeKeepTheirDay) {
    UseWorkbook(kTimes);
    settings.typeList.Append(new ColumnInfo{"When", 'D', 0, 0});
    testing::internal::CaptureStderr();
    ASSERT_EQ(Convert("d.dbf"), 1);
    testing::internal::GetCapturedStderr();
    const std::string table = ReadWhole(folder / "d.dbf");
    // The header of three fields, 32 + 3 * 32 + 1 = 129 bytes.
    const std::size_t records = 32 * 3 + 33;
    const std::size_t recordLength = 1 + 8 + 8 + 12;
    EXPECT_EQ(table[32 + 11], 'D');
    EXPECT_EQ(table.substr(records + 1, 8), "20240315");
    // The same cell that a date-and-time field rounds up to 2000-01-01 00:00:00. Rounding before
    // the time is dropped would move the date a day ahead.
    EXPECT_EQ(table.substr(records + recordLength + 1, 8), "19991231");
}

// python3-dbf reads Visual FoxPro's DateTime fields and dBase III tables its own way.
TEST_F(DbfOutputTest, PythonDbfReadsDatesWithATimeOfDay) {
    if (!HavePythonDbf())
        GTEST_SKIP() << "python3-dbf is not installed";
    // The script keeps its line breaks because Python needs the for statement on a line of its
    // own. It stands in single quotes for the shell, and the table's path follows as sys.argv[1].
    const std::string read =
        "/usr/bin/python3 -c 'import dbf,sys\n"
        "t=dbf.Table(sys.argv[1]); t.open()\n"
        "print(t.codepage.name, t.structure()[0])\n"
        "for r in t: print(repr(r[0]))\n"
        "t.close()' ";
    struct Case {
        int version;
        const char* expected;
    };
    // Unlike dbfread, this library returns text fields with their padding, so the text case shows
    // the full 22 characters. The code page it prints has to come from the table's mark.
    const Case cases[] = {
        {0x30,
         "cp1252 when T\ndatetime.datetime(2024, 3, 15, 14, 30)\n"
         "datetime.datetime(2000, 1, 1, 0, 0)\ndatetime.datetime(1900, 1, 1, 0, 0, 1)\n"
         "None\nNone\ndatetime.datetime(2024, 7, 4, 9, 5, 7)\n"},
        {0,
         "cp1252 when C(22)\n'2024-03-15 14:30:00   '\n'2000-01-01 00:00:00   '\n"
         "'1900-01-01 00:00:01   '\n'n/a                   '\n'                      '\n"
         "'07/04/2024 09:05:07 AM'\n"},
    };
    for (const Case& c : cases) {
        UseWorkbook(kTimes);
        if (c.version != 0)
            UseVariant(static_cast<std::uint8_t>(c.version));
        settings.typeList.Append(new ColumnInfo{"When", 'T', 0, 0});
        testing::internal::CaptureStderr();
        ASSERT_EQ(Convert("p.dbf"), 1);
        testing::internal::GetCapturedStderr();
        const std::optional<std::string> out =
            Capture(read + "'" + (folder / "p.dbf").string() + "' 2>/dev/null");
        ASSERT_TRUE(out.has_value()) << c.version;
        EXPECT_EQ(*out, c.expected);
    }
}

// Widths a type list sets are kept as they are; the values that do not fit are cut, rounded or
// marked as the field's type has it, and one line per field counts them.
TEST_F(DbfOutputTest, ExplicitStructureIsKeptAndItsChangesCounted) {
    // A type list entry matches headings without regard to case: "Amount" also sets the column
    // "amount", so AMOUNT1 follows it in each case below.
    struct Case {
        const char* name;
        std::vector<ColumnInfo> types;
        std::vector<std::string> fields;  // dbfread's lines of NAME, AMOUNT and AMOUNT1
        std::vector<std::string> values;  // dbfread's NAME, AMOUNT and AMOUNT1 of each record
        std::vector<std::string> lines;   // told, besides the date that is no date
    };
    // With N(4,2), 3.14159 is rounded to 3.14 and 300 still fits without decimals. With N(2,1),
    // 1.5 needs three characters and becomes stars, while 12 and -3 fit as whole numbers. Stars
    // read back as None. In the last case the widths are 0, so they come from the longest texts:
    // "3.14159" gives 7.
    const Case cases[] = {
        {"text cut, decimals rounded",
         {{"Name", 'C', 3, 0}, {"Amount", 'N', 4, 2}},
         {"field NAME C 3 0", "field AMOUNT N 4 2", "field AMOUNT1 N 4 2"},
         {"NAME='Smi' | AMOUNT=1.5 | AMOUNT1=7", "NAME='Caf' | AMOUNT=3.14 | AMOUNT1=12",
          "NAME='  p' | AMOUNT=-3 | AMOUNT1=300"},
         {"column \"Name\" (field NAME): 3 values were changed to fit the size C(3) set for "
          "it: 3 cut",
          "column \"Amount\" (field AMOUNT): 1 value was changed to fit the size N(4,2) set "
          "for it: 1 rounded"}},
        {"numbers too wide",
         {{"Amount", 'N', 2, 1}},
         {"field NAME C 10 0", "field AMOUNT N 2 1", "field AMOUNT1 N 2 1"},
         {"NAME='Smith' | AMOUNT=None | AMOUNT1=7",
          "NAME='Caf\xC3\xA9 \xE2\x82\xAC' | "
          "AMOUNT=None | AMOUNT1=12",
          "NAME='  padded' | AMOUNT=-3 | AMOUNT1=None"},
         {"column \"Amount\" (field AMOUNT): 2 values were changed to fit the size N(2,1) set "
          "for it: 2 too wide, filled with '*'",
          "column \"amount\" (field AMOUNT1): 1 value was changed to fit the size N(2,1) set "
          "for it: 1 too wide, filled with '*'"}},
        // A C field has no decimals, whatever the measurement left: C 7 with 5 would read as a
        // field of 1287 bytes.
        {"text of numbers",
         {{"Amount", 'C', 0, 0}},
         {"field NAME C 10 0", "field AMOUNT C 7 0", "field AMOUNT1 C 3 0"},
         {"NAME='Smith' | AMOUNT='1.5' | AMOUNT1='7'",
          "NAME='Caf\xC3\xA9 \xE2\x82\xAC' | AMOUNT='3.14159' | AMOUNT1='12'",
          "NAME='  padded' | AMOUNT='-3' | AMOUNT1='300'"},
         {}},
    };
    for (const Case& c : cases) {
        UseWorkbook(kMixed);
        LeaveOutTheMemo();
        for (const ColumnInfo& type : c.types)
            settings.typeList.Append(new ColumnInfo(type));
        char log[4096] = {};
        settings.logFile = fmemopen(log, sizeof log - 1, "w");
        ASSERT_EQ(Convert("x.dbf"), 1) << c.name;
        std::fclose(settings.logFile);
        settings.logFile = nullptr;
        std::vector<std::string> told;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) {
            const std::string prefix = (folder / "x.dbf").string() + ": ";
            const std::size_t at = line.find(prefix);
            // Leaves out the line for the saved file and the one for the unreadable date, which
            // appears in each case and has nothing to do with the widths.
            if (line.find(" saved ") == std::string::npos &&
                line.find("Born") == std::string::npos) {
                ASSERT_NE(at, std::string::npos) << line;
                // The log ends its lines with CR LF and getline removes just the LF, so the length
                // is one less to drop the CR as well.
                told.push_back(
                    line.substr(at + prefix.size(), line.size() - at - prefix.size() - 1));
            }
        }
        EXPECT_EQ(told, c.lines) << c.name << "\n" << log;

        if (!HaveDbfread())
            continue;
        const std::string dump = Dump("x.dbf");
        for (const std::string& field : c.fields)
            EXPECT_NE(dump.find(field + "\n"), std::string::npos) << field << "\n" << dump;
        // The text that follows is part of the search, so AMOUNT1=7 can't match the start of a
        // longer number.
        for (const std::string& value : c.values)
            EXPECT_NE(dump.find(value + " | BORN="), std::string::npos) << value << "\n" << dump;
    }
}

TEST_F(DbfOutputTest, NumbersWiderThanANumericFieldAreWrittenAsText) {
    InferColumnStructure();
    SourceTable& source = *CurrentSourceTable();
    source.structureInferred = 1;
    // Over the limit of 20 for a numeric field. Because the width was measured and not chosen, the
    // run may change the field's type to hold it.
    source.widths[1] = 24;  // as a column of numbers with 24-character texts would measure
    LeaveOutTheMemo();
    testing::internal::CaptureStderr();
    ASSERT_EQ(Convert("w.dbf"), 1);
    const std::vector<std::string> told = ToldLines(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0], (folder / "w.dbf").string() +
                           ": column \"Amount\" (field AMOUNT): its numbers need 24 characters, "
                           "more than the 20 of a numeric field; it is written as a character "
                           "field");
    const std::string table = ReadWhole(folder / "w.dbf");
    EXPECT_EQ(table.substr(32 + 32 + 11, 1), "C");
    // Width and decimals in neighbouring bytes. The decimals must be 0 for a character field,
    // although the numbers were measured with 5.
    EXPECT_EQ(table.substr(32 + 32 + 16, 2), Bytes({24, 0}));
    // The second record's AMOUNT: header 32 * 7 + 33, records of 1 + 10 + 24 + 3 + 8 + 1 + 1 + 1.
    const std::size_t amount = 257 + 49 + 1 + 10;
    EXPECT_EQ(table.substr(amount, 24), "3.14159" + std::string(17, ' '));

    // Set by hand, the width stays a numeric field's.
    source.widthSet[1] = 1;
    testing::internal::CaptureStderr();
    ASSERT_EQ(Convert("k.dbf"), 1);
    testing::internal::GetCapturedStderr();
    const std::string kept = ReadWhole(folder / "k.dbf");
    EXPECT_EQ(kept.substr(32 + 32 + 11, 1), "N");
    EXPECT_EQ(kept.substr(32 + 32 + 16, 2), Bytes({24, 5}));
    EXPECT_EQ(kept.substr(amount, 24), std::string(17, ' ') + "3.14159");
}

TEST_F(DbfOutputTest, TextsThatAreNoLogicalValueLeaveTheFieldBlank) {
    settings.typeList.Append(new ColumnInfo{"Name", 'L', 0, 0});
    settings.typeList.Append(new ColumnInfo{"Total sales 2023", 'L', 0, 0});
    testing::internal::CaptureStderr();
    ASSERT_EQ(Convert("l.dbf"), 1);
    const std::vector<std::string> told = ToldLines(testing::internal::GetCapturedStderr());
    const std::string path = (folder / "l.dbf").string();
    // The lines are sorted by row and then by column, with the date line of BORN between the two
    // logical fields of row 4. The values appear in UTF-8, not in the code page of the table.
    EXPECT_EQ(told,
              (std::vector<std::string>{
                  path + ": row 2, column \"Name\" (field NAME): Smith is no logical value (T, "
                         "F, Y, N); the field stays blank",
                  path + ": row 2, column \"Total sales 2023\" (field TOTAL_SALE): a is no "
                         "logical value (T, F, Y, N); the field stays blank",
                  path + ": row 3, column \"Name\" (field NAME): Caf\xC3\xA9 \xE2\x82\xAC is no "
                         "logical value (T, F, Y, N); the field stays blank",
                  path + ": row 3, column \"Total sales 2023\" (field TOTAL_SALE): b is no "
                         "logical value (T, F, Y, N); the field stays blank",
                  path + ": row 4, column \"Name\" (field NAME):   padded is no logical value "
                         "(T, F, Y, N); the field stays blank",
                  path + ": row 4, column \"Born\" (field BORN): unknown is no date; the field "
                         "stays blank",
                  path + ": row 4, column \"Total sales 2023\" (field TOTAL_SALE): c is no "
                         "logical value (T, F, Y, N); the field stays blank"}));
    if (HaveDbfread()) {
        // dbfread refuses a table whose logical field holds anything else.
        const std::string dump = Dump("l.dbf");
        // A blank logical field reads back as None, meaning no value, which is different from
        // False.
        EXPECT_NE(dump.find("NAME=None | AMOUNT=1.5"), std::string::npos) << dump;
        EXPECT_NE(dump.find("TOTAL_SALE=None | TOTAL_SAL7='d'"), std::string::npos) << dump;
    }
}

// Field widths count bytes: in a code page of two bytes a character a text field is as wide as
// the bytes of its longest text, and no text is cut.
TEST_F(DbfOutputTest, TextFieldsHoldTheBytesOfWideCharacters) {
    UseWorkbook(kWide);
    settings.dbfLanguageDriver = 0x7B;  // CP932
    ASSERT_EQ(Convert("w.dbf"), 1);
    const std::string table = ReadWhole(folder / "w.dbf");
    EXPECT_EQ(table[29], 0x7B);
    // The descriptor has to give bytes, not characters. A width of 6 would cut the longest name in
    // half.
    EXPECT_EQ(table[32 + 16], 12);  // 6 characters, 12 bytes
    if (HaveDbfread()) {
        EXPECT_EQ(
            Dump("w.dbf", "cp932"),
            "version 0x03 records 3\nfield NAME C 12 0\nfield CODE C 1 0\n"
            "NAME='\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E' | CODE='a'\n"
            "NAME='abc' | CODE='b'\n"
            "NAME='\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\xE3\x81\xA7\xE3\x81\x99' | "
            "CODE='c'\n");
    }
}

// A table that names no code page (mark 0), as this program wrote them before, takes more
// rows and keeps its mark.
TEST_F(DbfOutputTest, AppendToATableWithoutCodePageMark) {
    LeaveOutTheMemo();
    testing::internal::CaptureStderr();
    ASSERT_EQ(Convert("a.dbf"), 1);
    {
        // Opening for both reading and writing keeps the table's contents; opening for output
        // alone would empty it. The block closes the file, so the changed byte is on disk before
        // the next run reads it.
        std::fstream file(folder / "a.dbf", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(29);
        file.put('\0');
    }
    settings.appendOutput = 1;
    ASSERT_EQ(Convert("a.dbf"), 1);
    testing::internal::GetCapturedStderr();
    const std::string table = ReadWhole(folder / "a.dbf");
    EXPECT_EQ(GetLittle32(table, 4), 6u);
    // The default mark would be 0x03, but an append without a mark of its own accepts the table's
    // 0 and leaves the byte as it is.
    EXPECT_EQ(table[29], 0);

    // A mark given for the run must match the table's.
    settings.dbfLanguageDriver = 0x03;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Convert("a.dbf"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "its code-page mark is 0x00, this one would be 0x03"),
              std::string::npos);
}

}  // namespace
}  // namespace tabrix
