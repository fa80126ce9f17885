// A number that is not finite (NaN, an infinity) has no text any output could hold. Should one
// reach a writer, every format writes it as a cell without a value: empty text, a blank DBF
// field, JSON null, SQL NULL, an empty cell of a book.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <regex>
#include <tuple>

#include "engine/conversion_run.h"
#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "foundation/static_setup.h"
#include "platform/locale_dates.h"
#include "source/cell_text.h"
#include "source/fake_book.h"
#include "spreadsheet/book.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

class NonFiniteOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FreshSettings(DestroySourceTable);
        settings.commandLineMode = 1;
        settings.openAfter = 0;
        settings.delimiter = ",";
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
        folder = FreshTestFolder("nonfinite");
    }
    void TearDown() override {
        testing::ClearTables();
        StaticTearDown();
        fs::remove_all(folder);
    }

    // A sheet whose Value column holds 1.5, NaN, +infinity and -infinity (the last also as a
    // date), converted into `name`.
    std::string Convert(const std::string& name, int format) {
        auto book = std::make_unique<testing::FakeBook>();
        const double inf = std::numeric_limits<double>::infinity();
        book->AddSheet("Data")
            .Row(0, {"Name", "Value", "Day"})
            .Str(1, 0, "a").Num(1, 1, 1.5).Num(1, 2, 45366, 14)
            .Str(2, 0, "b").Num(2, 1, std::numeric_limits<double>::quiet_NaN()).Num(2, 2, 45367, 14)
            .Str(3, 0, "c").Num(3, 1, inf).Num(3, 2, -inf, 14)
            .Str(4, 0, "d").Num(4, 1, -inf).Num(4, 2, 45368, 14);
        testing::TableOverFake(std::move(book));
        settings.outputPath = (folder / name).string();
        settings.outputFormat = format;
        EXPECT_EQ(RunConversion(nullptr, 1, ""), 1) << name;
        return ReadWhole(settings.outputPath);
    }

    fs::path folder;
};

bool HoldsNonFiniteText(const std::string& text) {
    static const std::regex word(R"(\b(nan|inf|infinity)\b)", std::regex::icase);
    return std::regex_search(text, word);
}

TEST_F(NonFiniteOutputTest, EveryWriterWritesACellWithoutValue) {
    const struct {
        const char* file;
        int format;
        std::vector<std::string> parts;  // texts the output must hold
    } cases[] = {
        {"o.csv", kFormatCsv, {"a,1.5,03/15/2024\r\n", "b,,03/16/2024\r\n", "c,,\r\n", "d,,"}},
        {"o.txt", kFormatTxt, {"b,,03/16/2024"}},
        {"o.json", kFormatJson, {"\"Value\":null", "\"Day\":null"}},
        {"o.sql", kFormatSql, {"('b',null,", "('c',null,null)"}},
        {"o.htm", kFormatHtml, {"b"}},
        {"o.xml", kFormatXml, {"b"}},
        {"o.rtf", kFormatRtf, {"b"}},
        {"o.prg", kFormatPrg, {"Value"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = Convert(c.file, c.format);
        EXPECT_FALSE(HoldsNonFiniteText(text)) << text;
        std::string squeezed = text;  // JSON and SQL may space their values
        squeezed.erase(std::remove(squeezed.begin(), squeezed.end(), ' '), squeezed.end());
        for (const std::string& part : c.parts) {
            std::string want = part;
            want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
            EXPECT_NE(squeezed.find(want), std::string::npos) << part << "\n" << text;
        }
        testing::ClearTables();
    }
}

// A DBF numeric or date field of such a value is blank (spaces), as dBase writes no value.
TEST_F(NonFiniteOutputTest, DbfFieldsAreBlank) {
    const std::string bytes = Convert("o.dbf", kFormatDbase3);
    EXPECT_FALSE(HoldsNonFiniteText(bytes));
    const std::size_t header = static_cast<unsigned char>(bytes[8]) |
                               static_cast<unsigned char>(bytes[9]) << 8;
    const std::size_t record = static_cast<unsigned char>(bytes[10]) |
                               static_cast<unsigned char>(bytes[11]) << 8;
    ASSERT_EQ(bytes.size(), header + 4 * record + 1);
    for (int r = 1; r < 4; ++r) {
        const std::string row = bytes.substr(header + r * record, record);
        // Deleted flag, the name, then only blanks and the other row's digits.
        EXPECT_EQ(row.find_first_not_of(" 0123456789.", 2), std::string::npos) << row;
    }
    const std::string c = bytes.substr(header + 2 * record, record);
    EXPECT_EQ(c.substr(2).find_first_not_of(' '), std::string::npos) << c;  // both blank
}

// New books get an empty cell, never a text "nan" (and their library refuses such numbers).
TEST_F(NonFiniteOutputTest, BooksGetEmptyCells) {
    for (const auto& [file, format, kind] :
         {std::tuple{"o.xlsx", kFormatXlsx, BookKind::kXlsx},
          std::tuple{"o.xls", kFormatXls, BookKind::kXls}}) {
        SCOPED_TRACE(file);
        Convert(file, format);
        testing::ClearTables();
        auto book = Book::Create(kind);
        ASSERT_EQ(book->Load((folder / file).string()), 1) << book->ErrorMessage();
        const Sheet* sheet = book->GetSheet(0);
        ASSERT_NE(sheet, nullptr);
        // Without /HDR the book holds the data rows alone.
        ASSERT_STREQ(sheet->ReadStr(0, 0), "a");
        EXPECT_EQ(sheet->ReadNum(0, 1), 1.5);
        for (int r = 1; r <= 3; ++r) {
            const int type = sheet->CellType(r, 1);
            EXPECT_TRUE(type == kCellEmpty || type == kCellBlank) << r << ": " << type;
        }
        EXPECT_TRUE(sheet->Warnings().empty());
    }
}

}  // namespace
}  // namespace tabrix
