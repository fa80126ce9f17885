#include "platform/locale_dates.h"

#include <gtest/gtest.h>

namespace tabrix {
namespace {

TEST(LocaleDatesTest, OrderSeparatorAndShortFormFromTheDateFormat) {
    struct Case {
        std::string pattern;
        char order, separator;
        std::string shortDate;  // 15 March 2024
    } cases[] = {
        {"%m/%d/%y", '0', '/', "03/15/2024"}, {"%d.%m.%Y", '1', '.', "15.03.2024"},
        {"%Y-%m-%d", '2', '-', "2024-03-15"}, {"%d/%m/%Y", '1', '/', "15/03/2024"},
        {"%D", '0', '/', "03/15/2024"},       {"%F", '2', '-', "2024-03-15"},
        {"%e.%m.%y", '1', '.', "15.03.2024"},
    };
    for (const Case& c : cases) {
        const LocaleDateFormat format = DateFormatFromPattern(c.pattern);
        EXPECT_EQ(format.order, c.order) << c.pattern;
        EXPECT_EQ(format.separator, c.separator) << c.pattern;
        EXPECT_EQ(ShortDateText(format, 2024, 3, 15), c.shortDate) << c.pattern;
    }
}

TEST(LocaleDatesTest, TheCLocaleIsMonthDayYear) {
    // Tests run with LC_ALL=C.UTF-8.
    const LocaleDateFormat format = CurrentLocaleDateFormat();
    EXPECT_EQ(format.order, '0');
    EXPECT_EQ(format.separator, '/');
    EXPECT_EQ(ShortDateText(format, 1999, 12, 31), "12/31/1999");
}

}  // namespace
}  // namespace tabrix
