// When a batch may convert its workbooks side by side: only when no order can show in what it
// writes or says.
#include "cli/batch_order.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "cli/written_outputs.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

struct OrderCase {
    const char* name;
    BatchShape shape;
    std::vector<PlannedSource> sources;  // relative to the test's folder
    bool sideBySide;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

BatchShape Folder(const char* extension = ".csv") {
    BatchShape shape;
    shape.extension = extension;
    shape.outputFolder = "out/";
    return shape;
}

BatchShape With(BatchShape shape, bool BatchShape::*flag) {
    shape.*flag = true;
    return shape;
}

const std::vector<PlannedSource> kDistinct = {
    {"in/a.xlsx", "out/a.csv"}, {"in/b.xls", "out/b.csv"}, {"in/c.xlsx", "out/c.csv"}};

const OrderCase kCases[] = {
    {"outputs of their own", Folder(), kDistinct, true},
    {"one source", Folder(), {{"in/a.xlsx", "out/a.csv"}}, false},
    {"into one file", With(Folder(), &BatchShape::appendOutput), kDistinct, false},
    {"sorted", With(Folder(), &BatchShape::sortsRows), kDistinct, false},
    {"template", With(Folder(), &BatchShape::readsTemplate), kDistinct, false},
    {"ends at an unopenable source", With(Folder(), &BatchShape::endsAtUnopenable), kDistinct,
     false},
    {"rep.xls and rep.xlsx",
     Folder(),
     {{"in/rep.xls", "out/rep.csv"}, {"in/rep.xlsx", "out/rep.csv"}},
     false},
    {"the same entry twice",
     Folder(),
     {{"in/a.xlsx", "out/a.csv"}, {"in/a.xlsx", "out/a.csv"}},
     false},
    {"a link to another source",
     Folder(),
     {{"in/a.xlsx", "out/a.csv"}, {"in/link.xlsx", "out/link.csv"}},
     false},
    // x.xlsx's sheet "1" gives out/x_1.csv, the output of x_1.xlsx.
    {"a sheet suffix meets a name",
     Folder(),
     {{"in/x.xlsx", "out/x.csv"}, {"in/x_1.xlsx", "out/x_1.csv"}},
     false},
    {"names that only begin alike",
     Folder(),
     {{"in/book1.xlsx", "out/book1.csv"}, {"in/book12.xlsx", "out/book12.csv"}},
     true},
    // HTML pages are named output + number: book1's page 2 is book12.htm.
    {"HTML pages meet a name",
     With(Folder(".htm"), &BatchShape::pagesHtml),
     {{"in/book1.xlsx", "out/book1.htm"}, {"in/book12.xlsx", "out/book12.htm"}},
     false},
    // A page of x.htm.htm is x2.htm, the output of x2.xlsx.
    {"HTML pages of a name holding .htm",
     With(Folder(".htm"), &BatchShape::pagesHtml),
     {{"in/x.htm.xlsx", "out/x.htm.htm"}, {"in/x2.xlsx", "out/x2.htm"}},
     false},
    // A walk of in/ into in/out/ finds an earlier output, in/out/a.xls, which a.xlsx rewrites.
    {"an output is another source",
     Folder(".xls"),
     {{"in/a.xlsx", "in/out/a.xls"}, {"in/out/a.xls", "in/out/out/a.xls"}},
     false},
    {"an output beside the sources",
     Folder(".csv"),
     {{"in/a.xlsx", "in/a.csv"}, {"in/b.xls", "in/b.csv"}},
     true},
    // A walk: x.xlsx's sheet "d" gives out/x_d.csv, a folder another output goes into.
    {"an output is another's folder",
     Folder(),
     {{"in/x_d.csv/y.xlsx", "out/x_d.csv/y.csv"}, {"in/x.xlsx", "out/x.csv"}},
     false},
    {"a mirrored tree",
     Folder(),
     {{"in/p/a.xlsx", "out/p/a.csv"}, {"in/q/a.xlsx", "out/q/a.csv"}, {"in/a.xlsx", "out/a.csv"}},
     true},
    {"memo files of DBF tables",
     Folder(".dbf"),
     {{"in/a.xlsx", "out/a.dbf"}, {"in/b.xlsx", "out/b.dbf"}},
     true},
};

class BatchOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(BatchOrderTest, SideBySideOnlyWhenNoOrderShows) {
    const OrderCase& c = GetParam();
    const fs::path folder = FreshTestFolder("order");
    fs::create_directories(folder / "in/p");
    fs::create_directories(folder / "in/q");
    fs::create_directories(folder / "in/x_d.csv");
    fs::create_directories(folder / "out");
    fs::create_directories(folder / "in/out");
    for (const char* name : {"in/a.xlsx", "in/b.xls", "in/c.xlsx", "in/rep.xls", "in/rep.xlsx",
                             "in/x.xlsx", "in/x_1.xlsx", "in/book1.xlsx", "in/book12.xlsx",
                             "in/out/a.xls", "in/p/a.xlsx", "in/q/a.xlsx", "in/x_d.csv/y.xlsx"})
        std::ofstream(folder / name) << name;
    fs::create_symlink("a.xlsx", folder / "in/link.xlsx");

    BatchShape shape = c.shape;
    shape.outputFolder = (folder / shape.outputFolder).string();
    std::vector<PlannedSource> sources;
    for (const PlannedSource& source : c.sources)
        sources.push_back({(folder / source.path).string(), (folder / source.output).string()});
    const std::string hazard = OrderHazard(shape, sources);
    EXPECT_EQ(hazard.empty(), c.sideBySide) << c.name << ": " << hazard;
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BatchOrderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// The names the check compares come out as they would path by path, links and missing folders
// included, whether given relative or absolute, and the same again from the folders it kept.
TEST(PathNormaliserTest, AgreesWithThePathByPathForm) {
    const fs::path folder = FreshTestFolder("normaliser");
    fs::create_directories(folder / "real/sub");
    std::ofstream(folder / "real/sub/a.xlsx") << "a";
    fs::create_directory_symlink("real", folder / "linked");
    fs::create_symlink("sub/a.xlsx", folder / "real/to_a.xlsx");
    fs::create_symlink("missing.xlsx", folder / "real/dangling.xlsx");
    std::ofstream(folder / "file") << "f";
    const fs::path saved = fs::current_path();
    fs::current_path(folder);
    const std::string absolute = folder.string();
    PathNormaliser normaliser;
    for (int round = 0; round < 2; ++round) {
        for (const std::string& path :
             {std::string("real/sub/a.xlsx"), std::string("linked/sub/a.xlsx"),
              std::string("linked/sub/new.csv"), std::string("linked/gone/deeper/new.csv"),
              std::string("real/to_a.xlsx"), std::string("real/dangling.xlsx"),
              std::string("linked/sub/../sub/a.xlsx"), std::string("linked//sub/a.xlsx"),
              std::string("linked/sub/."), std::string("linked/sub/.."), std::string("linked/"),
              std::string("file/inside.csv"), std::string("a.xlsx"), std::string("/"),
              std::string("/tmp"), absolute + "/linked/sub/a.xlsx", absolute + "/linked/x.csv"})
            EXPECT_EQ(normaliser.Normalised(path), NormalisedPath(path)) << path;
    }
    fs::current_path(saved);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tabrix
