// A file written in place: its end cut below the rollback point and written again, then kept or
// put back.
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_calls.h"
#include "support/file_text.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

TEST(OutputFileTest, AnEndCutAndWrittenAgainIsKeptOrPutBackWhole) {
    const fs::path folder =
        fs::temp_directory_path() / ("tabrix-outputfile-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "f.txt").string();
    for (const bool keep : {true, false}) {
        WriteWhole(path, "0123456789");
        OutputFile file;
        std::string error;
        ASSERT_EQ(file.Open(path, OutputFile::Mode::kAppend, &error), 1) << error;
        file.Truncate(7);
        // Gathered, then written over the bytes the cut took away and past the old end.
        file.Write("abcdef");
        file.WriteAt(0, "Z");
        std::string read;
        ASSERT_EQ(file.ReadAt(5, 20, &read), 1);
        EXPECT_EQ(read, "56abcdef");
        if (keep) {
            ASSERT_EQ(file.Finish(nullptr, &error), 1) << error;
            ASSERT_EQ(file.Commit(&error), 1) << error;
            EXPECT_EQ(ReadWhole(path), "Z123456abcdef");
        } else {
            file.Abandon();
            EXPECT_EQ(ReadWhole(path), "0123456789");
        }
    }
    fs::remove_all(folder);
}

// A new file that replaces one (a file or a link) is on the disk before the rename; one with no
// file before it is not held up for that.
TEST(OutputFileTest, SyncedOnlyWhenItReplacesAFile) {
    struct CountingCalls : FileCalls {
        int Sync(int fd) override {
            ++syncs;
            return FileCalls::Sync(fd);
        }
        int syncs = 0;
    };
    const fs::path folder =
        fs::temp_directory_path() / ("tabrix-outputsync-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteWhole((folder / "old.txt").string(), "old");
    fs::create_symlink("old.txt", folder / "link.txt");
    fs::create_symlink("missing.txt", folder / "dangling.txt");
    const struct {
        const char* name;
        int syncs;
    } cases[] = {{"new.txt", 0}, {"old.txt", 1}, {"link.txt", 1}, {"dangling.txt", 1}};
    for (const auto& c : cases) {
        CountingCalls calls;
        SetFileCalls(&calls);
        const std::string path = (folder / c.name).string();
        OutputFile file;
        std::string error;
        ASSERT_EQ(file.Open(path, OutputFile::Mode::kReplace, &error), 1) << error;
        file.Write("new");
        ASSERT_EQ(file.Finish(nullptr, &error), 1) << error;
        ASSERT_EQ(file.Commit(&error), 1) << error;
        SetFileCalls(nullptr);
        EXPECT_EQ(calls.syncs, c.syncs) << c.name;
        EXPECT_EQ(ReadWhole(path), "new") << c.name;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tabrix
