#include "source/cell_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "fake_book.h"

namespace tabrix {
namespace {

using testing::FakeBook;
using testing::OpenFake;

constexpr double kMarch15 = 45366.0;  // 15 March 2024
constexpr double kMarch15At1430 = 45366.0 + 14.5 / 24;

class CellTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
        settings.dateSeparator = '/';
        settings.dateOrder = '0';
        settings.logTimeStamps = 1;
    }
};

struct NumberCase {
    double value;
    int id;
    const char* format;   // the book's string for that id, or nullptr
    const char* text;     // CellText
    const char* ordered;  // CellTextOrdered with date order '1' and separator '.'
};

const NumberCase kNumberCases[] = {
    {2.5, 0, nullptr, "2.5", "2.5"},
    {-3, 0, nullptr, "-3", "-3"},
    {0.25, 9, nullptr, "25%", "0.25"},
    {0.25, 10, nullptr, "0.25", "0.25"},
    {7, 164, "000", "007", "7"},
    {7, 164, "0", "7", "7"},
    {6.6, 164, "00", "07", "6.6"},
    {3, 165, "0.00", "3.00", "3"},
    {3, 166, "0.00", "3", "3"},
    // Plain decimals at the 15 significant digits a workbook keeps, nothing after a '.' that
    // is not needed, and no '.' that nothing follows.
    {1e-7, 0, nullptr, "0.0000001", "0.0000001"},
    {0.1 + 0.2, 0, nullptr, "0.3", "0.3"},
    {0.1234567891234, 0, nullptr, "0.1234567891234", "0.1234567891234"},
    {4018.99999998843, 0, nullptr, "4018.99999998843", "4018.99999998843"},
    {4018.9999999999995, 0, nullptr, "4019", "4019"},
    {99999999999.99, 0, nullptr, "99999999999.99", "99999999999.99"},
    {-123456789.123456789, 0, nullptr, "-123456789.123457", "-123456789.123457"},
    {1.0 / 3, 0, nullptr, "0.333333333333333", "0.333333333333333"},
    {1e15 + 0.5, 0, nullptr, "1000000000000000", "1000000000000000"},
    {999999999999999.5, 0, nullptr, "1000000000000000", "1000000000000000"},
    {123456789012.345, 0, nullptr, "123456789012.345", "123456789012.345"},
    {0.07, 0, nullptr, "0.07", "0.07"},
    {-0.5, 0, nullptr, "-0.5", "-0.5"},
    {0.000000001, 0, nullptr, "0.000000001", "0.000000001"},
    {0.0000000001, 0, nullptr, "0.0000000001", "0.0000000001"},
    {1234567.000000001, 0, nullptr, "1234567", "1234567"},
    {-0.0, 0, nullptr, "0", "0"},
    {-0.0, 9, nullptr, "0%", "0"},
    {-0.0, 164, "00", "00", "0"},
    {1e-20, 0, nullptr, "0.00000000000000000001", "0.00000000000000000001"},
    {1e20, 0, nullptr, "100000000000000000000", "100000000000000000000"},
    // Beyond those the exponent form.
    {1.5e20, 0, nullptr, "1.5E+20", "1.5E+20"},
    {-1e21, 0, nullptr, "-1E+21", "-1E+21"},
    {-2.5e-21, 0, nullptr, "-2.5E-21", "-2.5E-21"},
    {1.7976931348623157e308, 0, nullptr, "1.79769313486232E+308", "1.79769313486232E+308"},
    // Dates: the user's short form, or the date order.
    {kMarch15, 14, nullptr, "03/15/2024", "15.03.2024"},
    {kMarch15At1430, 14, nullptr, "03/15/2024", "15.03.2024"},
    {kMarch15At1430, 22, nullptr, "03/15/2024 14:30:00", "15.03.2024 14:30:00"},
    {kMarch15At1430, 22, "m/d/yy h:mm", "3/15/2024 14:30:00", "3/15/2024 14:30:00"},
    {kMarch15At1430, 170, "[$-409]m/d/yyyy h:mm AM/PM", "3/15/2024 02:30:00 PM",
     "3/15/2024 02:30:00 PM"},
    {kMarch15 + 0.25, 170, "[$-409]m/d/yyyy h:mm AM/PM", "3/15/2024 06:00:00 AM",
     "3/15/2024 06:00:00 AM"},
    {kMarch15, 170, "[$-409]m/d/yyyy h:mm AM/PM", "3/15/2024 12:00:00 AM", "3/15/2024 12:00:00 AM"},
    {kMarch15 + 0.5, 170, "[$-409]m/d/yyyy h:mm AM/PM", "3/15/2024 12:00:00 PM",
     "3/15/2024 12:00:00 PM"},
    {kMarch15At1430, 171, "dd/mm/yyyy hh:mm", "15/03/2024 14:30:00", "15/03/2024 14:30:00"},
    {kMarch15At1430, 172, "[$-407]  dd.mm.yyyy hh:mm", "15.03.2024 14:30:00",
     "15.03.2024 14:30:00"},
    {kMarch15At1430, 173, "yyyy\\-mm\\-dd hh:mm", "2024-03-15 14:30:00", "2024-03-15 14:30:00"},
    {kMarch15At1430, 174, "yyyy-mm-dd", "03/15/2024", "15.03.2024"},
    // A format whose date section this cannot rebuild gives the short date, never its codes.
    {kMarch15At1430, 176, "d mmm yyyy h:mm", "03/15/2024 14:30:00", "15.03.2024 14:30:00"},
    // m without h or s is a month, so this is a date.
    {kMarch15At1430, 177, "mmmm", "03/15/2024", "15.03.2024"},
    // A time without a date: the time alone, in the format's 12- or 24-hour form.
    {kMarch15At1430, 175, "hh:mm", "14:30:00", "14:30:00"},
    {0.396006944444444, 21, nullptr, "09:30:15", "09:30:15"},
    {0.75, 18, nullptr, "06:00:00 PM", "06:00:00 PM"},
    {0.25, 20, nullptr, "06:00:00", "06:00:00"},
    {0.5, 45, nullptr, "12:00:00", "12:00:00"},
    {0.0, 178, "h:mm AM/PM", "12:00:00 AM", "12:00:00 AM"},
    {1.25, 179, "h:mm:ss", "06:00:00", "06:00:00"},  // the time of day of a longer span
    {0.5, 180, "[$-409]h:mm:ss;@", "12:00:00", "12:00:00"},
    {-0.25, 21, nullptr, "-0.25", "-0.25"},  // no time of day: the number
    // An elapsed time counts its hours past a day.
    {1.5, 46, nullptr, "36:00:00", "36:00:00"},
    {1.5, 181, "[h]:mm:ss", "36:00:00", "36:00:00"},
    {0.5, 182, "[mm]:ss", "12:00:00", "12:00:00"},
    {100 + 1.0 / 24, 183, "[h]:mm", "2401:00:00", "2401:00:00"},
    {0.5 / 86400, 46, nullptr, "00:00:01", "00:00:01"},
    {-1.5, 46, nullptr, "-1.5", "-1.5"},
    // Rounding to the second carries into the minute, hour and day; halves go up, whichever
    // way the error of the stored fraction leans.
    {kMarch15 + (14 * 3600 + 59 * 60 + 59.6) / 86400, 22, nullptr, "03/15/2024 15:00:00",
     "15.03.2024 15:00:00"},
    {kMarch15 + (86400 - 0.4) / 86400, 22, nullptr, "03/16/2024 00:00:00", "16.03.2024 00:00:00"},
    {kMarch15 + (86400 - 0.5) / 86400, 22, nullptr, "03/16/2024 00:00:00", "16.03.2024 00:00:00"},
    {45351 + (86400 - 0.3) / 86400, 22, nullptr, "03/01/2024 00:00:00", "01.03.2024 00:00:00"},
    {kMarch15 + (10 * 3600 + 0.2) / 86400, 22, nullptr, "03/15/2024 10:00:00",
     "15.03.2024 10:00:00"},
    {45292.09232060185, 22, nullptr, "01/01/2024 02:12:57", "01.01.2024 02:12:57"},   // :56.5
    {45366.604288194445, 22, nullptr, "03/15/2024 14:30:11", "15.03.2024 14:30:11"},  // :10.5
    {0.6042881944444445, 21, nullptr, "14:30:11", "14:30:11"},
    {(86400 - 0.5) / 86400, 21, nullptr, "00:00:00", "00:00:00"},
    // A date format on a value no date can show prints the number.
    {-1.5, 14, nullptr, "-1.5", "-1.5"},
};

