#include "selection/filter_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/text_functions.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

class FilterFileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tabrix-filter-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        pairs_.Init(DeleteItem<FilterPair>);
    }
    void TearDown() override {
        pairs_.Clear();
        fs::remove_all(folder_);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::pair<std::string, std::string>> Pairs() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto* node = pairs_.first; node; node = node->next) {
            out.emplace_back(node->item->name, node->item->condition);
        }
        return out;
    }

    fs::path folder_;
    ItemList<FilterPair> pairs_;
};

using PairList = std::vector<std::pair<std::string, std::string>>;

TEST_F(FilterFileTest, ReadsTheLinesThatCount) {
    const std::string path = Write("a.flt",
                                   "\xEF\xBB\xBFName:SMITH\r\n"
                                   ":abc\r\n"
                                   "abc:\r\n"
                                   "no colon\r\n"
                                   "\r\n"
                                   "City:*YORK*,unused\n"
                                   "A:b:c\r\n"
                                   "Last:>=5");  // no line end at the end of the file
    pairs_.Append(new FilterPair{"Kept", "x"});
    std::string problem;
    EXPECT_EQ(ReadFilterPairs(path, pairs_, &problem), 4);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(Pairs(), (PairList{{"Kept", "x"},
                                 {"Name", "SMITH"},
                                 {"City", "*YORK*,unused"},
                                 {"A", "b:c"},
                                 {"Last", ">=5"}}));
}

TEST_F(FilterFileTest, PassesOverLongLinesAndStopsAtTheLineLimit) {
    const std::string longLine = "Long:" + std::string(kFilterLineBytes, 'x') + "\r\n";
    // A line of exactly the maximum, line feed included, still counts.
    const std::string fullLine = "Full:" + std::string(kFilterLineBytes - 6, 'y') + "\n";
    std::string text = longLine + fullLine + "After:1\r\n";
    for (int k = 4; k < kFilterFileLines; ++k)
        text += "x\r\n";
    text += "Line4096:ok\r\nBeyond:limit\r\n";
    std::string problem;
    EXPECT_EQ(ReadFilterPairs(Write("long.flt", text), pairs_, &problem), 3);
    const PairList pairs = Pairs();
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].first, "Full");
    EXPECT_EQ(pairs[0].second.size(), kFilterLineBytes - 6);
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"After", "1"}));
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"Line4096", "ok"}));
    EXPECT_NE(problem.find("long.flt: line 1 is longer than 4096 bytes"), std::string::npos)
        << problem;
    EXPECT_NE(problem.find("more than 4096 lines"), std::string::npos) << problem;
}

TEST_F(FilterFileTest, MissingFileAddsNothingAndSaysWhy) {
    std::string problem;
    const std::string path = (folder_ / "missing.flt").string();
    EXPECT_EQ(ReadFilterPairs(path, pairs_, &problem), 0);
    EXPECT_TRUE(pairs_.Empty());
    EXPECT_EQ(problem.rfind(path + ": cannot be opened", 0), 0u) << problem;
}

// The dialog's fields, as the wizard will hold them.
class Fields : public FilterFields {
  public:
    Fields(std::vector<std::string> names, std::vector<std::string> texts)
        : names_(std::move(names)), texts_(std::move(texts)) {}
    std::int32_t FieldCount() const override { return static_cast<std::int32_t>(names_.size()); }
    std::string ColumnName(std::int32_t c) const override { return names_[c]; }
    std::string FieldText(std::int32_t c) const override { return texts_[c]; }
    void SetFieldText(std::int32_t c, std::string_view text) override { texts_[c] = text; }
    const std::vector<std::string>& Texts() const { return texts_; }

  private:
    std::vector<std::string> names_, texts_;
};

