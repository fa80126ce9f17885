#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace tabrix {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("tabrix-store-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        path = (folder / "tabrix" / "registry.reg").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string FileText() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& text) const {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path folder;
    std::string path;
};

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyKeyAndTheFirstWriteCreatesIt) {
    SettingsStore store(path);
    std::string text;
    EXPECT_EQ(store.ReadString("SRCPATH", &text), 0);
    ASSERT_EQ(store.WriteDword("HEADER", 1), 1);
    EXPECT_EQ(FileText(),
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp]\r\n"
              "\"HEADER\"=dword:00000001\r\n");
}

TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFile) {
    {
        SettingsStore store(path);
        store.WriteString("SRCPATH", "C:\\data\\\"q\" caf\xC3\xA9");
        store.WriteDword("LASTEXPORTTYPE", 0xFFFFFFFF);
        store.WriteBinary("RECENTS", {3, 0, 0, 0});
        store.WriteString("SRCPATH", "/home/u/a.xls");  // replaced in place
    }
    SettingsStore again(path);
    std::string text;
    std::uint32_t number = 0;
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(again.ReadString("SRCPATH", &text), 1);
    EXPECT_EQ(text, "/home/u/a.xls");
    EXPECT_EQ(again.ReadDword("LASTEXPORTTYPE", &number), 1);
    EXPECT_EQ(number, 0xFFFFFFFFu);
    EXPECT_EQ(again.ReadBinary("RECENTS", &bytes), 1);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 0, 0, 0}));
    EXPECT_NE(FileText().find("\"RECENTS\"=hex:03,00,00,00\r\n"), std::string::npos);

    again.WriteString("ESC", "back\\slash \"quote\"");
    SettingsStore third(path);
    EXPECT_EQ(third.ReadString("ESC", &text), 1);
    EXPECT_EQ(text, "back\\slash \"quote\"");
    EXPECT_NE(FileText().find("\"ESC\"=\"back\\\\slash \\\"quote\\\"\""), std::string::npos);
}

TEST_F(SettingsStoreTest, MalformedAndForeignLinesAreSkippedAndKept) {
    WriteFile(
        "REGEDIT4\n\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\other]\n\"HEADER\"=dword:00000007\n\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp]\n"
        "garbage without quotes\n"
        "\"HEADER\"=dword:zz\n"
        "\"UTF8\"=dword:00000001\n"
        "\"SRCPATH\"=\"unterminated\n");
    SettingsStore store(path);
    std::uint32_t number = 99;
    std::string text;
    EXPECT_EQ(store.ReadDword("HEADER", &number), 0);  // malformed, and the other key's is not ours
    EXPECT_EQ(number, 99u);
    EXPECT_EQ(store.ReadDword("UTF8", &number), 1);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(store.ReadString("SRCPATH", &text), 0);

    ASSERT_EQ(store.WriteDword("OPEN", 0), 1);
    const std::string after = FileText();
    EXPECT_NE(after.find("garbage without quotes\r\n"), std::string::npos);
    EXPECT_NE(after.find("[HKEY_CURRENT_USER\\SOFTWARE\\other]\r\n\"HEADER\"=dword:00000007"),
              std::string::npos);
    EXPECT_NE(after.find("\"OPEN\"=dword:00000000\r\n"), std::string::npos);
}

TEST_F(SettingsStoreTest, AWriteReplacesEveryLineOfItsName) {
    // The last line of a name is the one read: a write that changed only the first was lost.
    WriteFile(
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp]\n\"HEADER\"=dword:00000000\n"
        "\"UTF8\"=dword:00000001\n\"HEADER\"=dword:00000000\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp]\n\"HEADER\"=dword:00000000\n");
    SettingsStore store(path);
    ASSERT_EQ(store.WriteDword("HEADER", 1), 1);
    std::uint32_t number = 0;
    EXPECT_EQ(SettingsStore(path).ReadDword("HEADER", &number), 1);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(SettingsStore(path).ReadDword("UTF8", &number), 1);
    EXPECT_EQ(number, 1u);
    const std::string text = FileText();
    EXPECT_EQ(text.find("\"HEADER\""), text.rfind("\"HEADER\""));
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNothing) {
    constexpr int kWriters = 8;
    constexpr int kValuesEach = 25;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SettingsStore store(path);
            bool ok = true;
            for (int v = 0; v < kValuesEach; ++v)
                ok = store.WriteDword("W" + std::to_string(w) + "V" + std::to_string(v),
                                      static_cast<std::uint32_t>(w * 1000 + v)) &&
                     ok;
            _exit(ok ? 0 : 1);
        }
    }
    for (int w = 0; w < kWriters; ++w) {
        int status = 0;
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SettingsStore store(path);
    for (int w = 0; w < kWriters; ++w) {
        for (int v = 0; v < kValuesEach; ++v) {
            std::uint32_t number = 0;
            ASSERT_EQ(store.ReadDword("W" + std::to_string(w) + "V" + std::to_string(v), &number),
                      1);
            EXPECT_EQ(number, static_cast<std::uint32_t>(w * 1000 + v));
        }
    }
}

TEST_F(SettingsStoreTest, AWriteRemovesWhatKilledWritersLeftAndNothingElse) {
    WriteFile("REGEDIT4\r\n");
    const fs::path tabrix = fs::path(path).parent_path();
    for (const char* name : {"registry.reg.tbrx-Ab12cZ", "registry.reg.backup",
                             "registry.reg.tbrx-Ab12c", "other.reg.tbrx-Ab12cZ"})
        std::ofstream(tabrix / name) << "REGEDIT4\r\n";
    SettingsStore store(path);
    ASSERT_EQ(store.WriteDword("HEADER", 1), 1);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(tabrix))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"registry.reg", "registry.reg.lock",
                                            "registry.reg.backup", "registry.reg.tbrx-Ab12c",
                                            "other.reg.tbrx-Ab12cZ"}));
}

TEST_F(SettingsStoreTest, AnUnwritableFolderIsAFailureNotACrash) {
    SettingsStore store("/proc/no-such-folder/registry.reg");
    EXPECT_EQ(store.WriteDword("HEADER", 1), 0);
}

}  // namespace
}  // namespace tabrix
