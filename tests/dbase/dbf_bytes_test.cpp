// The byte builders of tables and memo files, on plain inputs: names, layouts and their
// limits, heads, records and memo blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "dbase/byte_order.h"
#include "dbase/dbf_check.h"
#include "dbase/dbf_code_pages.h"
#include "dbase/dbf_head.h"
#include "dbase/dbf_layout.h"
#include "dbase/dbf_notes.h"
#include "dbase/dbf_record.h"
#include "dbase/dbf_variant.h"
#include "dbase/field_name.h"
#include "dbase/memo_file.h"
#include "foundation/conversion_settings.h"
#include "platform/messages.h"
#include "support/file_text.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

// Takes ints so that values above 127 and character literals mix in one list, and appends byte by
// byte so that zero bytes count like the others, which a C string literal assigned to a string
// would cut off.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}

// The position is zero-based and fills both position and column. Tables of several columns pass it
// explicitly, because default names and the digits of duplicate names depend on it.
DbfColumn Column(std::string name, char type, int width, int decimals = 0, int position = 0) {
    DbfColumn column;
    column.name = std::move(name);
    column.type = type;
    column.width = width;
    column.decimals = decimals;
    column.position = position;
    column.column = position;
    return column;
}

// The names of a whole table, as PlanDbfLayout makes them.
std::vector<std::string> NamesOf(DbfVariant variant, const std::vector<std::string>& names) {
    // Columns one character wide keep the record short, so that tables of 121 names still fit and
    // nothing but the names is under test.
    std::vector<DbfColumn> columns;
    for (std::size_t i = 0; i < names.size(); ++i)
        columns.push_back(Column(names[i], 'C', 1, 0, static_cast<int>(i)));
    DbfLayout layout;
    std::string error;
    EXPECT_EQ(PlanDbfLayout(variant, columns, 0, &layout, &error), 1) << error;
    std::vector<std::string> result;
    for (const DbfField& field : layout.fields)
        result.push_back(field.name);
    return result;
}