TEST_F(CellTextTest, NumbersAndDates) {
    settings.dateSeparator = '.';
    for (const NumberCase& c : kNumberCases) {
        auto book = std::make_unique<FakeBook>();
        if (c.format)
            book->SetFormat(c.id, c.format);
        book->AddSheet().Num(0, 0, c.value, c.id);
        const OpenBook openBook = OpenFake(std::move(book));
        std::string text = "left over";
        CellText(openBook, 0, 0, text);
        EXPECT_EQ(text, c.text) << c.value << " id " << c.id;
        CellTextOrdered(openBook, 0, 0, text, '1');
        EXPECT_EQ(text, c.ordered) << c.value << " id " << c.id;
        EXPECT_EQ(CellTextView(openBook, 0, 0, text), c.text) << c.value << " id " << c.id;
    }
}

// Over many values of every kind: the text reads back as the value rounded to 15 significant
// digits, in plain decimals without a needless zero or '.', or in the exponent form outside
// 1e-20 to 1e20.
TEST(NumberTextTest, ReadsBackAsTheValueAtFifteenDigits) {
    std::mt19937_64 random(20240315);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> power(-24, 24);
    std::uniform_int_distribution<int> places(0, 12);
    std::string text;
    char expected[40];
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 400000; ++i) {
        double value = unit(random) * std::pow(10.0, power(random));
        if (i % 4 == 0) {  // a value typed with a few decimals
            const double scale = std::pow(10.0, places(random));
            value = std::round(value * scale) / scale;
        } else if (i % 4 == 1) {
            // 16 digits ending in 5: halfway between two 15-digit decimals, or next to it.
            char typed[40];
            int at = std::snprintf(typed, sizeof typed, "%d.", 1 + digit(random) % 9);
            for (int d = 0; d < 14; ++d)
                typed[at++] = static_cast<char>('0' + digit(random));
            std::snprintf(typed + at, sizeof typed - at, "5e%d", power(random) - 2);
            value = std::strtod(typed, nullptr);
        } else if (i % 4 == 2) {  // any double at all
            const std::uint64_t pattern = bits(random);
            std::memcpy(&value, &pattern, sizeof value);
            if (!std::isfinite(value))
                continue;
        }
        NumberText(value, text);
        const double magnitude = std::fabs(value);
        const bool exponentForm = magnitude > 1e20 || (magnitude < 1e-20 && magnitude != 0);
        // Whole numbers keep all their digits.
        std::snprintf(expected, sizeof expected, "%.15g", value);
        const double readBack =
            !exponentForm && value == std::floor(value) ? value : std::strtod(expected, nullptr);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), readBack) << text << " for " << expected;
        ASSERT_EQ(text.find('E') != std::string::npos, exponentForm) << text;
        if (!exponentForm && text.find('.') != std::string::npos) {
            ASSERT_TRUE(text.back() != '0' && text.back() != '.') << text;
        }
    }
}

