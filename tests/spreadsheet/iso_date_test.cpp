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
                             "14:30Z?", "25:00", "12:60", "12:30:61", "today", "45366"}) {
        double value;
        EXPECT_FALSE(ParseIsoDate(text, false, &value)) << text;
    }
}

}  // namespace
}  // namespace tabrix