TEST(DbfFieldNameTest, MapsCutsAndFillsNames) {
    struct Case {
        const char* name;
        std::size_t chars;
        const char* expected;
    };
    const Case cases[] = {
        {"Total sales", 10, "TOTAL_SALE"},
        {"amount", 10, "AMOUNT"},
        {"a:b[c]^d`", 10, "A:B[C]^D`"},  // 0x30..0x5A and [\]^_` stay
        {"Gr\xC3\xB6\xC3\x9F"
         "e ok",
         10, "GR__E_OK"},  // one '_' per character past ASCII
        {"x{y}~z|", 10, "X_Y__Z_"},
        {"name   ", 10, "NAME"},     // trailing blanks go before the mapping
        {"ab        cd", 10, "AB"},  // cut to 10, then trimmed
        {"   ", 10, "FIELD4"},       // no name at all: named by its position
        {"", 10, "FIELD4"},
        {"A very long column name for dBase seven", 32, "A_VERY_LONG_COLUMN_NAME_FOR_DBAS"},
        // A name must start with a letter: an 'F' goes in front, within the length.
        {"2024 sales", 10, "F2024_SALE"},
        {"_id", 10, "F_ID"},
        {"[x]", 10, "F[X]"},
        {"\xC3\x89t\xC3\xA9", 10, "F_T_"},  // "Été": É is no ASCII letter
        {"1234567890123456789012345678901234", 32, "F1234567890123456789012345678901"},
        // Nothing left that names anything: named by its position.
        {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", 10, "FIELD4"},
        {"___", 10, "FIELD4"},
        {"-- % --", 10, "FIELD4"},
    };
    // The last argument is the zero-based position of the column, so a name that falls back to it
    // reads FIELD4 for position 3. The middle one is the length limit, 10 or 32 characters here.
    for (const Case& c : cases)
        EXPECT_EQ(DbfFieldName(c.name, c.chars, 3), c.expected) << c.name;
}

TEST(DbfFieldNameTest, MakesNamesUniqueAndAlwaysEnds) {
    // The third name becomes AMOUNT11 and not AMOUNT2: a suffix is not simply the column's
    // position, and the result has to be free among the names made before it.
    EXPECT_EQ(NamesOf(DbfVariant::kDbase3, {"Amount", "amount", "AMOUNT"}),
              (std::vector<std::string>{"AMOUNT", "AMOUNT1", "AMOUNT11"}));
    // Both long names map to TOTAL_SALE once cut to 10 characters. The digit of the later one, at
    // position 4, takes the place of the last letter, since adding it would make 11 characters.
    EXPECT_EQ(NamesOf(DbfVariant::kDbase3, {"Total sales 2023", "x", "y", "z", "Total sales 2024"}),
              (std::vector<std::string>{"TOTAL_SALE", "X", "Y", "Z", "TOTAL_SAL4"}));

    // Positions 12 and 120 both give the digits "12", and a name may already end in the
    // digit: the search goes on to free numbers.
    std::vector<std::string> names(121, "Y");
    names[0] = "Total sales";
    names[12] = "Total sales";
    names[120] = "Total sales";
    // Already ends in a digit the search could hand out, so the made names have to avoid it as
    // well.
    names[1] = "TOTAL_SAL1";
    const std::vector<std::string> made = NamesOf(DbfVariant::kDbase3, names);
    EXPECT_EQ(made[0], "TOTAL_SALE");
    EXPECT_EQ(made[12], "TOTAL_SA12");
    EXPECT_EQ(made[120], "TOTAL_SA11");
    // The other 117 columns are all called "Y", so sorting and looking for equal neighbours checks
    // that all 121 names ended up different, not just the three looked at above.
    std::vector<std::string> sorted = made;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

    std::string name = "TOTAL_SALE";
    // Position 4 suggests TOTAL_SAL4, which is taken, and so are the names ending in 1 and 2; the
    // search therefore stops at 3. The name is changed in place.
    MakeUniqueFieldName(name, {"TOTAL_SALE", "TOTAL_SAL4", "TOTAL_SAL1", "TOTAL_SAL2"}, 10, 4);
    EXPECT_EQ(name, "TOTAL_SAL3");
}

TEST(DbfVariantTest, DecidesVariantAndCodePageMark) {
    // With the first argument true, the second one forces dBase III whatever the version says, as
    // the first and third lines show by differing in that flag alone; otherwise the version
    // decides. With the first argument false, the final number picks the variant: 2 is dBase IV, 3
    // FoxPro and 4 dBase 7, and the version given beside it has no say.
    EXPECT_EQ(DecideDbfVariant(true, true, kVersionFoxPro, 1), DbfVariant::kDbase3);
    EXPECT_EQ(DecideDbfVariant(true, false, kVersionDbase4, 1), DbfVariant::kDbase4);
    EXPECT_EQ(DecideDbfVariant(true, false, kVersionFoxPro, 1), DbfVariant::kFoxPro);
    EXPECT_EQ(DecideDbfVariant(true, false, kVersionDbase7, 1), DbfVariant::kDbase7);
    EXPECT_EQ(DecideDbfVariant(false, false, kVersionFoxPro, 2), DbfVariant::kDbase4);
    EXPECT_EQ(DecideDbfVariant(false, true, kVersionDbase3, 3), DbfVariant::kFoxPro);
    EXPECT_EQ(DecideDbfVariant(false, true, kVersionDbase3, 4), DbfVariant::kDbase7);
}

TEST(DbfCodePageTest, MarkAndTextCodePageAlwaysAgree) {
    struct Case {
        int explicitMark;
        bool oemText;
        const char* ansi;
        int mark;
        const char* codePage;
        bool needsOem;
    };
    const Case cases[] = {
        {0, false, "CP1252", 0x03, "CP1252", false},  // every variant names its code page
        {0, false, "windows-1251", 0xC9, "windows-1251", false},
        {0, true, "CP1252", 0x01, "CP437", false},         // OEM text: the OEM page's mark
        {0, false, "ISO-8859-15", 0x03, "CP1252", false},  // no mark for the page: CP1252
        {0, false, "UTF-8", 0x03, "CP1252", false},
        {0xC9, false, "CP1252", 0xC9, "CP1251", false},  // the mark's page, not the ANSI one
        {0x26, false, "CP1252", 0x26, "CP866", false},
        {0x57, false, "CP1252", 0x57, "CP1252", false},
        {0x01, true, "CP1252", 0x01, "CP437", false},
        {0x7B, false, "CP1252", 0x7B, "CP932", false},
        {0xC9, true, "CP1252", 0xC9, "CP1251", false},  // the mark wins over OEM text
        {0x7F, false, "CP1252", 0x7F, "CP437", true},   // a mark no page has: OEM text
    };
    // An explicit mark of 0 stands for no mark set. The OEM page is CP437 throughout, so a result
    // of CP437 comes either from OEM text or from a mark that names that page or none at all.
    for (const Case& c : cases) {
        const DbfText text =
            DecideDbfText(static_cast<std::uint8_t>(c.explicitMark), c.oemText, c.ansi, "CP437");
        EXPECT_EQ(text.mark, c.mark) << c.explicitMark << " " << c.ansi;
        EXPECT_EQ(text.codePage, c.codePage) << c.explicitMark << " " << c.ansi;
        EXPECT_EQ(text.needsOem, c.needsOem) << c.explicitMark << " " << c.ansi;
    }
    // The lookup accepts lower case and the IBM spelling of a page name, not just the "CP" form.
    EXPECT_EQ(MarkOfCodePage("cp866"), 0x26);
    EXPECT_EQ(MarkOfCodePage("IBM852"), 0x64);
    EXPECT_EQ(MarkOfCodePage("macintosh"), 0x04);
    // No page belongs to mark 0, and the lookup answers with a null pointer, so callers have to
    // test the result before reading a name from it.
    EXPECT_EQ(CodePageOfMark(0), nullptr);
}

// dbfread's table of marks is what many readers go by: every mark it knows names the same code
// page here (its Macintosh Greek aside, which iconv cannot write).
TEST(DbfCodePageTest, MarksNameTheCodePagesDbfreadReads) {
    // Prints one line per mark, the number and then the codec's name. Error output is dropped, so
    // a missing module shows in the exit status and not in the test's log.
    const std::string command =
        "/usr/bin/python3 -c 'from dbfread.codepages import codepages as c\n"
        "for m in sorted(c): print(m, c[m][0])' 2>/dev/null";
    // popen starts a shell, so the pipe opens even when there is no Python to run; that case comes
    // out at pclose below.
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // Reads until fread returns 0, so the child has written everything before pclose waits for it.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pclose(pipe) != 0)
        GTEST_SKIP() << "python3 dbfread is not installed";
    // Python and iconv spell the Macintosh pages differently, so these go through a table. For the
    // other codecs upper case is enough, as "cp1252" becomes "CP1252".
    const std::map<std::string, std::string> macs = {{"mac_roman", "MACINTOSH"},
                                                     {"mac_cyrillic", "MAC-CYRILLIC"},
                                                     {"mac_latin2", "MAC-CENTRALEUROPE"}};
    std::istringstream lines(out);
    int mark = 0;
    std::string codec;
    int compared = 0;
    while (lines >> mark >> codec) {
        if (mark == 0 || codec == "mac_greek")
            continue;
        const DbfCodePage* page = CodePageOfMark(static_cast<std::uint8_t>(mark));
        // Has to stop the test here, because the page is dereferenced a few lines down.
        ASSERT_NE(page, nullptr) << "mark " << mark << " (" << codec << ")";
        std::string expected = codec;
        if (macs.count(codec)) {
            expected = macs.at(codec);
        } else {
            std::transform(expected.begin(), expected.end(), expected.begin(), ::toupper);
        }
        EXPECT_EQ(page->iconvName, expected) << "mark " << mark;
        ++compared;
    }
    // Keeps the test from passing on empty or unparsable output, where the loop would compare
    // nothing.
    EXPECT_GT(compared, 50);
}

TEST(DbfLayoutTest, FixesWidthsAndTheMemoVersion) {
    DbfLayout layout;
    std::string error;
    ASSERT_EQ(
        PlanDbfLayout(DbfVariant::kDbase4,
                      {Column("a", 'C', 0), Column("b", 'M', 300, 0, 1), Column("c", 'D', 3, 0, 2),
                       Column("d", 'L', 5, 0, 3), Column("e", 'N', 8, 2, 4)},
                      0, &layout, &error),
        1);
    EXPECT_EQ(layout.version, kVersionDbase3Memo);
    std::vector<int> widths, offsets;
    for (const DbfField& f : layout.fields) {
        widths.push_back(f.width);
        offsets.push_back(static_cast<int>(f.offset));
    }
    // The widths asked for were 0, 300, 3, 5 and 8. An empty text column still gets one byte,
    // while memo, date and logical fields have fixed widths of 10, 8 and 1 that replace the wish.
    EXPECT_EQ(widths, (std::vector<int>{1, 10, 8, 1, 8}));
    // Offsets start at 1 because byte 0 of a record is its deletion flag. The widths add up from
    // there: 1 + 1 = 2, 2 + 10 = 12, 12 + 8 = 20, 20 + 1 = 21, and 21 + 8 gives the record length
    // of 29.
    EXPECT_EQ(offsets, (std::vector<int>{1, 2, 12, 20, 21}));
    EXPECT_EQ(layout.recordLength, 29u);
    // 32 bytes of header, five descriptors of 32 and the terminator: 193.
    EXPECT_EQ(layout.headerLength, 32u * 5 + 33);

    // The same variant without a memo column gets a different version byte, so the version depends
    // on the columns as well as on the variant.
    ASSERT_EQ(PlanDbfLayout(DbfVariant::kDbase4, {Column("a", 'C', 3)}, 0, &layout, &error), 1);
    EXPECT_EQ(layout.version, kVersionDbase4);
    ASSERT_EQ(PlanDbfLayout(DbfVariant::kDbase7, {Column("a", 'M', 3)}, 0, &layout, &error), 1);
    EXPECT_EQ(layout.version, kVersionDbase7Memo);
    // dBase 7 has descriptors of 48 bytes after a front part of 68, and one terminator byte, hence
    // 48 + 68 + 1 = 117.
    EXPECT_EQ(layout.headerLength, 48u + 69);
}

TEST(DbfLayoutTest, TypeLettersBecomeTheFieldsOfEachVariant) {
    struct Case {
        DbfVariant variant;
        DbfColumn column;
        char type;  // the descriptor's letter
        int width;
        int decimals;
        DbfValue value;
    };
    // Differs from the 21 wide number below in having its width set on purpose, which keeps it
    // numeric at 25 instead of turning it into text.
    DbfColumn explicitWide = Column("n", 'N', 25, 2);
    explicitWide.widthSet = true;
    // Ten characters are too few for a date with its time. Without widthSet the width would be
    // raised to 19, as the case asking for 8 shows; with it the 10 stays.
    DbfColumn explicitTime = Column("t", 'T', 10);
    explicitTime.widthSet = true;
    const Case cases[] = {
        // Decimals belong to numeric fields only (a C field's would read as a longer width).
        {DbfVariant::kDbase3, Column("c", 'C', 16, 1), 'C', 16, 0, DbfValue::kText},
        {DbfVariant::kDbase3, Column("d", 'D', 8, 1), 'D', 8, 0, DbfValue::kDate},
        {DbfVariant::kDbase3, Column("l", 'L', 1, 2), 'L', 1, 0, DbfValue::kLogical},
        {DbfVariant::kFoxPro, Column("m", 'M', 10, 3), 'M', 4, 0, DbfValue::kMemo},
        {DbfVariant::kDbase3, Column("n", 'N', 8, 2), 'N', 8, 2, DbfValue::kNumber},
        {DbfVariant::kDbase4, Column("f", 'F', 8, 2), 'F', 8, 2, DbfValue::kNumber},
        {DbfVariant::kDbase3, Column("f", 'F', 8, 2), 'N', 8, 2, DbfValue::kNumber},  // no F
        // Numbers wider than 20 are kept whole as text, unless the width was set.
        {DbfVariant::kDbase3, Column("n", 'N', 20, 2), 'N', 20, 2, DbfValue::kNumber},
        {DbfVariant::kDbase3, Column("n", 'N', 21, 2), 'C', 21, 0, DbfValue::kNumberText},
        {DbfVariant::kFoxPro, explicitWide, 'N', 25, 2, DbfValue::kNumber},
        // A date with a time of day.
        {DbfVariant::kFoxPro, Column("t", 'T', 19), 'T', 8, 0, DbfValue::kDateTime},
        {DbfVariant::kDbase7, Column("t", 'T', 19), '@', 8, 0, DbfValue::kTimestamp},
        {DbfVariant::kDbase3, Column("t", 'T', 8), 'C', 19, 0, DbfValue::kDateTimeText},
        {DbfVariant::kDbase4, Column("t", 'T', 22), 'C', 22, 0, DbfValue::kDateTimeText},
        {DbfVariant::kDbase4, explicitTime, 'C', 10, 0, DbfValue::kDateTimeText},
    };
    for (const Case& c : cases) {
        DbfLayout layout;
        std::string error;
        // Must succeed before fields[0] is read, as a refused plan need not leave a field there.
        ASSERT_EQ(PlanDbfLayout(c.variant, {c.column}, 0x03, &layout, &error), 1) << error;
        const DbfField& field = layout.fields[0];
        EXPECT_EQ(field.type, c.type) << c.column.type << c.column.width;
        EXPECT_EQ(field.width, c.width) << c.column.type << c.column.width;
        EXPECT_EQ(field.decimals, c.decimals) << c.column.type << c.column.width;
        EXPECT_EQ(field.value, c.value) << c.column.type << c.column.width;
    }

    // A letter no table holds is refused, naming it and its column.
    for (const char letter : {'X', 'I', '@', '\0'}) {
        DbfLayout layout;
        std::string error;
        // '@' is among the refused letters although dBase 7 descriptors use it: a column asks for
        // a date with time by 'T', and the layout chooses the stored letter.
        EXPECT_EQ(
            PlanDbfLayout(DbfVariant::kFoxPro, {Column("Price", letter, 5)}, 0x03, &layout, &error),
            0);
        // std::string(1, letter) holds one character even for '\0', so the message is searched for
        // the zero byte itself and does not end at it.
        EXPECT_NE(
            error.find("the column \"Price\" has the type letter '" + std::string(1, letter) + "'"),
            std::string::npos)
            << error;
    }
}

TEST(DbfLayoutTest, RefusesTablesTheFormatCannotHold) {
    struct Case {
        DbfVariant variant;
        std::size_t fields;
        int width;
        const char* says;
    };
    // Each row breaks one limit: the number of fields, the width of a field, the length of a
    // record or the minimum of one field. For the record, 1 + 300 * 255 = 76501 is more than the
    // 65535 that its 16-bit length can hold.
    const Case cases[] = {
        {DbfVariant::kDbase3, 129, 1, "at most 128 fields"},
        {DbfVariant::kDbase4, 256, 1, "at most 255 fields"},
        {DbfVariant::kFoxPro, 256, 1, "at most 255 fields"},
        {DbfVariant::kDbase7, 1025, 1, "at most 1024 fields"},
        {DbfVariant::kDbase7, 300, 255, "at most 65535"},  // 1 + 300 * 255 bytes a record
        {DbfVariant::kDbase3, 1, 256, "at most 255"},
        {DbfVariant::kDbase3, 0, 1, "at least one field"},
    };
    for (const Case& c : cases) {
        std::vector<DbfColumn> columns;
        // Numbered names keep the columns distinct, so a refusal comes from the size of the table
        // and not from its names.
        for (std::size_t i = 0; i < c.fields; ++i)
            columns.push_back(
                Column("f" + std::to_string(i), 'C', c.width, 0, static_cast<int>(i)));
        DbfLayout layout;
        std::string error;
        EXPECT_EQ(PlanDbfLayout(c.variant, columns, 0, &layout, &error), 0) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The largest tables each variant holds are planned.
    for (const auto& [variant, n] : {std::pair{DbfVariant::kDbase3, 128},
                                     {DbfVariant::kFoxPro, 255},
                                     {DbfVariant::kDbase7, 1024}}) {
        std::vector<DbfColumn> columns;
        // At 30 characters the 1024 fields of dBase 7 need 1 + 1024 * 30 = 30721 bytes a record
        // and 1024 * 48 + 69 = 49221 bytes of head, both below 65535, so the field count is the
        // limit reached.
        for (int i = 0; i < n; ++i)
            columns.push_back(Column("f" + std::to_string(i), 'C', 30, 0, i));
        DbfLayout layout;
        std::string error;
        EXPECT_EQ(PlanDbfLayout(variant, columns, 0, &layout, &error), 1) << error;
    }
}

TEST(DbfHeadTest, FoxProTableWithTwoMemosAndThreeCharacterFields) {
    DbfLayout layout;
    std::string error;
    ASSERT_EQ(PlanDbfLayout(
                  DbfVariant::kFoxPro,
                  {Column("c1", 'C', 5), Column("m1", 'M', 10, 0, 1), Column("c2", 'C', 5, 0, 2),
                   Column("m2", 'M', 10, 0, 3), Column("c3", 'C', 5, 0, 4)},
                  0x03, &layout, &error),
              1);
    const std::string head = DbfTableHead(layout, DbfDate{2024, 3, 15});
    // 32 bytes of header, 160 of descriptors, the terminator at 192 and 263 zero bytes behind it,
    // which FoxPro tables alone have.
    ASSERT_EQ(head.size(), 456u);  // 32 * 5 + 296
    // The year is stored less 1900, so 2024 gives 124. The record count is still 0. The head
    // length 456 is 0x01C8 with its low byte first, and the record length is 1 + 5 + 4 + 5 + 4 + 5
    // = 24.
    EXPECT_EQ(head.substr(0, 12), Bytes({0x30, 124, 3, 15, 0, 0, 0, 0, 0xC8, 0x01, 24, 0}));
    EXPECT_EQ(head.substr(12, 16), std::string(16, '\0'));
    EXPECT_EQ(head[28], 0x02);
    // The code page mark handed to PlanDbfLayout above.
    EXPECT_EQ(head[29], 0x03);
    EXPECT_EQ(head[192], 0x0D);
    EXPECT_EQ(head.substr(193), std::string(263, '\0'));
    // The second descriptor: a memo field 4 bytes wide at record offset 6.
    EXPECT_EQ(head.substr(64, 32), std::string("M1") + std::string(9, '\0') + "M" +
                                       Bytes({6, 0, 0, 0, 4, 0}) + std::string(14, '\0'));
}

TEST(DbfHeadTest, Dbase7HeadHasLanguageDriverAndWideDescriptors) {
    DbfLayout layout;
    std::string error;
    ASSERT_EQ(PlanDbfLayout(DbfVariant::kDbase7,
                            {Column("A column name of thirty-two chars", 'N', 12, 3),
                             Column("b", 'C', 2, 0, 1)},
                            0, &layout, &error),
              1);
    const std::string head = DbfTableHead(layout, DbfDate{2155, 12, 31});
    ASSERT_EQ(head.size(), 48u * 2 + 69);
    // 2155 is the last year the single byte can hold: 2155 - 1900 = 255.
    EXPECT_EQ(head.substr(0, 4), Bytes({0x04, 255, 12, 31}));
    // Bytes 8 and 9 hold the head length, 2 * 48 + 69 = 165; the next two hold the record length,
    // 1 + 12 + 2 = 15.
    EXPECT_EQ(GetLittle16(head, 8), 165);
    EXPECT_EQ(GetLittle16(head, 10), 15);
    EXPECT_EQ(head.substr(32, 36), std::string("DBWINUS0") + std::string(28, '\0'));
    // The name has 33 characters, so its final S is cut and the 32 that stay fill the space
    // entirely. A reader must stop at 32 and cannot look for a zero byte.
    EXPECT_EQ(head.substr(68, 32), "A_COLUMN_NAME_OF_THIRTY_TWO_CHAR");  // no terminator
    // Type, width and decimals follow the name directly: N, 12 and 3.
    EXPECT_EQ(head.substr(100, 3), "N\x0C\x03");
    EXPECT_EQ(head.substr(103, 13), std::string(13, '\0'));
    // The second descriptor starts 48 bytes after the first, 68 + 48 = 116, and the terminator
    // follows at 68 + 96 = 164.
    EXPECT_EQ(head.substr(116, 1), "B");
    EXPECT_EQ(head[164], 0x0D);
}

TEST(DbfHeadTest, ReadsBackAndComparesAHead) {
    DbfLayout layout;
    std::string error;
    ASSERT_EQ(PlanDbfLayout(DbfVariant::kDbase3, {Column("a", 'C', 4), Column("n", 'N', 6, 2, 1)},
                            0, &layout, &error),
              1);
    std::string head = DbfTableHead(layout, DbfDate{2024, 1, 2});
    ExistingTable existing;
    // Runs on the head just built, so the parser and the builder have to agree on the layout
    // before the comparison with the plan means anything.
    ASSERT_EQ(ParseDbfHead(head, kDescriptorSize, &existing, &error), 1) << error;
    EXPECT_EQ(SameTableStructure(existing, layout, &error), 1) << error;

    DbfLayout other;
    ASSERT_EQ(PlanDbfLayout(DbfVariant::kDbase3, {Column("a", 'C', 4), Column("n", 'N', 7, 2, 1)},
                            0, &other, &error),
              1);
    EXPECT_EQ(SameTableStructure(existing, other, &error), 0);
    // The message counts fields from 1 and gives both forms, so the reader can see that the width
    // went from 6 to 7.
    EXPECT_NE(error.find("field 2 is N N(6,2), this one would be N N(7,2)"), std::string::npos)
        << error;

    // The whole head has 32 + 2 * 32 + 1 = 97 bytes, so 40 bytes end inside the first descriptor.
    EXPECT_EQ(ParseDbfHead(head.substr(0, 40), kDescriptorSize, &existing, &error), 0);
    // Bytes 10 and 11 hold the record length, which the fields put at 1 + 4 + 6 = 11.
    head[10] = 9;  // a record length that does not add up
    EXPECT_EQ(ParseDbfHead(head, kDescriptorSize, &existing, &error), 0);
    head[32 + 32 + 32] = 'x';  // no terminator
    EXPECT_EQ(ParseDbfHead(head, kDescriptorSize, &existing, &error), 0);
}

TEST(DbfRecordTest, PlacesValuesAtTheirOffsets) {
    DbfField field;
    field.offset = 2;
    field.width = 8;
    std::string record;

    struct NumberCase {
        const char* text;
        int decimals;
        int width;
        const char* field;
        int fits;
    };
    // Rounding happens before the width is checked. 9.996 with two decimals becomes 10.00 and just
    // fills its five places, whereas 99.96 with one decimal becomes 100.0, which needs five places
    // and has four, so the field is filled with '*' and the result is 0. Missing decimals are not
    // added: 2.5 stays 2.5 with three allowed. A tiny negative number rounds to 0.00 without its
    // sign.
    const NumberCase numbers[] = {
        {"3.14159", 2, 8, "    3.14", 1},
        {"12.7", 0, 5, "   13", 1},
        {"0.129", 2, 5, " 0.13", 1},
        {"9.996", 2, 5, "10.00", 1},
        {"99.96", 1, 4, "****", 0},
        {"2.5", 3, 5, "  2.5", 1},
        {"-3  ", 1, 3, " -3", 1},
        {"123456", 0, 5, "*****", 0},
        {"1.", 2, 3, " 1.", 1},
        // Exponent forms are laid out in plain digits.
        {"1.5E+9", 0, 10, "1500000000", 1},
        {"-2.5E-21", 2, 5, " 0.00", 1},
        {"1E+21", 0, 8, "********", 0},
    };
    for (const NumberCase& c : numbers) {
        field.width = static_cast<std::uint8_t>(c.width);
        BlankRecord(record, 12);
        EXPECT_EQ(PlaceNumber(record, field, NumberText(c.text, c.decimals)), c.fits) << c.text;
        // The field starts at offset 2 of a 12-byte record, so two blanks go before it and 10 less
        // its width after it. Comparing the whole record also catches bytes written outside the
        // field.
        EXPECT_EQ(record, "  " + std::string(c.field) + std::string(10 - c.width, ' ')) << c.text;
    }

    // Takes an optional sign, digits and at most one point, with at least one digit, and allows
    // blanks in front. Exponents are refused here, while NumberText above does lay them out.
    for (const char* number : {"-3", "+1.5", "0.", ".5", "  42", "12345678901234567890"})
        EXPECT_TRUE(IsNumberText(number)) << number;
    for (const char* text : {"", "-", ".", "1e5", "n/a", "1.2.3", "25%", "TRUE", "1 2", "inf"})
        EXPECT_FALSE(IsNumberText(text)) << text;

    field.width = 4;
    BlankRecord(record, 8);
    PlaceText(record, field, "abcdefg");
    // Text is cut at the field's width of 4, so the two bytes behind the field stay blank.
    EXPECT_EQ(record, "  abcd  ");

    field.width = 8;
    BlankRecord(record, 10);
    PlaceDate(record, field, 2024, 3, 5);
    EXPECT_EQ(record, "  20240305");
    BlankRecord(record, 10);
    // Year 0 is no date, and the field is left blank instead of holding digits a reader could not
    // interpret.
    PlaceDate(record, field, 0, 3, 5);
    EXPECT_EQ(record, std::string(10, ' '));

    field.width = 10;
    BlankRecord(record, 12);
    // dBase III keeps the block number as digits, set to the right in ten places: two blanks of
    // offset, six of padding, then 1234.
    PlaceMemoBlock(record, field, DbfVariant::kDbase3, 1234);
    EXPECT_EQ(record, "        1234");
    BlankRecord(record, 12);
    // Block 0 stands for no text, so the field stays blank instead of showing a zero.
    PlaceMemoBlock(record, field, DbfVariant::kDbase7, 0);
    EXPECT_EQ(record, std::string(12, ' '));
    field.width = 4;
    BlankRecord(record, 6);
    // FoxPro stores the number in four binary bytes with the low one first, so 0x0102 becomes 2,
    // 1, 0, 0.
    PlaceMemoBlock(record, field, DbfVariant::kFoxPro, 0x0102);
    EXPECT_EQ(record, Bytes({' ', ' ', 2, 1, 0, 0}));
}

TEST(DbfRecordTest, DatesWithATimeOfDay) {
    // Day numbers of known dates, among them the first and last of the four-digit years and the
    // days around leap rules: 1900 had no 29 February, 2024 did.
    EXPECT_EQ(JulianDay(2000, 1, 1), 2451545);
    EXPECT_EQ(JulianDay(1, 1, 1), 1721426);
    EXPECT_EQ(JulianDay(1900, 3, 1), 2415080);
    EXPECT_EQ(JulianDay(2024, 2, 29), 2460370);
    EXPECT_EQ(JulianDay(9999, 12, 31), 5373484);
    // Dates that do not exist give 0, which no valid date here yields, so a caller can use 0 as
    // the sign for a bad date.
    for (const auto& [y, m, d] : {std::tuple{1900, 2, 29},
                                  {2023, 2, 29},
                                  {2024, 4, 31},
                                  {2024, 13, 1},
                                  {0, 1, 1},
                                  {2024, 1, 0}})
        EXPECT_EQ(JulianDay(y, m, d), 0) << y << "-" << m << "-" << d;

    DbfField field;
    field.offset = 1;
    field.width = 8;
    std::string record;
    BlankRecord(record, 10);
    // 2024-03-15 14:30:00.
    PlaceDateTime(record, field, 2460385, 52'200'000);
    EXPECT_EQ(record, Bytes({' ', 0xE1, 0x8A, 0x25, 0x00, 0x40, 0x82, 0x1C, 0x03, ' '}));
    // As dBase 7 itself stores 2013-08-27 19:12:13 and 2000-08-16 17:21:41.
    PlaceTimestamp(record, field, JulianDay(2013, 8, 27), 69'133'000);
    EXPECT_EQ(record.substr(1, 8), Bytes({0x42, 0xCC, 0xE1, 0xEC, 0x41, 0xFB, 0x64, 0x00}));
    PlaceTimestamp(record, field, JulianDay(2000, 8, 16), 62'501'000);
    EXPECT_EQ(record.substr(1, 8), Bytes({0x42, 0xCC, 0xB2, 0x0E, 0x03, 0x40, 0x44, 0x00}));

    // Blank binary fields are zero bytes, every other field blanks.
    DbfLayout layout;
    std::string error;
    ASSERT_EQ(
        PlanDbfLayout(DbfVariant::kFoxPro,
                      {Column("a", 'C', 2), Column("t", 'T', 19, 0, 1), Column("b", 'N', 1, 0, 2)},
                      0x03, &layout, &error),
        1);
    // Three blanks stand for the deletion flag and the two characters of the first field, then
    // come eight zero bytes for the date with time, then one blank for the number.
    EXPECT_EQ(BlankRecordOf(layout), "   " + std::string(8, '\0') + " ");
}

TEST(DbfRecordTest, LogicalValuesReadersKnow) {
    struct Case {
        const char* text;
        char value;
    };
    const Case cases[] = {
        {"T", 'T'}, {"t", 'T'},     {"TRUE", 'T'}, {"True", 'T'}, {"Y", 'Y'}, {"yes", 'Y'},
        {"F", 'F'}, {"false", 'F'}, {"N", 'N'},    {"No", 'N'},   {"?", '?'}, {"Total", 0},
        {"x", 0},   {"1", 0},       {"", 0},       {"TRUE ", 0},  {"n/a", 0},
    };
    // The result keeps the word's own letter, so "yes" gives 'Y' and not 'T'. The whole text has
    // to match, whatever its case: "Total" and "TRUE " with its trailing blank give 0, the sign
    // that the text is no logical value.
    for (const Case& c : cases)
        EXPECT_EQ(LogicalValue(c.text), c.value) << c.text;
}

TEST(DbfNotesTest, TellsTwentyValuesThenTheirCount) {
    DbfNotes notes;
    notes.Field("Big", "BIG", "written as text");
    // Rows are passed counted from 1 and told one higher, so row 1 reads "row 2" below.
    for (int row = 1; row <= 25; ++row)
        notes.Value(row, "Amount", "AMOUNT", "x" + std::to_string(row) + " is no number");
    notes.Field("Name", "NAME", "3 values were cut");
    const std::vector<std::string> lines = notes.Lines();
    // The first field note, the 20 values that are listed, the line counting the other 5, and the
    // last field note make 23 lines. The count follows the values directly, so notes about whole
    // columns are neither counted nor dropped.
    ASSERT_EQ(lines.size(), 1u + 20 + 1 + 1);
    EXPECT_EQ(lines[0], "column \"Big\" (field BIG): written as text");
    EXPECT_EQ(lines[1], "row 2, column \"Amount\" (field AMOUNT): x1 is no number");
    EXPECT_EQ(lines[20], "row 21, column \"Amount\" (field AMOUNT): x20 is no number");
    EXPECT_EQ(lines[21],
              "5 more values were left blank or marked with '*' as those above (not listed)");
    EXPECT_EQ(lines[22], "column \"Name\" (field NAME): 3 values were cut");
}

TEST(DbfNotesTest, TellsTheLogTheCommandLineOrOneMessage) {
    // Used again before each delivery, since delivering empties the notes.
    const auto fill = [](DbfNotes& notes) {
        notes.Value(4, "Amount", "AMOUNT", "n/a is no number");
        notes.Field("Name", "NAME", "2 values were cut");
    };
    std::vector<std::string> messages;
    // The handler refers to the local vector, so the old one has to be back in place before this
    // test returns.
    const MessageHandler old =
        SetMessageHandler([&messages](const std::string& text) { messages.push_back(text); });
    // These settings are shared by the whole test program and are restored at the end.
    const int oldMode = settings.commandLineMode;
    const std::int32_t oldStamps = settings.logTimeStamps;

    settings.commandLineMode = 1;  // one line each
    DbfNotes notes;
    fill(notes);
    notes.Deliver("/d/t.dbf");
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "/d/t.dbf: row 5, column \"Amount\" (field AMOUNT): n/a is no number",
                            "/d/t.dbf: column \"Name\" (field NAME): 2 values were cut"}));
    // A second delivery adds nothing, so the two messages from before are still the whole list.
    notes.Deliver("/d/t.dbf");  // told once
    EXPECT_EQ(messages.size(), 2u);

    settings.commandLineMode = 0;  // the wizard: one message, not a box per line
    messages.clear();
    fill(notes);
    notes.Deliver("/d/t.dbf");
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "/d/t.dbf:\nrow 5, column \"Amount\" (field AMOUNT): n/a is no "
                            "number\ncolumn \"Name\" (field NAME): 2 values were cut"}));

    // The stream is given one byte less than the buffer, so the last zero byte stays and the text
    // can be read as a C string.
    char log[512] = {};
    settings.logFile = fmemopen(log, sizeof log - 1, "w");
    settings.logTimeStamps = 0;
    messages.clear();
    fill(notes);
    notes.Deliver("/d/t.dbf");
    // Closing flushes what stdio still holds into the buffer, so it has to come before the
    // comparison. The pointer is cleared next, as later messages would otherwise go to a closed
    // stream.
    std::fclose(settings.logFile);
    settings.logFile = nullptr;
    // With a log open the notes go there and the handler hears nothing. Each note gets its own
    // line ended by CR and LF, although the mode is still the one that joins them into a single
    // message.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(std::string(log),
              " /d/t.dbf: row 5, column \"Amount\" (field AMOUNT): n/a is no number\r\n"
              " /d/t.dbf: column \"Name\" (field NAME): 2 values were cut\r\n");

    settings.commandLineMode = oldMode;
    settings.logTimeStamps = oldStamps;
    SetMessageHandler(old);
}

