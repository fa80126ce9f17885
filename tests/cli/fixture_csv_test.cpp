// Every workbook fixture with an .expected.csv is converted to CSV by the real tbrx and compared,
// field by field, with the text its generator made from a second reader's values (xlrd; see
// tests/fixtures/make_biff234_fixtures.py). Quoting may differ; the fields may not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "run_program.h"
#include "support/file_text.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunTbrx;

using Rows = std::vector<std::vector<std::string>>;

// Comma-separated fields, double quotes around a field doubling the ones inside; records end in
// LF or CR LF.
Rows ParseCsv(const std::string& text) {
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool any = false;  // the record has begun
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field.push_back(c);
            any = true;
        }
    }
    if (any) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> FixturesWithCsv() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(TABRIX_FIXTURES)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 13 && name.compare(name.size() - 13, 13, ".expected.csv") == 0)
            names.push_back(name.substr(0, name.size() - 13));
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FixtureCsv : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tabrix-fixture-csv-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_P(FixtureCsv, ConvertsToTheSecondReadersValues) {
    const std::string source = std::string(TABRIX_FIXTURES) + "/" + GetParam();
    const ProgramResult r =
        RunTbrx({source, "out.csv", "/nohdr", "/utf8", "/nobom"},
                {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                 "XDG_STATE_HOME=" + (folder / "state").string(), "LC_ALL=C.UTF-8"},
                folder.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const Rows expected = ParseCsv(ReadWhole(source + ".expected.csv"));
    const Rows actual = ParseCsv(ReadWhole(folder / "out.csv"));
    ASSERT_FALSE(expected.empty());
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        ASSERT_LT(i, actual.size()) << "rows missing from row " << i;
        ASSERT_LT(i, expected.size()) << "rows past the expected ones from row " << i;
        EXPECT_EQ(actual[i], expected[i]) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureCsv, ::testing::ValuesIn(FixturesWithCsv()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace tabrix
