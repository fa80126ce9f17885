// The file duties of the run, for every writer: driven through the real run with a recording
// writer of our own in place of a format's, and with a file layer that fails at the Nth call.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "contract/output_documents.h"
#include "engine/conversion_run.h"
#include "formats/format_table.h"
#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "platform/file_calls.h"
#include "source/cell_text.h"
#include "source/source_table.h"
#include "support/failing_calls.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

const std::string kPeople = std::string(TABRIX_FIXTURES) + "/engine/people.xlsx";

// How the recording writer behaves in one case.
struct Script {
    bool ownFiles = false;         // opens the main output (and a side file) itself
    bool refuseInPrepare = false;  // refuses the table before any file exists
    bool failInTail = false;       // reports a failure at the end
};
Script script;

// Writes a head, one line per row with its cells, and a tail; an own-file writer also writes a
// side file beside the main one and rewrites the main file's first bytes at the end, as a table
// header is.
class RecordingWriter : public FormatWriter {
  public:
    int Prepare(RunState&, std::string* error) override {
        if (script.refuseInPrepare) {
            *error = "refused";
            return 0;
        }
        return 1;
    }
    int Head(RunState& run, std::string* error) override {
        main_ = run.output;
        if (script.ownFiles) {
            main_ = run.files->Open(run.outputPath, settings.appendOutput != 0, error);
            side_ = run.files->Open(run.outputPath + ".side", settings.appendOutput != 0, error);
            if (!main_ || !side_)
                return 0;
            side_->Write("side head\n");
        }
        headAt_ = main_->Size();
        main_->Write("HEAD\n");
        return 1;
    }
    void Cell(RunState& run, std::int32_t row, std::int32_t, std::int32_t column, char,
              std::int32_t) override {
        CellText(*run.openBook, row, column, cell_);
        run.line += cell_ + ";";
    }
    void RowEnd(RunState& run) override {
        main_->Write(run.line + "\n");
        if (side_)
            side_->Write("row\n");
        run.line.clear();
    }
    int Tail(RunState& run, std::string* error) override {
        main_->Write("tail " + std::to_string(run.records) + "\n");
        if (script.ownFiles)
            main_->WriteAt(headAt_, "DONE");  // over the head, as a table's header
        if (script.failInTail) {
            *error = "the writer failed";
            return 0;
        }
        return 1;
    }

  private:
    OutputFile* main_ = nullptr;
    OutputFile* side_ = nullptr;
    std::uint64_t headAt_ = 0;
    std::string cell_;
};

std::unique_ptr<FormatWriter> CreateRecordingWriter(int) {
    return std::make_unique<RecordingWriter>();
}

class RunFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FreshSettings(DestroySourceTable);
        settings.commandLineMode = 1;
        settings.openAfter = 0;
        settings.delimiter = ",";
        SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
        folder = FreshTestFolder("runfiles");
        script = Script{};
    }
    void TearDown() override {
        SetFileCalls(nullptr);
        if (replaced)
            ReplaceFormatRow(previousRow);
        StaticTearDown();
        fs::remove_all(folder);
    }

    // Puts the recording writer in the CSV row, with the traits of the case.
    void UseRecordingWriter(bool ownFiles, bool byteOrderMark) {
        FormatRow row = *FormatRowOfEngine(kEngineCsv);
        row.create = CreateRecordingWriter;
        row.opensOwnFiles = ownFiles;
        row.byteOrderMark = byteOrderMark;
        row.laysRowsAlone = false;
        previousRow = ReplaceFormatRow(row);
        replaced = true;
        script.ownFiles = ownFiles;
    }

    int Convert(OutputDocuments* documents = nullptr) {
        if (settings.sourceTables.Empty()) {
            settings.sourceTables.Append(CreateSourceTable(0))->path = kPeople;
            EXPECT_EQ(OpenSourceWorkbook(0), 1);
        }
        settings.outputPath = target.string();
        settings.outputFormat = kFormatCsv;
        const int result = RunConversion(nullptr, 1, "", documents);
        settings.outputFormat = kFormatCsv;
        return result;
    }

    // Names in the folder that are no target: temporary files left behind.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != target.filename().string() && name != target.filename().string() + ".side")
                names.push_back(name);
        }
        return names;
    }

    fs::path folder;
    fs::path target;
    FormatRow previousRow{};
    bool replaced = false;
};

