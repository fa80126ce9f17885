// New books of both kinds: what we write reads back the same through our readers and through
// another program's (xlrd, openpyxl), and every limit of a kind is refused, never written past.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "spreadsheet/book.h"
#include "spreadsheet/staged_bytes.h"
#include "support/book_oracle.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

// Each test runs once per book kind, and the kind decides both what Make creates and which
// extension PathOf adds. A test makes a book, writes to it, saves it with SaveAt and reads the
// file back with Load. All its files lie in a folder of its own.
class NewBookTest : public ::testing::TestWithParam<BookKind> {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the address of the
        // fixture tells apart fixtures alive in one process. An address may come back for a later
        // test, so TearDown has to empty the place first.
        folder =
            fs::temp_directory_path() / ("tabrix-newbook-" + std::to_string(getpid()) + "-" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string PathOf(const std::string& stem) const {
        return (folder / (stem + (GetParam() == BookKind::kXls ? ".xls" : ".xlsx"))).string();
    }
    // ASSERT_TRUE needs a function that returns void, so a failed Create is recorded here as a
    // failure and the null pointer still goes to the caller.
    std::unique_ptr<NewBook> Make() const {
        std::string error;
        auto book = NewBook::Create(GetParam(), &error);
        EXPECT_TRUE(book) << error;
        return book;
    }
    // Saves the book at `path` as every output is saved: beside it, then renamed.
    static void SaveAt(NewBook& book, const std::string& path) {
        // The order is fixed: Open names the target, Save writes the book into the file, Finish
        // completes it and Commit comes last. A failed ASSERT leaves SaveAt only; the calling test
        // goes on.
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.Open(path, OutputFile::Mode::kReplace, &error)) << error;
        ASSERT_TRUE(book.Save(file)) << book.ErrorMessage();
        ASSERT_TRUE(file.Finish(nullptr, &error)) << error;
        ASSERT_TRUE(file.Commit(&error)) << error;
    }
    static std::unique_ptr<Book> Load(const std::string& path, BookKind kind) {
        auto book = Book::Create(kind);
        EXPECT_TRUE(book->Load(path)) << book->ErrorMessage();
        return book;
    }

    fs::path folder;
};

// Texts of every width: Latin-1 stored narrow, others as UTF-16, a character past the basic
// plane as a surrogate pair.
const std::vector<std::string> kTexts = {
    "plain",       "Müller & Söhne",      "日本語のテキスト",
    "smile 😀 end", std::string(300, 'x'), "tab\tbell\x07 <&> _x0041_ _x12_"};

