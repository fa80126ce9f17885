#include "cli/folder_batch.h"

#include <vector>

#include "cli/batch_sources.h"
#include "cli/file_search.h"
#include "cli/output_naming.h"
#include "contract/output_documents.h"
#include "contract/run_log.h"
#include "engine/conversion_run.h"
#include "formats/format_table.h"
#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "platform/messages.h"
#include "source/source_table.h"

namespace tabrix {

namespace {

// The output of a workbook: its path with the format's extension, moved from the source
// folder to the export folder (only the folder at its start is replaced).
std::string OutputOf(const std::string& path, std::string_view extension) {
    const std::size_t nameStart = path.size() - FileNamePart(path).size();
    std::string output = path.substr(0, nameStart) +
                         ReplaceFromFirstXls(std::string_view(path).substr(nameStart), extension);
    const std::string& from = settings.sourcePath;
    if (!from.empty() && output.starts_with(from)) {
        std::string rest = output.substr(from.size());
        std::string to = settings.exportPath;
        if (!to.empty() && to.back() == '/' && !rest.empty() && rest.front() == '/')
            rest.erase(0, 1);
        else if (!to.empty() && to.back() != '/' && !rest.empty() && rest.front() != '/')
            to.push_back('/');
        output = to + rest;
    }
    return output;
}

}  // namespace

int FolderBatch(ProgressBar* progressBar) {
    const int savedFormat = settings.outputFormat;
    const OutputFormatEntry* info = OutputFormatByCode(savedFormat);
    const std::string_view extension = info ? info->extension : std::string_view();
    int allConverted = 1;
    OutputDocuments documents;  // one output collecting every workbook in append mode
    // No output may replace a workbook the batch is still to read, or has read.
    BatchSources sources;
    settings.sourceTables.Rewind();
    for (std::int32_t i = 0; i < settings.sourceTables.count; ++i) {
        sources.Add(settings.sourceTables.Current()->path);
        settings.sourceTables.Next();
    }
    settings.sourceTables.Rewind();
    for (std::int32_t i = 0; i < settings.sourceTables.count; ++i) {
        SourceTable* table = settings.sourceTables.Current();
        if (!settings.appendOutput) {
            settings.outputPath = OutputOf(table->path, extension);
            CreateFolders(settings.outputPath);
        }
        const std::string* source = sources.SourceAt(settings.outputPath);
        if (source || SameFile(settings.outputPath, table->path)) {
            ReportRunFailure(settings.outputPath,
                             !source || SameFile(*source, table->path)
                                 ? "the output is the source workbook itself; it is not overwritten"
                                 : OtherSourceText(*source, settings.outputPath));
            allConverted = 0;
        } else if (!OpenSourceWorkbook(0)) {
            ShowMessage(table->openBook && !table->openBook->errorText.empty()
                            ? table->openBook->errorText
                            : table->path + ": the workbook cannot be opened");
            ReleaseSourceBook(table);
            allConverted = 0;
        } else {
            if (!RunConversion(progressBar, 1, std::string(), &documents))
                allConverted = 0;
            ReleaseSourceBook(table);
        }
        settings.outputFormat = savedFormat;
        settings.sourceTables.Next();
    }
    std::vector<std::string> failures;
    if (!documents.FinishAll(&failures)) {
        for (const std::string& failure : failures)
            ShowMessage(failure);
        allConverted = 0;
    }
    return allConverted;
}

}  // namespace tabrix
