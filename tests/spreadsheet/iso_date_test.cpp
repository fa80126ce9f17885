// ISO 8601 date texts of "d" cells; the date numbers are openpyxl's for the same points in time.
#include <gtest/gtest.h>

#include "spreadsheet/iso_date.h"

namespace tabrix {
namespace {

TEST(IsoDate, FormsReadAsTheirDateNumber) {
    struct Case {
        const char* text;
        bool date1904;
        double expected;
    };
    const Case cases[] = {
        {"2024-03-15", false, 45366},
        {"2024-03-15", true, 43904},
        {"1900-02-28", false, 59},
        {"1900-03-01", false, 61},  // past the phantom 29 February
        {"2024-03-15T14:30:00.250", false, 45366.60416956018},
        {"2024-03-15 14:30", true, 43904.604166666664},
        {"2024-03-15T14:30:00.2504999", false, 45366.60416956018},  // to the millisecond
        {"2024-03-15T14:30:00,250", false, 45366.60416956018},
        {"2024-03-15T14:30:00Z", true, 43904.604166666664},  // zones are ignored
        {"2024-03-15T14:30:00-05:00", true, 43904.604166666664},
        {"14:30:00", false, 0.6041666666666666},  // a time alone: a fraction of day 0
        {"14:30", true, 0.6041666666666666},
        {"1900-02-29", false, 60},              // the phantom day of the 1900 system
        {"2024-02-29", false, 45351},           // a leap day
        {"2024-03-15T24:00:00", false, 45367},  // the end of the day
    };
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_TRUE(ParseIsoDate(c.text, c.date1904, &value)) << c.text;
        EXPECT_NEAR(value, c.expected, 1e-9) << c.text << (c.date1904 ? " (1904)" : " (1900)");
    }
}

TEST(IsoDate, OtherTextsAreRefused) {
    for (const char* text : {"", "2024-3-15", "2024-03-5", "2024-13-01", "2024-00-10", "2024-03-32",
                             "2024-03-15X14:30", "2024-03-15T14", "14:30:00.", "14:30:00+0100",
                             "14:30Z?", "25:00", "12:60", "12:30:61", "today", "45366",
                             // days the month does not have are never moved into the next one
                             "2023-02-29", "2100-02-29", "2024-04-31", "2024-06-31", "24:00:01",
                             "24:30", "14:30:00+ab:cd", "14:30:00+25:00"}) {
        double value;
        EXPECT_FALSE(ParseIsoDate(text, false, &value)) << text;
    }
    double value;
    EXPECT_FALSE(ParseIsoDate("1900-02-29", true, &value)) << "1900 is no leap year for 1904";
}

}  // namespace
}  // namespace tabrix
