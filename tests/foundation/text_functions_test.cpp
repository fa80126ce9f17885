#include "foundation/text_functions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/conversion_settings.h"

namespace tabrix {
namespace {

TEST(TextFunctionsTest, FindNoCase) {
    const std::string line = "book.xls out.csv /hdrlowercase";
    EXPECT_EQ(FindNoCase(line, "/HDR"), line.find("/hdr"));
    EXPECT_EQ(FindNoCase(line, ""), 0u);
    EXPECT_EQ(FindNoCase("", "/HDR"), kNotFound);
    EXPECT_EQ(FindNoCase("Straße", "SSE"), kNotFound);  // only A-Z fold
    EXPECT_EQ(FindNoCase("aXb", "xB"), 1u);
}

TEST(TextFunctionsTest, TrimsOnlySpaces) {
    struct Case {
        std::string text, left, right;
    } cases[] = {
        {"  a b  ", "a b  ", "  a b"},
        {"    ", "", ""},
        {"\ta\t", "\ta\t", "\ta\t"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string left = c.text, right = c.text;
        TrimLeft(left);
        TrimRight(right);
        EXPECT_EQ(left, c.left) << '"' << c.text << '"';
        EXPECT_EQ(right, c.right) << '"' << c.text << '"';
    }
}

TEST(TextFunctionsTest, FindLastDotAndSkipQuoted) {
    EXPECT_EQ(FindLastDot("a.b.c"), 3u);
    EXPECT_EQ(FindLastDot("name."), 4u);
    EXPECT_EQ(FindLastDot("name"), kNotFound);
    EXPECT_EQ(SkipQuoted("\"a,b\",c"), 5u);
    EXPECT_EQ(SkipQuoted("\"open"), 5u);
    EXPECT_EQ(SkipQuoted("plain"), 0u);
}

TEST(TextFunctionsTest, GetListField) {
    struct Case {
        std::string list;
        int n;
        std::string field;
    } cases[] = {
        {"one,\"two, too\",three", 0, "one"},
        {"one,\"two, too\",three", 1, "two, too"},
        {"one,\"two, too\",three", 2, "three"},
        {"one,\"two, too\",three", 3, ""},
        {"a,b  ", 1, "b"},                              // the last field is right-trimmed
        {"a , b", 0, "a "},                             // inner fields are not
        {"x,\"say \"\"hi\"\"\"", 1, "say \"\"hi\"\""},  // doubled quotes stay
        {"\"last\"", 0, "last"},
    };
    for (const Case& c : cases) {
        std::string field = "stale";
        EXPECT_EQ(GetListField(field, c.list, c.n, ','), 0);
        EXPECT_EQ(field, c.field) << c.list << " #" << c.n;
    }
}

TEST(TextFunctionsTest, GetListFieldDecodesOemText) {
    settings.oemText = 1;
    std::string field;
    GetListField(field, "a,\x82t\x82", 1, ',');  // CP437 e-acute
    settings.oemText = 0;
    EXPECT_EQ(field, "\xC3\xA9t\xC3\xA9");
}

TEST(TextFunctionsTest, ReplaceAll) {
    std::string out = "untouched";
    EXPECT_EQ(ReplaceAll("say \"hi", "\"", "\"\"", &out), 8u);
    EXPECT_EQ(out, "say \"\"hi");
    out = "untouched";
    EXPECT_EQ(ReplaceAll("none here", "\"", "\"\"", &out), 0u);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(ReplaceAll("", "a", "b", &out), 0u);
    EXPECT_EQ(ReplaceAll("aaa", "", "b", &out), 0u);
    std::string self = "aXaXa";
    EXPECT_EQ(ReplaceAll(self, "X", "--", &self), 7u);  // the output may be the text itself
    EXPECT_EQ(self, "a--a--a");
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "b", nullptr), 2u);  // non-overlapping, left to right
}

// Rounding to a field's scale goes halves away from zero, carries through the digits, and
// never leaves a minus sign on a zero; texts that are no plain decimals are left alone.
TEST(TextFunctionsTest, RoundDecimalsAsAFieldOfThatScale) {
    const struct {
        const char* text;
        int decimals;
        const char* rounded;
        bool lost;
    } cases[] = {
        {"0.129", 2, "0.13", true},      {"-0.125", 1, "-0.1", true},  {"-0.15", 1, "-0.2", true},
        {"3.14159", 2, "3.14", true},    {"9.996", 2, "10.00", true},  {"-99.5", 0, "-100", true},
        {"12.7", 0, "13", true},         {"12.0", 0, "12", false},     {"2.50", 1, "2.5", false},
        {"2.5", 3, "2.5", false},        {"1.", 2, "1.", false},       {"7", 2, "7", false},
        {".5", 0, "1", true},            {".4", 0, "0", true},         {"-0.001", 2, "0.00", true},
        {"0.0000001", 2, "0.00", true},  {"1.5E+20", 0, "1.5E+20", false},
        {"1.2345abc", 2, "1.2345abc", false},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(RoundDecimals(text, c.decimals), c.lost) << c.text;
        EXPECT_EQ(text, c.rounded) << c.text;
    }
}

TEST(TextFunctionsTest, CopyTokenAndCountChar) {
    std::string token;
    std::size_t length = 0;
    CopyToken("Title Text", token, &length, ' ');
    EXPECT_EQ(token, "Title");
    EXPECT_EQ(length, 6u);
    CopyToken("line\r\nnext", token, &length, ' ');
    EXPECT_EQ(token, "line");
    EXPECT_EQ(CountChar("a,b,,c", ','), 3);
}

class ReadLineTest : public ::testing::Test {
  protected:
    void SetUp() override { wideInput = false; }
    void TearDown() override { wideInput = false; }
    static std::FILE* FileWith(const std::string& bytes) {
        std::FILE* file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        return file;
    }
};

TEST_F(ReadLineTest, ReturnsLinesWithoutLineEnds) {
    std::FILE* file = FileWith("first\r\nsecond\nlast");
    std::string line;
    EXPECT_EQ(ReadLine(file, line, 4096), 7u);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(ReadLine(file, line, 4096), 7u);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(ReadLine(file, line, 4096), 4u);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(ReadLine(file, line, 4096), 0u);
    EXPECT_EQ(line, "");
    std::fclose(file);
}

TEST_F(ReadLineTest, DeliversLongLinesInPieces) {
    std::FILE* file = FileWith("abcdefgh\n");
    std::string line;
    EXPECT_EQ(ReadLine(file, line, 5), 5u);
    EXPECT_EQ(line, "abcde");
    EXPECT_EQ(ReadLine(file, line, 5), 4u);
    EXPECT_EQ(line, "fgh");
    std::fclose(file);
}

TEST_F(ReadLineTest, Utf16WithMarkIsDecodedForThatFileOnly) {
    // "Né\r\nx\r\n" in UTF-16LE with its mark.
    const std::string wide("\xFF\xFEN\0\xE9\0\r\0\n\0x\0\r\0\n\0", 16);
    std::FILE* file = FileWith(wide);
    std::string line;
    ReadLine(file, line, 4096);
    EXPECT_EQ(line, "N\xC3\xA9");
    EXPECT_TRUE(wideInput);
    ReadLine(file, line, 4096);
    EXPECT_EQ(line, "x");
    std::fclose(file);

    // A later file without a mark is read as it is (a file saved in UTF-8 after a wide one
    // was loaded reads back), and one with a mark as UTF-16LE again.
    file = FileWith("a:b\r\n");
    ReadLine(file, line, 4096);
    EXPECT_EQ(line, "a:b");
    EXPECT_FALSE(wideInput);
    std::fclose(file);
    file = FileWith(wide);
    ReadLine(file, line, 4096);
    EXPECT_EQ(line, "N\xC3\xA9");
    std::fclose(file);

    // The mark's bytes at the start of a later line are text.
    file = FileWith(std::string("a\n\xFF\xFEx\0\n", 7));
    ReadLine(file, line, 4096);
    ReadLine(file, line, 4096);
    EXPECT_EQ(line, std::string("\xFF\xFEx\0", 4));
    EXPECT_FALSE(wideInput);
    std::fclose(file);
}

}  // namespace
}  // namespace tabrix
