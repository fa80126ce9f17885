#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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

TEST(CodePageTest, CountsWhatBecameQuestionMarksPerCodePageFromEveryThread) {
    ResetUnwritableCharacters();
    EncodeToCodePage("plain ASCII", "CP1252");
    EXPECT_TRUE(UnwritableCharacters().empty());
    EncodeToCodePage("\xCE\xA9 caf\xC3\xA9 \xE4\xB8\xAD", "CP1252");  // Omega, e acute, Chinese
    EncodeToCodePage("\xE2\x82\xAC", "CP437");                        // the euro
    EncodeToCodePage("a\xFF", "CP1252");                              // a byte of no character
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i)
                EncodeToCodePage("\xE2\x82\xAC\xE2\x82\xAC", "CP437");
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<UnwritableCount> counts = UnwritableCharacters();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].codePage, "CP1252");
    EXPECT_EQ(counts[0].characters, 3u);
    EXPECT_EQ(counts[1].codePage, "CP437");
    EXPECT_EQ(counts[1].characters, 1u + 4 * 250 * 2);
    ResetUnwritableCharacters();
    EXPECT_TRUE(UnwritableCharacters().empty());
}

TEST(CodePageTest, AcceptsOnlySingleByteCodePagesThatKeepAscii) {
    struct Case {
        const char* codePage;
        const char* refusal;  // a part of the reason; null: accepted
    } cases[] = {
        {"CP1252", nullptr},
        {"CP437", nullptr},
        {"CP1250", nullptr},
        {"ISO-8859-15", nullptr},
        {"KOI8-R", nullptr},
        {"NO-SUCH-PAGE", "iconv knows no code page"},
        {"UTF-8", "more than one byte"},
        {"CP932", "more than one byte"},
        {"GBK", "more than one byte"},
        {"UTF-16", "more than one byte"},
        {"ISO-2022-JP", "more than one byte"},
        {"CP1258", "more than one byte"},  // a letter and its accent join into one character
        {"EBCDIC-US", "ASCII"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(CheckSingleByteCodePage(c.codePage, &why), c.refusal ? 0 : 1) << c.codePage;
        if (c.refusal) {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.codePage << ": " << why;
        }
    }
}

TEST(CodePageTest, DefaultsAreTheWindowsPages) {
    // The test environment sets neither variable.
    EXPECT_EQ(AnsiCodePage(), "CP1252");
    EXPECT_EQ(OemCodePage(), "CP437");
}

}  // namespace
}  // namespace tabrix