TEST_P(NewBookTest, CellsFormatsAndColumnsReadBack) {
    auto book = Make();
    NewSheet* first = book->AddSheet("Orders");
    // The second sheet name has a letter outside ASCII, so names are checked for their encoding as
    // well as texts.
    NewSheet* second = book->AddSheet("Zweite Übersicht");
    ASSERT_TRUE(first && second) << book->ErrorMessage();
    // The id given here is compared with 0 because 0 is the answer for a refused format. The euro
    // sign makes the format string need more than ASCII too.
    const int currency = book->AddCustomNumFormat("#,##0.00\\ [$€-407]");
    ASSERT_NE(currency, 0);
    Format* money = book->AddFormat();
    Format* percent = book->AddFormat();
    ASSERT_TRUE(book->SetNumFormat(money, currency));
    ASSERT_TRUE(book->SetNumFormat(percent, 10));  // built-in 0.00%

    // Cells must arrive by rising row and, within a row, by rising column. That is why the numbers
    // of rows 0 and 1 are written inside this loop, right after the text in column 0, and not in a
    // second pass.
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        const int r = static_cast<int>(i);
        ASSERT_TRUE(first->WriteStr(r, 0, kTexts[i])) << book->ErrorMessage();
        if (r == 0) {
            ASSERT_TRUE(first->WriteNum(0, 1, 1234.5, money));
            ASSERT_TRUE(first->WriteNum(0, 2, 0.25, percent));
        } else if (r == 1) {
            ASSERT_TRUE(first->WriteNum(1, 1, -1e300));
            ASSERT_TRUE(first->WriteStr(1, 2, kTexts[1]));  // the same text again
        }
    }
    ASSERT_TRUE(first->SetCol(0, 0, 30.5, false));
    // This range covers columns 1 and 2, and the next call covers column 2 again. Column 1 must
    // keep width 12 and stay visible, while column 2 ends at width 9 and hidden.
    ASSERT_TRUE(first->SetCol(1, 2, 12, false));
    ASSERT_TRUE(first->SetCol(2, 2, 9, true));  // the later call wins
    // The remainder is 4464, a row that fits the 65536 rows of an .xls sheet. The same number
    // appears in the expected dump line below.
    ASSERT_TRUE(second->WriteNum(70000 % 65536, 3, 7));
    const std::string path = PathOf("round");
    SaveAt(*book, path);

    auto read = Load(path, GetParam());
    ASSERT_EQ(read->SheetCount(), 2);
    const Sheet& a = *read->GetSheet(0);
    const Sheet& b = *read->GetSheet(1);
    EXPECT_EQ(a.Name(), "Orders");
    EXPECT_EQ(b.Name(), "Zweite Übersicht");
    for (std::size_t i = 0; i < kTexts.size(); ++i)
        EXPECT_STREQ(a.ReadStr(static_cast<int>(i), 0), kTexts[i].c_str());
    const Format* format = nullptr;
    EXPECT_EQ(a.ReadNum(0, 1, &format), 1234.5);
    ASSERT_TRUE(format);
    // Ids may be numbered anew when the file is written, so the format is looked up by the id that
    // was read and compared by its text. Built-in ids such as 10 have a fixed meaning and are
    // compared directly.
    ASSERT_TRUE(read->CustomNumFormat(format->numFormatId));
    EXPECT_STREQ(read->CustomNumFormat(format->numFormatId), "#,##0.00\\ [$€-407]");
    EXPECT_EQ(a.ReadNum(0, 2, &format), 0.25);
    EXPECT_EQ(format->numFormatId, 10);
    EXPECT_EQ(a.ReadNum(1, 1), -1e300);
    EXPECT_STREQ(a.ReadStr(1, 2), kTexts[1].c_str());
    // .xls keeps 1/256 of a character; libxlsxwriter stores whole pixels (1/7 character).
    const double near = GetParam() == BookKind::kXls ? 0.004 : 0.075;
    // Rounding to whole pixels moves a width by at most half a pixel, 1/14 or about 0.0714. For
    // 30.5 that is 213.5 pixels stored as 213 or 214, which stays within 0.075. For .xls one step
    // of 1/256 is about 0.0039, within 0.004.
    EXPECT_NEAR(a.ColWidth(0), 30.5, near);
    EXPECT_NEAR(a.ColWidth(1), 12, near);
    EXPECT_NEAR(a.ColWidth(2), 9, near);
    EXPECT_FALSE(a.ColHidden(1));
    EXPECT_TRUE(a.ColHidden(2));
    // LastRow is one past the last used row, so a single cell in row 4464 gives 4465.
    EXPECT_EQ(b.LastRow(), 70000 % 65536 + 1);
    EXPECT_EQ(b.ReadNum(70000 % 65536, 3), 7);

    // The skip stands after the checks with our own reader, so those run on machines without the
    // other program too, and a failure they recorded still counts.
    if (!testing::OracleAvailable(path))
        GTEST_SKIP() << "no xlrd/openpyxl to check the file against";
    // Rows and columns in the dump count from zero. Each expected line is searched for separately,
    // so the order of the lines and further ones do not matter.
    const std::string dump = testing::OracleDump(path);
    for (const char* line :
         {"sheet Orders\n", "sheet Zweite Übersicht\n", "col 1 width 12.00 hidden 0\n",
          "col 2 width 9.00 hidden 1\n", "0,1: number 1234.5 | #,##0.00\\ [$€-407]\n",
          "0,2: number 0.25 | 0.00%\n", "3,0: text smile 😀 end | General\n",
          "2,0: text 日本語のテキスト | General\n", "4464,3: number 7.0 | General\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "in:\n" << dump;
}

// A shared string table far larger than one record: strings cross CONTINUE records, also
// strings of UTF-16 characters and one whose surrogate pair falls on a record's end.
TEST_P(NewBookTest, ManyAndLongStringsReadBack) {
    auto book = Make();
    NewSheet* sheet = book->AddSheet("Strings");
    std::vector<std::string> texts;
    // Every seventh text has a euro sign, which Latin-1 lacks, so narrow and UTF-16 strings lie
    // mixed in one table: 429 of the 3000 are wide.
    for (int i = 0; i < 3000; ++i)
        texts.push_back("text number " + std::to_string(i) + (i % 7 == 0 ? " €" : ""));
    std::string wide;
    // Five of the 5000 characters are surrogate pairs, which makes 5005 UTF-16 units or 10010
    // bytes. That is more than the 8224 data bytes an .xls record holds, so this string alone must
    // be split.
    for (int i = 0; i < 5000; ++i)
        wide += (i % 1000 == 999) ? "😀" : "ж";
    texts.push_back(wide);
    // 32767 characters is the longest text a cell can hold in either format, so this one must
    // still be taken.
    texts.push_back(std::string(32767, 'n'));
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(sheet->WriteStr(static_cast<int>(i), 0, texts[i])) << book->ErrorMessage();
    const std::string path = PathOf("strings");
    SaveAt(*book, path);

    auto read = Load(path, GetParam());
    const Sheet& s = *read->GetSheet(0);
    ASSERT_EQ(s.LastRow(), static_cast<int>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_STREQ(s.ReadStr(static_cast<int>(i), 0), texts[i].c_str()) << "row " << i;

    if (!testing::OracleAvailable(path))
        GTEST_SKIP() << "no xlrd/openpyxl to check the file against";
    const std::string dump = testing::OracleDump(path);
    // Row 3000 holds the wide string, as the numbered texts fill rows 0 to 2999. Row 2999 is the
    // last of them and has no euro sign, since 2999 % 7 is 3.
    EXPECT_NE(dump.find("3000,0: text " + wide + " | General\n"), std::string::npos);
    EXPECT_NE(dump.find("2999,0: text text number 2999 | General\n"), std::string::npos);
    // None of the texts written contains this word, so finding it means that the dump itself
    // reports one.
    EXPECT_EQ(dump.find("error"), std::string::npos) << dump.substr(0, 300);
}

// Every limit is refused with a reason, and the book stays good for what follows.
TEST_P(NewBookTest, LimitsAreRefused) {
    auto book = Make();
    const BookLimits limits = book->Limits();
    NewSheet* sheet = book->AddSheet("Limits");
    ASSERT_TRUE(sheet);
    Format* unknown = book->AddFormat();
    // The id is set on the format directly and not through SetNumFormat, so WriteNum has to notice
    // by itself that the book never gave it.
    unknown->numFormatId = 999;  // never given by the book
    struct Case {
        const char* what;
        std::function<int()> write;
        const char* reason;
    };
    // The cases share one sheet and run in this order. Refused writes at row 5 must not move the
    // writing position, and the two order cases each begin with a write that succeeds, at rows 9
    // and 10. New cases have to keep the rows rising.
    const std::vector<Case> cases = {
        {"row past the limit", [&] { return sheet->WriteNum(limits.rows, 0, 1); }, "lies past"},
        {"column past the limit", [&] { return sheet->WriteNum(5, limits.cols, 1); }, "lies past"},
        {"negative row", [&] { return sheet->WriteStr(-1, 0, "x"); }, "lies past"},
        {"not finite", [&] { return sheet->WriteNum(5, 1, std::nan("")); }, "not finite"},
        {"infinite", [&] { return sheet->WriteNum(5, 1, std::numeric_limits<double>::infinity()); },
         "not finite"},
        {"text too long",
         [&] { return sheet->WriteStr(5, 1, std::string(limits.stringUnits + 1, 'a')); },
         "longer than"},
        {"surrogate pairs count twice",
         [&] {
             // The limit counts UTF-16 units, not characters. With a limit of 32767, this loop
             // gives 16384 characters, well below it as a count, but 32768 units, one too many.
             std::string text;
             for (std::size_t i = 0; i < limits.stringUnits / 2 + 1; ++i)
                 text += "😀";
             return sheet->WriteStr(5, 1, text);
         },
         "longer than"},
        {"format of no number format", [&] { return sheet->WriteNum(5, 1, 1, unknown); },
         "not one of this book"},
        {"earlier row", [&] { return sheet->WriteNum(9, 0, 1) && sheet->WriteNum(8, 0, 1); },
         "in order"},
        {"same cell again", [&] { return sheet->WriteNum(10, 3, 1) && sheet->WriteNum(10, 3, 2); },
         "in order"},
        {"columns past the limit", [&] { return sheet->SetCol(0, limits.cols, 10, false); },
         "outside"},
        {"width past 255", [&] { return sheet->SetCol(0, 0, 256, false); }, "width"},
        {"format too long",
         [&] { return book->AddCustomNumFormat(std::string(limits.formatChars + 1, '0')); },
         "longer than"},
        {"built-in id out of range", [&] { return book->SetNumFormat(unknown, 400); },
         "not one of this book"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.write(), 0);
        // The reason is checked as well as the result, because a 0 could also come from another
        // refusal, such as the first write of an order case failing.
        EXPECT_NE(book->ErrorMessage().find(c.reason), std::string::npos) << book->ErrorMessage();
    }
    // Row 20 lies after row 10, the last one written, so only a book damaged by the refusals would
    // refuse it.
    EXPECT_TRUE(sheet->WriteStr(20, 0, "after"));
    EXPECT_EQ(book->AddCustomNumFormat("0.0"), book->AddCustomNumFormat("0.0"));

    struct NameCase {
        std::string name;
        const char* reason;
    };
    // The last name differs from the existing sheet "Limits" in case only, so names are compared
    // without regard to case. The apostrophe is refused at the ends of a name; inside one, as in
    // "don't" below, it is allowed.
    const std::vector<NameCase> names = {
        {"", "empty"},
        {std::string(limits.sheetNameChars + 1, 's'), "at most"},
        {"a/b", "'/'"},
        {"a[b]", "'['"},
        {"what?", "'?'"},
        {"'quoted'", "apostrophe"},
        {"tab\there", "control"},
        {"LIMITS", "already has a sheet"},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(book->AddSheet(c.name), nullptr);
        EXPECT_NE(book->ErrorMessage().find(c.reason), std::string::npos) << book->ErrorMessage();
    }
    // A name of exactly the greatest length is taken, which with the refusal of one character more
    // pins the limit from both sides.
    EXPECT_TRUE(book->AddSheet(std::string(limits.sheetNameChars, 's')));
    EXPECT_TRUE(book->AddSheet("don't"));
    SaveAt(*book, PathOf("limits"));
    EXPECT_EQ(sheet->WriteNum(30, 0, 1), 0);  // saved: the book takes nothing more
}

// A book destroyed unsaved leaves no scratch file behind.
TEST_P(NewBookTest, AnUnsavedBookLeavesNothing) {
    const fs::path scratch = folder / "tmp";
    fs::create_directories(scratch);
    const char* old = std::getenv("TMPDIR");
    // The value is copied because setenv may overwrite or move the text that getenv pointed to.
    // Afterwards the old pointer serves only to tell whether the variable was set.
    const std::string kept = old ? old : "";
    setenv("TMPDIR", scratch.c_str(), 1);
    {
        // The inner block destroys the book before the folder is looked at. It is never saved, so
        // only its destructor can clean up.
        auto book = Make();
        NewSheet* sheet = book->AddSheet("Data");
        for (int r = 0; r < 20000; ++r)
            sheet->WriteNum(r, 0, r);
    }
    // The environment belongs to the whole process, so it is restored before the check. A variable
    // that was not set is removed again, not left empty.
    if (old)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_TRUE(fs::is_empty(scratch));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, NewBookTest, ::testing::Values(BookKind::kXls, BookKind::kXlsx),
                         [](const auto& info) {
                             // The names end up in the test names, as in
                             // BothKinds/NewBookTest.LimitsAreRefused/xls, where only letters,
                             // digits and underscores may stand.
                             return info.param == BookKind::kXls ? std::string("xls")
                                                                 : std::string("xlsx");
                         });

// Staged bytes come back in order, from memory and from the scratch file alike.
TEST(StagedBytesTest, BytesComeBackInOrderPastTheMemoryBound) {
    // The memory bound is 1000 bytes, while the loop appends 288890, so nearly all of it goes past
    // the bound. Each piece is a different number, which makes a lost or swapped piece visible.
    StagedBytes staged(1000);
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        staged.Append(piece);
        expected += piece;
    }
    std::string back;
    std::string error;
    // The bytes may arrive in chunks cut differently from the appended pieces, so they are joined
    // first and compared as a whole.
    ASSERT_TRUE(staged.ReadBack(
        [&](std::string_view bytes) {
            back.append(bytes);
            return true;
        },
        &error))
        << error;
    EXPECT_EQ(staged.Size(), expected.size());
    EXPECT_EQ(back, expected);
}

}  // namespace
}  // namespace tabrix
