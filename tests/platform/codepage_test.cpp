#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace tabrix {
namespace {

TEST(CodePageTest, EncodesWithQuestionMarksForWhatThePageLacks) {
    struct Case {
        std::string utf8, codePage, bytes;
    } cases[] = {
        {"plain", "CP1252", "plain"},
        {"\xE2\x82\xAC 5", "CP1252", "\x80 5"},  // euro
        {"\xE2\x82\xAC 5", "CP437", "? 5"},      // CP437 has no euro
        {"caf\xC3\xA9", "CP437", "caf\x82"},
        {"\xE4\xB8\xAD", "CP1252", "?"},  // one character, one '?'
        {"a\xFF"
         "b",
         "CP1252", "a?b"},  // invalid UTF-8
        {"\xC3\xA9", "NO-SUCH-PAGE", "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeToCodePage(c.utf8, c.codePage), c.bytes) << c.utf8;
}

TEST(CodePageTest, DecodesAndMarksUnmappedBytes) {
    EXPECT_EQ(DecodeFromCodePage("\x80", "CP1252"), "\xE2\x82\xAC");
    EXPECT_EQ(DecodeFromCodePage("a\x81", "CP1252"), "a\xEF\xBF\xBD");  // CP1252 has no 0x81
    EXPECT_EQ(DecodeFromCodePage("\x82", "CP437"), "\xC3\xA9");
}

TEST(CodePageTest, DefaultsAreTheWindowsPages) {
    // The test environment sets neither variable.
    EXPECT_EQ(AnsiCodePage(), "CP1252");
    EXPECT_EQ(OemCodePage(), "CP437");
}

}  // namespace
}  // namespace tabrix