TEST_F(FilterFileTest, SavesOneLinePerCondition) {
    const Fields fields({"Name", "Age", "City", "Time: start", "Note"},
                        {"SMITH", "", ">=30", "<12", "a\nb"});
    std::string problem;
    const std::string base = (folder_ / "saved").string();
    ASSERT_EQ(SaveFilterFile(base, fields, &problem), 1);
    EXPECT_EQ(Read(base + ".flt"), "Name:SMITH\r\nCity:>=30\r\n");
    // The two lines that would not read back are reported, not written.
    EXPECT_NE(problem.find("\"Time: start\""), std::string::npos) << problem;
    EXPECT_NE(problem.find("\"Note\""), std::string::npos) << problem;

    // ".flt" in any case is kept as it is; only the file name is looked at.
    ASSERT_EQ(SaveFilterFile((folder_ / "Upper.FLT").string(), fields, nullptr), 1);
    EXPECT_TRUE(fs::exists(folder_ / "Upper.FLT"));
    fs::create_directories(folder_ / "dir.flt");
    ASSERT_EQ(SaveFilterFile((folder_ / "dir.flt" / "inner").string(), fields, nullptr), 1);
    EXPECT_TRUE(fs::exists(folder_ / "dir.flt" / "inner.flt"));

    problem.clear();
    EXPECT_EQ(SaveFilterFile((folder_ / "no-such-dir" / "x").string(), fields, &problem), 0);
    EXPECT_NE(problem.find("cannot be created"), std::string::npos) << problem;
}

TEST_F(FilterFileTest, LoadFillsTheFieldsOfMatchingColumns) {
    Write("f.flt",
          "name:   SMITH,JONES\r\n"  // case-insensitive name; blanks removed; cut at ','
          "City:*YORK*\r\n"
          "CITY:ignored\r\n"  // the first pair for a column wins
          "Other:1\r\n");
    Fields fields({"Name", "Age", "City"}, {"old", "old", "old"});
    std::string problem;
    ASSERT_EQ(LoadFilterFile((folder_ / "f").string(), fields, &problem), 1);  // ".flt" added
    EXPECT_EQ(fields.Texts(), (std::vector<std::string>{"SMITH", "", "*YORK*"}));
    EXPECT_EQ(problem, "");

    // A missing file leaves the fields cleared.
    Fields other({"Name"}, {"old"});
    EXPECT_EQ(LoadFilterFile((folder_ / "missing.flt").string(), other, &problem), 0);
    EXPECT_EQ(other.Texts(), (std::vector<std::string>{""}));
}

TEST_F(FilterFileTest, SaveThenLoadGivesTheConditionsBack) {
    const Fields saved({"A", "B", "C"}, {"!X*", "", "  <=10"});
    const std::string path = (folder_ / "round.flt").string();
    ASSERT_EQ(SaveFilterFile(path, saved, nullptr), 1);
    Fields loaded({"c", "b", "a"}, {"", "", ""});
    ASSERT_EQ(LoadFilterFile(path, loaded, nullptr), 1);
    EXPECT_EQ(loaded.Texts(), (std::vector<std::string>{"<=10", "", "!X*"}));
}

TEST_F(FilterFileTest, FirstNamesThatLookLikeAByteOrderMarkComeBack) {
    // A saved file starting with these bytes would lose them (UTF-8 mark) or be read as
    // UTF-16LE (its mark, a ':' and a NUL); a wide file read before must not matter either.
    ReadFilterPairs(Write("wide.flt", std::string("\xFF\xFEx\0:\0y\0\r\0\n\0", 12)), pairs_);
    for (const std::string& name : {std::string("\xEF\xBB\xBFName"), std::string("\xFF\xFE")}) {
        const Fields saved({name, "b"}, {std::string("\0<M", 3), ">=1"});
        const std::string path = (folder_ / "marks.flt").string();
        ASSERT_EQ(SaveFilterFile(path, saved, nullptr), 1);
        Fields loaded({name, "b"}, {"", ""});
        ASSERT_EQ(LoadFilterFile(path, loaded, nullptr), 1);
        EXPECT_EQ(loaded.Texts(), saved.Texts());
    }
}

TEST(ProposedFilterFileName, CutsTheFileNameAtItsFirstDot) {
    EXPECT_EQ(ProposedFilterFileName("/home/u/out.dir/data.csv"), "/home/u/out.dir/data");
    EXPECT_EQ(ProposedFilterFileName("/tmp/data.tar.gz"), "/tmp/data");
    EXPECT_EQ(ProposedFilterFileName("/tmp/plain"), "/tmp/plain");
    EXPECT_EQ(ProposedFilterFileName("name.txt"), "name");
}

}  // namespace
}  // namespace tabrix
