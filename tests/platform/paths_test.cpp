#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tabrix {
namespace {

TEST(PathsTest, XdgFoldersIgnoreEmptyAndRelativeValues) {
    setenv("HOME", "/home/tester", 1);
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(SettingsFilePath(), "/home/tester/.config/tabrix/registry.reg");
    EXPECT_EQ(DefaultLogPath(), "/home/tester/.local/state/tabrix/tbrx.log");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    setenv("XDG_STATE_HOME", "/st", 1);
    EXPECT_EQ(SettingsFilePath(), "/cfg/tabrix/registry.reg");
    EXPECT_EQ(DefaultLogPath(), "/st/tabrix/tbrx.log");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
}

TEST(PathsTest, TempFilesAndFolders) {
    const std::string temp = MakeTempFile("uuu");
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(std::filesystem::path(temp).filename().string().rfind("uuu", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(temp));
    std::filesystem::remove(temp);

    const std::string folder = std::filesystem::temp_directory_path().string() + "/tabrix-paths-" +
                               std::to_string(getpid()) + "/a/b";
    EXPECT_EQ(CreateFolderPath(folder), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::remove_all(FolderOf(FolderOf(folder)));
    EXPECT_EQ(FolderOf("/x/y.txt"), "/x");
    EXPECT_EQ(FolderOf("y.txt"), "");
    EXPECT_FALSE(ProgramFolder().empty());
}

}  // namespace
}  // namespace tabrix