TEST_F(CellTextTest, StringsBooleansAndEmptyCells) {
    auto book = std::make_unique<FakeBook>();
    book->AddSheet()
        .Str(0, 0, "Grüße, 東京")
        .NullStr(0, 1)
        .Bool(0, 2, true)
        .Bool(0, 3, false)
        .Blank(0, 4)
        .Str(0, 5, std::string(70000, 'x'));
    const OpenBook openBook = OpenFake(std::move(book));
    const struct {
        int column;
        const char* text;
        const char* ordered;
    } cases[] = {{0, "Grüße, 東京", "Grüße, 東京"},
                 {1, "", ""},
                 {2, "TRUE", "True"},
                 {3, "FALSE", "False"},
                 {4, "", ""},
                 {9, "", ""}};
    std::string text;
    for (const auto& c : cases) {
        CellText(openBook, 0, c.column, text);
        EXPECT_EQ(text, c.text) << c.column;
        CellTextOrdered(openBook, 0, c.column, text, '0');
        EXPECT_EQ(text, c.ordered) << c.column;
        text = "left over";
        EXPECT_EQ(CellTextView(openBook, 0, c.column, text), c.text) << c.column;
    }
    EXPECT_EQ(CellTextView(openBook, 0, 5, text).size(), 70000u);
    CellText(openBook, 0, 5, text);
    EXPECT_EQ(text.size(), 70000u);  // never cut to a buffer size
    CellText(openBook, -1, 0, text);
    EXPECT_EQ(text, "");
}

