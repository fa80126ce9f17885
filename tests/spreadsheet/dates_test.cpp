#include <gtest/gtest.h>

#include "spreadsheet/book.h"

namespace tabrix {
namespace {

struct DateCase {
    double serial;
    bool date1904;
    DateParts parts;
};

// Serials around the phantom 29 February 1900, the two epochs, the last representable day and
// times that binary fractions cannot hold exactly.
const DateCase kDates[] = {
    {0, false, {1899, 12, 31, 0, 0, 0, 0}},
    {1, false, {1900, 1, 1, 0, 0, 0, 0}},
    {59, false, {1900, 2, 28, 0, 0, 0, 0}},
    {60, false, {1900, 2, 29, 0, 0, 0, 0}},
    {61, false, {1900, 3, 1, 0, 0, 0, 0}},
    {45366.604166666664, false, {2024, 3, 15, 14, 30, 0, 0}},
    {45366.5000115740740, false, {2024, 3, 15, 12, 0, 1, 0}},
    {36526.0000011574074, false, {2000, 1, 1, 0, 0, 0, 100}},
    {25568, false, {1969, 12, 31, 0, 0, 0, 0}},
    {2958465.9999999884, false, {9999, 12, 31, 23, 59, 59, 999}},
    {0, true, {1904, 1, 1, 0, 0, 0, 0}},
    {1, true, {1904, 1, 2, 0, 0, 0, 0}},
    {43904.604166666664, true, {2024, 3, 15, 14, 30, 0, 0}},
};

TEST(Dates, UnpackAndPackAgree) {
    for (const DateCase& c : kDates) {
        SCOPED_TRACE(testing::Message() << c.serial << (c.date1904 ? " (1904)" : " (1900)"));
        DateParts p;
        ASSERT_EQ(UnpackDate(c.serial, c.date1904, &p), 1);
        EXPECT_EQ(p.year, c.parts.year);
        EXPECT_EQ(p.month, c.parts.month);
        EXPECT_EQ(p.day, c.parts.day);
        EXPECT_EQ(p.hour, c.parts.hour);
        EXPECT_EQ(p.minute, c.parts.minute);
        EXPECT_EQ(p.second, c.parts.second);
        EXPECT_EQ(p.millisecond, c.parts.millisecond);
        EXPECT_NEAR(PackDate(c.parts, c.date1904), c.serial, 1e-8);
    }
}

TEST(Dates, OutOfRangeValuesAreRefused) {
    DateParts p;
    for (double v : {-0.5, 2958466.0, 1e300, __builtin_nan("")}) {
        EXPECT_EQ(UnpackDate(v, false, &p), 0) << v;
    }
    EXPECT_EQ(UnpackDate(2957004.0, true, &p), 0);  // past 9999 in the 1904 system
}

// The second a time shows: rounded once from the millisecond, halves up, carried into the date.
TEST(Dates, UnpackToTheSecond) {
    const struct {
        double serial;
        bool date1904;
        DateParts parts;
        std::int64_t seconds;
    } cases[] = {
        // 1 January 2024 02:12:56.5 as a writer stores it: times 86400 a hair below the half.
        {45292.09232060185, false, {2024, 1, 1, 2, 12, 57, 0}, 3913236777},
        {45366.604288194445, false, {2024, 3, 15, 14, 30, 11, 0}, 3919674611},
        {45366.604282407406, false, {2024, 3, 15, 14, 30, 10, 0}, 3919674610},  // 10.0
        {45366.999994212965, false, {2024, 3, 16, 0, 0, 0, 0}, 3919708800},     // 23:59:59.5
        {59.999994212962963, false, {1900, 2, 29, 0, 0, 0, 0}, 5184000},        // into serial 60
        {60.999994212962963, false, {1900, 3, 1, 0, 0, 0, 0}, 5270400},
        {1.5, true, {1904, 1, 2, 12, 0, 0, 0}, 129600},
        {0.499 / 86400, false, {1899, 12, 31, 0, 0, 0, 0}, 0},
        {0.4999999 / 86400, false, {1899, 12, 31, 0, 0, 1, 0}, 1},  // the millisecond decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serial);
        DateParts p;
        ASSERT_EQ(UnpackDateToSecond(c.serial, c.date1904, &p), 1);
        EXPECT_EQ(p.year, c.parts.year);
        EXPECT_EQ(p.month, c.parts.month);
        EXPECT_EQ(p.day, c.parts.day);
        EXPECT_EQ(p.hour, c.parts.hour);
        EXPECT_EQ(p.minute, c.parts.minute);
        EXPECT_EQ(p.second, c.parts.second);
        EXPECT_EQ(p.millisecond, 0);
        std::int64_t seconds = -1;
        ASSERT_EQ(SerialSeconds(c.serial, &seconds), 1);
        EXPECT_EQ(seconds, c.seconds);
    }
    DateParts p;
    std::int64_t seconds = 0;
    EXPECT_EQ(UnpackDateToSecond(2958465.999994213, false, &p), 0);  // past 9999-12-31
    EXPECT_EQ(UnpackDateToSecond(-0.1, false, &p), 0);
    EXPECT_EQ(SerialSeconds(__builtin_nan(""), &seconds), 0);
    EXPECT_EQ(SerialSeconds(-1e-9, &seconds), 0);
}

TEST(Dates, PackRollsMonthsOver) {
    EXPECT_EQ(PackDate(DateParts{2023, 13, 1}, false), PackDate(DateParts{2024, 1, 1}, false));
    EXPECT_EQ(PackDate(DateParts{2024, 0, 1}, false), PackDate(DateParts{2023, 12, 1}, false));
}

struct FormatCase {
    int id;
    const char* format;
    bool isDate;
};

const FormatCase kFormats[] = {
    {14, nullptr, true},
    {22, nullptr, true},
    {27, nullptr, true},
    {36, nullptr, true},
    {45, nullptr, true},
    {47, nullptr, true},
    {50, nullptr, true},
    {58, nullptr, true},
    {0, nullptr, false},
    {13, nullptr, false},
    {23, nullptr, false},
    {37, nullptr, false},
    {44, nullptr, false},
    {48, nullptr, false},
    {59, nullptr, false},
    {0, "General", false},
    {164, nullptr, false},
    {164, "yyyy-mm-dd", true},
    {164, "[$-409]m/d/yyyy h:mm AM/PM", true},
    {164, "DD.MM.YYYY", true},
    {164, "[h]:mm", true},
    {164, "hh:mm:ss", true},
    {164, "0.00", false},
    {164, "000", false},
    {164, "[Red]#,##0.00", false},
    {164, "[$-407]#,##0", false},
    {164, "#,##0 \"days\"", false},
    {164, "0\\d", false},
    {164, "0.00E+00", false},
    {164, "\"unterminated", false},
    {164, "[unterminated", false},
    {164, "0\\", false},
    {164, "", false},
    // A stored string decides over the built-in id.
    {53, "000", false},
    {14, "m/d/yyyy", true},
    {0, "yyyy", true},
};

TEST(Dates, IsDateFormat) {
    for (const FormatCase& c : kFormats) {
        EXPECT_EQ(IsDateFormat(c.id, c.format), c.isDate)
            << c.id << " " << (c.format ? c.format : "(none)");
    }
}

}  // namespace
}  // namespace tabrix