TEST(DbfRecordTest, EncodesBeforeCuttingAndNeverSplitsACharacter) {
    struct CutCase {
        const char* text;
        std::size_t width;
        const char* codePage;
        bool cut;
    };
    const CutCase cuts[] = {
        {"abc", 3, "CP1252", false},
        {"abcd", 3, "CP1252", true},
        {"\xC3\xA9t\xC3\xA9", 3, "CP1252", false},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 4, "CP932", false},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 3, "CP932", true},
    };
    for (const CutCase& c : cuts) {
        // Starts as the opposite of what is expected, so the check fails if the function leaves
        // the flag unset.
        bool cut = !c.cut;
        EncodeToWidth(c.text, c.width, c.codePage, &cut);
        EXPECT_EQ(cut, c.cut) << c.text << " " << c.width;
    }

    // Seven characters for six places: the accented letter and the euro sign take one byte each in
    // CP1252, and the "!" is dropped.
    EXPECT_EQ(EncodeToWidth("Caf\xC3\xA9 \xE2\x82\xAC!", 6, "CP1252"), "Caf\xE9 \x80");
    EXPECT_EQ(EncodeToWidth("\xC3\xA9t\xC3\xA9", 10, "CP1252"), "\xE9t\xE9");
    EXPECT_EQ(EncodeToWidth("\xE2\x94\x80x", 1, "CP437"), "\xC4");  // box drawing in OEM
    // Two bytes a character in Shift-JIS: a width of 3 holds one character and the 'a'.
    EXPECT_EQ(EncodeToWidth("\xE6\x97\xA5"
                            "a\xE6\x9C\xAC",
                            3, "CP932"),
              "\x93\xFA"
              "a");
    // The second character would need bytes 3 and 4, so it is left out whole and the result is one
    // byte shorter than the width.
    EXPECT_EQ(EncodeToWidth("\xE6\x97\xA5\xE6\x9C\xAC", 3, "CP932"), "\x93\xFA");
}

