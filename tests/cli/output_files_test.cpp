// The files a conversion leaves, as a user sees them: the real tbrx on the bundled sample.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "run_program.h"
#include "support/file_text.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunTbrx;

const fs::path kSample =
    fs::path(TABRIX_FIXTURES).parent_path().parent_path() / "samples/sample.xlsx";

class OutputFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = FreshTestFolder("outfiles");
        fs::copy_file(kSample, folder / "sample.xlsx");
    }
    void TearDown() override { fs::remove_all(folder); }

    ProgramResult Run(const std::vector<std::string>& arguments) {
        std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                                "XDG_STATE_HOME=" + (folder / "state").string(),
                                                "LC_ALL=C.UTF-8"};
        return RunTbrx(arguments, environment, folder.string());
    }
    // The settings and state folders for a shell line (they must be absolute to count).
    std::string Environment() const {
        return "XDG_CONFIG_HOME='" + (folder / "config").string() + "' XDG_STATE_HOME='" +
               (folder / "state").string() + "'";
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

// Every table and memo file of each variant gets the workbook's modification time.
TEST_F(OutputFilesTest, KeepDateReachesEveryFileOfATable) {
    struct stat source;
    ASSERT_EQ(stat((folder / "sample.xlsx").c_str(), &source), 0);
    for (const char* variant : {"/DBASE3", "/VFP", "/dbase7"}) {
        SCOPED_TRACE(variant);
        const std::string name = std::string("t") + (variant + 1);
        const ProgramResult result = Run({"sample.xlsx", name + ".dbf", "/keepdate", variant});
        ASSERT_EQ(result.status, 0) << result.err;
        int memos = 0;
        for (const std::string& file : Names()) {
            if (file.rfind(name + "_", 0) != 0)
                continue;
            struct stat info;
            ASSERT_EQ(stat((folder / file).c_str(), &info), 0);
            EXPECT_EQ(info.st_mtim.tv_sec, source.st_mtim.tv_sec) << file;
            EXPECT_EQ(info.st_mtim.tv_nsec, source.st_mtim.tv_nsec) << file;
            const std::string extension = fs::path(file).extension().string();
            memos += extension == ".dbt" || extension == ".fpt";
        }
        EXPECT_GE(memos, 1) << "the sample's memo column makes a memo file";
    }
    for (const std::string& file : Names())
        EXPECT_EQ(file.find(".tbrx-"), std::string::npos) << file;
}

// A write past the file-size limit fails the run (exit status 3) instead of killing the
// program, and the earlier output stays whole.
TEST_F(OutputFilesTest, AFileSizeLimitFailsTheRunAndKeepsTheOldOutput) {
    fs::copy_file(fs::path(TABRIX_FIXTURES) / "engine/many.xlsx", folder / "many.xlsx");
    ASSERT_EQ(Run({"many.xlsx", "big.csv", "/sheetnum:1", "/nosheetname"}).status, 0);
    const std::string before = ReadWhole(folder / "big.csv");
    ASSERT_GT(before.size(), 2048u);
    const std::string tbrx = std::string(TABRIX_BINARY_DIR) + "/tbrx";
    const std::string command =
        "cd '" + folder.string() +
        "' && ulimit -f 1 && " + Environment() + " '" + tbrx +
        "' many.xlsx big.csv /sheetnum:1 /nosheetname /HDR 2>err.txt";
    const int status = std::system(("bash -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_NE(ReadWhole(folder / "err.txt").find("big.csv"), std::string::npos);
    EXPECT_EQ(ReadWhole(folder / "big.csv"), before);
}

// A wildcard batch into one file: every match appends, and the file is in place once the batch
// ends.
TEST_F(OutputFilesTest, AWildcardBatchCollectsEveryMatchInOneFile) {
    fs::copy_file(folder / "sample.xlsx", folder / "second.xlsx");
    const ProgramResult result = Run({"*.xlsx", "all.csv", "/sheetnum:1"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string one = [&] {
        EXPECT_EQ(Run({"sample.xlsx", "one.csv", "/sheetnum:1", "/nosheetname"}).status, 0);
        return ReadWhole(folder / "one.csv");
    }();
    EXPECT_EQ(ReadWhole(folder / "all.csv"), one + one);
    for (const std::string& file : Names())
        EXPECT_EQ(file.find(".tbrx-"), std::string::npos) << file;
}

// A pipe named like a workbook would block the first read for ever; it and a folder are refused
// by what they are, before anything reads them.
TEST_F(OutputFilesTest, APipeOrAFolderAsSourceIsRefusedWithoutReading) {
    ASSERT_EQ(mkfifo((folder / "pipe.xls").c_str(), 0600), 0);
    fs::create_directories(folder / "folder.xlsx");
    const std::string tbrx = std::string(TABRIX_BINARY_DIR) + "/tbrx";
    for (const char* source : {"pipe.xls", "folder.xlsx"}) {
        SCOPED_TRACE(source);
        const std::string command =
            "cd '" + folder.string() +
            "' && " + Environment() + " timeout 20 '" + tbrx + "' " + source +
            " out.csv 2>err.txt";
        const int status = std::system(("bash -c \"" + command + "\"").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "124 means it blocked";
        EXPECT_NE(ReadWhole(folder / "err.txt").find("not a regular file"), std::string::npos);
        EXPECT_FALSE(fs::exists(folder / "out.csv"));
    }
}

// Four batches at once appending to one log: every entry of every batch is there, whole.
TEST_F(OutputFilesTest, BatchesSharingALogKeepEveryLineWhole) {
    const std::string tbrx = std::string(TABRIX_BINARY_DIR) + "/tbrx";
    std::string command = "cd '" + folder.string() + "' && export " + Environment() +
                          "; for i in 1 2 3 4; do (for k in 1 2 3 4 5; do '" +
                          tbrx + "' sample.xlsx out$i.csv /LOG:shared.log /logappend; done) & " +
                          "done; wait";
    ASSERT_EQ(std::system(("bash -c \"" + command + "\"").c_str()), 0);
    const std::string log = ReadWhole(folder / "shared.log");
    std::size_t saved = 0;
    std::size_t banners = 0;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = log.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "a line without its end";
        const std::string line = log.substr(start, end - start);
        if (line.find(" saved ") != std::string::npos) {
            ++saved;
            const bool whole = line.find(" saved 4 records") != std::string::npos ||
                               line.find(" saved 2 records") != std::string::npos;
            EXPECT_TRUE(whole) << line;  // the Orders and Times sheets
        } else if (line.rfind("Tabrix v", 0) == 0) {
            ++banners;
        } else {
            EXPECT_TRUE(line.find("source file: ") != std::string::npos ||
                        line.rfind("out file:", 0) == 0)
                << "a broken line: " << line;
        }
        start = end + 2;
    }
    EXPECT_EQ(banners, 20u);
    EXPECT_EQ(saved, 40u);  // two sheets, twenty batches

    // Batches that each start the log afresh: what stays is whole lines, each in its place.
    command = "cd '" + folder.string() + "' && export " + Environment() + "; for i in 1 2 3 4; do '" + tbrx +
              "' sample.xlsx fresh$i.csv /LOG:fresh.log & done; wait";
    ASSERT_EQ(std::system(("bash -c \"" + command + "\"").c_str()), 0);
    const std::string fresh = ReadWhole(folder / "fresh.log");
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh.find('\0'), std::string::npos) << "bytes written over by another batch";
    EXPECT_EQ(fresh.substr(fresh.size() - 2), "\r\n");
    EXPECT_EQ(fresh.find("\r\r"), std::string::npos);
}

// Four processes converting different workbooks at once, each saving its settings at the end,
// twenty times over: every output is what a run alone writes, and the settings file is whole:
// its head, every value once on a line of its own, no temporary file beside it.
TEST_F(OutputFilesTest, ConcurrentRunsKeepTheirOutputsAndTheSettingsFileWhole) {
    const fs::path fixtures = TABRIX_FIXTURES;
    fs::copy_file(fixtures / "engine/people.xlsx", folder / "people.xlsx");
    fs::copy_file(fixtures / "engine/many.xlsx", folder / "many.xlsx");
    fs::copy_file(fixtures / "cli/sheets.xlsx", folder / "sheets.xlsx");
    // No option whose value is kept as a setting: the next run would start from it.
    const std::vector<std::vector<std::string>> jobs = {
        {"sample.xlsx", "o1.csv", "/sheetnum:1", "/nosheetname"},
        {"people.xlsx", "o2.sql", "/sheetnum:1", "/nosheetname"},
        {"many.xlsx", "o3.json", "/sheetnum:1", "/nosheetname"},
        {"sheets.xlsx", "o4.xml", "/sheetnum:1", "/nosheetname"},
    };
    const std::string tbrx = std::string(TABRIX_BINARY_DIR) + "/tbrx";
    std::vector<std::string> alone;
    std::string together = "cd '" + folder.string() + "' && export " + Environment() + "; ";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        ASSERT_EQ(Run(jobs[i]).status, 0) << jobs[i][0];
        alone.push_back(ReadWhole(folder / jobs[i][1]));
        fs::remove(folder / jobs[i][1]);
        std::string line = "'" + tbrx + "'";
        for (const std::string& argument : jobs[i])
            line += " '" + argument + "'";
        together += "(for k in 1 2 3 4 5; do " + line + " || exit 1; done) & ";
    }
    fs::remove_all(folder / "config");
    together += "wait";
    ASSERT_EQ(std::system(("bash -c \"" + together + "\"").c_str()), 0);
    for (std::size_t i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(ReadWhole(folder / jobs[i][1]), alone[i]) << jobs[i][1];

    const std::string text = ReadWhole(folder / "config/tabrix/registry.reg");
    ASSERT_EQ(text.rfind("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp]\r\n", 0), 0u)
        << text;
    std::map<std::string, int> seen;
    std::size_t start = text.find("]\r\n") + 3;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "a line without its end";
        const std::string line = text.substr(start, end - start);
        const std::size_t equals = line.find("\"=");
        ASSERT_TRUE(line.size() > 3 && line[0] == '"' && equals != std::string::npos) << line;
        ++seen[line.substr(1, equals - 1)];
        start = end + 2;
    }
    for (const char* name : {"SRCPATH", "EXPORTPATH", "LASTSRC", "LASTEXPORT", "LASTEXPORTTYPE",
                             "LANG", "TAGCHANNEL", "SQLTYPE", "OPEN", "HEADER", "Allquotas",
                             "UTF8", "FULLINSERT", "LASTDELIM"})
        EXPECT_EQ(seen[name], 1) << name;
    for (const auto& entry : fs::directory_iterator(folder / "config/tabrix")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "registry.reg" || name == "registry.reg.lock") << name;
    }
}

}  // namespace
}  // namespace tabrix
