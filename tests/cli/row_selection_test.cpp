// Row selection as a user runs it: the real tbrx sorting, filtering and reading the header rows
// of workbooks made by openpyxl (tests/fixtures/selection/make_fixtures.py), checked against
// openpyxl's own reading of the same files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/capture.h"
#include "support/file_text.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunTbrx;

const fs::path kFixtures = fs::path(TABRIX_FIXTURES) / "selection";

bool HaveOpenpyxl() {
    static const bool have =
        Capture("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null").has_value();
    return have;
}

struct Priced {
    long id = 0;
    double price = 0;
    bool operator==(const Priced&) const = default;
};

void PrintTo(const Priced& row, std::ostream* out) {
    *out << row.id << ":" << row.price;
}

// "id price" lines (openpyxl's repr of the price) or "id,price" lines (the CSV's data rows).
std::vector<Priced> ReadPriced(const std::string& text, char separator) {
    std::vector<Priced> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t at = line.find(separator);
        if (line.empty() || at == std::string::npos)
            continue;
        rows.push_back(
            {std::strtol(line.c_str(), nullptr, 10), std::strtod(line.c_str() + at + 1, nullptr)});
    }
    return rows;
}

class RowSelectionRun : public ::testing::Test {
  protected:
    void SetUp() override { folder = FreshTestFolder("rows"); }
    void TearDown() override { fs::remove_all(folder); }

    ProgramResult Run(const std::vector<std::string>& arguments) {
        return RunTbrx(arguments,
                       {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                        "XDG_STATE_HOME=" + (folder / "state").string(), "LC_ALL=C.UTF-8"},
                       folder.string());
    }
    void Copy(const std::string& fixture) {
        fs::copy_file(kFixtures / fixture, folder / fixture, fs::copy_options::overwrite_existing);
    }
    std::string Read(const std::string& relative) const { return ReadWhole(folder / relative); }

    // The data rows of the CSV the program wrote (its header line checked and dropped).
    std::vector<Priced> Output(const std::string& name) const {
        const std::string text = Read(name);
        const std::string header = "Id,Price\r\n";
        EXPECT_EQ(text.rfind(header, 0), 0u) << name;
        return ReadPriced(text.substr(std::min(header.size(), text.size())), ',');
    }

    // The Prices sheet as openpyxl reads it, in sheet order or sorted by Python on the price.
    static std::vector<Priced> PythonRows(bool sorted) {
        const std::string script =
            "import sys, openpyxl\n"
            "sheet = openpyxl.load_workbook(sys.argv[1], read_only=True).active\n"
            "rows = [(r[1], r[0]) for r in sheet.iter_rows(min_row=2, values_only=True)]\n"
            "if sys.argv[2] == 'sorted':\n"
            "    rows.sort()\n"
            "for price, number in rows:\n"
            "    print(number, repr(price))\n";
        const fs::path file =
            fs::temp_directory_path() / ("tabrix-rows-read-" + std::to_string(getpid()) + ".py");
        WriteWhole(file, script);
        const std::optional<std::string> out =
            Capture("/usr/bin/python3 '" + file.string() + "' '" +
                    (kFixtures / "prices.xlsx").string() + "' " + (sorted ? "sorted" : "sheet"));
        fs::remove(file);
        EXPECT_TRUE(out.has_value()) << "openpyxl could not read prices.xlsx";
        return ReadPriced(out.value_or(""), ' ');
    }

    fs::path folder;
};

TEST_F(RowSelectionRun, SortByPriceGivesPythonsOrderOfTheSameValues) {
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "python3 openpyxl is not installed";
    const std::vector<Priced> expected = PythonRows(true);
    ASSERT_EQ(expected.size(), 3000u);
    Copy("prices.xlsx");

    ProgramResult r = Run({"prices.xlsx", "out.csv", "/SORTBY:Price"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Output("out.csv"), expected);

    r = Run({"prices.xlsx", "down.csv", "/SORTBY:price", "/DESC"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Output("down.csv"), std::vector<Priced>(expected.rbegin(), expected.rend()));
}

TEST_F(RowSelectionRun, NumericFiltersKeepExactlyTheRowsTheirValuesSatisfy) {
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "python3 openpyxl is not installed";
    const std::vector<Priced> sheet = PythonRows(false);
    ASSERT_EQ(sheet.size(), 3000u);
    Copy("prices.xlsx");
    const struct {
        const char* condition;
        std::function<bool(double)> keeps;
    } cases[] = {
        {">=100", [](double p) { return p >= 100; }},
        {"<1", [](double p) { return p < 1; }},
        {">-0.5", [](double p) { return p > -0.5; }},
        {"!0", [](double p) { return p != 0; }},
    };
    for (const auto& c : cases) {
        std::vector<Priced> expected;
        for (const Priced& row : sheet) {
            if (c.keeps(row.price))
                expected.push_back(row);
        }
        ASSERT_FALSE(expected.empty()) << c.condition;
        fs::remove(folder / "kept.csv");
        const ProgramResult r =
            Run({"prices.xlsx", "kept.csv", std::string("/FILTER2:Price:") + c.condition});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Output("kept.csv"), expected) << c.condition;
    }
}

TEST_F(RowSelectionRun, EverySheetFollowsTheHeaderOptions) {
    // First and Second start with a row that reads as a header; Third's has a number in it.
    Copy("header_sheets.xlsx");
    const std::string first = "Name,Qty\r\nann,1\r\nbob,2\r\n";
    const std::string second = "City,Count\r\ncy,3\r\ndee,4\r\n";
    const std::string third = "Code,2024\r\neve,5\r\n";
    const std::string fieldNames = "Field1,Field2\r\n";
    const struct {
        std::vector<std::string> options;
        std::string first, second, third;
    } cases[] = {
        // The header test on every sheet: Third's first row is data.
        {{}, first, second, fieldNames + third},
        // No header row anywhere, and no header line: every row of every sheet is data.
        {{"/nohdr"}, first, second, third},
        {{"/autohdr"}, fieldNames + first, fieldNames + second, fieldNames + third},
        // Row 0 is the header on every sheet, whatever it holds.
        {{"/SRCHDR"}, first, second, third},
        {{"/firstrow"}, first, second, third},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        for (const char* name : {"out_First.csv", "out_Second.csv", "out_Third.csv"})
            fs::remove(folder / name);
        std::vector<std::string> arguments = {"header_sheets.xlsx", "out.csv"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramResult r = Run(arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Read("out_First.csv"), c.first);
        EXPECT_EQ(Read("out_Second.csv"), c.second);
        EXPECT_EQ(Read("out_Third.csv"), c.third);
    }
}

}  // namespace
}  // namespace tabrix