TEST(MemoBlocksTest, LayoutsOfOneText) {
    const std::string text100(100, 't');
    std::string blocks = MemoBlocks(MemoLayout::kFoxPro, text100, 64);
    // An 8-byte head and 100 bytes of text make 108, rounded up to two blocks of 64. The 20 bytes
    // left over are zeros.
    EXPECT_EQ(blocks.size(), 128u);
    // Two four-byte numbers with the high byte first: the kind of block, then the length of the
    // text without its head.
    EXPECT_EQ(blocks.substr(0, 8), Bytes({0, 0, 0, 1, 0, 0, 0, 100}));
    EXPECT_EQ(blocks.substr(8, 100), text100);
    EXPECT_EQ(blocks.substr(108), std::string(20, '\0'));

    blocks = MemoBlocks(MemoLayout::kDbase7, std::string(600, 't'), 512);
    EXPECT_EQ(blocks.size(), 1024u);
    // dBase 7 counts its 8-byte head in the length: 600 + 8 = 608, or 0x0260, with the low byte
    // first.
    EXPECT_EQ(blocks.substr(0, 8), Bytes({0xFF, 0xFF, 0x08, 0x00, 0x60, 0x02, 0, 0}));  // 608
    // 504 + 8 fills one block of 512 exactly, and one more character opens a second.
    EXPECT_EQ(MemoBlocks(MemoLayout::kDbase7, std::string(504, 't'), 512).size(), 512u);
    EXPECT_EQ(MemoBlocks(MemoLayout::kDbase7, std::string(505, 't'), 512).size(), 1024u);

    // dBase III writes no length and ends the text with two 0x1A bytes, so 510 characters just fit
    // in a block and 511 need another.
    blocks = MemoBlocks(MemoLayout::kDbase3, std::string(510, 't'), 512);
    EXPECT_EQ(blocks.size(), 512u);
    EXPECT_EQ(blocks.substr(510), "\x1A\x1A");
    EXPECT_EQ(MemoBlocks(MemoLayout::kDbase3, std::string(511, 't'), 512).size(), 1024u);

    const std::string fox = MemoHeader(MemoLayout::kFoxPro, 8);
    EXPECT_EQ(fox.size(), 512u);
    // The next free block is 8 because the 512-byte header takes up eight blocks of 64. Both
    // numbers have their high byte first, unlike those of the dBase header below.
    EXPECT_EQ(fox.substr(0, 8), Bytes({0, 0, 0, 8, 0, 0, 0, 64}));
    const std::string dbt = MemoHeader(MemoLayout::kDbase3, 1);
    EXPECT_EQ(dbt.substr(0, 4), Bytes({1, 0, 0, 0}));
    // The block size, 512, with its low byte first.
    EXPECT_EQ(dbt.substr(20, 2), Bytes({0, 2}));
    EXPECT_EQ(dbt.substr(22), std::string(490, '\0'));
}

