// Output names, date and time tokens, the file search and the sheet plan of a batch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli/file_search.h"
#include "cli/name_tokens.h"
#include "cli/output_naming.h"
#include "cli/sheet_plan.h"
#include "cli/written_outputs.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

TEST(NameTokensTest, DateAndTimeTokens) {
    std::tm now{};
    now.tm_year = 2024 - 1900;
    now.tm_mon = 2;
    now.tm_mday = 5;
    now.tm_hour = 7;
    now.tm_min = 8;
    now.tm_sec = 9;
    const struct {
        const char* path;
        const char* expanded;
    } cases[] = {
        {"out_[date].csv", "out_2024-03-05.csv"},
        {"[DATE:ddmmyyyy]x[date:ddmmyyyy]", "05032024x05032024"},
        {"a[date:yyyy]b[date]", "a2024b[date]"},  // one form per line
        {"[time].txt", "070809.txt"},
        {"[date:dd.mm]_[Time:hh-mm-ss]", "05.03_07-08-09"},
        {"[date:yyyy", "2024"},
        {"plain/out.csv", "plain/out.csv"},
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        ExpandNameTokens(path, now);
        EXPECT_EQ(path, c.expanded) << c.path;
    }
}

TEST(NameTokensTest, ReplaceAllNoCaseGoesOnAfterTheReplacement) {
    std::string text = "aXa";
    EXPECT_EQ(ReplaceAllNoCase(text, "x", "xx"), 1);
    EXPECT_EQ(text, "axxa");
    text = "AbcABCabc";
    EXPECT_EQ(ReplaceAllNoCase(text, "abc", "-"), 3);
    EXPECT_EQ(text, "---");
}

TEST(OutputNamingTest, ExtensionsFolderOutputsMirrorsAndSheetSuffixes) {
    EXPECT_EQ(FileExtension("dir.v2/out"), "");
    EXPECT_EQ(FileExtension("a/out.CSV"), "CSV");
    EXPECT_EQ(OutputInFolder("out/", "in/Book.Xlsx", ".csv"), "out/Book.csv");
    EXPECT_EQ(OutputInFolder("out/", "in.d/noext", ".csv"), "out/noext.csv");
    EXPECT_EQ(MirroredOutput("in/sub/a.xlsx", "in", "out/", ".csv"), "out/sub/a.csv");
    // Only the walked folder at the start is replaced.
    EXPECT_EQ(MirroredOutput("in/x/in/a.xls", "in", "out/", ".csv"), "out/x/in/a.csv");
    EXPECT_EQ(MirroredOutput("sub/a.v1.xls", "", "out/", ".txt"), "out/sub/a.v1.txt");
    EXPECT_EQ(MirroredOutput("/a.xls", "/", "out/", ".csv"), "out/a.csv");

    EXPECT_EQ(WithSheetSuffix("out.csv", "North"), "out_North.csv");
    EXPECT_EQ(WithSheetSuffix("dir.v2/out", "North"), "dir.v2/out_North");
    EXPECT_EQ(WithSheetSuffix("a/b.c/out.csv", "Q1/Q2"), "a/b.c/out_Q1_Q2.csv");
    EXPECT_EQ(WithSheetSuffix("out.csv", "../../etc"), "out_.._.._etc.csv");
    EXPECT_EQ(SheetNameForFileName(std::string("a\0b", 3)), "a_b");
}

TEST(WrittenOutputsTest, ALaterOutputTakesTheFirstNumberTheBatchHasNotWritten) {
    const fs::path root =
        fs::temp_directory_path() / ("tabrix-written-" + std::to_string(getpid()));
    fs::create_directories(root / "out");
    fs::create_directory_symlink(root / "out", root / "link");
    const std::string out = (root / "out").string();

    WrittenOutputs written;
    EXPECT_EQ(written.FreePath(out + "/a.csv"), out + "/a.csv");
    written.Add(out + "/a.csv");
    // The same file by another spelling, through a link, or relative to the current folder.
    for (const std::string& same :
         {out + "/./a.csv", out + "/../out/a.csv", out + "//a.csv", (root / "link/a.csv").string()})
        EXPECT_EQ(written.FreePath(same), WithCopyNumber(same, 2)) << same;
    written.Add(out + "/a_2.csv");
    EXPECT_EQ(written.FreePath(out + "/a.csv"), out + "/a_3.csv");
    // Another extension, a name without one, and case are other files.
    EXPECT_EQ(written.FreePath(out + "/a.txt"), out + "/a.txt");
    EXPECT_EQ(written.FreePath(out + "/A.csv"), out + "/A.csv");
    written.Add(out + "/noext");
    EXPECT_EQ(written.FreePath(out + "/noext"), out + "/noext_2");
    EXPECT_EQ(WithCopyNumber("d.v1/x", 2), "d.v1/x_2");
    EXPECT_EQ(WithCopyNumber("x.tar.csv", 10), "x.tar_10.csv");
    fs::remove_all(root);
}

