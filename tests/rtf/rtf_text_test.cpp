// Plain text as RTF fragments: what RTF gives a meaning to is escaped, characters of the code
// page are its bytes, every other one a Unicode escape.
#include "rtf/rtf_text.h"

#include <gtest/gtest.h>

namespace tabrix {
namespace {

struct TextCase {
    const char* name;
    const char* codePage;  // iconv's name
    std::string text;      // UTF-8
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class TextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextCases, ShowTheTextAsItIs) {
    const TextCase& c = GetParam();
    const RtfTextEncoder encoder(c.codePage);
    std::string out = "kept:";
    encoder.Append(c.text, out);
    EXPECT_EQ(out, "kept:" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextCases,
    ::testing::Values(
        TextCase{"BackslashAndBraces", "CP1252", "a{b}\\c \\par", "a\\{b\\}\\\\c \\\\par"},
        TextCase{"CodePageLettersAsBytes", "CP1252", "Caf\u00e9 \u20ac \u0153",
                 "Caf\xe9 \x80 \x9c"},
        TextCase{"OthersAsSigned16BitEscapes", "CP1252", "\u03a9 \u4e2d \uff01",
                 "\\u937? \\u20013? \\u-255?"},
        TextCase{"PastSixteenBitsAsASurrogatePair", "CP1252", "\U0001F600", "\\u-10179?\\u-8704?"},
        TextCase{"InvalidUtf8AsTheReplacementCharacter", "CP1252",
                 "a\xff"
                 "b",
                 "a\\u-3?b"},
        TextCase{"TabsAndEveryLineEnd", "CP1252", "a\tb\r\nc\nd\re",
                 "a\\tab b\\line c\\line d\\line e"},
        TextCase{"OtherControlsAsHexBytes", "CP1252",
                 std::string("a\x01"
                             "b\0c",
                             5),
                 "a\\'01b\\'00c"},
        TextCase{"CyrillicCodePage", "CP1251", "\u0416 \u00e9 \u20ac", "\xc6 \\u233? \x88"},
        TextCase{"NoWindowsCodePageGivesAsciiAlone", "ISO-8859-1", "\u00e9 \u00ff",
                 "\\u233? \\u255?"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(RtfCodePageTest, WindowsAnsiCodePagesAreKnownByTheirIconvNames) {
    struct Name {
        const char* iconvName;
        bool known;
        RtfCodePage codePage;
    };
    const Name names[] = {
        {"CP1252", true, {1252, 0}},
        {"windows-1251", true, {1251, 204}},
        {"WINDOWS_1250", true, {1250, 238}},
        {"MS-GREEK", true, {1253, 161}},
        {"cp874", true, {874, 222}},
        {"CP1258", true, {1258, 163}},
        {"ISO-8859-5", false, {}},
        {"CP437", false, {}},
        {"CP12520", false, {}},
        {"CP", false, {}},
        {"KOI8-R", false, {}},
    };
    for (const Name& n : names) {
        RtfCodePage codePage{-1, -1};
        EXPECT_EQ(WindowsAnsiCodePage(n.iconvName, &codePage), n.known) << n.iconvName;
        if (n.known) {
            EXPECT_EQ(codePage.number, n.codePage.number) << n.iconvName;
            EXPECT_EQ(codePage.charset, n.codePage.charset) << n.iconvName;
        }
    }
    EXPECT_EQ(RtfTextEncoder("CP1253").CodePage().charset, 161);
    EXPECT_EQ(RtfTextEncoder("KOI8-R").CodePage().number, 1252);
}

}  // namespace
}  // namespace tabrix
