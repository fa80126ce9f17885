// The program entry, run as a user runs it: the real tbrx in a folder of its own, with its own
// settings and state folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command_file.h"
#include "run_program.h"
#include "support/file_text.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunTbrx;

class ProgramEntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("tabrix-entry-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "bin");
        // A stand-in for xdg-open that records what it was asked to open.
        WriteWhole(folder / "bin" / "xdg-open",
                   "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (folder / "opened").string() + "\"\n");
        chmod((folder / "bin" / "xdg-open").c_str(), 0755);
    }
    void TearDown() override { fs::remove_all(folder); }

    ProgramResult Run(const std::vector<std::string>& arguments) {
        return RunTbrx(arguments,
                       {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                        "XDG_STATE_HOME=" + (folder / "state").string(),
                        "PATH=" + (folder / "bin").string() + ":/usr/bin:/bin"},
                       folder.string());
    }
    fs::path Registry() const { return folder / "config" / "tabrix" / "registry.reg"; }

    void StoreRegistry(const std::string& values) {
        WriteWhole(Registry(),
                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp]\r\n" + values);
    }

    fs::path folder;
};

TEST_F(ProgramEntryTest, VersionAndHelpExitZeroWithoutTouchingSettings) {
    ProgramResult r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Tabrix v8.51\n");
    r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("/historyto:FILE"), std::string::npos);
    EXPECT_NE(r.out.find("Exit status"), std::string::npos);
    EXPECT_FALSE(fs::exists(Registry()));
}

TEST_F(ProgramEntryTest, UninstallIsExactAndAlone) {
    ProgramResult r = Run({"/uninstall"});
    EXPECT_EQ(r.status, 0);
    for (int i = 0; i < 100 && !fs::exists(folder / "opened"); ++i)
        usleep(20000);
    EXPECT_NE(ReadWhole(folder / "opened").find("#removing"), std::string::npos);
    EXPECT_FALSE(fs::exists(Registry()));  // no settings touched

    fs::remove(folder / "opened");
    r = Run({"/UNINSTALL"});  // not the uninstall command: an ordinary command line
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(fs::exists(folder / "opened"));
    EXPECT_TRUE(fs::exists(Registry()));
}

TEST_F(ProgramEntryTest, NoArgumentsWithoutAWizardPrintsTheUsageAndFails) {
    // No display either, so that a build with the wizard cannot open a window here.
    const ProgramResult r = RunTbrx({},
                                    {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                     "XDG_STATE_HOME=" + (folder / "state").string(),
                                     "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="},
                                    folder.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
}

TEST_F(ProgramEntryTest, SettingsSurviveTheRunAndAMalformedFileDoesNotStopIt) {
    StoreRegistry(
        "this line is not a value\r\n\"HEADER\"=dword:00000000\r\n\"UTF8\"=dword:00000001\r\n"
        "\"SQLTYPE\"=dword:bogus\r\n\"SRCPATH\"=\"/data/in.xls\"\r\n");
    const ProgramResult r = Run({"/historyto:" + (folder / "h.txt").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = ReadWhole(Registry());
    EXPECT_NE(text.find("this line is not a value\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"HEADER\"=dword:00000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"UTF8\"=dword:00000001\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"SRCPATH\"=\"/data/in.xls\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"SQLTYPE\"=dword:00000000\r\n"), std::string::npos);  // rewritten
}

TEST_F(ProgramEntryTest, ClearHistoryThenExportWritesThePairsLoadedAtStart) {
    StoreRegistry(
        "\"RECENTS\"=hex:02,00,00,00\r\n\"SRC0\"=\"/a.xls\"\r\n\"DST0\"=\"/a.csv\"\r\n"
        "\"SRC1\"=\"/b.xlsx\"\r\n\"DST1\"=\"/b.dbf\"\r\n");
    const fs::path out = folder / "history.txt";
    WriteWhole(out, "old\r\n");
    ProgramResult r = Run({"/clearhistory", "/historytoadd:" + out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadWhole(out), "old\r\n\r\n/a.xls,/a.csv\r\n/b.xlsx,/b.dbf\r\n");
    const std::string text = ReadWhole(Registry());
    EXPECT_NE(text.find("\"SRC0\"=\"\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"DST1\"=\"\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"RECENTS\"=hex:02,00,00,00"), std::string::npos);

    r = Run({"/historyto:" + out.string()});  // the history now holds two empty pairs
    EXPECT_EQ(ReadWhole(out), ",\r\n,\r\n");
    r = Run({"/historyto:" + (folder / "missing" / "h.txt").string()});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("cannot write the history"), std::string::npos);
}

TEST_F(ProgramEntryTest, CommandFileThatCannotBeReadRunsNothing) {
    const ProgramResult r = Run({"@" + (folder / "absent.txt").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("absent.txt"), std::string::npos);
}

TEST(CommandFileTest, FirstLineSplitAtBlanksOutsideQuotes) {
    const fs::path path = fs::temp_directory_path() / ("tabrix-cmd-" + std::to_string(getpid()));
    struct Case {
        std::string bytes;
        std::vector<std::string> arguments;
    } cases[] = {
        {"\"my book.xls\" out.csv /HDR\r\nsecond line /utf8\r\n",
         {"my book.xls", "out.csv", "/HDR"}},
        {"  a.xls   \"/sheetnames:My Sheet\"  ", {"a.xls", "/sheetnames:My Sheet"}},
        {"", {}},
        {"x \"\" y", {"x", "", "y"}},
    };
    for (const Case& c : cases) {
        WriteWhole(path, c.bytes);
        std::vector<std::string> arguments{"stale"};
        std::string error;
        ASSERT_EQ(ReadCommandFile(path.string(), &arguments, &error), 1) << error;
        EXPECT_EQ(arguments, c.arguments) << c.bytes;
    }
    fs::remove(path);
}

TEST(CommandFileTest, Utf16FileWithMarkIsAccepted) {
    const fs::path path = fs::temp_directory_path() / ("tabrix-cmd16-" + std::to_string(getpid()));
    // "\"a b.xls\" out.csv\r\nnext\r\n" in UTF-16LE with its mark.
    std::string bytes = "\xFF\xFE";
    for (const char c : std::string("\"a b.xls\" \xE9.csv\r\nnext\r\n")) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    WriteWhole(path, bytes);
    std::vector<std::string> arguments;
    std::string error;
    ASSERT_EQ(ReadCommandFile(path.string(), &arguments, &error), 1) << error;
    EXPECT_EQ(arguments, (std::vector<std::string>{"a b.xls", "\xC3\xA9.csv"}));
    fs::remove(path);
}

TEST(CommandFileTest, ALineLongerThanACommandLineIsRefusedNotCut) {
    const fs::path path =
        fs::temp_directory_path() / ("tabrix-cmdlong-" + std::to_string(getpid()));
    WriteWhole(path, std::string(70000, 'a') + "\n");
    std::vector<std::string> arguments;
    std::string error;
    EXPECT_EQ(ReadCommandFile(path.string(), &arguments, &error), 0);
    EXPECT_NE(error.find("longer than"), std::string::npos);
    fs::remove(path);
}

}  // namespace
}  // namespace tabrix