TEST(FileSearchTest, WildcardMatching) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.xls", "a.xls", true},
        {"*.xls", "A.XLSX", true},  // a three-character extension finds longer ones
        {"*.xls", "b.xlsm", true},
        {"*.xls", "c.xl", false},
        {"*.xls", "a.xls.bak", false},
        {"*.xlsx", "a.xlsxx", false},
        {"book?.xls", "book1.xls", true},
        {"book?.xls", "book12.xls", false},
        {"b*k*.x?s", "BOOKKEEPING.XLSM", true},
        {"*", "anything", true},
        {"\xC3\x89t\xC3\xA9*.xls", "\xC3\xA9T\xC3\x89 1.xls", true},  // letters beyond ASCII too
        {"*.xls", "xls", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

class FileTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("tabrix-tree-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        for (const char* file :
             {"a.xls", "b.xlsx", "notes.txt", "sub/c.xls", "sub/deep/d.xlsm", "Z/e.XLS"}) {
            fs::create_directories((root / file).parent_path());
            std::ofstream(root / file) << "x";
        }
        fs::create_directories(root / "f.xls");               // a folder is no workbook
        mkfifo((root / "p.xls").c_str(), 0600);               // neither is a pipe
        fs::create_directory_symlink("..", root / "sub/up");  // a loop
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(FileTreeTest, WalkListsSubFoldersFirstInByteOrderAndVisitsEachFolderOnce) {
    ItemList<TextBuffer> found;
    found.Init(DeleteItem<TextBuffer>);
    EXPECT_EQ(EnumerateFiles(root.string(), "*.xls", &found), 5);
    std::vector<std::string> paths;
    for (auto* n = found.first; n; n = n->next)
        paths.push_back(fs::path(n->item->data).lexically_relative(root).string());
    EXPECT_EQ(paths, (std::vector<std::string>{"Z/e.XLS", "sub/deep/d.xlsm", "sub/c.xls", "a.xls",
                                               "b.xlsx"}));
    EXPECT_EQ(MatchingFiles(root.string() + "/", "*.xls"),
              (std::vector<std::string>{"a.xls", "b.xlsx"}));
}

TEST_F(FileTreeTest, CreateFoldersMakesEveryFolderButTheLastComponent) {
    const fs::path target = root / "out" / "x" / "y" / "z.csv";
    EXPECT_EQ(CreateFolders(target.string()), 1);
    EXPECT_TRUE(fs::is_directory(root / "out" / "x" / "y"));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(CreateFolders((root / "notes.txt" / "z.csv").string()), 0);  // a file in the way
}

TEST(SheetPlanTest, SheetListsCompareWholeNames) {
    struct Case {
        const char* name;
        const char* include;
        const char* exclude;
        bool taken;
    };
    const Case cases[] = {
        {"North", "XNorth,North", "", true},  // a longer entry naming it first
        {"North", "XNorth", "", false},
        {"north", "South,NORTH", "", true},
        {"Sheet", "Sheet1,Sheet2", "", false},
        {"heet1", "Sheet1", "", false},
        {"North", "North,", "", true},
        {"A,B", "A,B", "", true},        // the wizard's one name holding a comma
        {"XNorth", "", "North", true},
        {"North", "", "XNorth", true},
        {"Sheet1", "", "Sheet10", true},
        {"Sheet10", "", "Sheet1,SHEET10", false},
        {"North", "North", "North", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SheetListsTakeSheet(c.name, c.include, c.exclude), c.taken)
            << c.name << " /sheetnames:" << c.include << " /exsheetnames:" << c.exclude;
}

TEST(SheetPlanTest, SheetsConvertedAndTheRunThatFinishesTheBook) {
    const std::vector<SheetFacts> sheets = {
        {"Sheet", false}, {"Hidden", true}, {"heet1", false}, {"Sheet2", false}, {"Last", true}};
    using Plan = std::vector<std::pair<int, int>>;
    auto plan = [&](std::int32_t number, const char* include, const char* exclude, bool oneBook) {
        Plan out;
        for (const PlannedSheet& p : PlanSheets(sheets, number, include, exclude, oneBook))
            out.push_back({p.index, p.finishBook});
        return out;
    };
    // The last sheet is hidden: the last converted one still finishes the shared book.
    EXPECT_EQ(plan(0, "", "", true), (Plan{{0, 0}, {2, 0}, {3, 1}}));
    EXPECT_EQ(plan(0, "", "", false), (Plan{{0, 1}, {2, 1}, {3, 1}}));
    // Sheet lists name whole sheets: a name inside an entry or at an entry's start is no match.
    EXPECT_EQ(plan(0, "Sheet1,Sheet2", "", true), (Plan{{3, 1}}));
    EXPECT_EQ(plan(0, "", "SHEET2,last", false), (Plan{{0, 1}, {2, 1}}));
    EXPECT_EQ(plan(0, "", "", false), (Plan{{0, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(plan(3, "", "", false), (Plan{{2, 1}}));
    EXPECT_EQ(plan(2, "", "", false), Plan{});  // a hidden sheet asked for: nothing else instead
    EXPECT_EQ(plan(9, "", "", false), Plan{});
}

}  // namespace
}  // namespace tabrix
