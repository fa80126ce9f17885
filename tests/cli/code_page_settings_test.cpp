// The code page variables, as the real tbrx meets them at start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "run_program.h"
#include "support/file_text.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunTbrx;

const std::string kLetters = std::string(TABRIX_FIXTURES) + "/engine/letters.xlsx";

class CodePageSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { folder = FreshTestFolder("codepage"); }
    void TearDown() override { fs::remove_all(folder); }

    ProgramResult Run(const std::vector<std::string>& arguments, const std::string& variable) {
        return RunTbrx(arguments,
                       {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                        "XDG_STATE_HOME=" + (folder / "state").string(), variable},
                       folder.string());
    }

    fs::path folder;
};

TEST_F(CodePageSettingsTest, AnUnknownOrMultiByteCodePageStopsTheProgramBeforeAnyOutput) {
    struct Case {
        const char* variable;
        const char* reason;
    } cases[] = {
        {"TABRIX_CODEPAGE=NO-SUCH-PAGE", "iconv knows no code page of that name"},
        {"TABRIX_CODEPAGE=UTF-8", "a character of this code page can take more than one byte"},
        {"TABRIX_CODEPAGE=CP932", "a character of this code page can take more than one byte"},
        {"TABRIX_OEMCODEPAGE=GBK", "a character of this code page can take more than one byte"},
        {"TABRIX_OEMCODEPAGE=bogus", "iconv knows no code page of that name"},
    };
    for (const Case& c : cases) {
        const ProgramResult r = Run({kLetters, "out.csv"}, c.variable);
        EXPECT_EQ(r.status, 2) << c.variable;
        EXPECT_EQ(r.err.find(std::string("Tabrix: ") + c.variable + ": " + c.reason), 0u) << r.err;
        EXPECT_FALSE(fs::exists(folder / "out.csv")) << c.variable;
        EXPECT_FALSE(fs::exists(folder / "config")) << c.variable;  // no settings saved

        const ProgramResult version = Run({"--version"}, c.variable);
        EXPECT_EQ(version.status, 0) << c.variable;
    }
}

TEST_F(CodePageSettingsTest, AnotherSingleByteCodePageIsWrittenIn) {
    // CP1250 has the e with diaeresis where CP1252 has it, and no Omega either.
    const ProgramResult r = Run({kLetters, "out.csv"}, "TABRIX_CODEPAGE=CP1250");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadWhole(folder / "out.csv"), "Name ?\r\nZo\xEB\r\n?mega ?\r\nplain\r\n");
    EXPECT_NE(r.err.find("could not be written in CP1250"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(folder / "config"));  // a run that starts saves its settings
}

}  // namespace
}  // namespace tabrix