TEST_F(CellTextTest, DateOrdersAndADayMonthYearLocale) {
    auto book = std::make_unique<FakeBook>();
    book->AddSheet().Num(0, 0, kMarch15At1430, 22);
    const OpenBook openBook = OpenFake(std::move(book));
    std::string text;
    settings.dateSeparator = '-';
    CellTextOrdered(openBook, 0, 0, text, '0');
    EXPECT_EQ(text, "03-15-2024 14:30:00");
    CellTextOrdered(openBook, 0, 0, text, '2');
    EXPECT_EQ(text, "2024-03-15 14:30:00");
    SetUserDateFormat(DateFormatFromPattern("%d.%m.%Y"));
    CellText(openBook, 0, 0, text);
    EXPECT_EQ(text, "15.03.2024 14:30:00");
}

TEST_F(CellTextTest, StampFollowsTheDateOrder) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    settings.dateSeparator = '-';
    std::string text;
    const struct {
        char order;
        const char* text;
    } cases[] = {
        {'0', "03-05-2024 09:07:03"}, {'1', "05.03.2024 09:07:03"}, {'2', "2024-03-05 09:07:03"}};
    for (const auto& c : cases) {
        settings.dateOrder = c.order;
        StampText(t, text);
        EXPECT_EQ(text, c.text);
    }
    settings.logTimeStamps = 0;
    StampText(t, text);
    EXPECT_EQ(text, "");
}

TEST_F(CellTextTest, UsedCellSpanGivesUpAfterAHundredAndOneEmptyCells) {
    auto book = std::make_unique<FakeBook>();
    book->AddSheet()
        .Num(0, 3, 1)
        .Blank(0, 5)
        .Str(1, 100, "x")  // after 100 empty cells: found
        .Str(2, 101, "x")  // after 101: the row counts as empty
        .Blank(3, 2)
        .Bool(4, 0, false)
        .Str(4, 90, "a")
        .Str(4, 180, "b");  // 89 empty cells after the last value, then another value
    const OpenBook openBook = OpenFake(std::move(book));
    EXPECT_EQ(UsedCellSpan(openBook, 0, 255), 4);
    EXPECT_EQ(UsedCellSpan(openBook, 1, 255), 101);
    EXPECT_EQ(UsedCellSpan(openBook, 2, 255), 0);
    EXPECT_EQ(UsedCellSpan(openBook, 3, 255), 0);
    EXPECT_EQ(UsedCellSpan(openBook, 4, 255), 181);
    EXPECT_EQ(UsedCellSpan(openBook, 4, 100), 91);  // the limit is exclusive
    EXPECT_EQ(UsedCellSpan(openBook, 9, 255), 0);
}

}  // namespace
}  // namespace tabrix
