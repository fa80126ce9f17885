// What a later run removes of the temporary files that killed runs left: only stale files of
// its own naming, never a file a living run still writes.
#include "platform/stale_temporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/output_file.h"
#include "support/file_text.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool HiddenStem(std::string_view stem) {
    return stem.size() > 1 && stem.front() == '.';
}

TEST(StaleTemporariesTest, TemporaryNames) {
    struct Case {
        const char* name;
        const char* stem;  // "" when no temporary file's name
    };
    const Case cases[] = {
        {".out.csv.tbrx-Ab12cZ", ".out.csv"},
        {"registry.reg.tbrx-000000", "registry.reg"},
        {".out.csv.tbrx-Ab12c", ""},    // five random characters
        {".out.csv.tbrx-Ab12cZ9", ""},  // seven
        {".out.csv.tbrx-Ab_2cZ", ""},
        {".tbrx-Ab12cZ", ""},  // no stem
        {"registry.reg.Ab12cZ", ""},
        {".out.csv", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemporaryStem(c.name), c.stem) << c.name;
}

TEST(StaleTemporariesTest, OnlyStaleUnlockedFilesOfOurNamingGo) {
    const fs::path folder = FreshTestFolder("stale");
    for (const char* name : {".a.csv.tbrx-aaaaaa", ".b.csv.tbrx-bbbbbb", "c.csv.tbrx-cccccc",
                             ".a.csv.tbrx-aaaaa", ".a.csv", "a.csv", ".held.tbrx-hhhhhh"})
        WriteWhole(folder / name, "x");
    fs::create_directory(folder / ".dir.tbrx-dddddd");
    fs::create_symlink(folder / "a.csv", folder / ".link.tbrx-llllll");
    const int held = open((folder / ".held.tbrx-hhhhhh").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    // Files touched within the hour are never stale for an hour's age.
    EXPECT_EQ(RemoveStaleTemporaries(folder.string(), HiddenStem, 3600), 0);
    EXPECT_EQ(RemoveStaleTemporaries(folder.string(), HiddenStem, 0), 2);
    EXPECT_EQ(Names(folder),
              (std::set<std::string>{"c.csv.tbrx-cccccc", ".a.csv.tbrx-aaaaa", ".a.csv", "a.csv",
                                     ".held.tbrx-hhhhhh", ".dir.tbrx-dddddd",
                                     ".link.tbrx-llllll"}));
    close(held);
    EXPECT_EQ(RemoveStaleTemporaries(folder.string(), HiddenStem, 0), 1);  // its run is gone
    EXPECT_EQ(RemoveStaleTemporaries((folder / "missing").string(), HiddenStem, 0), 0);
    fs::remove_all(folder);
}

TEST(StaleTemporariesTest, AnOutputBeingWrittenIsNeverTakenForStale) {
    const fs::path folder = FreshTestFolder("stale");
    OutputFile file;
    std::string error;
    ASSERT_EQ(file.Open((folder / "out.csv").string(), OutputFile::Mode::kReplace, &error), 1)
        << error;
    file.Write("a,b\r\n");
    const std::set<std::string> during = Names(folder);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(TemporaryStem(*during.begin()), ".out.csv");
    EXPECT_EQ(RemoveStaleTemporaries(folder.string(), HiddenStem, 0), 0);
    ASSERT_EQ(file.Finish(nullptr, &error), 1) << error;
    ASSERT_EQ(file.Commit(&error), 1) << error;
    EXPECT_EQ(Names(folder), std::set<std::string>{"out.csv"});
    EXPECT_EQ(ReadWhole((folder / "out.csv").string()), "a,b\r\n");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tabrix