// Both kinds of writer get the byte order mark on the main file only, /keepdate times on every
// file, and a new file in place of the old target.
TEST_F(RunFilesTest, EveryWriterGetsTheFileDuties) {
    for (const bool ownFiles : {false, true}) {
        SCOPED_TRACE(ownFiles ? "own files" : "run's output");
        TearDown();
        SetUp();
        UseRecordingWriter(ownFiles, true);
        target = folder / "out.csv";
        WriteWhole(target, "previous");
        WriteWhole(target.string() + ".side", "previous side");
        settings.utf8 = 1;
        settings.keepDate = 1;
        ASSERT_EQ(Convert(), 1);
        const std::string bytes = ReadWhole(target);
        EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(bytes.substr(3, 5), ownFiles ? "DONE\n" : "HEAD\n");
        EXPECT_NE(bytes.find("tail "), std::string::npos);
        std::vector<fs::path> made = {target};
        if (ownFiles) {
            EXPECT_EQ(ReadWhole(target.string() + ".side").substr(0, 10), "side head\n");
            made.push_back(target.string() + ".side");
        }
        for (const fs::path& path : made) {
            struct stat info;
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mtim.tv_sec, sourceFileTime.tv_sec) << path;
            EXPECT_EQ(info.st_mtim.tv_nsec, sourceFileTime.tv_nsec) << path;
        }
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(RunFilesTest, AWriterRefusingInPrepareLeavesNoFile) {
    UseRecordingWriter(true, false);
    target = folder / "out.csv";
    script.refuseInPrepare = true;
    EXPECT_EQ(Convert(), 0);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(Leftovers().empty());
}

// A disk failing at the first, second, ... call of the file layer, until the run gets through:
// each failed run leaves the previous files byte for byte and no temporary file behind; a
// failed append leaves the file as it was. The writer failing at its end does the same.
TEST_F(RunFilesTest, AFailureAnywhereLeavesThePreviousFiles) {
    for (const bool ownFiles : {false, true}) {
        for (const bool append : {false, true}) {
            SCOPED_TRACE(std::string(ownFiles ? "own files" : "run's output") +
                         (append ? ", append" : ""));
            TearDown();
            SetUp();
            UseRecordingWriter(ownFiles, true);
            settings.utf8 = 1;
            settings.appendOutput = append ? 1 : 0;
            target = folder / "out.csv";
            const std::string previous = "previous content\n";
            const std::string previousSide = "previous side\n";
            WriteWhole(target, previous);
            WriteWhole(target.string() + ".side", previousSide);

            script.failInTail = true;
            EXPECT_EQ(Convert(), 0);
            EXPECT_EQ(ReadWhole(target), previous);
            EXPECT_EQ(ReadWhole(target.string() + ".side"), previousSide);
            script.failInTail = false;

            int failAt = 1;
            for (;; ++failAt) {
                ASSERT_LT(failAt, 200) << "the run never got through";
                FailingCalls calls(failAt);
                SetFileCalls(&calls);
                const int result = Convert();
                SetFileCalls(nullptr);
                if (!calls.Fired()) {
                    EXPECT_EQ(result, 1);
                    break;
                }
                EXPECT_EQ(result, 0) << "failure at call " << failAt << " taken for success";
                EXPECT_EQ(ReadWhole(target), previous) << "call " << failAt;
                EXPECT_EQ(ReadWhole(target.string() + ".side"), previousSide) << "call " << failAt;
                EXPECT_TRUE(Leftovers().empty()) << "call " << failAt;
            }
            EXPECT_GT(failAt, 2);
            const std::string written = ReadWhole(target);
            EXPECT_EQ(written.substr(0, previous.size()) == previous, append);
            EXPECT_NE(written.find("tail "), std::string::npos);
        }
    }
}

// Every match of a pattern appends to one document; a run that fails in the middle takes back
// only its own part, and nothing reaches the target before the batch finishes the document.
TEST_F(RunFilesTest, ADocumentCollectsRunsAndLosesOnlyAFailedOne) {
    UseRecordingWriter(false, false);
    settings.appendOutput = 1;
    target = folder / "all.csv";
    OutputDocuments documents;
    ASSERT_EQ(Convert(&documents), 1);
    EXPECT_FALSE(fs::exists(target));
    script.failInTail = true;
    EXPECT_EQ(Convert(&documents), 0);
    script.failInTail = false;
    ASSERT_EQ(Convert(&documents), 1);
    std::vector<std::string> failures;
    ASSERT_EQ(documents.FinishAll(&failures), 1);
    const std::string bytes = ReadWhole(target);
    std::size_t heads = 0;
    for (std::size_t at = bytes.find("HEAD"); at != std::string::npos;
         at = bytes.find("HEAD", at + 1))
        ++heads;
    EXPECT_EQ(heads, 2u);
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace tabrix
