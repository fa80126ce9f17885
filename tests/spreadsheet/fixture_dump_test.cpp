// Every workbook fixture with an .expected.txt is loaded as the program loads it and compared
// with what a second reader (openpyxl or xlrd, see the generators) saw in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "book_dump.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using namespace testing_dump;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> FixturesWithDumps() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(TABRIX_FIXTURES)) {
        std::string ext = entry.path().extension().string();
        if ((ext == ".xls" || ext == ".xlsx" || ext == ".xlsm") &&
            fs::exists(entry.path().string() + ".expected.txt")) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FixtureDump : public testing::TestWithParam<std::string> {};

TEST_P(FixtureDump, MatchesTheSecondReader) {
    std::string path = std::string(TABRIX_FIXTURES) + "/" + GetParam();
    std::string expected = ReadText(path + ".expected.txt");
    std::string error;
    auto book = LoadLikeTheProgram(path, &error);
    ASSERT_NE(book, nullptr) << error;
    std::string actual = DumpBook(*book, ListedColumns(expected));
    std::string diff = FirstDifference(expected, actual);
    EXPECT_EQ(diff, "") << GetParam() << " " << diff;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureDump, testing::ValuesIn(FixturesWithDumps()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

// The same content saved in both forms reads the same through both readers; only the
// number-format ids and strings differ, since each form numbers its formats its own way.
TEST(FixtureDump, TwinsAgree) {
    std::string base = std::string(TABRIX_FIXTURES) + "/twin";
    if (!fs::exists(base + ".xls"))
        GTEST_SKIP() << "no twin.xls yet";
    std::string error;
    auto xlsx = LoadLikeTheProgram(base + ".xlsx", &error);
    ASSERT_NE(xlsx, nullptr) << error;
    auto xls = LoadLikeTheProgram(base + ".xls", &error);
    ASSERT_NE(xls, nullptr) << error;
    auto strip = [](const std::string& dump) {
        std::ostringstream out;
        std::istringstream in(dump);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("cell\t", 0) == 0) {
                // Drop the id and format fields, keep the date flag.
                std::size_t date = line.rfind('\t');
                std::size_t format = line.rfind('\t', date - 1);
                std::size_t id = line.rfind('\t', format - 1);
                line = line.substr(0, id) + line.substr(date);
            }
            out << line << "\n";
        }
        return out.str();
    };
    DumpColumns none;
    std::string diff = FirstDifference(strip(DumpBook(*xlsx, none)), strip(DumpBook(*xls, none)));
    EXPECT_EQ(diff, "") << diff;
}

}  // namespace
}  // namespace tabrix
