#include "selection/filter_wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace tabrix {
namespace {

struct WildcardCase {
    const char* pattern;
    const char* text;
    bool matches;
};

// Patterns and texts as the filters hand them over: both upper-cased.
const WildcardCase kWildcardCases[] = {
    {"SMITH", "SMITH", true},
    {"SMITH", "SMITHERS", true},  // a pattern is a prefix
    {"SMITH", "SMIT", false},     // the text ends first
    {"SMITH", "SMYTH", false},
    {"S?ITH", "SMITH", true},
    {"S?ITH", "SMYTH", false},  // '?' takes the M; then I differs from Y
    {"SM?TH", "SMYTH", true},
    {"S?ITH", "SITH", false},
    {"?", "", false},
    {"?", "\xC3\x89", true},  // '?' stands for one character, not one byte
    {"?B",
     "\xC3\x89"
     "B",
     true},
    {"??", "\xC3\x89", false},
    {"", "ANY", true},
    {"A*", "ABC", true},  // the comparison ends at a '*'
    {"AB*CD", "ABXX", true},
    {"A*", "BA", false},
    {"*MITH*", "BLACKSMITH", true},  // leading '*': a substring anywhere
    {"*MITH", "BLACKSMITHS", true},
    {"*MITH*", "SMYTHE", false},
    {"*", "", true},
    {"*", "ANYTHING", true},
    {"**", "X", true},
    {"*A?C", "XA?CX", true},  // after a leading '*' a '?' is a plain character
    {"*A?C", "XABC", false},
    {"*A*C", "XA*C", true},
    {"*AB**", "XAB*Y", true},  // only one trailing '*' is dropped
    {"*AB**", "XABY", false},
    {"*\xC3\x89T\xC3\x89", "L'\xC3\x89T\xC3\x89", true},
    {"*2024*", "FY 2024 Q1", true},
};

class WildcardTable : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTable, MatchesAsDocumented) {
    const WildcardCase& c = GetParam();
    // Twice: the pattern must not change between rows.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(WildcardCompare(c.pattern, c.text) == 0, c.matches)
            << "pattern \"" << c.pattern << "\" text \"" << c.text << "\" round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WildcardTable, testing::ValuesIn(kWildcardCases));

TEST(WildcardCompare, MismatchValues) {
    EXPECT_EQ(WildcardCompare("ABC", "ABD"), 'C' - 'D');
    EXPECT_EQ(WildcardCompare("ABD", "ABC"), 'D' - 'C');
    EXPECT_EQ(WildcardCompare("AB", "A"), 'B');               // the end of the text counts as 0
    EXPECT_EQ(WildcardCompare("\xC3\x89", "E"), 0xC3 - 'E');  // bytes taken as unsigned
    EXPECT_EQ(WildcardCompare("A?C", "AXD"), 1);              // once a '?' was passed
    EXPECT_EQ(WildcardCompare("A?CD", "AXC"), 1);
    EXPECT_EQ(WildcardCompare("*X", "Y"), 1);
}

}  // namespace
}  // namespace tabrix