TEST(MemoBlocksTest, MemoPathBesideTheTable) {
    EXPECT_EQ(MemoPathFor("/data/sales.dbf", MemoLayout::kDbase3), "/data/sales.dbt");
    EXPECT_EQ(MemoPathFor("/data/sales.dbf", MemoLayout::kFoxPro), "/data/sales.fpt");
    // The dot in the folder's name is no extension, so the suffix is added to the file's name. A
    // name that starts with its only dot, as in the next line, keeps it for the same reason.
    EXPECT_EQ(MemoPathFor("/data.v2/sales", MemoLayout::kDbase7), "/data.v2/sales.dbt");
    EXPECT_EQ(MemoPathFor("/data/.dbf", MemoLayout::kDbase3), "/data/.dbf.dbt");
    // Just the last extension is replaced, whatever its case, and the new one is in lower case.
    EXPECT_EQ(MemoPathFor("a.b.DBF", MemoLayout::kFoxPro), "a.b.fpt");
}

// Gives a test an empty folder for real files and removes it afterwards, since memo files are read
// back from disk here.
class MemoFileTest : public ::testing::Test {
  protected:
    void SetUp() override { folder = FreshTestFolder("memo"); }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(MemoFileTest, BlockNumbersAndSizesOfEachLayout) {
    struct Case {
        MemoLayout layout;
        std::size_t first;
        std::size_t second;
        std::uint32_t firstBlock;
        std::uint32_t secondBlock;
        std::uint64_t size;
        std::uint32_t next;  // the header's next free block afterwards
    };
    // FoxPro: the header covers blocks 0 to 7, 108 bytes take blocks 8 and 9, 18 bytes take block
    // 10, so 11 is next and the size is 11 * 64 = 704. dBase 7: the header is block 0, 608 bytes
    // take blocks 1 and 2, 512 bytes take block 3, and 4 * 512 = 2048. dBase III: the texts sit in
    // blocks 2 and 4, and 5 * 512 = 2560.
    const Case cases[] = {
        {MemoLayout::kFoxPro, 100, 10, 8, 10, 704, 11},
        {MemoLayout::kDbase7, 600, 504, 1, 3, 2048, 4},
        // One unused block before each text; the header follows the texts.
        {MemoLayout::kDbase3, 20, 20, 2, 4, 2560, 5},
    };
    for (const Case& c : cases) {
        const fs::path path = folder / "t.memo";
        MemoFile memo;
        std::string error;
        OutputFile file;
        ASSERT_EQ(file.Open(path.string(), OutputFile::Mode::kReplace, &error), 1) << error;
        memo.Create(&file, c.layout);
        EXPECT_EQ(memo.Append(std::string(c.first, 'a')), c.firstBlock);
        EXPECT_EQ(memo.Append(std::string(c.second, 'b')), c.secondBlock);
        // The memo writes through the OutputFile it was handed, so it has to be flushed before
        // that file is finished, and the file committed before its path is read.
        ASSERT_EQ(memo.Flush(&error), 1) << error;
        ASSERT_EQ(file.Finish(nullptr, &error), 1) << error;
        ASSERT_EQ(file.Commit(&error), 1) << error;
        const std::string bytes = ReadWhole(path);
        EXPECT_EQ(bytes.size(), c.size);
        // The first four bytes name the next free block, with the high byte first in FoxPro files
        // and the low byte first in the others.
        const std::uint32_t next =
            c.layout == MemoLayout::kFoxPro ? GetBig32(bytes, 0) : GetLittle32(bytes, 0);
        EXPECT_EQ(next, c.next);

        // Appending later goes on after the stored texts.
        MemoFile again;
        OutputFile existing;
        ASSERT_EQ(existing.Open(path.string(), OutputFile::Mode::kAppend, &error), 1) << error;
        ASSERT_EQ(again.OpenExisting(&existing, c.layout, &error), 1) << error;
        // The number comes from the stored header, so reopening neither overwrites a text nor
        // leaves a gap, apart from the one unused block dBase III puts before a text.
        EXPECT_EQ(again.Append("c"), c.next + (c.layout == MemoLayout::kDbase3 ? 1 : 0));
        ASSERT_EQ(again.Flush(&error), 1) << error;
        ASSERT_EQ(existing.Finish(nullptr, &error), 1) << error;
    }

    MemoFile memo;
    std::string error;
    OutputFile file;
    ASSERT_EQ(file.Open((folder / "empty.fpt").string(), OutputFile::Mode::kReplace, &error), 1);
    memo.Create(&file, MemoLayout::kFoxPro);
    ASSERT_EQ(memo.Flush(&error), 1);
    ASSERT_EQ(file.Finish(nullptr, &error), 1);
    ASSERT_EQ(file.Commit(&error), 1);
    // A memo file without texts still has its complete header.
    EXPECT_EQ(fs::file_size(folder / "empty.fpt"), 512u);
}

TEST_F(MemoFileTest, FailuresNameTheFile) {
    MemoFile memo;
    std::string error;
    // 0 can mean failure because the header occupies that block, so no text is ever stored there.
    EXPECT_EQ(memo.Append("text"), 0u);  // no file

    // The temporary stream is destroyed at the end of the statement, so the four bytes are in the
    // file before it is opened again. They are far fewer than the 512 of a header.
    std::ofstream(folder / "short.fpt") << "tiny";
    OutputFile file;
    const std::string path = (folder / "short.fpt").string();
    ASSERT_EQ(file.Open(path, OutputFile::Mode::kAppend, &error), 1);
    EXPECT_EQ(memo.OpenExisting(&file, MemoLayout::kFoxPro, &error), 0);
    EXPECT_NE(error.find("no complete header"), std::string::npos);
    EXPECT_NE(error.find(path), std::string::npos);
}

// The check after writing passes a sound table of each variant and catches each way a table
// or memo file can be unreadable: a count, a length, the terminator, the end mark, the memo
// header's next free block.
TEST_F(MemoFileTest, TheCheckAfterWritingCatchesEveryBrokenCount) {
    // One way to spoil a table, and a piece of the message that must report it. The function gets
    // the terminator's position because that differs between variants.
    struct Damage {
        const char* name;
        std::function<void(std::string&, std::size_t terminator)> apply;
        const char* says;
    };
    // The first entry changes nothing and has no message, which marks it as the one that must
    // pass. The lost record bytes are the four just before the end mark, so the mark stays in
    // place and only the size betrays the loss.
    const std::vector<Damage> damages = {
        {"sound", [](std::string&, std::size_t) {}, ""},
        {"count", [](std::string& t, std::size_t) { t[kHeaderRecordCount] = 3; }, "counts 3"},
        {"record lost", [](std::string& t, std::size_t) { t.erase(t.size() - 5, 4); }, "bytes"},
        {"terminator", [](std::string& t, std::size_t at) { t[at] = 0; }, "0D"},
        {"end mark", [](std::string& t, std::size_t) { t.back() = 0; }, "1A"},
    };
    for (const DbfVariant variant :
         {DbfVariant::kDbase3, DbfVariant::kDbase4, DbfVariant::kFoxPro, DbfVariant::kDbase7}) {
        DbfLayout layout;
        std::string error;
        ASSERT_EQ(PlanDbfLayout(variant, {Column("a", 'C', 3), Column("b", 'N', 4, 0, 1)}, 0,
                                &layout, &error),
                  1);
        // The terminator is the last byte of the head, except in FoxPro tables, where the backlink
        // area follows it.
        const std::size_t terminator =
            layout.headerLength - 1 - (variant == DbfVariant::kFoxPro ? kBacklinkSize : 0);
        // Two records of 1 + 3 + 4 = 8 bytes, each starting with a blank deletion flag.
        std::string sound = DbfTableHead(layout, DbfDate{}) + " abc1234 def  56";
        sound += static_cast<char>(kEndOfFile);
        // DbfTableHead was built without a record count, so its front part is exchanged for one
        // that counts the two records.
        sound.replace(0, kTableHeaderSize, DbfTableHeader(layout, 2, DbfDate{}));
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(VariantName(variant)) + ": " + damage.name);
            // A fresh copy for every damage, so that one fault cannot hide or cause another.
            std::string bytes = sound;
            damage.apply(bytes, terminator);
            OutputFile file;
            ASSERT_EQ(file.Open((folder / "t.dbf").string(), OutputFile::Mode::kReplace, &error),
                      1);
            file.Write(bytes);
            // Runs while the file is still open and uncommitted, which is when a failed check can
            // still keep it from replacing an older one.
            const int passed = CheckDbfTable(file, layout, 2, &error);
            EXPECT_EQ(passed, std::string(damage.says).empty() ? 1 : 0) << error;
            if (!passed) {
                EXPECT_NE(error.find(damage.says), std::string::npos) << error;
            }
        }
    }

    // A memo file whose header lags behind its texts, or whose texts a record points past.
    OutputFile file;
    std::string error;
    ASSERT_EQ(file.Open((folder / "t.dbt").string(), OutputFile::Mode::kReplace, &error), 1);
    MemoFile memo;
    memo.Create(&file, MemoLayout::kDbase7);
    // Six characters and the 8-byte head fit in block 1, so the next free block is 2.
    const std::uint32_t block = memo.Append("a text");
    ASSERT_EQ(memo.Flush(&error), 1);
    // The last two numbers are the next free block the writer counted and the highest block a
    // record points at.
    EXPECT_EQ(CheckMemoFile(file, MemoLayout::kDbase7, 512, memo.NextBlock(), block, &error), 1)
        << error;
    EXPECT_EQ(CheckMemoFile(file, MemoLayout::kDbase7, 512, memo.NextBlock(), 9, &error), 0);
    EXPECT_NE(error.find("points at block 9"), std::string::npos) << error;
    // Makes the header name block 1, where the text is, while the writer counts 2. The explicit
    // length of 4 is needed because the literal contains zero bytes.
    file.WriteAt(0, std::string("\x01\0\0\0", 4));
    EXPECT_EQ(CheckMemoFile(file, MemoLayout::kDbase7, 512, memo.NextBlock(), block, &error), 0);
    EXPECT_NE(error.find("names block 1"), std::string::npos) << error;
    // Now the expected number agrees with the damaged header, so the mismatch is gone and what
    // remains to be caught is that the file goes on past block 1.
    EXPECT_EQ(CheckMemoFile(file, MemoLayout::kDbase7, 512, 1, 0, &error), 0);
    EXPECT_NE(error.find("before the end"), std::string::npos) << error;
}

}  // namespace
}  // namespace tabrix
