// Every writer, as the command line runs it, on a disk that fails: the Nth call of the file
// layer (write, cut, sync, set times, close, rename) fails, once or from then on, for N = 1, 2,
// ... until the run gets through. Each failed run must end with a failing status and a message
// naming the output, and leave every file of the earlier output (table, memo file, pages) byte
// for byte, with no temporary file beside it and no scratch file in $TMPDIR. The formats come
// from the table of formats, so a new one is covered without a line here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "cli/exit_status.h"
#include "cli/program_entry.h"
#include "formats/format_table.h"
#include "foundation/static_setup.h"
#include "source/source_table.h"
#include "support/failing_calls.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

const fs::path kSample =
    fs::path(TABRIX_FIXTURES).parent_path().parent_path() / "samples/sample.xlsx";

// One form of output: an extension and the options that choose the form.
struct Form {
    std::string extension;
    std::vector<std::string> options;
    std::string Name() const {
        std::string name = extension;
        for (const std::string& option : options)
            name += " " + option;
        return name;
    }
};

// Every OutputFormat code by its extension; codes whose variants options choose get each.
std::vector<Form> EveryForm() {
    const std::map<int, std::vector<std::vector<std::string>>> variants = {
        {1, {{"/DBASE3"}}},
        {2, {{"/DBASE4"}}},
        {3, {{"/VFP"}}},
        {4, {{"/dbase7"}}},
        {5, {{}, {"/fixedwidth"}}},
        {6, {{}, {"/MAXPERPAGE=2"}}},
        {8, {{}, {"/RSS2"}}},
        {9, {{}, {"/ASXML"}}},
        {12, {{}, {"/ORACLE"}, {"/MYSQL"}, {"/MSSQL"}, {"/POSTGRESQL"}}},
    };
    std::vector<Form> forms;
    for (const OutputFormatEntry& entry : OutputFormatEntries()) {
        const auto found = variants.find(entry.code);
        const std::vector<std::vector<std::string>> options =
            found == variants.end() ? std::vector<std::vector<std::string>>{{}} : found->second;
        for (const std::vector<std::string>& set : options)
            forms.push_back({std::string(entry.extension), set});
    }
    return forms;
}

using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const fs::path& folder) {
    Snapshot files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadWhole(entry.path());
    return files;
}

void PutBack(const fs::path& folder, const Snapshot& files) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files)
        WriteWhole(folder / name, bytes);
}

// Names of the files that differ between two snapshots.
std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::string names;
    for (const auto& [name, bytes] : after) {
        const auto found = before.find(name);
        if (found == before.end())
            names += " " + name + " (new)";
        else if (found->second != bytes)
            names += " " + name + " (changed)";
    }
    for (const auto& [name, bytes] : before)
        if (!after.count(name))
            names += " " + name + " (gone)";
    return names;
}

class WriterFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = FreshTestFolder("faults");
        fs::create_directories(folder / "in");
        fs::create_directories(folder / "tmp");
        fs::copy_file(kSample, folder / "in/sample.xlsx");
        for (const auto& [name, value] :
             {std::pair<const char*, fs::path>{"XDG_CONFIG_HOME", folder / "config"},
              {"XDG_STATE_HOME", folder / "state"},
              {"TMPDIR", folder / "tmp"}}) {
            const char* old = getenv(name);
            saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name, value.c_str(), 1);
        }
    }
    void TearDown() override {
        SetFileCalls(nullptr);
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(folder);
    }

    // The program on a fresh process state, its messages caught.
    int Run(const std::vector<std::string>& arguments, std::string* messages) {
        FreshSettings(DestroySourceTable);
        ::testing::internal::CaptureStderr();
        const int status = ProgramEntry(arguments);
        *messages = ::testing::internal::GetCapturedStderr();
        StaticTearDown();
        return status;
    }

    // Scratch files of the book writers left in $TMPDIR.
    std::vector<std::string> Scratch() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / "tmp"))
            if (entry.path().filename().string().rfind("uuu", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(WriterFaultsTest, AFailingDiskNeverCostsTheEarlierOutput) {
    const fs::path out = folder / "out";
    for (const Form& form : EveryForm()) {
        for (const bool append : {false, true}) {
            // A wildcard source with a named output appends every match to it.
            const std::string source =
                (folder / (append ? "in/sampl?.xlsx" : "in/sample.xlsx")).string();
            std::vector<std::string> arguments = {source, (out / ("t" + form.extension)).string(),
                                                  "/sheetnum:1", "/nosheetname", "/HDR",
                                                  "/keepdate"};
            arguments.insert(arguments.end(), form.options.begin(), form.options.end());

            fs::remove_all(out);
            fs::create_directories(out);
            std::string messages;
            ASSERT_EQ(Run(arguments, &messages), kExitConverted) << form.Name() << messages;
            Snapshot previous = Take(out);
            // A new output must differ from the old one, or putting it in place unseen would
            // pass; appending makes the file grow anyway, and needs a target it can continue.
            if (!append)
                for (auto& [name, bytes] : previous)
                    bytes += "previous";

            for (const bool continuous : {false, true}) {
                SCOPED_TRACE(form.Name() + (append ? ", appending" : "") +
                             (continuous ? ", failing from then on" : ", failing once"));
                int failAt = 1;
                for (;; ++failAt) {
                    ASSERT_LT(failAt, 2000) << "the run never got through";
                    PutBack(out, previous);
                    FailingCalls calls(failAt, continuous);
                    SetFileCalls(&calls);
                    const int status = Run(arguments, &messages);
                    SetFileCalls(nullptr);
                    if (!calls.Fired()) {
                        EXPECT_EQ(status, kExitConverted) << messages;
                        break;
                    }
                    EXPECT_EQ(status, kExitPartlyFailed)
                        << "call " << failAt << " failed: " << messages;
                    const std::string changed = Differences(previous, Take(out));
                    EXPECT_EQ(changed, "") << "call " << failAt << " failed";
                    EXPECT_NE(messages.find(out.string() + "/t"), std::string::npos)
                        << "call " << failAt << ": " << messages;
                    EXPECT_EQ(messages.find(".tbrx-"), std::string::npos) << messages;
                    EXPECT_TRUE(Scratch().empty()) << "call " << failAt;
                    if (!changed.empty())
                        break;  // one report of a fault is enough
                }
                EXPECT_GT(failAt, 2);
            }
        }
    }
}

}  // namespace
}  // namespace tabrix
