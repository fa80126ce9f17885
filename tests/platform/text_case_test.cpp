#include <clocale>

#include <gtest/gtest.h>

#include "platform/case_mapping.h"
#include "platform/utf8.h"

namespace tabrix {
namespace {

TEST(CaseMappingTest, SimpleMappingWhateverTheUserLocale) {
    std::setlocale(LC_ALL, "C");  // a locale without any non-ASCII case tables
    EXPECT_EQ(UpperCase("abc \xC3\xA9t\xC3\xA9 \xCF\x89"), "ABC \xC3\x89T\xC3\x89 \xCE\xA9");
    EXPECT_EQ(LowerCase("\xC3\x84Z"), "\xC3\xA4z");
    EXPECT_EQ(UpperCase("stra\xC3\x9F"
                        "e"),
              "STRA\xC3\x9F"
              "E");                          // simple mapping keeps sharp s
    EXPECT_EQ(UpperCase("a\xFF"), "A\xFF");  // bytes that are no UTF-8 stay as they are
    std::setlocale(LC_ALL, "");
}

TEST(Utf8Test, CountsAndCutsCharacters) {
    const std::string text = "\xC3\xA9t\xC3\xA9\xE2\x82\xAC";  // 4 characters, 8 bytes
    EXPECT_EQ(CharCount(text), 4u);
    std::string cut = text;
    CutToChars(cut, 3);
    EXPECT_EQ(cut, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(CharCount("a\xFF"
                        "b"),
              3u);
    EXPECT_FALSE(IsValidUtf8("\xC3"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
    EXPECT_TRUE(IsValidUtf8(text));
    // Long ASCII runs around letters of more bytes, cut inside a run and just after a letter.
    const std::string mixed = "abcdefghijkl\xC3\xA9mnopqrstuvwxyz0123\xFF" "456789";
    EXPECT_EQ(CharCount(mixed), 38u);
    EXPECT_EQ(ByteLengthOfChars(mixed, 10), 10u);
    EXPECT_EQ(ByteLengthOfChars(mixed, 13), 14u);
    EXPECT_EQ(ByteLengthOfChars(mixed, 29), 30u);
    EXPECT_EQ(ByteLengthOfChars(mixed, 100), mixed.size());
}

TEST(Utf8Test, Utf16LeWithPairsAndLoneSurrogates) {
    EXPECT_EQ(Utf16LeToUtf8(std::string("A\0\x3D\xD8\x00\xDE", 6)), "A\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x00\xD8"
                                        "B\0",
                                        4)),
              "\xEF\xBF\xBD"
              "B");
}

}  // namespace
}  // namespace tabrix
